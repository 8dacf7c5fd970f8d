// The check of a book's links: what a page refers to, and what of it the book does not hold.
#include "link_check.h"
#include "page_references.h"
#include "scratch_dir.h"
#include "source_files.h"

#include <gtest/gtest.h>

namespace paginor {
namespace {

// Writes each reference as target@line so a whole list compares at once. Lines count from 1, so
// a.css on the page's third line reads "a.css@3".
std::vector<std::string> Targets(const PageReferences& found) {
    std::vector<std::string> targets;
    for (const Reference& reference : found.references)
        targets.push_back(std::string(reference.target) + "@" + std::to_string(reference.line));
    return targets;
}

TEST(ReadPageReferences, FindsWhatBrowsersLoadAndFollowAndNothingElse) {
    PageReferences found;
    ReadPageReferences(
        "<!DOCTYPE html>\n<html><head><base href='sub/'>\n"
        "<link rel=stylesheet href=\"a.css\"><style>\n"
        "body { background: url( 'bg.png' ) }\n@import \"print.css\";\n"
        "p::before { content: \"url(not.png)\" } /* url(comment.png) */</style>\n"
        "<meta http-equiv=\"Refresh\" content=\"5; URL='next.html'\">\n"
        "<script>var s = '<a href=\"script.html\">';</script>\n"
        "<!-- <a href=\"commented.html\"> -->\n"
        "<A HREF=\"x.html?a=1&amp;b=2#Top\" name=here>x</a>\n"
        "<img src=pic.gif srcset=\"s1.png 1x, s2.png 2x\" style=\"background:url(inline.png)\">\n"
        "<body background=\"paper.jpg\"><div id=\"part-2\"></div>"
        "<object data=\"movie.swf\"></object><video poster=\"p.jpg\"></video>\n"
        "<p title=\"a > b\" id=last>\n",
        found);
    // Expected are only targets a browser loads or follows, in page order. Script text, HTML
    // comments, CSS comments and CSS strings give nothing, and &amp; is decoded to &. srcset gives
    // one target per candidate, and the Refresh URL, @import, url() in style blocks and
    // attributes, background, data and poster all count.
    EXPECT_EQ(Targets(found), (std::vector<std::string>{
                                  "a.css@3", "bg.png@4", "print.css@5", "next.html@7",
                                  "x.html?a=1&b=2#Top@10", "pic.gif@11", "s1.png@11", "s2.png@11",
                                  "inline.png@11", "paper.jpg@12", "movie.swf@12", "p.jpg@12"}));
    // Anchors come from name and id alike, unquoted ones included, and the > inside a quoted title
    // does not end the tag early.
    EXPECT_EQ(found.anchors, (std::vector<std::string_view>{"here", "part-2", "last"}));
    // The base is kept apart and is not applied to the targets listed above.
    EXPECT_EQ(found.base, "sub/");
}

// A small book with every kind of reference that does not reach, and the same kinds that do.
class LinkCheckTest : public testing::Test {
protected:
    // Writes the file into the scratch folder and lists it under its entry name together with the
    // path it was written to.
    void Add(const std::string& entry, const std::string& bytes) {
        files_.push_back({entry, dir_.Write(entry, bytes)});
    }

    // start is the index in files_ of the start page; nullopt means the book has none.
    std::vector<std::string> Check(std::optional<size_t> start = 0) {
        CompileReport report;
        CheckLinks(files_, start, report);
        std::vector<std::string> lines;
        for (const Problem& problem : report.problems)
            lines.push_back(ProblemLine(problem).substr(dir_.path().size() + 1));
        return lines;
    }

    test::ScratchDir dir_;
    std::vector<BookFile> files_;
};

TEST_F(LinkCheckTest, ReportsEveryReferenceThatDoesNotReach) {
    Add("book/index.html",
        "<a href=\"chapters/one.html#start\">1</a>\n"   // reaches, with its anchor
        "<a href=\"chapters/one.html#nowhere\">1</a>\n" // no such anchor
        "<a href=\"Chapters/One.html\">1</a>\n"         // letter case
        "<a href=\"missing.html\">?</a> <a href=\"missing.html#a\">?</a>\n" // once, twice
        "<img src=\"img/logo.gif\" srcset=\"img/big.gif 2x\">\n"            // srcset target missing
        "<a href=\"../../outside.html\">out</a>\n"                          // leads out of the book
        "<a href=\"#top\">top</a> <a href=\"#here\">here</a> <a href=\"#gone\">x</a>\n"
        "<a id=\"here\" href=\"https://example.org/x.html\">web</a>\n"
        "<a href=\"mailto:a@b\">mail</a> <a href=\"javascript:void(0)\">js</a>\n"
        "<a href=\"/chapters/two%20words.html\">2</a> <a href=\"style/\">folder</a>\n");
    Add("book/chapters/one.html",
        "<h1 id=\"start\">One</h1><link rel=stylesheet href=\"../style/book.css\">\n");
    Add("book/chapters/two words.html", "<p>Two</p>");
    Add("book/chapters/orphan.html", "<a href=\"../index.html\">home</a>");
    Add("book/style/book.css", "body {\n background: url(../img/paper.png) }\n");
    Add("book/img/logo.gif", "GIF89a");

    // Link problems come file by file, in the order the files were added and by line within each
    // file, and unreachable files come last. A missing target is told once, at its first line,
    // with a count, and "missing.html#a" counts with "missing.html". "#top" needs no place of that
    // name. Web, mailto and javascript links, the folder link, and the percent-decoded
    // "/chapters/two%20words.html" give nothing.
    EXPECT_EQ(Check(), (std::vector<std::string>{
                           "book/index.html:2: broken anchor: \"chapters/one.html#nowhere\": "
                           "\"book/chapters/one.html\" has no place named \"nowhere\"",
                           "book/index.html:3: letter case: \"Chapters/One.html\": the book "
                           "holds it as \"book/chapters/one.html\", in other letter case",
                           "book/index.html:4: broken link: \"missing.html\": the book holds no "
                           "\"book/missing.html\" (2 times in this file)",
                           "book/index.html:5: broken link: \"img/big.gif\": the book holds no "
                           "\"book/img/big.gif\"",
                           "book/index.html:6: broken link: \"../../outside.html\" leads out of "
                           "the book",
                           "book/index.html:7: broken anchor: \"#gone\": \"book/index.html\" has "
                           "no place named \"gone\"",
                           "book/style/book.css:2: broken link: \"../img/paper.png\": the book "
                           "holds no \"book/img/paper.png\"",
                           "book/chapters/orphan.html: unreachable: no chain of links leads here "
                           "from the start page \"book/index.html\"",
                       }));
    // Without a start page nothing is unreachable, and "/chapters/..." counts from the top of
    // the book instead of the start page's folder.
    const std::vector<std::string> unstarted = Check(std::nullopt);
    // Still eight: the unreachable line goes, and the link from the top of the book now fails. It
    // is the seventh line, after the six for index.html.
    ASSERT_EQ(unstarted.size(), 8u);
    EXPECT_NE(unstarted[6].find("the book holds no \"chapters/two words.html\""), std::string::npos)
        << unstarted[6];
}

// A place is found by its name read (percent-decoded) or as written; one that is not there is
// told by its name read, also when the page changed on disk after the check was given it.
TEST_F(LinkCheckTest, PlacesAreFoundByTheirNamesReadOrAsWritten) {
    // One place is found by its decoded name, with %C3%A9 read as the bytes C3 A9. The other is
    // found only as written, because its id holds a literal %20.
    Add("book/index.html", "<a href=\"#caf%C3%A9\">1</a> <a href=\"#a%20b\">2</a>\n"
                           "<a href=\"#caf%C3%A9s\">3</a>\n"
                           "<p id=\"caf\xc3\xa9\"></p><p id=\"a%20b\"></p>");
    EXPECT_EQ(Check(), (std::vector<std::string>{
                           "book/index.html:2: broken anchor: \"#caf%C3%A9s\": "
                           "\"book/index.html\" has no place named \"caf\xc3\xa9s\"",
                       }));

    // The check gets the old text through Read while the file on disk holds other text. The single
    // problem must keep its line, 2, and say that the file changed instead of naming the place.
    const std::string page = dir_.Read("book/index.html");
    dir_.Write("book/index.html", "<p>rewritten</p>");
    // LinkCheck is built from the files and the start index, is given a file's text by its index
    // through Read, and fills the report in Finish.
    LinkCheck check(files_, 0);
    check.Read(0, page);
    CompileReport report;
    check.Finish(report);
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_EQ(report.problems[0].line, 2);
    EXPECT_EQ(report.problems[0].message,
              "a reference to \"book/index.html\" names a place it does not hold (the file "
              "changed while the book was written)");
}

TEST(FolderPages, ListsThePagesAtTheTopFirst) {
    test::ScratchDir dir;
    for (const char* file : {"z.html", "b/a.htm", "a/x.HTML", "a/y.txt", "index.html"})
        dir.Write(file, "x");
    // Page names are relative to the folder: the top folder's pages first, then those of
    // subfolders in name order. The extension test ignores letter case and drops y.txt. With false
    // the subfolders are left out, and a folder that does not exist gives an empty list.
    EXPECT_EQ(FolderPages(dir.path(), true, false),
              (std::vector<std::string>{"index.html", "z.html", "a/x.HTML", "b/a.htm"}));
    EXPECT_EQ(FolderPages(dir.path(), false, false),
              (std::vector<std::string>{"index.html", "z.html"}));
    EXPECT_TRUE(FolderPages(dir.path() + "/none", true, false).empty());
}

} // namespace
} // namespace paginor
