// The keys a browser user expects, typed into the headless window as a reader types them, and
// where the keyboard is after a command.
#include "ebook_fixture.h"
#include "scripted_dialogs.h"
#include "viewer_driver.h"
#include "viewer_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>
#include <QWindow>
#include <gtest/gtest.h>

namespace paginor {
namespace {

using test::kLoadMilliseconds;
using test::PageView;
using test::RunJavaScript;
using test::WaitForLoad;
using test::WaitUntil;

// Long enough to scroll; its title names it.
std::string TallPage(const std::string& title, const std::string& body) {
    std::string page = "<html><head><title>" + title + "</title></head><body>" + body;
    for (int i = 0; i < 200; ++i)
        page += "<p>Line " + std::to_string(i) + "</p>";
    return page + "</body></html>";
}

const test::BookFiles kBook = {
    {"index.html", TallPage("start", "<a id=next href='two.html'>Two</a>")},
    {"two.html", TallPage("two", "<!-- noprint --><a id=next href='index.html'>Start</a>")},
};

class BrowserKeys : public testing::Test {
protected:
    void Open(const std::string& config = "") {
        test::BookFiles files = kBook;
        if (!config.empty())
            files.push_back({"PAGSET.CFG", config});
        book_ = test::MakeEbook(dir_, "Book", files);
        form_ = std::make_unique<ViewerWindow>(dialogs_, ViewerStart{book_, std::nullopt, nullptr});
        ASSERT_TRUE(WaitForLoad(*form_));
        form_->show();
        form_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }

    // Typed into the window, so that it goes to whatever has the keyboard.
    void Type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(form_->windowHandle(), Qt::Key(key), modifiers);
    }

    bool TypeAndWaitForLoad(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QSignalSpy loaded(PageView(*form_), &QWebEngineView::loadFinished);
        Type(key, modifiers);
        return loaded.wait(kLoadMilliseconds);
    }

    std::string Title() { return RunJavaScript(*form_, "document.title"); }

    bool FollowNext() {
        test::ClickElement(*form_, "document.getElementById('next')");
        return WaitForLoad(*form_);
    }

    // Page Down reaches the page at once.
    bool PageScrollsByKey() {
        RunJavaScript(*form_, "window.scrollTo(0, 0)");
        Type(Qt::Key_PageDown);
        return WaitUntil(
            [&] { return RunJavaScript(*form_, "String(window.scrollY > 0)") == "true"; }, 5000);
    }

    test::ScratchDir dir_;
    std::string book_;
    test::ScriptedDialogs dialogs_;
    std::unique_ptr<ViewerWindow> form_;
};

TEST_F(BrowserKeys, MoveThroughTheHistoryZoomAndReload) {
    Open();
    ASSERT_TRUE(FollowNext());
    ASSERT_EQ(Title(), "two");
    ASSERT_TRUE(TypeAndWaitForLoad(Qt::Key_Left, Qt::AltModifier));
    EXPECT_EQ(Title(), "start");
    EXPECT_TRUE(PageScrollsByKey());
    ASSERT_TRUE(TypeAndWaitForLoad(Qt::Key_Right, Qt::AltModifier));
    EXPECT_EQ(Title(), "two");
    EXPECT_TRUE(PageScrollsByKey());

    // The zoom stays from page to page.
    Type(Qt::Key_Plus, Qt::ControlModifier);
    Type(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(PageView(*form_)->zoomFactor(), 1.25);
    ASSERT_TRUE(FollowNext());
    EXPECT_DOUBLE_EQ(PageView(*form_)->zoomFactor(), 1.25);
    Type(Qt::Key_0, Qt::ControlModifier);
    Type(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(PageView(*form_)->zoomFactor(), 0.9);

    // F5 loads the page anew: what the old one held is gone.
    RunJavaScript(*form_, "window.mark = 'old'");
    ASSERT_TRUE(TypeAndWaitForLoad(Qt::Key_F5));
    EXPECT_EQ(RunJavaScript(*form_, "String(window.mark)"), "undefined");
    EXPECT_EQ(Title(), "start");
}

// Ctrl+P takes the Print button's way, which reads the page for its no-print comment; F3 shows
// the find bar below the page.
TEST_F(BrowserKeys, PrintAndSearchAsTheirButtonsDo) {
    Open();
    ASSERT_TRUE(FollowNext());
    Type(Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([&] { return !dialogs_.messages.empty(); }));
    EXPECT_EQ(dialogs_.MessageTexts(),
              std::vector<std::string>{"Printing not allowed for this Page."});
    Type(Qt::Key_F3);
    EXPECT_TRUE(form_->findChild<QWidget*>("FindBar")->isVisible());
}

// The keyboard is on the page after the commands that bring one, whatever had it before.
TEST_F(BrowserKeys, ThePageHasTheKeyboardAfterHomeBackAndForward) {
    Open();
    ASSERT_TRUE(FollowNext());
    const auto afterButton = [&](const char* button) {
        auto* pressed = form_->findChild<QAbstractButton*>(button);
        pressed->setFocusPolicy(Qt::StrongFocus);
        pressed->setFocus();
        QSignalSpy loaded(PageView(*form_), &QWebEngineView::loadFinished);
        pressed->click();
        return loaded.wait(kLoadMilliseconds) && PageScrollsByKey();
    };
    EXPECT_TRUE(afterButton("ExplorerButton1"));
    EXPECT_TRUE(afterButton("ExplorerButton2"));
    EXPECT_TRUE(afterButton("ExplorerButton4"));
}

// Without its button and with the reduced menu the reader has no Back, and no key gives one.
TEST_F(BrowserKeys, DoNothingTheWindowDoesNotOffer) {
    Open("[Buttons]\r\nBack=0\r\n[Menu]\r\nVisible=0\r\n");
    ASSERT_TRUE(FollowNext());
    QSignalSpy loaded(PageView(*form_), &QWebEngineView::loadFinished);
    Type(Qt::Key_Left, Qt::AltModifier);
    Type(Qt::Key_B, Qt::ControlModifier);
    Type(Qt::Key_H, Qt::ControlModifier);
    QTest::qWait(500);
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_EQ(Title(), "two");
}

// A book without the panel is driven by its menu and the keys.
TEST_F(BrowserKeys, WorkWithoutThePanel) {
    Open("[Buttons]\r\nVisible=0\r\n");
    auto* back = form_->findChild<QAction*>("Back1");
    EXPECT_FALSE(back->isEnabled());
    ASSERT_TRUE(FollowNext());
    EXPECT_TRUE(back->isEnabled());
    ASSERT_TRUE(TypeAndWaitForLoad(Qt::Key_Left, Qt::AltModifier));
    EXPECT_EQ(Title(), "start");
}

} // namespace
} // namespace paginor
