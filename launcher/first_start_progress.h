// How far the unpacking of a portable book's runtime has got, on the first start of such a book
// for this user: on the terminal it was started from, and on the desktop in zenity's progress
// box where zenity is installed (the launcher carries no window library of its own).
#pragma once

#include "descriptor.h"

#include <chrono>
#include <string>

namespace paginor {

class FirstStartProgress {
public:
    // The box appears only once the unpacking has taken `boxDelay`: a quick one shows nothing.
    explicit FirstStartProgress(
        std::string bookName, std::chrono::milliseconds boxDelay = std::chrono::milliseconds(400));
    // Closes the box.
    ~FirstStartProgress();
    FirstStartProgress(const FirstStartProgress&) = delete;
    FirstStartProgress& operator=(const FirstStartProgress&) = delete;

    // `fraction` from 0 to 1.
    void Show(double fraction);

private:
    void OpenBox();

    std::string bookName_;
    std::chrono::steady_clock::time_point boxTime_;
    bool terminal_;
    bool boxTried_ = false;
    Descriptor box_;
    int shown_ = -1;
};

} // namespace paginor
