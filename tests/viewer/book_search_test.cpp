// The search of the whole book in the search window, over a viewer window, driven headless.
#include "book_entries.h"
#include "book_results.h"
#include "ebook_fixture.h"
#include "scripted_dialogs.h"
#include "search_window.h"
#include "text.h"
#include "viewer_driver.h"
#include "viewer_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace paginor {
namespace {

using test::PageView;
using test::RunJavaScript;
using test::WaitForLoad;
using test::WaitUntil;

const std::string kProtected = "<p>Before the gate</p>\r\n"
                               "<!--PASSWORD=\"pw\" PAGE=\"gate\" -->\r\n"
                               "<p>The lens behind the gate</p>\r\n";

std::vector<QString> Titles(QListView& list) {
    std::vector<QString> titles;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        titles.push_back(list.model()->index(row, 0).data().toString());
    return titles;
}

// Types the text and waits for the result list to answer it with `rows` rows.
bool Search(SearchWindow& search, const QString& text, int rows) {
    search.findChild<QLineEdit*>("Edit1")->setText(text);
    const auto* list = search.findChild<QListView*>("BookResults");
    return WaitUntil([&] { return list->model()->rowCount() == rows; }, 10000);
}

std::string Status(SearchWindow& search) {
    return search.findChild<QLabel*>("BookSearchStatus")->text().toStdString();
}

TEST(SearchTheBook, ListsThePagesOfEveryFolderAndShowsTheChosenOneWithItsHitSelected) {
    test::ScratchDir dir;
    std::string filler;
    for (int i = 0; i < 60; ++i)
        filler += "<p>Wind from the west.</p>";
    const std::string book = test::MakeEbook(
        dir, "Book",
        {{"index.html", "<title>Harbour</title><p>Welcome to the harbour.</p>"},
         {"guide/rooms/lamp.html", "<title>Lamp room</title><p>The brass lens turns.</p>" + filler +
                                       "<p>A second lens.</p>"},
         {"log.html", test::EncipheredPage(
                          {"<title>Keeper's log</title>", "<p>The lens was cleaned at dawn.</p>"})},
         {"hidden.html", "<p class=\"lens\">Open words</p><script>var lens = 1;</script>"},
         {"protected.html", kProtected}});
    test::ScriptedDialogs dialogs;
    ViewerWindow form(dialogs, {book, std::nullopt, nullptr});
    SearchWindow search(form, dialogs);
    form.show();
    ASSERT_TRUE(WaitForLoad(form));

    // The find bar leads to the window, whose button searches the book.
    form.findChild<QAbstractButton*>("FindBarSearchWindow")->click();
    ASSERT_TRUE(search.isVisible());
    search.findChild<QPushButton*>("Button4")->click();
    auto* list = search.findChild<QListView*>("BookResults");
    ASSERT_TRUE(list->isVisible());
    EXPECT_GT(search.height(), 121);

    // Neither markup, nor scripts, nor what the password comment guards.
    ASSERT_TRUE(Search(search, "lens", 2));
    EXPECT_EQ(Titles(*list), (std::vector<QString>{"Lamp room", "Keeper's log"}));
    const auto* results = static_cast<BookResults*>(list->model());
    EXPECT_EQ(results->Location(0), "guide/rooms/lamp.html");
    EXPECT_EQ(results->Location(1), "log.html");
    EXPECT_EQ(Status(search), "2 pages hold every word typed, the best matches first.");
    ASSERT_TRUE(Search(search, "before gate", 1));
    EXPECT_EQ(Titles(*list), std::vector<QString>{"protected.html"});
    ASSERT_TRUE(Search(search, "behind", 0));
    EXPECT_EQ(Status(search), "No page holds every word typed.");

    // The enciphered page was searched in memory: its text stands in no file of the book's.
    ASSERT_TRUE(Search(search, "dawn", 1));
    for (const auto& [name, bytes] : test::FolderTree(form.ExtractionFolder()))
        EXPECT_EQ(bytes.find("cleaned at dawn"), std::string::npos) << name;

    // Return chooses the first result: its page shows with the first hit selected, and Find
    // goes on to the next hit of that word.
    ASSERT_TRUE(Search(search, "second LENS", 1));
    QSignalSpy found(form.DisplayPage(), &QWebEnginePage::findTextFinished);
    QTest::keyClick(search.findChild<QLineEdit*>("Edit1"), Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return !found.isEmpty(); }));
    EXPECT_EQ(FilePart(form.CurrentDocument()), "lamp.html");
    auto result = found.takeFirst().first().value<QWebEngineFindTextResult>();
    EXPECT_EQ(result.numberOfMatches(), 2);
    EXPECT_EQ(result.activeMatch(), 1);
    search.findChild<QPushButton*>("Button1")->click();
    ASSERT_TRUE(WaitUntil([&] { return !found.isEmpty(); }));
    result = found.takeFirst().first().value<QWebEngineFindTextResult>();
    EXPECT_EQ(result.activeMatch(), 2);
    search.findChild<QPushButton*>("Button3")->click();
    EXPECT_TRUE(WaitUntil(
        [&] { return RunJavaScript(form, "window.getSelection().toString()") == "lens"; }, 5000));
}

TEST(SearchTheBook, AnswersTextTypedBeforeTheIndexIsReadyAndReadsAPageTheReaderOpens) {
    test::ScratchDir dir;
    const std::string book = test::MakeEbook(
        dir, "Book", {{"index.html", "<p>The harbour.</p>"}, {"protected.html", kProtected}});
    test::ScriptedDialogs dialogs;
    ViewerWindow form(dialogs, {book, std::nullopt, nullptr});
    SearchWindow search(form, dialogs);
    form.show();

    // The first page has not shown yet, so the index is not ready; nothing here lets it be.
    form.findChild<QAbstractButton*>("ExplorerButton5")->click();
    form.findChild<QAbstractButton*>("FindBarSearchWindow")->click();
    search.findChild<QPushButton*>("Button4")->click();
    search.findChild<QLineEdit*>("Edit1")->setText("harbour");
    EXPECT_EQ(search.findChild<QListView*>("BookResults")->model()->rowCount(), 0);
    EXPECT_EQ(Status(search), "Reading the pages of the book for the search\u2026 The pages that "
                              "hold the words follow as soon as it is done.");
    ASSERT_TRUE(Search(search, "harbour", 1));
    EXPECT_EQ(Status(search), "1 page holds every word typed.");

    // Once the reader has opened the protected page, its words behind the comment are found.
    ASSERT_TRUE(Search(search, "behind", 0));
    dialogs.inputAnswers = {std::string("pw")};
    dialogs.questionAnswers = {false};
    form.LoadPageFile(form.ExtractionFolder() + "protected.html");
    EXPECT_TRUE(Search(search, "behind", 1));
    EXPECT_EQ(dialogs.inputPrompts.size(), 1u);
}

TEST(SearchTheBook, WaitsForTheRestOfTheBookUnpackedBehindTheFirstPage) {
    test::ScratchDir dir;
    // With settings of its own, so that the rest is unpacked while the first page shows.
    test::BookFiles pages = {{"index.html", "<p>The harbour.</p>"},
                             {"PAGSET.CFG", "[HTML]\r\nFirst=index.html\r\n"}};
    for (int i = 0; i < 200; ++i)
        pages.push_back({"log/day" + std::to_string(i) + ".html", "<p>A calm sea.</p>"});
    pages.push_back({"log/last.html", "<p>The lighthouse.</p>"});
    const std::string book = test::MakeEbook(dir, "Book", pages);
    test::ScriptedDialogs dialogs;
    ViewerWindow form(dialogs, {book, std::nullopt, nullptr});
    SearchWindow search(form, dialogs);

    // Asked for before the first page has shown, when only it is unpacked.
    form.findChild<QAbstractButton*>("ExplorerButton5")->click();
    form.findChild<QAbstractButton*>("FindBarSearchWindow")->click();
    search.findChild<QPushButton*>("Button4")->click();
    EXPECT_TRUE(Search(search, "lighthouse", 1));
    EXPECT_TRUE(Search(search, "calm", 200));
}

} // namespace
} // namespace paginor
