// The Qt boxes: where they stand and what they show.
#include "qt_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace paginor {
namespace {

// Runs `look` on the box once it is up, then closes it.
void WhenShown(const std::function<void(QDialog*)>& look) {
    QTimer::singleShot(0, [look] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        look(box);
        box->reject();
    });
}

TEST(QtDialogs, BoxesStandOverTheActiveWindowElseOverTheirParent) {
    QWidget parent;
    QWidget working;
    working.show();
    QApplication::setActiveWindow(&working);
    QtDialogs dialogs(&parent);

    QWidget* owner = nullptr;
    WhenShown([&](QDialog* box) { owner = box->parentWidget(); });
    dialogs.Message(MessageKind::Information, "Information", "HTML files compiled - a.exe");
    EXPECT_EQ(owner, &working);

    working.hide();
    QApplication::setActiveWindow(nullptr);
    owner = nullptr;
    WhenShown([&](QDialog* box) { owner = box->parentWidget(); });
    dialogs.Question(MessageKind::Warning, "Paginor", "Files were missing.");
    EXPECT_EQ(owner, &parent);
}

TEST(QtDialogs, AnInputBoxIsWideEnoughForItsCaption) {
    QtDialogs dialogs;
    for (const char* caption : {"Password for this page", "This Viewer requires a password."}) {
        int width = 0;
        int captionWidth = 0;
        WhenShown([&](QDialog* box) {
            width = box->width();
            captionWidth = QFontMetrics(box->font()).horizontalAdvance(box->windowTitle());
        });
        EXPECT_EQ(dialogs.Input(caption, "Password", "", Dialogs::Echo::Secret), std::nullopt);
        EXPECT_GE(width, captionWidth + 150) << caption;
    }
}

} // namespace
} // namespace paginor
