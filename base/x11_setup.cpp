#include "x11_setup.h"

namespace paginor {
namespace {

constexpr uint8_t kTrueColor = 4;
constexpr size_t kFixedPart = 40; // the answer's fields before the vendor's name
constexpr size_t kFormatSize = 8;
constexpr size_t kScreenSize = 40; // a screen's fields before its depths
constexpr size_t kDepthSize = 8;
constexpr size_t kVisualSize = 24;

size_t Padded(size_t size) {
    return (size + 3) & ~size_t{3};
}

void Put16(std::string& out, uint16_t value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>(value >> 8);
}

// Reads fields at offsets that are checked against the answer's end before each read.
class ReplyReader {
public:
    explicit ReplyReader(std::string_view reply) : reply_(reply) {}

    bool Has(size_t pos, size_t size) const {
        return pos <= reply_.size() && reply_.size() - pos >= size;
    }
    uint8_t Byte(size_t pos) const { return static_cast<uint8_t>(reply_[pos]); }
    uint16_t Number16(size_t pos) const {
        return static_cast<uint16_t>(Byte(pos) | Byte(pos + 1) << 8);
    }
    uint32_t Number32(size_t pos) const {
        return Number16(pos) | static_cast<uint32_t>(Number16(pos + 2)) << 16;
    }

private:
    std::string_view reply_;
};

// The screen's root visual's masks, when it is TrueColor; `pos` is at the screen's depths.
void ReadRootVisual(const ReplyReader& reader, size_t pos, uint8_t depths, uint32_t rootVisual,
                    X11Screen& screen) {
    for (uint8_t depth = 0; depth < depths && reader.Has(pos, kDepthSize); ++depth) {
        const uint16_t visuals = reader.Number16(pos + 2);
        pos += kDepthSize;
        for (uint16_t visual = 0; visual < visuals && reader.Has(pos, kVisualSize); ++visual) {
            if (reader.Number32(pos) == rootVisual && reader.Byte(pos + 4) == kTrueColor) {
                screen.redMask = reader.Number32(pos + 8);
                screen.greenMask = reader.Number32(pos + 12);
                screen.blueMask = reader.Number32(pos + 16);
                return;
            }
            pos += kVisualSize;
        }
    }
}

// The place of the screen after `pos`, past its depths and their visuals; nothing when the
// answer ends before.
std::optional<size_t> SkipScreen(const ReplyReader& reader, size_t pos) {
    if (!reader.Has(pos, kScreenSize))
        return std::nullopt;
    const uint8_t depths = reader.Byte(pos + 39);
    pos += kScreenSize;
    for (uint8_t depth = 0; depth < depths; ++depth) {
        if (!reader.Has(pos, kDepthSize))
            return std::nullopt;
        pos += kDepthSize + size_t{reader.Number16(pos + 2)} * kVisualSize;
    }
    return reader.Has(pos, 0) ? std::optional<size_t>(pos) : std::nullopt;
}

// The colour's part under `mask`, scaled from 8 bits to the mask's width.
uint32_t Scaled(uint32_t value8, uint32_t mask) {
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!(mask >> shift & 1))
        ++shift;
    const uint32_t top = mask >> shift;
    return (value8 * top / 255) << shift & mask;
}

} // namespace

uint32_t X11Screen::Pixel(uint32_t rgb) const {
    const uint32_t red = rgb >> 16 & 0xff, green = rgb >> 8 & 0xff, blue = rgb & 0xff;
    if (redMask != 0 && greenMask != 0 && blueMask != 0)
        return Scaled(red, redMask) | Scaled(green, greenMask) | Scaled(blue, blueMask);
    return red * 3 + green * 6 + blue >= 128 * 10 ? whitePixel : blackPixel;
}

std::string X11SetupRequest(const std::optional<std::string>& cookie) {
    static constexpr std::string_view kCookieKind = "MIT-MAGIC-COOKIE-1";
    const std::string_view kind = cookie ? kCookieKind : std::string_view();
    const std::string_view data = cookie ? std::string_view(*cookie) : std::string_view();
    std::string request = {'l', 0};
    Put16(request, 11); // protocol version 11.0
    Put16(request, 0);
    Put16(request, static_cast<uint16_t>(kind.size()));
    Put16(request, static_cast<uint16_t>(data.size()));
    Put16(request, 0);
    request.append(kind).resize(Padded(request.size()), '\0');
    request.append(data).resize(Padded(request.size()), '\0');
    return request;
}

size_t X11SetupReplySize(std::string_view head) {
    const ReplyReader reader(head);
    return reader.Has(0, 8) ? 8 + size_t{reader.Number16(6)} * 4 : 8;
}

std::optional<X11Screen> ParseX11SetupReply(std::string_view reply, int screen) {
    const ReplyReader reader(reply);
    if (!reader.Has(0, kFixedPart) || reader.Byte(0) != 1 ||
        X11SetupReplySize(reply) != reply.size())
        return std::nullopt;
    X11Screen found;
    found.idBase = reader.Number32(12);
    found.idMask = reader.Number32(16);
    const uint8_t screens = reader.Byte(28);
    if (found.idMask == 0 || screen < 0 || screen >= screens)
        return std::nullopt;
    std::optional<size_t> pos =
        kFixedPart + Padded(reader.Number16(24)) + size_t{reader.Byte(29)} * kFormatSize;
    for (int skipped = 0; pos && skipped < screen; ++skipped)
        pos = SkipScreen(reader, *pos);
    if (!pos || !SkipScreen(reader, *pos))
        return std::nullopt;
    found.root = reader.Number32(*pos);
    found.whitePixel = reader.Number32(*pos + 8);
    found.blackPixel = reader.Number32(*pos + 12);
    found.width = reader.Number16(*pos + 20);
    found.height = reader.Number16(*pos + 22);
    ReadRootVisual(reader, *pos + kScreenSize, reader.Byte(*pos + 39), reader.Number32(*pos + 32),
                   found);
    return found;
}

} // namespace paginor
