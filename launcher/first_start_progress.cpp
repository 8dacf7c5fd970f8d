/*
 * Reports how far the unpacking has got, on stderr when it is a terminal and, once `windowDelay`
 * has passed, in an X window. Show drives both, and the destructor ends the terminal's line.
 */
#include "first_start_progress.h"

#include <cstdio>
#include <unistd.h>

namespace paginor {
namespace {

// Long enough for a server on a loaded machine to answer, short enough that one which does not
// hardly delays the start.
constexpr std::chrono::milliseconds kWindowBudget(500);

} // namespace

FirstStartProgress::FirstStartProgress(std::string bookName, std::chrono::milliseconds windowDelay)
    : bookName_(std::move(bookName)), windowTime_(std::chrono::steady_clock::now() + windowDelay),
      terminal_(::isatty(STDERR_FILENO) == 1) {}

FirstStartProgress::~FirstStartProgress() {
    // With a terminal, shown_ >= 0 means a "\r" line was printed, and this newline ends it.
    if (terminal_ && shown_ >= 0)
        std::fputc('\n', stderr);
}

void FirstStartProgress::Show(double fraction) {
    // Only one attempt is made: if Open gives no window, window_ stays empty and no retry follows.
    if (!windowTried_ && std::chrono::steady_clock::now() >= windowTime_) {
        windowTried_ = true;
        window_ = X11ProgressWindow::Open("Opening " + bookName_ + "\u2026",
                                          "Preparing " + bookName_ + " for its first start",
                                          kWindowBudget);
    }
    if (window_) {
        window_->Show(fraction);
        // A window that stops working is dropped, while the terminal report goes on.
        if (!window_->working())
            window_.reset();
    }
    // The percentage is truncated, so 0.999 prints 99. An unchanged percentage is not printed
    // again.
    const int percent = static_cast<int>(fraction * 100);
    if (percent == shown_)
        return;
    shown_ = percent;
    if (terminal_)
        std::fprintf(stderr, "\r%s: preparing the viewer for its first start, %d%%",
                     bookName_.c_str(), percent);
}

} // namespace paginor
