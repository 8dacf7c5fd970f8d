// The side panel, the find bar and the reader's place kept from one run to the next, on real
// books in the viewer window.
#include "book_contents.h"
#include "book_identity.h"
#include "book_results.h"
#include "bookmarks_pane.h"
#include "contents_pane.h"
#include "ebook_fixture.h"
#include "files.h"
#include "find_bar.h"
#include "reader_state.h"
#include "scoped_env.h"
#include "scripted_dialogs.h"
#include "search_pane.h"
#include "system_dirs.h"
#include "text.h"
#include "viewer_driver.h"
#include "viewer_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace paginor {
namespace {

using test::PageView;
using test::RunJavaScript;
using test::WaitForLoad;
using test::WaitUntil;

// Two hundred paragraphs make the page tall enough to scroll 600 pixels.
std::string LongPage(const std::string& title) {
    std::string page = "<title>" + title + "</title>";
    for (int i = 0; i < 200; ++i)
        page += "<p>Line " + std::to_string(i) + " of " + title + "</p>";
    return page;
}

// The viewer keeps one private folder per process, which the run before removed.
void AfterARun() {
    ::mkdir(TempDirectory().c_str(), 0700);
}

// Each test keeps its readers' places apart from every other run's.
struct OwnStateFolder {
    // Creating the private folder here lets the first viewer of a test find it.
    explicit OwnStateFolder(const test::ScratchDir& dir)
        : env("XDG_STATE_HOME", (dir / "state").c_str()) {
        AfterARun();
    }
    // Points XDG_STATE_HOME at a "state" folder inside the scratch folder.
    test::ScopedEnv env;
};

// A run of the book as the program makes it: with the reader's place.
ViewerStart ReaderRun(const std::string& book, std::optional<std::string> file = std::nullopt) {
    // The tests that build ViewerStart inline do not set this flag.
    ViewerStart start{book, std::move(file), nullptr};
    start.keepPlace = true;
    return start;
}

// Triggers the first of the window's own actions whose shortcut list contains the key, so only one
// action fires. If no action has the key, the test fails with the key's text.
void TriggerShortcut(ViewerWindow& form, const QKeySequence& key) {
    for (QAction* action : form.actions())
        if (action->shortcuts().contains(key)) {
            action->trigger();
            return;
        }
    FAIL() << key.toString().toStdString();
}

// Each run is a block, and the state is read only after the window of that block has been
// destroyed.
TEST(ReaderPlace, PageScrollZoomSizeAndBookmarksComeBackAfterARestart) {
    test::ScratchDir dir;
    const OwnStateFolder state(dir);
    const std::string book =
        test::MakeEbook(dir, "Book",
                        {{"index.html", "<title>Home</title><a href='chapters/one.html'>One</a>"},
                         {"chapters/one.html", LongPage("One")},
                         {"chapters/two.html", LongPage("Two")}});
    test::ScriptedDialogs dialogs;
    std::string placeFile;
    {
        ViewerWindow form(dialogs, ReaderRun(book));
        form.show();
        ASSERT_TRUE(WaitForLoad(form));
        placeFile = form.PlaceFile();
        // The place file is named from the state folder and the book's digest.
        EXPECT_EQ(placeFile, ReaderStateFile(StateDirectory(), BookDigest(book)));
        form.LoadPageFile(form.ExtractionFolder() + "chapters/two.html");
        ASSERT_TRUE(WaitForLoad(form));
        form.Bookmarks()->AddCurrentPage();
        form.LoadPageFile(form.ExtractionFolder() + "chapters/one.html");
        ASSERT_TRUE(WaitForLoad(form));
        // The wait accepts 599 as having reached the 600 asked for, as the later check does.
        RunJavaScript(form, "window.scrollTo(0, 600); String(window.scrollY)");
        ASSERT_TRUE(WaitUntil([&] { return form.DisplayPage()->scrollPosition().y() >= 599; }));
        // A single zoom step, which the second run reads back as a factor of 1.1.
        TriggerShortcut(form, QKeySequence(Qt::CTRL | Qt::Key_Plus));
        form.resize(700, 520);
        form.ToggleSidePanel();
        form.SetDarkPages(true);
    }
    // The bookmark's name "Two" is the title LongPage gave chapters/two.html.
    const ReaderState kept = LoadReaderState(placeFile);
    EXPECT_EQ(kept.page, "chapters/one.html");
    EXPECT_GE(kept.scrollY, 599);
    ASSERT_EQ(kept.bookmarks.size(), 1u);
    EXPECT_EQ(kept.bookmarks[0].name, "Two");
    EXPECT_EQ(kept.bookmarks[0].page, "chapters/two.html");

    // The private folder is made again before each new run.
    AfterARun();
    {
        ViewerWindow form(dialogs, ReaderRun(book));
        form.show();
        ASSERT_TRUE(WaitForLoad(form));
        EXPECT_EQ(form.CurrentFile(), form.ExtractionFolder() + "chapters/one.html");
        // Home is still the book's own start page.
        EXPECT_EQ(form.HomeFile(), form.ExtractionFolder() + "index.html");
        // The restored scroll gets up to 10000 ms; on failure both the script's and the view's
        // positions are printed.
        EXPECT_TRUE(
            WaitUntil([&] { return form.DisplayPage()->scrollPosition().y() >= 599; }, 10000))
            << RunJavaScript(form, "String(window.scrollY)") << " "
            << form.DisplayPage()->scrollPosition().y();
        EXPECT_DOUBLE_EQ(PageView(form)->zoomFactor(), 1.1);
        EXPECT_EQ(form.size(), QSize(700, 520));
        EXPECT_TRUE(form.SidePanel()->isVisible());
        EXPECT_TRUE(form.DarkPages());
        ASSERT_EQ(form.Bookmarks()->Bookmarks().size(), 1u);
        // A bookmark leads to its page; exported and imported again it is there twice.
        emit form.Bookmarks()->Chosen(form.Bookmarks()->Bookmarks()[0]);
        ASSERT_TRUE(WaitForLoad(form));
        EXPECT_EQ(RunJavaScript(form, "document.title"), "Two");
        form.Bookmarks()->ExportTo(dir / "marks.txt");
        // The export is a header line, then one tab-separated line per bookmark with the page
        // before the name.
        EXPECT_EQ(dir.Read("marks.txt"), "# Bookmarks: page<TAB>name\nchapters/two.html\tTwo\n");
        // Importing the file just exported adds its one line again, so the list holds two.
        EXPECT_EQ(form.Bookmarks()->ImportFrom(dir / "marks.txt"), 1u);
        EXPECT_EQ(form.Bookmarks()->Bookmarks().size(), 2u);
    }
    // The second bookmark reached the place file when the window closed.
    EXPECT_EQ(LoadReaderState(placeFile).bookmarks.size(), 2u);

    // A run that names a page shows that page.
    AfterARun();
    // A named page overrides the saved one, so scrolling starts at 0 despite the saved position of
    // 599 or more.
    ViewerWindow form(dialogs, ReaderRun(book, std::string("chapters/one.html")));
    ASSERT_TRUE(WaitForLoad(form));
    EXPECT_EQ(RunJavaScript(form, "String(window.scrollY)"), "0");
    EXPECT_TRUE(dialogs.messages.empty());
}

// With KeepPlace=0 in the book's Security section, nothing of the reader's place survives the run.
TEST(ReaderPlace, NothingIsKeptForABookThatForbidsIt) {
    test::ScratchDir dir;
    const OwnStateFolder state(dir);
    const std::string book = test::MakeEbook(
        dir, "Book",
        {{"index.html", "<a href='one.html'>One</a>"},
         {"one.html", LongPage("One")},
         {"PAGSET.CFG", "[Security]\r\nKeepPlace=0\r\n[HTML]\r\nFirst=index.html\r\n"}});
    test::ScriptedDialogs dialogs;
    const std::string placeFile = ReaderStateFile(StateDirectory(), BookDigest(book));
    {
        ViewerWindow form(dialogs, ReaderRun(book));
        ASSERT_TRUE(WaitForLoad(form));
        // An empty place file path means the window records nothing.
        EXPECT_EQ(form.PlaceFile(), "");
        form.LoadPageFile(form.ExtractionFolder() + "one.html");
        ASSERT_TRUE(WaitForLoad(form));
        form.Bookmarks()->AddCurrentPage();
        TriggerShortcut(form, QKeySequence(Qt::CTRL | Qt::Key_Plus));
    }
    // Neither the bookmark nor the zoom step produced a file at the path this book would use.
    EXPECT_FALSE(FileExists(placeFile));
    AfterARun();
    ViewerWindow form(dialogs, ReaderRun(book));
    ASSERT_TRUE(WaitForLoad(form));
    // The second run opens the start page, and the bookmark from the first run is gone.
    EXPECT_EQ(FilePart(form.CurrentFile()), "index.html");
    EXPECT_TRUE(form.Bookmarks()->Bookmarks().empty());
}

// A protected page the reader left open asks for its password again, and shows only what
// stands before it when none is given.
TEST(ReaderPlace, AProtectedPageAsksForItsPasswordAgain) {
    test::ScratchDir dir;
    const OwnStateFolder state(dir);
    const std::string book = test::MakeEbook(
        dir, "Book",
        {{"index.html", "<p>Start</p>"},
         {"vault.html", "<p>Before the gate</p>\r\n<!--PASSWORD=\"pw\" PAGE=\"gate\" -->\r\n"
                        "<p>Behind the gate</p>\r\n"}});
    {
        test::ScriptedDialogs dialogs;
        // The first run answers the prompt and declines saving, so the second run has no saved
        // entry that would skip the prompt.
        dialogs.inputAnswers = {std::string("pw")};
        dialogs.questionAnswers = {false}; // the password is not saved
        ViewerWindow form(dialogs, ReaderRun(book));
        ASSERT_TRUE(WaitForLoad(form));
        form.LoadPageFile(form.ExtractionFolder() + "vault.html");
        ASSERT_TRUE(WaitForLoad(form));
        ASSERT_NE(RunJavaScript(form, "document.body.textContent").find("Behind"),
                  std::string::npos);
    }
    AfterARun();
    test::ScriptedDialogs dialogs;
    // Cancelling the one prompt of the second run must still show the page, cut off at the
    // password marker.
    dialogs.inputAnswers = {std::nullopt};
    ViewerWindow form(dialogs, ReaderRun(book));
    ASSERT_TRUE(WaitForLoad(form));
    EXPECT_EQ(FilePart(form.CurrentFile()), "vault.html");
    EXPECT_EQ(dialogs.inputPrompts.size(), 1u);
    const std::string shown = RunJavaScript(form, "document.body.textContent");
    EXPECT_NE(shown.find("Before the gate"), std::string::npos);
    EXPECT_EQ(shown.find("Behind"), std::string::npos);
}

// The panel shows what the book has: the author's contents page, the start page's navigation,
// or its pages by folder; the entry of the page on display is highlighted as the reader moves.
TEST(ContentsPanel, TakesWhatTheBookHasAndFollowsTheReader) {
    // Each case pairs a book's files with the contents source and entry count expected; the name
    // labels failures.
    struct Case {
        const char* name;
        test::BookFiles files;
        ContentsSource source;
        size_t entries;
    };
    const std::string nav = "<nav><ul><li><a href='one.html'>One</a></li>"
                            "<li><a href='two.html#b'>Two</a></li>"
                            "<li><a href='sub/three.html'>Three</a></li></ul></nav>";
    // The navigation list on the start page gives its three links, Contents=toc.html in PAGSET.CFG
    // gives the two nested entries of the author page, and a start page without links falls back
    // to the book's pages.
    const std::vector<Case> cases{
        {"StartPageNavigation",
         {{"index.html", nav},
          {"one.html", "<p>one</p>"},
          {"two.html", "<p>two</p><p id=b>b</p>"},
          {"sub/three.html", "<title>Three</title><p>three</p>"}},
         ContentsSource::StartPageNavigation,
         3},
        {"AuthorPage",
         {{"index.html", nav},
          {"toc.html", "<ol><li><a href='two.html'>Second</a><ol><li><a href='one.html'>First</a>"
                       "</li></ol></li></ol>"},
          {"one.html", "<p>one</p>"},
          {"two.html", "<p>two</p>"},
          {"PAGSET.CFG", "[HTML]\r\nFirst=index.html\r\nContents=toc.html\r\n"}},
         ContentsSource::AuthorPage,
         2},
        {"PagesByFolder",
         {{"index.html", "<p>No links at all</p>"},
          {"one.html", "<title>One</title>"},
          {"sub/three.html", "<title>Three</title>"}},
         ContentsSource::BookPages,
         4},
    };
    for (const Case& c : cases) {
        // Failures inside the loop are reported with the case's name.
        SCOPED_TRACE(c.name);
        test::ScratchDir dir;
        const std::string book = test::MakeEbook(dir, "Book", c.files);
        test::ScriptedDialogs dialogs;
        // Every new window needs the private folder made again.
        AfterARun();
        ViewerWindow form(dialogs, {book, std::nullopt, nullptr});
        form.show();
        ASSERT_TRUE(WaitForLoad(form));
        ContentsPane& pane = *form.Contents();
        // The panel's entries are awaited for up to 10000 ms, and the count reached is printed on
        // failure.
        ASSERT_TRUE(WaitUntil([&] { return pane.Contents().entries.size() == c.entries; }, 10000))
            << pane.Contents().entries.size();
        EXPECT_EQ(pane.Contents().source, c.source);
        EXPECT_EQ(pane.topLevelItemCount() > 0, true);
        // Chosen in the panel, a page shows and its entry lights up.
        const size_t last = c.entries - 1;
        // Clicking the first top-level item loads its page.
        emit pane.itemClicked(pane.topLevelItem(0), 0);
        ASSERT_TRUE(WaitForLoad(form));
        // The highlight must be the entry EntryOfPage finds for the shown document, or -1 when it
        // finds none.
        const std::optional<size_t> first =
            EntryOfPage(pane.Contents().entries, form.CurrentDocument());
        EXPECT_EQ(pane.HighlightedEntry(), first ? static_cast<int>(*first) : -1);
        const std::string lastTarget = pane.Contents().entries[last].target;
        // A target can carry a fragment, as "two.html#b" does; only the part before '#' is loaded.
        // When there is no '#', find gives npos and substr keeps the whole target.
        form.LoadPageFile(lastTarget.substr(0, lastTarget.find('#')));
        ASSERT_TRUE(WaitForLoad(form));
        // Loading a page outside the panel still moves the highlight to the last entry.
        EXPECT_TRUE(WaitUntil([&] { return pane.HighlightedEntry() == static_cast<int>(last); }));
        AfterARun();
    }
}

// The find bar counts the matches and says when there are none, with no box over the page;
// the search pane beside the page answers as the reader types and offers the book's words
// for a typo.
TEST(SearchPanels, FindBarAndSearchPaneLeaveThePageUsable) {
    test::ScratchDir dir;
    const std::string book = test::MakeEbook(
        dir, "Book",
        {{"index.html", "<title>Lamps</title><p>lamp</p><p>a lamp</p><p>the lamp</p>"},
         {"lenses.html", "<title>Lenses</title><p>The lighthouse lens turns.</p>"}});
    test::ScriptedDialogs dialogs;
    AfterARun();
    ViewerWindow form(dialogs, {book, std::nullopt, nullptr});
    form.show();
    ASSERT_TRUE(WaitForLoad(form));

    // The Search1 action opens the find bar below the page.
    form.findChild<QAction*>("Search1")->trigger();
    FindBar& bar = *form.PageFindBar();
    ASSERT_TRUE(bar.isVisible());
    auto* count = bar.findChild<QLabel*>("FindCount");
    bar.findChild<QLineEdit*>("FindText")->setText("lamp");
    // The start page's body holds "lamp" in three paragraphs, so the first match reads "1 of 3".
    EXPECT_TRUE(WaitUntil([&] { return count->text() == "1 of 3"; }));
    bar.FindNext();
    EXPECT_TRUE(WaitUntil([&] { return count->text() == "2 of 3"; }));
    bar.FindPrevious();
    EXPECT_TRUE(WaitUntil([&] { return count->text() == "1 of 3"; }));
    // A word with no match is reported in the bar's count label, and the dialogs record no
    // message.
    bar.findChild<QLineEdit*>("FindText")->setText("pear");
    EXPECT_TRUE(WaitUntil([&] { return count->text() == "Not found"; }));
    EXPECT_TRUE(dialogs.messages.empty());

    // Ctrl+Shift+F opens the search pane beside the page.
    TriggerShortcut(form, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    SearchPane& pane = *form.BookSearchPane();
    ASSERT_TRUE(pane.isVisible());
    auto* query = pane.findChild<QLineEdit*>("SearchQuery");
    // A misspelled query must bring a suggestion, wrapped in markup, of the book's word
    // "lighthouse".
    query->setText("lighthuose");
    ASSERT_TRUE(WaitUntil([&] { return pane.Status().contains("Did you mean"); }, 10000))
        << pane.Status().toStdString();
    EXPECT_TRUE(pane.Status().contains(">lighthouse<")) << pane.Status().toStdString();
    // The corrected word matches only lenses.html, so exactly one result row appears.
    pane.SetQuery("lighthouse");
    ASSERT_EQ(pane.Results().rowCount(), 1);
    // Return in the query box opens the result, and the find bar then counts the word's single
    // occurrence on that page.
    QTest::keyClick(query, Qt::Key_Return);
    ASSERT_TRUE(WaitForLoad(form));
    EXPECT_EQ(FilePart(form.CurrentDocument()), "lenses.html");
    EXPECT_TRUE(WaitUntil([&] { return count->text() == "1 of 1"; }));
}

} // namespace
} // namespace paginor
