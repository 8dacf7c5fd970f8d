#include "page_guard.h"

#include "dropped_local_files.h"

#include <QChildEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QWidget>

namespace paginor {

namespace {

// As long as Chromium counts a click or key as the reader's own.
constexpr std::chrono::seconds kReaderActLifespan(5);

// Copying cuts too, where the page has a field to cut from.
bool SelectsOrCopies(const QKeyEvent& key) {
    return key.matches(QKeySequence::SelectAll) || key.matches(QKeySequence::Copy) ||
           key.matches(QKeySequence::Cut);
}

} // namespace

PageGuard::PageGuard(DropHandler dropped, SelectionAllowed selectionAllowed, QObject* parent)
    : QObject(parent), dropped_(std::move(dropped)),
      selectionAllowed_(std::move(selectionAllowed)) {}

void PageGuard::WatchWindow(QWidget* window) {
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

void PageGuard::WatchPageDisplay(QWidget* display) {
    display_ = display;
    display->installEventFilter(this);
    for (QWidget* inner : display->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        inner->installEventFilter(this);
}

bool PageGuard::TakeReaderAct() {
    if (readerActTaken_ || std::chrono::steady_clock::now() - lastReaderAct_ > kReaderActLifespan)
        return false;
    readerActTaken_ = true;
    return true;
}

void PageGuard::NoteReaderAct(QObject* watched) {
    if (watched != display_ && watched->parent() != display_)
        return;
    lastReaderAct_ = std::chrono::steady_clock::now();
    readerActTaken_ = false;
}

bool PageGuard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        NoteReaderAct(watched);
        break;
    case QEvent::ChildAdded:
        // Chromium makes a new inner widget for the page display now and then.
        if (QObject* child = static_cast<QChildEvent*>(event)->child();
            watched == display_ && child->isWidgetType())
            child->installEventFilter(this);
        break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
        if (event->type() == QEvent::KeyPress)
            NoteReaderAct(watched);
        if (SelectsOrCopies(*static_cast<QKeyEvent*>(event)) && !selectionAllowed_())
            return true;
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!drag->mimeData()->hasUrls())
            break;
        if (DroppedLocalFiles(drag->mimeData()).empty())
            drag->ignore();
        else
            drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData()->hasUrls())
            break;
        const std::vector<std::string> files = DroppedLocalFiles(drop->mimeData());
        if (!files.empty()) {
            drop->acceptProposedAction();
            dropped_(files);
        }
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace paginor
