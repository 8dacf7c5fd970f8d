/*
 * Speaks just enough of the X11 core protocol to open a connection, send requests and collect
 * answers, using plain sockets. Open parses $DISPLAY, connects over the local socket or TCP within
 * the deadline, sends the setup request with the cookie that CookieFor finds, and keeps the screen
 * that ParseX11SetupReply picks. After that, Send numbers each request, Receive cuts whole packets
 * out of pending_, and RoundTrip and TakeEvents sort those packets. Once broken_ is set, nothing
 * more is sent or read. Requests are built with X11Request, whose Done fills in the length.
 */
#include "x11_connection.h"

#include "files.h"
#include "xauthority.h"

#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace paginor {
namespace {

using Clock = X11Connection::Clock;

// The TCP port is this plus the display number: ":1" is port 6001.
constexpr int kFirstTcpPort = 6000;
constexpr size_t kPacketSize = 32; // events, errors, and the start of every reply
// Caps a reply's length field: more than 262144 four-byte words breaks the connection.
constexpr size_t kLongestReply = 1 << 20;
constexpr uint8_t kError = 0;
constexpr uint8_t kReply = 1;
constexpr uint8_t kExpose = 12;
constexpr uint8_t kGenericEvent = 35;
constexpr uint8_t kGetInputFocus = 43; // the cheapest request with a reply
constexpr size_t kLongestXAuthority = 1 << 20;

// Rejects empty text, trailing characters, values too large for int and negative values: "1x" and
// "-1" both give nothing.
std::optional<int> Number(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || value < 0)
        return std::nullopt;
    return value;
}

// Waits until the socket can be read (or written) or the deadline passes.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    // Rounds up, so a deadline 0.3 ms away waits 1 ms instead of polling without waiting. A socket
    // in error also makes poll return 1, and the call that follows reports the error.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
        return false;
    pollfd wanted{fd, events, 0};
    return ::poll(&wanted, 1, static_cast<int>(left)) == 1;
}

bool Connect(int fd, const sockaddr* address, socklen_t size, Clock::time_point deadline) {
    // The socket does not block. A connect still under way (EINPROGRESS, or EAGAIN on a busy local
    // socket) is waited on for writability, and SO_ERROR then gives its outcome.
    if (::connect(fd, address, size) == 0)
        return true;
    if ((errno != EINPROGRESS && errno != EAGAIN) || !WaitFor(fd, POLLOUT, deadline))
        return false;
    int error = 0;
    socklen_t errorSize = sizeof error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorSize) == 0 && error == 0;
}

Descriptor NewSocket(int domain) {
    return Descriptor(::socket(domain, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
}

// The server's socket in the abstract namespace first, as the X libraries try it, then in the
// file system.
Descriptor ConnectLocal(int display, Clock::time_point deadline) {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(display);
    for (const bool abstract : {true, false}) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // For the abstract name, sun_path[0] stays zero and the path starts at index 1. The length
        // counts no terminating zero: display 0 gives the 17-character "/tmp/.X11-unix/X0", plus 1
        // for the abstract form.
        std::memcpy(address.sun_path + abstract, path.data(), path.size());
        const auto size =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + abstract + path.size());
        Descriptor socket = NewSocket(AF_UNIX);
        if (socket.get() >= 0 &&
            Connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), size, deadline))
            return socket;
    }
    return Descriptor();
}

// Only addresses, not host names: looking a name up would load the system's resolver, which a
// statically linked program cannot do safely.
std::optional<in_addr> TcpAddress(const std::string& host) {
    in_addr address{};
    // Only "localhost" is mapped; any other name fails inet_pton and gives nothing.
    if (::inet_pton(AF_INET, host == "localhost" ? "127.0.0.1" : host.c_str(), &address) != 1)
        return std::nullopt;
    return address;
}

Descriptor ConnectTcp(const in_addr& host, int display, Clock::time_point deadline) {
    // A larger display number would put the port past 65535.
    if (display > 65535 - kFirstTcpPort)
        return Descriptor();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(kFirstTcpPort + display));
    address.sin_addr = host;
    Descriptor socket = NewSocket(AF_INET);
    if (socket.get() < 0 || !Connect(socket.get(), reinterpret_cast<const sockaddr*>(&address),
                                     sizeof address, deadline))
        return Descriptor();
    const int on = 1;
    (void)::setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return socket;
}

std::string HostName() {
    char name[256] = {};
    // Passing one byte less keeps the final zero even when the name is cut short.
    return ::gethostname(name, sizeof name - 1) == 0 ? name : "";
}

// The cookie for the connection, looked up as the X libraries do: a local socket, or TCP to
// this machine, by the host's name; TCP to another machine by its address.
std::optional<std::string> CookieFor(const std::optional<in_addr>& tcpHost, int display) {
    const std::string fileName = XAuthorityFileName();
    if (fileName.empty())
        return std::nullopt;
    std::string file;
    try {
        file = ReadFileBytes(fileName, kLongestXAuthority);
    } catch (const FileError&) {
        return std::nullopt; // no file: the server may let anyone in
    }
    // Any 127.x.x.x address is this machine: the first octet is the top byte after ntohl. Another
    // machine's address is matched as its four bytes in network order.
    const bool thisMachine = !tcpHost || (ntohl(tcpHost->s_addr) >> 24) == 127;
    const std::string address =
        thisMachine ? HostName() : std::string(reinterpret_cast<const char*>(&tcpHost->s_addr), 4);
    return FindXCookie(file, thisMachine ? kXFamilyLocal : kXFamilyInternet, address,
                       std::to_string(display));
}

// Reads until `buffer` holds `size` bytes; false when the server ended the connection, failed,
// or sent too little before `deadline`. `ended` tells the first apart.
bool Fill(int fd, std::string& buffer, size_t size, Clock::time_point deadline, bool& ended) {
    // Every recv returns at once. On EAGAIN it waits until the deadline; EINTR is retried. End of
    // file or another error sets `ended`, while a deadline that passes leaves it false. Bytes
    // already read stay in `buffer`, so a later call continues the same packet.
    char part[4096];
    while (buffer.size() < size) {
        const ssize_t got =
            ::recv(fd, part, std::min(sizeof part, size - buffer.size()), MSG_DONTWAIT);
        if (got > 0) {
            buffer.append(part, static_cast<size_t>(got));
            continue;
        }
        if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            ended = true;
            return false;
        }
        if (errno == EAGAIN && !WaitFor(fd, POLLIN, deadline))
            return false;
    }
    return true;
}

// Bytes 2 and 3 of a reply, error or event hold the sequence number, low byte first.
uint16_t Sequence(const std::string& packet) {
    return static_cast<uint16_t>(static_cast<uint8_t>(packet[2]) | static_cast<uint8_t>(packet[3])
                                                                       << 8);
}

} // namespace

X11Request& X11Request::Add8(uint8_t value) {
    bytes_ += static_cast<char>(value);
    return *this;
}

X11Request& X11Request::Add16(uint16_t value) {
    // Little-endian: Add16(0x1234) appends 0x34, then 0x12.
    return Add8(value & 0xff).Add8(static_cast<uint8_t>(value >> 8));
}

X11Request& X11Request::Add32(uint32_t value) {
    return Add16(value & 0xffff).Add16(static_cast<uint16_t>(value >> 16));
}

X11Request& X11Request::AddBytes(std::string_view bytes) {
    bytes_.append(bytes);
    // Pads straight after the bytes so the next field starts on a four-byte boundary: 5 bytes take
    // 8.
    bytes_.resize((bytes_.size() + 3) & ~size_t{3}, '\0');
    return *this;
}

// Bytes 2 and 3 get the length in four-byte words, header included. Opcode 4 bytes plus 5 data
// bytes pad to 12, which gives 3.
std::string X11Request::Done() const {
    std::string request = bytes_;
    request.resize((request.size() + 3) & ~size_t{3}, '\0');
    const size_t words = request.size() / 4;
    request[2] = static_cast<char>(words & 0xff);
    request[3] = static_cast<char>(words >> 8 & 0xff);
    return request;
}

std::optional<X11DisplayName> ParseX11DisplayName(std::string_view name) {
    const size_t colon = name.rfind(':');
    // The last colon separates host from numbers. ":0" gives host "", display 0 and screen 0;
    // "localhost:10.1" gives display 10, screen 1. ":0." fails, because Number("") gives nothing.
    if (colon == std::string_view::npos || (colon > 0 && name[colon - 1] == ':'))
        return std::nullopt; // DECnet's "host::0" is no longer spoken
    X11DisplayName parsed;
    parsed.host = std::string(name.substr(0, colon));
    std::string_view numbers = name.substr(colon + 1);
    const size_t dot = numbers.find('.');
    const std::optional<int> display = Number(numbers.substr(0, dot));
    const std::optional<int> screen =
        dot == std::string_view::npos ? std::optional<int>(0) : Number(numbers.substr(dot + 1));
    if (!display || !screen)
        return std::nullopt;
    parsed.display = *display;
    parsed.screen = *screen;
    return parsed;
}

std::unique_ptr<X11Connection> X11Connection::Open(Clock::time_point deadline) {
    const char* variable = std::getenv("DISPLAY");
    const std::optional<X11DisplayName> name =
        variable ? ParseX11DisplayName(variable) : std::nullopt;
    if (!name)
        return nullptr;
    const bool local = name->host.empty() || name->host == "unix";
    const std::optional<in_addr> tcpHost = local ? std::nullopt : TcpAddress(name->host);
    if (!local && !tcpHost)
        return nullptr;
    Descriptor socket = local ? ConnectLocal(name->display, deadline)
                              : ConnectTcp(*tcpHost, name->display, deadline);
    if (socket.get() < 0)
        return nullptr;
    // For a local socket, tcpHost is empty, so CookieFor looks up the local family.
    const std::string request = X11SetupRequest(CookieFor(tcpHost, name->display));
    if (::send(socket.get(), request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size()))
        return nullptr;
    std::string reply;
    bool ended = false;
    // The first 8 bytes hold the length that X11SetupReplySize reads; the second Fill then
    // completes the reply.
    if (!Fill(socket.get(), reply, 8, deadline, ended) ||
        !Fill(socket.get(), reply, X11SetupReplySize(reply), deadline, ended))
        return nullptr;
    const std::optional<X11Screen> screen = ParseX11SetupReply(reply, name->screen);
    if (!screen)
        return nullptr;
    return std::unique_ptr<X11Connection>(new X11Connection(std::move(socket), *screen));
}

X11Connection::X11Connection(Descriptor socket, const X11Screen& screen)
    : socket_(std::move(socket)), screen_(screen) {}

uint32_t X11Connection::NewId() {
    // `m & (~m + 1)` isolates the mask's lowest set bit; with mask 0x001fffff the step is 1, and
    // the first identifier is idBase | 1.
    nextId_ += screen_.idMask & (~screen_.idMask + 1); // the mask's lowest bit
    return screen_.idBase | (nextId_ & screen_.idMask);
}

uint16_t X11Connection::Send(std::string_view request) {
    // Counts every call, sent or not. The server numbers requests from 1 after setup, so the first
    // Send returns 1, and the count wraps at 65536.
    ++sequence_;
    // A part written would leave the server reading the rest as the next request.
    if (!broken_ && ::send(socket_.get(), request.data(), request.size(),
                           MSG_NOSIGNAL | MSG_DONTWAIT) != static_cast<ssize_t>(request.size()))
        broken_ = true;
    return sequence_;
}

std::optional<std::string> X11Connection::Receive(Clock::time_point deadline) {
    bool ended = false;
    if (!Fill(socket_.get(), pending_, kPacketSize, deadline, ended)) {
        broken_ = broken_ || ended;
        return std::nullopt;
    }
    size_t size = kPacketSize;
    // Clearing the top bit treats an event sent by another client like the server's own.
    const uint8_t type = static_cast<uint8_t>(pending_[0]) & 0x7f;
    if (type == kReply || type == kGenericEvent) {
        const auto byte = [&](size_t i) {
            return uint32_t{static_cast<uint8_t>(pending_[i])};
        };
        // Bytes 4 to 7 give the extra length in four-byte words: extra 2 makes a 40-byte packet.
        const uint32_t extra = byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24;
        if (extra > kLongestReply / 4) {
            broken_ = true;
            return std::nullopt;
        }
        size += size_t{extra} * 4;
    }
    if (!Fill(socket_.get(), pending_, size, deadline, ended)) {
        // Only a server that ended the connection breaks it; a passed deadline leaves the partial
        // packet in pending_ for the next call.
        broken_ = broken_ || ended;
        return std::nullopt;
    }
    std::string packet = pending_.substr(0, size);
    pending_.erase(0, size);
    return packet;
}

std::optional<X11Answers> X11Connection::RoundTrip(Clock::time_point deadline) {
    // The server handles requests in order, so the reply to this GetInputFocus comes after every
    // answer to the requests before it. Replies and errors for those requests are kept; events are
    // dropped.
    const uint16_t last = Send(X11Request(kGetInputFocus).Done());
    X11Answers answers;
    while (!broken_) {
        const std::optional<std::string> packet = Receive(deadline);
        if (!packet)
            break;
        const uint8_t type = static_cast<uint8_t>((*packet)[0]) & 0x7f;
        if (type == kReply && Sequence(*packet) == last)
            return answers;
        if (type == kReply)
            answers.replies[Sequence(*packet)] = *packet;
        else if (type == kError)
            answers.errors.insert(Sequence(*packet));
    }
    broken_ = true;
    return std::nullopt;
}

bool X11Connection::TakeEvents() {
    bool exposed = false;
    while (!broken_) {
        // A deadline of now means Fill never waits, so only what has already arrived is read.
        // Everything except Expose is dropped, replies and errors included.
        const std::optional<std::string> packet = Receive(Clock::now());
        if (!packet)
            break;
        exposed = exposed || (static_cast<uint8_t>((*packet)[0]) & 0x7f) == kExpose;
    }
    return exposed;
}

} // namespace paginor
