// A connection to the X server that $DISPLAY names, spoken in the core protocol over its socket:
// the launcher is linked statically and cannot load the system's X libraries. Every step has a
// deadline and the socket never blocks, so that a missing, refusing or hung server only means no
// connection, never a stalled start.
#pragma once

#include "descriptor.h"
#include "x11_setup.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace paginor {

// A display's name as $DISPLAY gives it: [host]:display[.screen]. An empty host, or "unix",
// is the local socket; any other host is reached over TCP.
struct X11DisplayName {
    std::string host;
    int display = 0;
    int screen = 0;
};

// Nothing for a name of another form.
std::optional<X11DisplayName> ParseX11DisplayName(std::string_view name);

// A request as the connection sends it: fields appended in order, little-endian, its length
// filled in and the whole padded to four bytes at the end.
class X11Request {
public:
    explicit X11Request(uint8_t opcode, uint8_t data = 0)
        : bytes_{char(opcode), char(data), 0, 0} {}
    X11Request& Add8(uint8_t value);
    X11Request& Add16(uint16_t value);
    X11Request& Add32(uint32_t value);
    // The bytes, padded to four.
    X11Request& AddBytes(std::string_view bytes);
    std::string Done() const;

private:
    std::string bytes_;
};

// The answers to the requests sent before a round trip: replies by sequence number, and the
// sequence numbers of requests the server refused.
struct X11Answers {
    std::map<uint16_t, std::string> replies;
    std::set<uint16_t> errors;
};

class X11Connection {
public:
    using Clock = std::chrono::steady_clock;

    // Connected to the server $DISPLAY names and accepted by it before `deadline`; nothing
    // when there is no $DISPLAY, the name is one this client does not reach (a host name that
    // is no IPv4 address or "localhost"), or the server cannot be reached, refuses or is late.
    static std::unique_ptr<X11Connection> Open(Clock::time_point deadline);

    const X11Screen& screen() const { return screen_; }
    // A new identifier for a window, font or graphics context of this client's.
    uint32_t NewId();
    // Sends one request; its sequence number. Once the server stops taking them (a request
    // would wait), the connection is broken and sends nothing more.
    uint16_t Send(std::string_view request);
    bool broken() const { return broken_; }
    // What the server answered to the requests sent so far, once it has answered them all
    // before `deadline`; nothing when it is late (the connection is then broken).
    std::optional<X11Answers> RoundTrip(Clock::time_point deadline);
    // Reads whatever the server has sent without waiting; whether a part of a window of this
    // client's was uncovered and needs drawing again.
    bool TakeEvents();

private:
    X11Connection(Descriptor socket, const X11Screen& screen);
    // The next thing the server sent, whole, or nothing once it sent nothing more before
    // `deadline`.
    std::optional<std::string> Receive(Clock::time_point deadline);

    Descriptor socket_;
    X11Screen screen_;
    uint32_t nextId_ = 0;
    uint16_t sequence_ = 0;
    bool broken_ = false;
    std::string pending_; // the start of something the server is still sending
};

} // namespace paginor
