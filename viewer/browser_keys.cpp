// The keys a reader knows from web browsers, beside the menu's own: Alt+Left and Alt+Right,
// Ctrl+P, F3, zoom and F5.
#include "find_bar.h"
#include "viewer_window.h"

#include <QAction>
#include <QWebEngineView>
#include <algorithm>
#include <array>

namespace paginor {

namespace {

// Chromium's own zoom steps.
constexpr std::array<double, 17> kZoomSteps{0.25, 0.33, 0.5,  0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                                            1.25, 1.5,  1.75, 2.0,  2.5,  3.0, 4.0, 5.0};

} // namespace

void ViewerWindow::ConnectBrowserKeys() {
    const auto addKeys = [this](const QList<QKeySequence>& keys, const auto& run) {
        auto* action = new QAction(this);
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, this, run);
        addAction(action);
    };
    // A key does only what the window offers the reader anyway.
    addKeys({QKeySequence(Qt::ALT | Qt::Key_Left)}, [this] {
        if (CommandOffered(BackButton, BackCommand))
            GoBack();
    });
    addKeys({QKeySequence(Qt::ALT | Qt::Key_Right)}, [this] {
        if (CommandOffered(ForwardButton, ForwardCommand))
            GoForward();
    });
    addKeys({QKeySequence(Qt::CTRL | Qt::Key_P)}, [this] {
        if (CommandOffered(PrintButton, PrintCommand))
            PrintIfPagesAllow();
    });
    addKeys({QKeySequence(Qt::Key_F3)}, [this] {
        if (CommandOffered(SearchButton, SearchCommand))
            PageFinder().FindNext();
    });
    // Ctrl+= is Ctrl+plus without Shift on most keyboards.
    addKeys({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
            [this] { StepZoom(1); });
    addKeys({QKeySequence(Qt::CTRL | Qt::Key_Minus)}, [this] { StepZoom(-1); });
    addKeys({QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { SetZoom(1.0); });
    addKeys({QKeySequence(Qt::Key_F5)}, [this] { pageView_->reload(); });
    // Chromium starts each new document at its own zoom.
    connect(pageView_, &QWebEngineView::loadFinished, this, [this] { SetZoom(zoom_); });
}

bool ViewerWindow::CommandOffered(size_t button, size_t command) const {
    return (config_.panelVisible && config_.buttons[button].shown) ||
           (pageMenu_ == fullMenu_ && menuCommands_[command]->isEnabled());
}

void ViewerWindow::StepZoom(int direction) {
    const auto next = direction > 0
                          ? std::upper_bound(kZoomSteps.begin(), kZoomSteps.end(), zoom_ + 0.001)
                          : std::lower_bound(kZoomSteps.begin(), kZoomSteps.end(), zoom_ - 0.001);
    if (direction > 0 && next != kZoomSteps.end())
        SetZoom(*next);
    else if (direction < 0 && next != kZoomSteps.begin())
        SetZoom(*(next - 1));
}

void ViewerWindow::SetZoom(double zoom) {
    zoom_ = zoom;
    pageView_->setZoomFactor(zoom_);
}

} // namespace paginor
