/*
 * Tests how a reader's place and settings are kept between runs. ReaderStateFile names a book's
 * state file by its digest. SaveReaderState writes a ReaderState, and LoadReaderState reads one
 * back, taking defaults for anything that is absent or unreadable. Bookmarks can also be exported
 * to, and imported from, a plain text file. BookDigest gives the content-based name that state
 * files are keyed by.
 */
#include "book_identity.h"
#include "reader_state.h"
#include "scratch_dir.h"
#include "zip_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace paginor {
namespace {

TEST(ReaderState, ComesBackAsKept) {
    test::ScratchDir dir;
    const std::string file = ReaderStateFile(dir.path(), "0123abcd");
    // The state file is the digest plus ".state", placed directly in the given folder.
    EXPECT_EQ(file, dir.path() + "/0123abcd.state");
    // Nothing kept yet: the defaults.
    const ReaderState none = LoadReaderState(file);
    EXPECT_TRUE(none.page.empty());
    EXPECT_EQ(none.zoom, 1.0);
    EXPECT_EQ(none.width, 0);

    ReaderState state;
    state.page = "docs/library/asyncio.html#tasks";
    state.scrollX = 3;
    state.scrollY = 1250;
    state.zoom = 1.25;
    state.x = 40;
    state.y = -5;
    state.width = 1024;
    state.height = 700;
    state.maximized = true;
    state.panelShown = true;
    state.panelPart = "BookmarksPane";
    state.panelWidth = 310;
    state.darkPages = true;
    // Tabs and line breaks in a name cannot split its line.
    state.bookmarks = {{"Tasks\tand\nfutures", "docs/library/asyncio-task.html", 900},
                       {"Start", "docs/index.html", 0}};
    SaveReaderState(file, state);

    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The saved file must be readable and writable by its owner only, mode 0600.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const ReaderState back = LoadReaderState(file);
    EXPECT_EQ(back.page, state.page);
    EXPECT_EQ(back.scrollX, 3);
    EXPECT_EQ(back.scrollY, 1250);
    EXPECT_EQ(back.zoom, 1.25);
    EXPECT_EQ(back.x, 40);
    EXPECT_EQ(back.y, -5);
    EXPECT_EQ(back.width, 1024);
    EXPECT_EQ(back.height, 700);
    EXPECT_TRUE(back.maximized);
    EXPECT_TRUE(back.panelShown);
    EXPECT_EQ(back.panelPart, "BookmarksPane");
    EXPECT_EQ(back.panelWidth, 310);
    EXPECT_TRUE(back.darkPages);
    ASSERT_EQ(back.bookmarks.size(), 2u);
    // The tab and the line break in the name each came back as a single space.
    EXPECT_EQ(back.bookmarks[0].name, "Tasks and futures");
    EXPECT_EQ(back.bookmarks[0].page, "docs/library/asyncio-task.html");
    EXPECT_EQ(back.bookmarks[0].scrollY, 900);
    EXPECT_EQ(back.bookmarks[1].name, "Start");
}

// A file damaged or from another hand gives what it can and defaults for the rest.
TEST(ReaderState, DamagedLinesGiveDefaults) {
    test::ScratchDir dir;
    // Each line stands on its own. A line with no "=", a zoom of 99, a window line with too few
    // fields, and a bookmark with an empty page are all dropped. A bookmark whose scroll field is
    // not a number keeps its page and name with a scroll of 0, and the CR before its line break is
    // removed.
    dir.Write("x.state", "garbage\nzoom=99\nwindow=1\t2\nbookmark=5\t\tno page\n"
                         "bookmark=abc\tp.html\tNamed\r\npage=a.html\n");
    const ReaderState state = LoadReaderState(dir / "x.state");
    EXPECT_EQ(state.zoom, 1.0);
    EXPECT_EQ(state.width, 0);
    EXPECT_EQ(state.page, "a.html");
    ASSERT_EQ(state.bookmarks.size(), 1u);
    EXPECT_EQ(state.bookmarks[0].page, "p.html");
    EXPECT_EQ(state.bookmarks[0].name, "Named");
    EXPECT_EQ(state.bookmarks[0].scrollY, 0);
}

TEST(ReaderState, BookmarksAsAPlainFile) {
    const std::vector<Bookmark> bookmarks{{"Tasks", "library/asyncio-task.html#creating", 40},
                                          {"Index", "index.html", 0}};
    const std::string text = ExportBookmarks(bookmarks);
    // The export is a header line, then one "page TAB name" line per bookmark. The scroll position
    // is not written.
    EXPECT_EQ(text, "# Bookmarks: page<TAB>name\n"
                    "library/asyncio-task.html#creating\tTasks\nindex.html\tIndex\n");
    const std::vector<Bookmark> back =
        ImportBookmarks(text + "\n  \n# a comment\r\nfaq/general.html\r\n");
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].page, "library/asyncio-task.html#creating");
    EXPECT_EQ(back[0].name, "Tasks");
    EXPECT_EQ(back[2].page, "faq/general.html");
    EXPECT_EQ(back[2].name, "faq/general.html");
}

// Two copies of one book share their place wherever they lie and whatever they are called;
// another book, or the same file name with other pages, has its own.
TEST(BookDigest, FollowsTheBooksContentNotItsFile) {
    test::ScratchDir dir;
    const auto book = [&](const std::string& name, const std::string& page) {
        return BookDigest(dir.Write(
            name, test::HandMadeArchive({{"index.html", page}, {"PAGSET.CFG", "[HTML]"}})));
    };
    const std::string first = book("pydocs", "<p>one</p>");
    // The digest is 32 characters long.
    EXPECT_EQ(first.size(), 32u);
    // The file name and folder make no difference: only the archive's content counts.
    EXPECT_EQ(book("elsewhere.v2", "<p>one</p>"), first);
    EXPECT_NE(book("pydocs.other", "<p>two</p>"), first);
    dir.Write("plain.txt", "no archive here");
    // A file that is no archive gives an empty digest.
    EXPECT_EQ(BookDigest(dir / "plain.txt"), "");
}

} // namespace
} // namespace paginor
