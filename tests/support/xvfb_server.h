// An X server of the test's own (Xvfb), on a display number it picks itself, for tests of
// windows drawn without Qt.
#pragma once

#include <string>
#include <sys/types.h>

namespace paginor::test {

class XvfbServer {
public:
    // With `authFile` (an authority file whose cookie clients must give) when not empty.
    explicit XvfbServer(const std::string& authFile = "");
    // Stops the server.
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N" once the server is ready; empty when it did not start.
    const std::string& display() const { return display_; }
    // N
    std::string number() const { return display_.empty() ? "" : display_.substr(1); }

private:
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace paginor::test
