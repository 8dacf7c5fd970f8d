// The opening exchange of the X protocol: what a client sends first and what it needs of the
// server's answer to draw on one of its screens. Both in the client's byte order, little-endian,
// which the request names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace paginor {

// The part of the server's answer a simple window needs.
struct X11Screen {
    uint32_t idBase = 0; // the client's resource identifiers are idBase with bits of idMask
    uint32_t idMask = 0;
    uint32_t root = 0; // the screen's root window
    uint32_t whitePixel = 0;
    uint32_t blackPixel = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    // The root visual's masks when it is TrueColor, where any colour has a pixel of its own.
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;

    // The pixel for the colour 0xRRGGBB: the colour itself on a TrueColor screen, else black
    // or white, whichever is nearer.
    uint32_t Pixel(uint32_t rgb) const;
};

// The request that opens a connection, with the cookie of kind MIT-MAGIC-COOKIE-1 when given.
std::string X11SetupRequest(const std::optional<std::string>& cookie);

// The size of the server's whole answer from its first 8 bytes.
size_t X11SetupReplySize(std::string_view head);

// The screen numbered `screen` from the server's whole answer; nothing when the server refused
// the connection, the answer is malformed, or it has no such screen.
std::optional<X11Screen> ParseX11SetupReply(std::string_view reply, int screen);

} // namespace paginor
