#include "xvfb_server.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace paginor::test {

XvfbServer::XvfbServer(const std::string& authFile) {
    int ready[2];
    if (::pipe(ready) != 0)
        return;
    const std::string readyFd = std::to_string(ready[1]);
    std::vector<const char*> command = {
        "Xvfb", "-displayfd", readyFd.c_str(), "-nolisten", "tcp", "-screen", "0", "800x600x24"};
    if (!authFile.empty()) {
        command.push_back("-auth");
        command.push_back(authFile.c_str());
    }
    command.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(ready[0]);
        const int nothing = ::open("/dev/null", O_WRONLY);
        ::dup2(nothing, STDOUT_FILENO);
        ::dup2(nothing, STDERR_FILENO);
        ::execvp(command[0], const_cast<char* const*>(command.data()));
        ::_exit(127);
    }
    ::close(ready[1]);
    // The server writes its display number once it takes clients.
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    char c = 0;
    while (pid_ > 0 && ::poll(&wait, 1, 20000) == 1 && ::read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(ready[0]);
    if (c == '\n' && !number.empty())
        display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

} // namespace paginor::test
