// The search window over a viewer window, driven headless.
#include "ebook_fixture.h"
#include "scripted_dialogs.h"
#include "search_window.h"
#include "system_dirs.h"
#include "viewer_driver.h"
#include "viewer_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <gtest/gtest.h>

namespace paginor {
namespace {

using test::kLoadMilliseconds;
using test::RunJavaScript;
using test::WaitForLoad;

QString Text(SearchWindow& search, const char* name) {
    if (auto* label = search.findChild<QLabel*>(name))
        return label->text();
    return search.findChild<QPushButton*>(name)->text();
}

// Presses the button and waits for the find it starts in the page; the number of the match
// it reached (0: none).
int PressAndFind(SearchWindow& search, ViewerWindow& form, const char* button) {
    QSignalSpy found(form.DisplayPage(), &QWebEnginePage::findTextFinished);
    search.findChild<QPushButton*>(button)->click();
    if (found.isEmpty() && !found.wait(kLoadMilliseconds))
        return -1;
    // The window's own handling of the result comes with the signal.
    QTest::qWait(50);
    const auto result = found.first().first().value<QWebEngineFindTextResult>();
    return result.numberOfMatches() > 0 ? result.activeMatch() : 0;
}

std::string ManyParagraphs() {
    std::string filler;
    for (int i = 0; i < 80; ++i)
        filler += "<p>Wind from the west.</p>";
    return filler;
}

TEST(SearchWindow, FindSelectsSuccessiveMatchesAndReportsTheEnd) {
    test::ScratchDir dir;
    const std::string book =
        test::MakeEbook(dir, "Book",
                        {{"index.html", "<p>apple one</p>" + ManyParagraphs() +
                                            "<p>APPLE two</p><p>Apple three</p>"}});
    test::ScriptedDialogs dialogs;
    ViewerWindow form(dialogs, {book, std::nullopt, nullptr});
    form.show();
    ASSERT_TRUE(WaitForLoad(form));
    SearchWindow search(form, dialogs);
    // The Search command opens the find bar below the page, which leads to the window.
    form.findChild<QAction*>("Search1")->trigger();
    ASSERT_TRUE(form.findChild<QWidget*>("FindBar")->isVisible());
    form.findChild<QAbstractButton*>("FindBarSearchWindow")->click();
    ASSERT_TRUE(search.isVisible());
    EXPECT_TRUE(search.isModal());
    EXPECT_EQ(search.windowTitle(), "Search For...");
    EXPECT_EQ(search.size(), QSize(450, 121));
    EXPECT_EQ(search.pos(), QPoint(form.screen()->geometry().width() / 2 - 225, 150));
    EXPECT_FALSE(search.windowFlags() & Qt::WindowCloseButtonHint);

    search.findChild<QLineEdit*>("Edit1")->setText("aPPle");
    std::vector<int> matches;
    std::vector<QString> captions;
    for (int press = 0; press < 5; ++press) {
        matches.push_back(PressAndFind(search, form, "Button1"));
        captions.push_back(Text(search, "Button1"));
        // The second match lies below the part on screen.
        if (press == 1) {
            EXPECT_NE(RunJavaScript(form, "String(window.scrollY)"), "0");
        }
    }
    // After the last match the end is reported and the next find starts at the top again.
    EXPECT_EQ(matches, (std::vector<int>{1, 2, 3, 1, 1}));
    EXPECT_EQ(captions,
              (std::vector<QString>{"Find Next", "Find Next", "Find Next", "Find", "Find Next"}));
    EXPECT_EQ(dialogs.MessageTexts(), std::vector<std::string>{"aPPle - Text not Found"});

    // Closing leaves the match selected.
    search.findChild<QPushButton*>("Button3")->click();
    EXPECT_FALSE(search.isVisible());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return RunJavaScript(form, "window.getSelection().toString()") == "apple"; }, 5000));

    form.findChild<QAbstractButton*>("ExplorerButton5")->click();
    form.findChild<QAbstractButton*>("FindBarSearchWindow")->click();
    search.findChild<QLineEdit*>("Edit1")->setText("pear");
    search.findChild<QPushButton*>("Button1")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.messages.size() == 2; }, 5000));
    EXPECT_EQ(dialogs.MessageTexts().back(), "pear - Text not Found");
}

// The folder's entries in the order the file system lists them.
std::vector<std::string> FolderOrder(const std::string& folder) {
    std::vector<std::string> names;
    QDirIterator entries(QString::fromStdString(folder),
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext())
        names.push_back(QFileInfo(entries.next()).fileName().toStdString());
    return names;
}

TEST(SearchWindow, SearchAllPagesWalksTheFolderAndSkipsThePageOnDisplay) {
    test::ScratchDir dir;
    const std::string book =
        test::MakeEbook(dir, "Book",
                        {
                            {"index.html", "<p>The lantern on display</p>"},
                            {"a.html", "<p>A lantern</p>"},
                            {"b.txt", "Nothing here"},
                            {"c.htm", "<p title='LANTERN'>In the markup only</p>"},
                            {"d.html", "<p>The LaNtErN again</p>"},
                            {"notes.txt.bak", "lantern notes"},
                            {"picture.gif", "lantern"},
                            {"sub/e.html", "<p>A lantern below</p>"},
                            {"old.htm/f.html", "<p>A lantern in a folder named like a page</p>"},
                        });
    test::ScriptedDialogs dialogs;
    ViewerWindow form(dialogs, {book, std::nullopt, nullptr});
    ASSERT_TRUE(WaitForLoad(form));
    SearchWindow search(form, dialogs);
    search.show();
    search.findChild<QLineEdit*>("Edit1")->setText("lantern");
    auto* back = form.findChild<QAbstractButton*>("ExplorerButton1");
    back->setEnabled(false);

    std::vector<std::string> expected;
    for (const std::string& name : FolderOrder(TempDirectory()))
        if (name == "a.html" || name == "c.htm" || name == "d.html" || name == "notes.txt.bak")
            expected.push_back(name);
    // Twice round: after the end, the search starts again with the first page.
    for (int round = 0; round < 2; ++round) {
        for (const std::string& name : expected) {
            QSignalSpy loaded(form.DisplayPage(), &QWebEnginePage::loadFinished);
            const int match = PressAndFind(search, form, "Button2");
            ASSERT_TRUE(loaded.count() > 0 || loaded.wait(kLoadMilliseconds));
            EXPECT_EQ(Text(search, "Label1").toStdString(), name);
            EXPECT_EQ(form.CurrentDocument(), TempDirectory() + name);
            EXPECT_EQ(Text(search, "Button2"), "Next File");
            EXPECT_EQ(Text(search, "Button1"), "Find");
            EXPECT_TRUE(back->isEnabled());
            // A text only in the markup leads to the page, where nothing is found.
            EXPECT_EQ(match > 0, name != "c.htm") << name;
        }
        search.findChild<QPushButton*>("Button2")->click();
        EXPECT_EQ(Text(search, "Button2"), "Find in Files");
    }
    EXPECT_EQ(dialogs.MessageTexts(), std::vector<std::string>(2, "No more files to search"));
}

// A second press while the page found first still loads: only the page asked for last is
// searched, once, so that its first match is the one selected.
TEST(SearchWindow, SearchAllPagesPressedTwiceFindsOnlyInThePageShownLast) {
    test::ScratchDir dir;
    const std::string twice = "<p>lantern one</p><p>lantern two</p>";
    const std::string book = test::MakeEbook(
        dir, "Book", {{"index.html", "<p>Start</p>"}, {"a.html", twice}, {"b.html", twice}});
    test::ScriptedDialogs dialogs;
    ViewerWindow form(dialogs, {book, std::nullopt, nullptr});
    ASSERT_TRUE(WaitForLoad(form));
    SearchWindow search(form, dialogs);
    search.show();
    search.findChild<QLineEdit*>("Edit1")->setText("lantern");

    QSignalSpy found(form.DisplayPage(), &QWebEnginePage::findTextFinished);
    const auto result = [&](int i) {
        return found.at(i).first().value<QWebEngineFindTextResult>();
    };
    auto* allPages = search.findChild<QPushButton*>("Button2");
    allPages->click();
    allPages->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !found.isEmpty() && result(0).numberOfMatches() > 0; },
                                kLoadMilliseconds));
    // Time for a second find, had one been made.
    QTest::qWait(300);
    ASSERT_EQ(found.count(), 1);
    EXPECT_EQ(result(0).activeMatch(), 1);
    EXPECT_EQ(form.CurrentDocument(), TempDirectory() + Text(search, "Label1").toStdString());

    // Closing leaves the first match selected.
    search.findChild<QPushButton*>("Button3")->click();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return RunJavaScript(form, "window.getSelection().rangeCount ? window.getSelection()"
                                       ".anchorNode.parentNode.textContent : ''") == "lantern one";
        },
        5000));
}

// With a larger font than the design's, every caption a button takes fits, and the window grows
// to hold the buttons.
TEST(SearchWindow, ALargerFontClipsNoButton) {
    test::ScratchDir dir;
    const std::string book = test::MakeEbook(dir, "Book", {{"index.html", "<p>text</p>"}});
    test::ScriptedDialogs dialogs;
    ViewerWindow form(dialogs, {book, std::nullopt, nullptr});
    const QFont designFont = QApplication::font();
    QFont large = designFont;
    large.setPointSizeF(designFont.pointSizeF() * 2);
    QApplication::setFont(large);
    {
        SearchWindow search(form, dialogs);
        search.show();
        const auto buttons = search.findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 4);
        for (const char* caption :
             {"Find Next", "Search All Pages", "Find in Files", "Search the Book"})
            for (QPushButton* button : buttons)
                EXPECT_GE(button->width(), QPushButton(caption).sizeHint().width()) << caption;
        EXPECT_GE(search.width(), 450);
        EXPECT_GE(search.width(), buttons[0]->width() * 2);
    }
    QApplication::setFont(designFont);
}

} // namespace
} // namespace paginor
