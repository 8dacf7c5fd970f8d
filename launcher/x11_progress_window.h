// A small window with a line of text and a bar, drawn over the X core protocol by the launcher
// itself (x11_connection.h): a desktop shows a portable book's first unpacking without any
// program or library of its own. Where there is no X server (no $DISPLAY, a desktop of Wayland
// alone) or it does not answer in time, there is simply no window.
#pragma once

#include "x11_connection.h"

#include <chrono>
#include <memory>
#include <string>

namespace paginor {

class X11ProgressWindow {
public:
    // The window titled `title` (UTF-8) with `text` above its bar, shown at 0; nothing when the
    // server cannot be reached and set up within `budget`. Closes with the object.
    static std::unique_ptr<X11ProgressWindow>
    Open(const std::string& title, const std::string& text, std::chrono::milliseconds budget);

    // Draws the bar at `fraction` (0 to 1) where it moved by a percent or the window was
    // uncovered. Never waits on the server.
    void Show(double fraction);

    // Whether the server still takes what is drawn; once not, the window is gone for good.
    bool working() const { return !connection_->broken(); }

private:
    X11ProgressWindow(std::unique_ptr<X11Connection> connection, std::string text);
    void Draw(int percent);

    std::unique_ptr<X11Connection> connection_;
    std::string text_; // in the font's Latin-1
    uint32_t window_ = 0;
    uint32_t barGc_ = 0;
    uint32_t troughGc_ = 0;
    uint32_t textGc_ = 0; // none when the font could not be opened
    int shown_ = -1;
};

} // namespace paginor
