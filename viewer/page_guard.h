// Chromium acts on some input by itself: a file dropped on the page display opens in it, and
// Ctrl+A and Ctrl+C select and copy whatever the window's commands allow. The guard takes
// those events from the watched widgets (and the page display's inner widgets) first. It also
// notes the reader's own clicks and keys on the page display, which no page's script can make.
#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace paginor {

class PageGuard : public QObject {
public:
    // The local files of a drop, in the order of the drop.
    using DropHandler = std::function<void(const std::vector<std::string>& files)>;

    // Asked at each key whether the book allows selecting and copying.
    using SelectionAllowed = std::function<bool()>;

    PageGuard(DropHandler dropped, SelectionAllowed selectionAllowed, QObject* parent);

    // Takes drops of files on the window.
    void WatchWindow(QWidget* window);
    // Takes drops of files on the page display, and the selection keys when they are not
    // allowed.
    void WatchPageDisplay(QWidget* display);

    // True once for each click or key of the reader's on the page display, within a few
    // seconds of it: what a page does then, it does at the reader's asking.
    bool TakeReaderAct();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void NoteReaderAct(QObject* watched);

    DropHandler dropped_;
    QWidget* display_ = nullptr;
    SelectionAllowed selectionAllowed_;
    std::chrono::steady_clock::time_point lastReaderAct_;
    bool readerActTaken_ = true;
};

} // namespace paginor
