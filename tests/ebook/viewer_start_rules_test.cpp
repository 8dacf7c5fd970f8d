/*
 * Pins the decisions the viewer makes as it starts. These are: which archive entry opens first,
 * what identifies one book as distinct from another, the fixed-size message of a tag and a short
 * text, the window's first size and how it is fitted to the screen, and what kind a file is,
 * judged by its extension. Each test is a table of inputs, each with the result expected of it.
 */
#include "book_identity.h"
#include "file_kinds.h"
#include "handover.h"
#include "scratch_dir.h"
#include "start_page.h"
#include "window_size.h"
#include "zip_fixture.h"

#include <gtest/gtest.h>

namespace paginor {
namespace {

TEST(ChooseStartPage, ExactPathFromTheCompileFolderFirstThenTheLastPathHoldingTheName) {
    // As a book of the folder "Docs" lands, with a file dropped from elsewhere at the top.
    const std::vector<std::string> book = {
        "/x/0000AAAA.0AA",         "/x/index.html",          "/x/docs/index.html",
        "/x/docs/contents.html",   "/x/docs/faq/index.html", "/x/docs/whatsnew/index.html",
        "/x/docs/whatsnew/3.html", "/x/PAGSET.CFG",
    };
    // exact tells whether FindStartPage found the name as a path, rather than by the fallback
    // search.
    const struct {
        const char* name;
        const char* opens; // "" for none
        bool exact;
    } cases[] = {
        {"index.html", "/x/docs/index.html", true},            // the compile folder's top
        {"faq/index.html", "/x/docs/faq/index.html", true},    // deeper, from there
        {"FAQ\\index.html", "/x/docs/faq/index.html", true},   // folders land in lower case
        {"docs/index.html", "/x/docs/index.html", true},       // from the top of the book
        {"/index.html", "/x/docs/whatsnew/index.html", false}, // no path: the last holding it
        {"new/index.html", "/x/docs/whatsnew/index.html", false},
        {"3.html", "/x/docs/whatsnew/3.html", false},
        {"Index.html", "", false}, // the file's name keeps its case
        {"welcome.html", "", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        // An exact path is tried under the compile folder first, then from the top of the book;
        // backslashes are read as slashes and folder names in lower case. Failing that, the last
        // entry whose path contains the name wins, compared with case. An empty name finds
        // nothing.
        EXPECT_EQ(ChooseStartPage(book, c.name, "/x/"), c.opens) << c.name;
        const std::optional<StartPageChoice> choice = FindStartPage(book, c.name, "/x/");
        EXPECT_EQ(choice && choice->exact, c.exact) << c.name;
    }
    // Names relative to the top of the book, as the compile sees them.
    EXPECT_EQ(ChooseStartPage({"docs/a.html", "docs/sub/a.html"}, "a.html"), "docs/a.html");
    // docs/a.html wins over the a.html at the top of the book because the compile folder is tried
    // first.
    EXPECT_EQ(ChooseStartPage({"a.html", "docs/a.html"}, "a.html"), "docs/a.html");
}

TEST(ChooseStartPage, OtherwiseLastMatchingEntryWinsComparedWithCase) {
    const std::vector<std::string> files = {
        "/x/PAGSET.CFG", "/y/index.html", "/y/sub/index.html", "/y/sub/Index.HTML", "/x/notes.txt",
    };
    // /y/sub/Index.HTML comes later but differs in case, so the last entry that matches with case
    // is /y/sub/index.html.
    EXPECT_EQ(ChooseStartPage(files, "index.html"), "/y/sub/index.html");
    EXPECT_EQ(ChooseStartPage(files, "Index.HTML"), "/y/sub/Index.HTML");
    EXPECT_EQ(ChooseStartPage(files, "INDEX.HTML"), "");
    // The name need only be contained in the path, so myindex.html matches "index.html".
    EXPECT_EQ(ChooseStartPage({"/x/myindex.html"}, "index.html"), "/x/myindex.html");
    EXPECT_EQ(ChooseStartPage({}, "index.html"), "");
    // The name is a substring of the whole path, folders included.
    EXPECT_EQ(ChooseStartPage({"/x/intro/a.gif", "/x/b.htm"}, "intro"), "/x/intro/a.gif");
}

// Books of one file name are two books unless they hold the same; copies of one book, wherever
// they lie, are one.
TEST(BookIdentity, FollowsWhatTheBookHoldsNotItsName) {
    test::ScratchDir dir;
    // Every book begins with the same program bytes, followed by an archive, so only the archive
    // can tell the books apart.
    const std::string viewer = "\x7f"
                               "ELF viewer program";
    const auto book = [&](const std::string& name, const std::string& page) {
        return dir.Write(name, viewer + test::HandMadeArchive({{"index.html", page}}));
    };
    const std::string pydocs = book("books/pydocs", "<p>Python</p>");
    const std::string copy = book("elsewhere/pydocs.v2", "<p>Python</p>");
    const std::string other = book("other/pydocs", "<p>Lighthouse</p>");
    // The copy differs in folder and in name but holds the same page.
    EXPECT_EQ(BookIdentity(pydocs), BookIdentity(copy));
    EXPECT_NE(BookIdentity(pydocs), BookIdentity(other));
    // The viewer on its own is known by where it lies.
    const std::string bare = dir.Write("bin/browser", viewer);
    // Without an archive, the identity is "file:" followed by the path, so two copies in different
    // folders differ.
    EXPECT_EQ(BookIdentity(bare), "file:" + bare);
    EXPECT_NE(BookIdentity(bare), BookIdentity(dir.Write("bin2/browser", viewer)));
}

TEST(Handover, RoundTripsAndCutsTheTextTo255Bytes) {
    const std::string longName(300, 'n');
    const struct {
        std::string text;
        std::string received;
    } cases[] = {
        {"", ""},
        {"chapters/chapter2.html", "chapters/chapter2.html"},
        {longName, longName.substr(0, 255)},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        const std::string bytes = EncodeHandover({HandoverTag, c.text});
        // The encoding has the same size whatever the length of the text.
        ASSERT_EQ(bytes.size(), HandoverMessageSize);
        const std::optional<Handover> back = DecodeHandover(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->tag, 58);
        // Text past 255 bytes is cut. A zero byte inside the text survives because the text is
        // carried with its length.
        EXPECT_EQ(back->text, c.received);
    }
}

TEST(Handover, LayoutIsTagThenLengthPrefixedTextThenTwoZeroWords) {
    const std::string bytes = EncodeHandover({HandoverTag, "ab"});
    // The tag fills the first four bytes.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x3a\0\0\0", 4));
    // Next comes a length byte, then the text. The length byte and the text share a 256-byte area,
    // and 8 zero bytes end the message, making it 268 bytes in all.
    EXPECT_EQ(bytes.substr(4, 3), "\x02"
                                  "ab");
    EXPECT_EQ(bytes.substr(4 + 256), std::string(8, '\0'));
    // Any tag round-trips, not only HandoverTag.
    EXPECT_EQ(DecodeHandover(EncodeHandover({13, "x"}))->tag, 13);
}

TEST(Handover, RefusesPartialMessages) {
    const std::string bytes = EncodeHandover({HandoverTag, "x"});
    // A message one byte short, one byte long, or empty is refused; only the exact size decodes.
    EXPECT_FALSE(DecodeHandover(bytes.substr(0, bytes.size() - 1)));
    EXPECT_FALSE(DecodeHandover(bytes + "x"));
    EXPECT_FALSE(DecodeHandover(""));
}

TEST(ChooseWindowSize, FollowsTheTableByWidthAndScreenWidth) {
    using P = WindowSize::Placement;
    // placement decides which fields matter: none for Maximised, width and height for Centred, and
    // all four for At.
    const struct {
        int32_t w, h, screen;
        P placement;
        int32_t width, height, left, top;
    } cases[] = {
        {1, 1, 1280, P::Maximised, 0, 0, 0, 0},       {2, 2, 640, P::Centred, 426, 320, 0, 0},
        {2, 2, 800, P::Centred, 533, 400, 0, 0},      {2, 2, 1024, P::Centred, 682, 512, 0, 0},
        {2, 2, 1280, P::At, 800, 600, 140, 80},       {2, 999, 1920, P::At, 800, 600, 140, 80},
        {640, 480, 1280, P::Centred, 640, 480, 0, 0}, {800, 2, 1024, P::Centred, 800, 2, 0, 0},
        {0, 0, 1280, P::At, 800, 600, 140, 80},       {0, 480, 1024, P::Centred, 682, 512, 0, 0},
        {640, 0, 1280, P::At, 800, 600, 140, 80},     {-640, 480, 800, P::Centred, 533, 400, 0, 0},
    };
    for (const auto& c : cases) {
        // A width of 1 maximises the window. Any other width not above 2, or a zero in either
        // dimension, takes a default from the screen. On the 640, 800 and 1024 screens this is a
        // centred window two thirds of the screen wide, rounded down, and half the screen tall;
        // 800 gives 533 by 400. On the 1280 and 1920 screens it is 800 by 600 at 140, 80. Larger
        // sizes are kept as given, even with a height of 2.
        const WindowSize size = ChooseWindowSize(c.w, c.h, c.screen);
        EXPECT_EQ(size.placement, c.placement) << c.w << " on " << c.screen;
        if (c.placement == P::Maximised)
            continue;
        EXPECT_EQ(size.width, c.width) << c.w << " on " << c.screen;
        EXPECT_EQ(size.height, c.height) << c.w << " on " << c.screen;
        if (c.placement == P::At) {
            EXPECT_EQ(size.left, c.left);
            EXPECT_EQ(size.top, c.top);
        }
    }
}

// A screen of 1280 x 1024 whose top 24 rows are a panel.
TEST(FitWindow, KeepsTheWindowWithinTheAvailableArea) {
    using P = WindowSize::Placement;
    const ScreenArea area{0, 24, 1280, 1000};
    const struct {
        const char* label;
        WindowSize size;
        WindowSize fitted;
    } cases[] = {
        {"centred fits", {P::Centred, 640, 480}, {P::At, 640, 480, 319, 283}},
        {"larger than the screen", {P::Centred, 40000, 40000}, {P::At, 1280, 1000, 0, 24}},
        {"too wide only", {P::Centred, 4000, 500}, {P::At, 1280, 500, 0, 273}},
        {"placed fits", {P::At, 800, 600, 140, 80}, {P::At, 800, 600, 140, 80}},
        {"placed under the panel", {P::At, 800, 600, 140, 0}, {P::At, 800, 600, 140, 24}},
        {"placed off the edge", {P::At, 800, 600, 900, 900}, {P::At, 800, 600, 480, 424}},
    };
    for (const auto& c : cases) {
        // Every result is At. A size too big for the area is cut to the area. A centred 640 by 480
        // window lands at 319, 283. A placed window is moved just far enough to lie inside the
        // area: 900, 900 becomes 1280 - 800 = 480 and 24 + 1000 - 600 = 424.
        const WindowSize fitted = FitWindow(c.size, area);
        EXPECT_EQ(fitted.placement, c.fitted.placement) << c.label;
        EXPECT_EQ(fitted.width, c.fitted.width) << c.label;
        EXPECT_EQ(fitted.height, c.fitted.height) << c.label;
        EXPECT_EQ(fitted.left, c.fitted.left) << c.label;
        EXPECT_EQ(fitted.top, c.fitted.top) << c.label;
    }
    // A maximised window stays maximised, and its size is not looked at.
    EXPECT_EQ(FitWindow({P::Maximised}, area).placement, P::Maximised);
}

TEST(FileKinds, ImagesByTheUpperCaseExtensionOfTheFileName) {
    const struct {
        const char* path;
        const char* extension;
        bool image;
    } cases[] = {
        {"/b/Photo.jpg", ".JPG", true},
        {"/b/a.Jpeg", ".JPEG", true},
        {"pic.png", ".PNG", true},
        {"/b/anim.gif", ".GIF", true},
        {"/b/x.gifx", ".GIFX", true},
        {"/b/index.html", ".HTML", false},
        {"/b/readme", "", false},
        {"/b.gif/readme", "", false},
        {"/b/archive.tar.gz", ".GZ", false},
        {"/b/end.", ".", false},
        {"/b/x.bmp", ".BMP", false},
    };
    for (const auto& c : cases) {
        // The extension comes from the file name only and is upper-cased along with its dot. A
        // name without a dot gives an empty extension, a dot in a folder name does not count, and
        // only the last dot in the name counts.
        EXPECT_EQ(UpperExtension(c.path), c.extension) << c.path;
        // In these cases HTML, GZ, BMP, a bare dot, and no extension at all are not shown as
        // images.
        EXPECT_EQ(ShowsAsImage(UpperExtension(c.path)), c.image) << c.path;
    }
}

TEST(FileKinds, MimeTypesWithPagesForUnknownKinds) {
    const struct {
        const char* path;
        const char* type;
    } cases[] = {
        {"a/index.HTM", "text/html"}, {"style.css", "text/css"},   {"app.js", "text/javascript"},
        {"LOGO.GIF", "image/gif"},    {"p.jpeg", "image/jpeg"},    {"p.png", "image/png"},
        {"click.wav", "audio/wav"},   {"theme.mid", "audio/midi"}, {"notes.txt", "text/plain"},
        {"chapter2", "text/html"},    {"page.php", "text/html"},   {"dir.css/page", "text/html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MimeTypeOf(c.path), c.type) << c.path;
}

} // namespace
} // namespace paginor
