/*
 * Starts a portable book's viewer as a child process and waits for it. How the viewer ended
 * becomes the launcher's own exit status and, for a crash or a failed load, a note on standard
 * error. RunViewerWatched forks and execs, then passes SIGTERM and SIGHUP on through PassOn and
 * ignores SIGINT and SIGQUIT while it waits. CrashNote decides whether anything is said.
 */
#include "viewer_watch.h"

#include "files.h"
#include "text.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <sys/wait.h>
#include <unistd.h>

namespace paginor {
namespace {

// Shared by RunViewerWatched and the handler; it stays 0 until the fork, so a signal arriving
// before then is dropped.
pid_t viewerPid = 0;

// A signal sent to the launcher alone (kill PID, a closed terminal) is meant for the book.
void PassOn(int signal) {
    if (viewerPid > 0)
        ::kill(viewerPid, signal);
}

} // namespace

// Only fault signals produce a note; SIGTERM, SIGKILL or SIGINT return "". Exit 127 is what the
// child below ends with when execv fails. Example: SIGSEGV gives "crashed (SIGSEGV)", because
// sigabbrev_np returns the name without "SIG".
std::string CrashNote(const std::string& book, int status, const std::string& runtimeFolder) {
    std::string what;
    if (WIFSIGNALED(status)) {
        switch (WTERMSIG(status)) {
        case SIGSEGV:
        case SIGBUS:
        case SIGILL:
        case SIGFPE:
        case SIGABRT:
        case SIGTRAP:
        case SIGSYS:
            what = std::string("crashed (SIG") + ::sigabbrev_np(WTERMSIG(status)) + ")";
            break;
        default:
            return "";
        }
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        what = "could not be loaded";
    } else {
        return "";
    }
    return FilePart(book) + ": the viewer " + what + "; it runs from the runtime in " +
           runtimeFolder + ". If this happens again, remove that folder: the book's next start " +
           "unpacks it afresh.";
}

int RunViewerWatched(const std::string& book, const std::string& viewer, char** argv,
                     const HeldRuntime& runtime) {
    const pid_t child = ::fork();
    if (child < 0)
        throw FileErrorFromErrno("Cannot start the viewer", viewer);
    // execv returns only on failure. The child then reports the failure and leaves with
    // _exit(127), which CrashNote reads as a viewer that could not be loaded.
    if (child == 0) {
        ::execv(viewer.c_str(), argv);
        std::cerr << FilePart(book) << ": Cannot start the viewer " << viewer << ": "
                  << std::strerror(errno) << "\n";
        ::_exit(127);
    }
    viewerPid = child;
    // The terminal's keys reach the viewer by themselves; what is sent to this process alone
    // is passed on.
    struct sigaction pass {};
    // Handlers are installed after the fork, so the viewer starts with default signal
    // dispositions. SA_RESTART resumes waitpid after PassOn runs.
    pass.sa_handler = PassOn;
    pass.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP})
        ::sigaction(signal, &pass, nullptr);
    // The viewer receives terminal keys by itself; ignoring them here keeps the launcher alive to
    // collect its status.
    for (const int signal : {SIGINT, SIGQUIT})
        ::signal(signal, SIG_IGN);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            throw FileErrorFromErrno("Cannot wait for the viewer", viewer);
    const std::string note = CrashNote(book, status, runtime.folder);
    if (!note.empty())
        std::cerr << note << "\n";
    // Example: a viewer killed by SIGTERM (15) gives 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace paginor
