// The reader's place in the book, kept from one run to the next unless the book forbids it:
// the page and its scroll position, the zoom, the window, the side panel and the bookmarks.
// A kept page is loaded as any other, so a protected one asks for its password again.
#include "book_identity.h"
#include "book_page.h"
#include "book_unpacking.h"
#include "bookmarks_pane.h"
#include "file_kinds.h"
#include "files.h"
#include "system_dirs.h"
#include "viewer_files.h"
#include "viewer_window.h"

#include <QPointer>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace paginor {

namespace {

constexpr int kAskScrollMilliseconds = 1000;

// The first page loads before the window shows, when the page has no height to scroll in.
constexpr char kScrollOnceShown[] = "(function () {"
                                    "  var tries = 0;"
                                    "  var timer = setInterval(function () {"
                                    "    if (window.innerHeight > 0 || ++tries > 100) {"
                                    "      clearInterval(timer);"
                                    "      window.scrollTo(%1, %2);"
                                    "    }"
                                    "  }, 50);"
                                    "})();";

} // namespace

std::string ViewerWindow::InBook(const std::string& path) const {
    if (extractionDir_.empty() || path.compare(0, extractionDir_.size(), extractionDir_) != 0)
        return {};
    return path.substr(extractionDir_.size());
}

void ViewerWindow::LoadPlace() {
    if (!start_.keepPlace || !config_.keepReaderPlace)
        return;
    try {
        const std::string digest =
            start_.bookDigest.empty() ? BookDigest(start_.archiveFile) : start_.bookDigest;
        if (digest.empty())
            return;
        placeFile_ = ReaderStateFile(StateDirectory(), digest);
        place_ = LoadReaderState(placeFile_);
    } catch (const std::exception& error) {
        // The book still shows, only without its reader's place.
        qWarning("%s", error.what());
        placeFile_.clear();
        return;
    }
    zoom_ = place_.zoom;
    SetDarkPages(place_.darkPages);
    // Kept only when the reader changes it: a write now would keep the window's first place.
    connect(this, &ViewerWindow::DarkPagesChanged, this, [this](bool dark) {
        if (dark == place_.darkPages)
            return;
        place_.darkPages = dark;
        KeepPlace();
    });
    auto* askScroll = new QTimer(this);
    connect(askScroll, &QTimer::timeout, this, [this] {
        if (!isVisible() || shuttingDown_)
            return;
        bookPage_->runJavaScript("[window.scrollX, window.scrollY]",
                                 QWebEngineScript::ApplicationWorld,
                                 [self = QPointer<ViewerWindow>(this)](const QVariant& answer) {
                                     const QVariantList at = answer.toList();
                                     if (self && at.size() == 2)
                                         self->pageScroll_ = QPoint(at[0].toInt(), at[1].toInt());
                                 });
    });
    askScroll->start(kAskScrollMilliseconds);
}

void ViewerWindow::TakeUpKeptPage() {
    if (placeFile_.empty() || place_.page.empty() || start_.commandLineFile)
        return;
    const std::string file = extractionDir_ + place_.page.substr(0, place_.page.find('#'));
    if (!FindUnpacked(file))
        return;
    currentFile_ = AbsolutePath(file);
    currentExtension_ = UpperExtension(currentFile_);
    // The place is kept anew at each load: the kept scroll position goes with the handler.
    if (place_.scrollX > 0 || place_.scrollY > 0)
        connect(
            bookPage_, &QWebEnginePage::loadFinished, this,
            [this, x = place_.scrollX, y = place_.scrollY] {
                bookPage_->runJavaScript(QString(kScrollOnceShown).arg(x).arg(y));
            },
            Qt::SingleShotConnection);
}

void ViewerWindow::PlaceKeptWindow() {
    if (placeFile_.empty() || place_.width <= 0 || !config_.sizeable)
        return;
    resize(place_.width, place_.height);
    move(place_.x, place_.y);
    if (place_.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    else
        setWindowState(windowState() & ~Qt::WindowMaximized);
}

void ViewerWindow::KeepPlace() {
    if (placeFile_.empty())
        return;
    const std::string page = InBook(shownPage_);
    if (!page.empty()) {
        place_.page = page;
        const QPointF told = bookPage_->scrollPosition();
        const QPoint scroll = told.isNull() ? pageScroll_ : told.toPoint();
        place_.scrollX = scroll.x();
        place_.scrollY = scroll.y();
    }
    place_.zoom = zoom_;
    const QRect frame = isMaximized() ? normalGeometry() : geometry();
    place_.x = pos().x();
    place_.y = pos().y();
    place_.width = frame.width();
    place_.height = frame.height();
    place_.maximized = isMaximized();
    if (sidePanel_) {
        // At the end the window may already be hidden, and the panel with it.
        place_.panelShown = !sidePanel_->isHidden();
        place_.panelPart = sidePanel_->currentWidget()->objectName().toStdString();
        if (place_.panelShown)
            place_.panelWidth = splitter_->sizes().value(0);
        place_.bookmarks = bookmarksPane_->Bookmarks();
    }
    try {
        SaveReaderState(placeFile_, place_);
    } catch (const std::exception& error) {
        qWarning("%s", error.what());
    }
}

} // namespace paginor
