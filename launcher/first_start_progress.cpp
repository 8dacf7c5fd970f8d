#include "first_start_progress.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace paginor {
namespace {

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value && *value)
            return true;
    return false;
}

// A socket, not a pipe: a write to a box the reader closed must not raise SIGPIPE, whose
// disposition the viewer would inherit had the launcher changed it.
void Send(int fd, std::string_view text) {
    (void)::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
}

} // namespace

FirstStartProgress::FirstStartProgress(std::string bookName, std::chrono::milliseconds boxDelay)
    : bookName_(std::move(bookName)), boxTime_(std::chrono::steady_clock::now() + boxDelay),
      terminal_(::isatty(STDERR_FILENO) == 1) {}

FirstStartProgress::~FirstStartProgress() {
    if (box_.get() >= 0)
        Send(box_.get(), "100\n"); // zenity closes itself at 100
    if (terminal_ && shown_ >= 0)
        std::fputc('\n', stderr);
}

void FirstStartProgress::Show(double fraction) {
    const int percent = static_cast<int>(fraction * 100);
    if (percent == shown_)
        return;
    shown_ = percent;
    if (terminal_)
        std::fprintf(stderr, "\r%s: preparing the viewer for its first start, %d%%",
                     bookName_.c_str(), percent);
    if (!boxTried_ && std::chrono::steady_clock::now() >= boxTime_)
        OpenBox();
    if (box_.get() >= 0)
        Send(box_.get(), std::to_string(percent) + "\n");
}

void FirstStartProgress::OpenBox() {
    boxTried_ = true;
    if (!HasDisplay())
        return;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    Descriptor ours(ends[0]);
    Descriptor theirs(ends[1]);
    const std::string text = "Preparing " + bookName_ + " for its first start";
    const char* const command[] = {"zenity",      "--progress", "--auto-close",
                                   "--no-cancel", "--title",    bookName_.c_str(),
                                   "--text",      text.c_str(), nullptr};
    // Started twice removed, so that the box never waits as a child on the viewer this process
    // becomes.
    const pid_t child = ::fork();
    if (child < 0)
        return;
    if (child == 0) {
        if (::fork() == 0) {
            const int nothing = ::open("/dev/null", O_WRONLY);
            ::dup2(theirs.get(), STDIN_FILENO);
            ::dup2(nothing, STDOUT_FILENO);
            ::dup2(nothing, STDERR_FILENO);
            ::execvp(command[0], const_cast<char* const*>(command));
        }
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    box_ = std::move(ours);
}

} // namespace paginor
