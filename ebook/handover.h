// The message a second start of an e-book sends to every running viewer: a tag, then a block
// of a length-prefixed text (256 bytes) and two data words that are always 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace paginor {

inline constexpr int32_t HandoverTag = 58;
inline constexpr size_t HandoverLongestText = 255;
inline constexpr size_t HandoverBlockSize = 264;
// The tag as a 32-bit little-endian word ahead of the block.
inline constexpr size_t HandoverMessageSize = 4 + HandoverBlockSize;

struct Handover {
    int32_t tag = HandoverTag;
    std::string text;
};

// The text is cut to its first 255 bytes.
std::string EncodeHandover(const Handover& handover);

// Nothing when the bytes are not one whole message.
std::optional<Handover> DecodeHandover(const std::string& bytes);

} // namespace paginor
