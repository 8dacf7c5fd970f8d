// Answers typed on the command line: a secret one is not shown as it is typed.
#include "console_dialogs.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iostream>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace paginor {
namespace {

// Standard input comes from a terminal for the life of the object; its other end is `keyboard`.
class TerminalInput {
public:
    // openpty makes a pseudo-terminal pair: bytes written to keyboard_ arrive as input on
    // terminal_, and whatever the terminal echoes comes back out of keyboard_. terminal_ then
    // replaces standard input, so anything reading std::cin reads from it.
    TerminalInput() {
        ::openpty(&keyboard_, &terminal_, nullptr, nullptr, nullptr);
        // The original standard input is kept so the destructor can put it back before the
        // terminal's descriptors are closed.
        savedInput_ = ::dup(STDIN_FILENO);
        ::dup2(terminal_, STDIN_FILENO);
    }
    ~TerminalInput() {
        ::dup2(savedInput_, STDIN_FILENO);
        ::close(savedInput_);
        ::close(terminal_);
        ::close(keyboard_);
        std::cin.clear();
    }
    TerminalInput(const TerminalInput&) = delete;
    TerminalInput& operator=(const TerminalInput&) = delete;

    bool Echoes() const {
        termios mode{};
        ::tcgetattr(terminal_, &mode);
        return mode.c_lflag & ECHO;
    }

    // Types the line once the terminal has stopped echoing, or after two seconds.
    void TypeWhenQuiet(const std::string& line) {
        // The thread checks the ECHO flag every 5 ms. The two-second limit means a dialog that
        // never turns echo off still gets its line, so the test fails on the shown text instead of
        // hanging. Shown must be called before the object is destroyed, since it is what joins
        // this thread.
        typist_ = std::thread([this, line] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (Echoes() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            (void)!::write(keyboard_, line.data(), line.size());
        });
    }

    // What the terminal showed.
    std::string Shown() {
        typist_.join();
        std::string shown;
        char buffer[256];
        pollfd ready{keyboard_, POLLIN, 0};
        // Reads until the terminal stays silent for 100 ms. The join above makes sure the typed
        // line was already written, so its echo, if there is one, is waiting to be read.
        while (::poll(&ready, 1, 100) > 0) {
            const ssize_t n = ::read(keyboard_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            shown.append(buffer, static_cast<size_t>(n));
        }
        return shown;
    }

private:
    int keyboard_ = -1;
    int terminal_ = -1;
    int savedInput_ = -1;
    std::thread typist_;
};

TEST(ConsoleDialogs, ASecretTypedAtATerminalIsNotShown) {
    TerminalInput terminal;
    std::ostringstream err;
    ConsoleDialogs dialogs(std::cin, err, false);
    terminal.TypeWhenQuiet("lantern\n");
    EXPECT_EQ(
        dialogs.Input("This Viewer requires a password.", "Password", "", Dialogs::Echo::Secret),
        "lantern");
    EXPECT_EQ(terminal.Shown().find("lantern"), std::string::npos);
    EXPECT_TRUE(terminal.Echoes());
    // The prompt is the label followed by ": ", and the line on err is ended after the answer. The
    // message text is not written to err.
    EXPECT_EQ(err.str(), "Password: \n");
}

// Without a terminal nothing is prompted and the "\r\n" ending is dropped. Reading past the last
// line gives no value.
TEST(ConsoleDialogs, InputFromAPipeIsReadWithoutAPrompt) {
    std::istringstream in("lantern\r\nsecond\n");
    std::ostringstream err;
    ConsoleDialogs dialogs(in, err, false);
    EXPECT_EQ(dialogs.Input("", "Password", "", Dialogs::Echo::Secret), "lantern");
    EXPECT_EQ(dialogs.Input("", "Name", "", Dialogs::Echo::Normal), "second");
    EXPECT_EQ(dialogs.Input("", "Name", "", Dialogs::Echo::Normal), std::nullopt);
    EXPECT_EQ(err.str(), "");
}

} // namespace
} // namespace paginor
