// How far the unpacking of a portable book's runtime has got, on the first start of such a book
// for this user: on the terminal it was started from, and on an X display in a window the
// launcher draws itself (x11_progress_window.h), since it may rely on no program or library of
// the system's for it.
#pragma once

#include "x11_progress_window.h"

#include <chrono>
#include <memory>
#include <string>

namespace paginor {

class FirstStartProgress {
public:
    // The window appears only once the unpacking has taken `windowDelay`: a quick one shows
    // nothing.
    explicit FirstStartProgress(std::string bookName, std::chrono::milliseconds windowDelay =
                                                          std::chrono::milliseconds(400));
    // Closes the window.
    ~FirstStartProgress();
    FirstStartProgress(const FirstStartProgress&) = delete;
    FirstStartProgress& operator=(const FirstStartProgress&) = delete;

    // `fraction` from 0 to 1. Called from one thread only.
    void Show(double fraction);

private:
    std::string bookName_;
    std::chrono::steady_clock::time_point windowTime_;
    bool terminal_;
    bool windowTried_ = false;
    std::unique_ptr<X11ProgressWindow> window_;
    int shown_ = -1;
};

} // namespace paginor
