/*
 * Tests how a book's table of contents is chosen and built: ContentsFromPages takes an author's
 * contents page when it yields entries, else the start page's navigation, else the start page's
 * own links when they outnumber its menu, and reports which one it used. ContentsByFolder lays out
 * indexed pages as a tree of folders, and EntryOfPage maps the page on display back to an entry.
 * Each entry has a title, a target and a depth. Targets are resolved against the page holding the
 * link, and titles are decoded from entities. Shown flattens entries to strings so whole lists
 * compare in one expectation.
 */
#include "book_contents.h"

#include <gtest/gtest.h>

namespace paginor {
namespace {

// Entries as "depth title -> target", for a readable comparison.
std::vector<std::string> Shown(const std::vector<ContentsEntry>& entries) {
    std::vector<std::string> lines;
    for (const ContentsEntry& entry : entries)
        lines.push_back(std::to_string(entry.depth) + " " + entry.title + " -> " + entry.target);
    return lines;
}

// A menu with role="navigation" and two links; neither link becomes an entry of the author page,
// and in the links case its two links are outweighed by the page's three.
const char kSiteMenu[] = "<div class=\"related\" role=\"navigation\"><a href=\"genindex.html\">"
                         "index</a> <a href=\"next.html\">next</a></div>";

// Outer list items become depth 0 and the nested list depth 1. "../tutorial/a%20b.html" from
// /book/doc/ becomes /book/tutorial/a b.html. &#8217; and &amp; are decoded, and "The\n  Tutorial"
// collapses to one space. The web, mail, script, image-only and headerlink links in the last item
// give no entry.
TEST(BookContents, TheAuthorsPageWithItsListsAsLevels) {
    const ContentsPage author{
        "/book/doc/contents.html",
        std::string(kSiteMenu) +
            "<div class=\"toctree-wrapper\"><ul>"
            "<li><a href=\"whatsnew/index.html\">What&#8217;s New</a><ul>"
            "<li><a href=\"whatsnew/3.11.html#summary\">Summary &amp; more</a></li></ul></li>"
            "<li><a href=\"../tutorial/a%20b.html\">The\n  Tutorial</a></li>"
            "<li><a href=\"https://python.org/\">Web</a> <a href=\"mailto:x@y\">Mail</a>"
            "<a href=\"javascript:go()\">Script</a><a href=\"x.html\"><img src=x.png></a>"
            "<a class=headerlink href=\"#top\">\u00b6</a></li></ul></div>"};
    // The start page's link A is not used, because the author page gives entries.
    const ContentsPage start{"/book/doc/index.html", "<p><a href=\"a.html\">A</a></p>"};
    const BookContents contents = ContentsFromPages(author, start);
    EXPECT_EQ(contents.source, ContentsSource::AuthorPage);
    EXPECT_EQ(Shown(contents.entries),
              (std::vector<std::string>{
                  "0 What\u2019s New -> /book/doc/whatsnew/index.html",
                  "1 Summary & more -> /book/doc/whatsnew/3.11.html#summary",
                  "0 The Tutorial -> /book/tutorial/a b.html",
              }));
}

TEST(BookContents, TheStartPagesNavigationOrLinksOrNothing) {
    struct Case {
        const char* name;
        std::optional<ContentsPage> author;
        std::string startHtml;
        ContentsSource source;
        std::vector<std::string> entries;
    };
    const std::string nav = "<nav><ol><li><a href=\"one.html\">One</a></li>"
                            "<li><a href=\"two.html\">Two</a></li>"
                            "<li><a href=\"three.html\">Three</a></li></ol></nav>";
    // In the first case, only the three items inside <nav> become entries, and the link X after it
    // is left out.
    const std::vector<Case> cases{
        {"AnAuthorPageWithoutLinksGivesWayToTheStartPagesNavigation",
         ContentsPage{"/b/toc.html", "<p>No links</p>"},
         nav + "<p><a href=\"x.html\">X</a></p>",
         ContentsSource::StartPageNavigation,
         {"0 One -> /b/one.html", "0 Two -> /b/two.html", "0 Three -> /b/three.html"}},
        // A page whose own text has more links than its menu: those are its contents.
        {"LinksOfThePageOutweighASmallMenu",
         std::nullopt,
         std::string(kSiteMenu) + "<table><tr><td><a href=\"tutorial/index.html\">Tutorial</a></td>"
                                  "<td><a href=\"library/index.html\">Library</a></td>"
                                  "<td><a href=\"faq/index.html#q\">FAQ</a></td></tr></table>",
         ContentsSource::StartPageLinks,
         {"0 Tutorial -> /b/tutorial/index.html", "0 Library -> /b/library/index.html",
          "0 FAQ -> /b/faq/index.html#q"}},
        {"NoLinksNoContents", std::nullopt, "<p>Only text</p>", ContentsSource::BookPages, {}},
    };
    // Each start page is at /b/index.html, so every target resolves under /b/.
    for (const Case& c : cases) {
        const BookContents contents =
            ContentsFromPages(c.author, ContentsPage{"/b/index.html", c.startHtml});
        EXPECT_EQ(contents.source, c.source) << c.name;
        EXPECT_EQ(Shown(contents.entries), c.entries) << c.name;
    }
}

// Folders become entries with an empty target, one level deeper per folder below "/b". A page with
// an empty title shows its file name, as intro.html does. The pages come out as alpha, guide,
// zeta, though they are given with zeta first and alpha last.
TEST(BookContents, ThePagesByFolderAndTitle) {
    const std::vector<IndexedPage> pages{{"/b/zeta.html", "Zeta"},
                                         {"/b/guide/rooms/lamp.html", "Lamp room"},
                                         {"/b/guide/intro.html", ""},
                                         {"/b/alpha.html", "Alpha"}};
    EXPECT_EQ(Shown(ContentsByFolder(pages, "/b").entries),
              (std::vector<std::string>{"0 Alpha -> /b/alpha.html", "0 guide -> ",
                                        "1 intro.html -> /b/guide/intro.html", "1 rooms -> ",
                                        "2 Lamp room -> /b/guide/rooms/lamp.html",
                                        "0 Zeta -> /b/zeta.html"}));
}

// The page on display, with the fragment it was reached by, picks its entry; a fragment the
// table does not name picks the page's first entry.
TEST(BookContents, TheEntryOfThePageOnDisplay) {
    // The Heading entry has no target, so no page can pick it.
    const std::vector<ContentsEntry> entries{{"Guide", "/b/guide.html", 0},
                                             {"Start", "/b/guide.html#start", 1},
                                             {"End", "/b/guide.html#end", 1},
                                             {"Heading", "", 0},
                                             {"Other", "/b/other.html", 1}};
    // "/b/guide.html" picks 0 and "#end" picks 2; "#middle" names no entry, so it falls to guide's
    // first entry, 0. "/b/other.html#x" falls to Other, 4, and a page with no entry gives nullopt.
    const std::vector<std::pair<std::string, std::optional<size_t>>> cases{
        {"/b/guide.html", 0},   {"/b/guide.html#end", 2},          {"/b/guide.html#middle", 0},
        {"/b/other.html#x", 4}, {"/b/nowhere.html", std::nullopt},
    };
    for (const auto& [page, expected] : cases)
        EXPECT_EQ(EntryOfPage(entries, page), expected) << page;
}

} // namespace
} // namespace paginor
