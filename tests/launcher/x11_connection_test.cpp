// The launcher reaches the X server $DISPLAY names by itself; anything in the way means no
// connection, and soon.
#include "scoped_env.h"
#include "scratch_dir.h"
#include "x11_connection.h"
#include "xauthority.h"
#include "xauthority_entry.h"
#include "xvfb_server.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace paginor {
namespace {

using Clock = X11Connection::Clock;

TEST(X11ConnectionTest, DisplayNames) {
    struct Case {
        const char* name;
        bool valid;
        const char* host;
        int display;
        int screen;
    };
    // Whenever a name is accepted and no ".n" follows the display number, the screen is 0. Names
    // are rejected when they are empty, have no colon, have nothing or non-digits after the colon,
    // end in a dot, have a negative number or have a double colon.
    for (const Case& c : {
             Case{":0", true, "", 0, 0},
             Case{":1.2", true, "", 1, 2},
             Case{"unix:3", true, "unix", 3, 0},
             Case{"localhost:10.0", true, "localhost", 10, 0},
             Case{"192.168.1.2:1", true, "192.168.1.2", 1, 0},
             Case{"", false, "", 0, 0},
             Case{"0", false, "", 0, 0},
             Case{":", false, "", 0, 0},
             Case{":x", false, "", 0, 0},
             Case{":1.", false, "", 0, 0},
             Case{":-1", false, "", 0, 0},
             Case{"host::0", false, "", 0, 0},
         }) {
        SCOPED_TRACE(c.name);
        const std::optional<X11DisplayName> name = ParseX11DisplayName(c.name);
        ASSERT_EQ(name.has_value(), c.valid);
        if (name) {
            EXPECT_EQ(name->host, c.host);
            EXPECT_EQ(name->display, c.display);
            EXPECT_EQ(name->screen, c.screen);
        }
    }
}

// A display number no server of this machine uses, for one that takes connections and never
// answers: its socket in the abstract namespace, listening, never accepting.
class SilentServer {
public:
    // The number falls between 40000 and 59999 and depends on the pid, so test processes running
    // at the same time are unlikely to share it; number_ is cleared if bind or listen fails, which
    // the test checks.
    SilentServer() : number_(std::to_string(40000 + ::getpid() % 20000)) {
        const std::string path = "/tmp/.X11-unix/X" + number_;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path[0] stays zero, which puts the name in Linux's abstract namespace. The length
        // counts that leading zero and the path with no trailing NUL, so no file appears under
        // /tmp/.X11-unix.
        path.copy(address.sun_path + 1, path.size());
        // The socket listens but never accepts, so a client's connect succeeds and its setup
        // request then gets no reply.
        if (::bind(socket_, reinterpret_cast<const sockaddr*>(&address),
                   static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size())) !=
                0 ||
            ::listen(socket_, 4) != 0)
            number_.clear();
    }
    ~SilentServer() { ::close(socket_); }
    const std::string& number() const { return number_; }

private:
    // When socket fails, the -1 it returns makes bind fail, so number_ ends up empty.
    int socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    std::string number_;
};

TEST(X11ConnectionTest, NoConnectionAndNoWaitWhereNoServerAnswersOrItRefuses) {
    test::ScratchDir dir;
    const std::string cookie(16, '\x11');
    const std::string serverAuth = dir.Write(
        "server-auth", test::XAuthorityEntry(kXFamilyWild, "", "", "MIT-MAGIC-COOKIE-1", cookie));
    const test::XvfbServer server(serverAuth);
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    const SilentServer silent;
    ASSERT_FALSE(silent.number().empty());
    const std::string wrongAuth =
        dir.Write("wrong-auth", test::XAuthorityEntry(kXFamilyWild, "", "", "MIT-MAGIC-COOKIE-1",
                                                      std::string(16, '\x22')));
    // As a desktop's session writes it: this machine by its name, the display's number.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    // The first entry names another host and has a different cookie, so a connection succeeds only
    // by choosing the entry that matches this host's name and the display number, not the first
    // entry in the file.
    const std::string rightAuth = dir.Write(
        "right-auth", test::XAuthorityEntry(kXFamilyLocal, "elsewhere", server.number(),
                                            "MIT-MAGIC-COOKIE-1", std::string(16, '\x33')) +
                          test::XAuthorityEntry(kXFamilyLocal, host, server.number(),
                                                "MIT-MAGIC-COOKIE-1", cookie));
    // Assumed unused: it is the silent server's number plus one.
    const std::string unused = std::to_string(std::stoi(silent.number()) + 1);

    struct Case {
        const char* what;
        std::string display; // empty: unset
        std::string authority;
        bool connects;
    };
    for (const Case& c : {
             Case{"no display", "", rightAuth, false},
             Case{"no server there", ":" + unused, rightAuth, false},
             Case{"nothing on the TCP port", "127.0.0.1:" + unused, rightAuth, false},
             Case{"a host name", "reader-laptop:0", rightAuth, false},
             Case{"a server that never answers", ":" + silent.number(), rightAuth, false},
             Case{"the wrong cookie", server.display(), wrongAuth, false},
             Case{"no cookie", server.display(), dir / "missing", false},
             Case{"the right cookie", server.display(), rightAuth, true},
         }) {
        SCOPED_TRACE(c.what);
        const test::ScopedEnv display("DISPLAY", c.display.empty() ? nullptr : c.display.c_str());
        const test::ScopedEnv authority("XAUTHORITY", c.authority.c_str());
        const auto start = Clock::now();
        // Time enough for a loaded machine's server where it answers.
        const std::unique_ptr<X11Connection> connection =
            X11Connection::Open(start + (c.connects ? std::chrono::milliseconds(5000)
                                                    : std::chrono::milliseconds(300)));
        EXPECT_EQ(connection != nullptr, c.connects);
        // Not a measure of speed: a wait without end would stop the start of a book.
        if (!c.connects) {
            EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
        }
        if (connection) {
            EXPECT_TRUE(connection->RoundTrip(Clock::now() + std::chrono::seconds(5)));
            // A round trip must succeed; the test also expects a root window and a screen 800
            // pixels wide.
            EXPECT_NE(connection->screen().root, 0u);
            EXPECT_EQ(connection->screen().width, 800);
        }
    }
}

} // namespace
} // namespace paginor
