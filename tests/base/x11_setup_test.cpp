// The X server's first answer, read for the screen a window goes on.
#include "x11_setup.h"

#include <gtest/gtest.h>

namespace paginor {
namespace {

class ReplyWriter {
public:
    ReplyWriter& Add8(uint8_t value) {
        bytes_ += static_cast<char>(value);
        return *this;
    }
    ReplyWriter& Add16(uint16_t value) { return Add8(value & 0xff).Add8(value >> 8); }
    ReplyWriter& Add32(uint32_t value) {
        return Add16(value & 0xffff).Add16(static_cast<uint16_t>(value >> 16));
    }
    ReplyWriter& Zeros(size_t count) {
        bytes_.append(count, '\0');
        return *this;
    }
    std::string bytes_;
};

// A screen with a depth of 24 holding a TrueColor visual (the root's unless `otherRoot`), and
// a depth of 1 without visuals.
void AddScreen(ReplyWriter& reply, uint32_t root, uint16_t width, bool otherRoot) {
    reply.Add32(root).Add32(0x20).Add32(0xffffff).Add32(0).Add32(0);
    reply.Add16(width).Add16(600).Add16(200).Add16(150).Add16(1).Add16(1);
    reply.Add32(otherRoot ? 0x99 : 0x21).Add8(0).Add8(0).Add8(24).Add8(2);
    reply.Add8(24).Add8(0).Add16(1).Zeros(4);
    reply.Add32(0x21).Add8(4).Add8(8).Add16(256).Add32(0xff0000).Add32(0xff00).Add32(0xff);
    reply.Zeros(4);
    reply.Add8(1).Add8(0).Add16(0).Zeros(4);
}

std::string SetupReply(uint8_t status = 1) {
    ReplyWriter body;
    body.Add32(12000000).Add32(0x400000).Add32(0x1fffff).Add32(256);
    body.Add16(5).Add16(65535).Add8(2).Add8(1); // vendor's length, screens, formats
    body.Add8(0).Add8(0).Add8(32).Add8(32).Add8(8).Add8(255).Zeros(4);
    body.bytes_ += "Xorg";
    body.Add8('!').Zeros(3);                  // the vendor, padded
    body.Add8(24).Add8(32).Add8(32).Zeros(5); // a pixmap format
    AddScreen(body, 0x100, 800, false);
    AddScreen(body, 0x200, 1024, true);
    ReplyWriter reply;
    reply.Add8(status).Add8(0).Add16(11).Add16(0).Add16(
        static_cast<uint16_t>(body.bytes_.size() / 4));
    return reply.bytes_ + body.bytes_;
}

TEST(X11SetupTest, ReadsTheScreenItIsAskedFor) {
    const std::string reply = SetupReply();
    ASSERT_EQ(X11SetupReplySize(reply.substr(0, 8)), reply.size());
    const std::optional<X11Screen> first = ParseX11SetupReply(reply, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->idBase, 0x400000u);
    EXPECT_EQ(first->idMask, 0x1fffffu);
    EXPECT_EQ(first->root, 0x100u);
    EXPECT_EQ(first->width, 800);
    EXPECT_EQ(first->Pixel(0x2f6fb3), 0x2f6fb3u);
    const std::optional<X11Screen> second = ParseX11SetupReply(reply, 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->root, 0x200u);
    EXPECT_EQ(second->height, 600);
    // Its root visual is not the TrueColor one: colours become black or white.
    EXPECT_EQ(second->Pixel(0x2f6fb3), 0u);
    EXPECT_EQ(second->Pixel(0xf2f2f2), 0xffffffu);
}

TEST(X11SetupTest, NoScreenFromARefusalAMalformedAnswerOrAScreenItLacks) {
    const std::string reply = SetupReply();
    EXPECT_FALSE(ParseX11SetupReply(SetupReply(0), 0)); // refused
    EXPECT_FALSE(ParseX11SetupReply(SetupReply(2), 0)); // asks for more authentication
    EXPECT_FALSE(ParseX11SetupReply(reply, 2));
    EXPECT_FALSE(ParseX11SetupReply(reply, -1));
    for (size_t size = 0; size < reply.size(); size += 4)
        EXPECT_FALSE(ParseX11SetupReply(reply.substr(0, size), 0)) << size;
    // The stated length kept, the second screen's depths cut off.
    std::string cut = reply;
    cut[reply.size() - 6] = 100; // the second screen's last depth claims visuals
    EXPECT_TRUE(ParseX11SetupReply(cut, 0));
    EXPECT_FALSE(ParseX11SetupReply(cut, 1));
}

TEST(X11SetupTest, TheRequestCarriesThePaddedCookie) {
    const std::string cookie(16, '\x5a');
    const std::string request = X11SetupRequest(cookie);
    EXPECT_EQ(request.substr(0, 12), std::string("l\0\x0b\0\0\0\x12\0\x10\0\0\0", 12));
    EXPECT_EQ(request.substr(12), std::string("MIT-MAGIC-COOKIE-1\0\0", 20) + cookie);
    EXPECT_EQ(X11SetupRequest(std::nullopt), std::string("l\0\x0b\0\0\0\0\0\0\0\0\0", 12));
}

} // namespace
} // namespace paginor
