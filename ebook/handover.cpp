#include "handover.h"

namespace paginor {

namespace {

constexpr size_t kTextOffset = 4;
constexpr size_t kTextField = 256;

void PutWord(std::string& bytes, size_t at, uint32_t word) {
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((word >> (8 * i)) & 0xFF);
}

uint32_t GetWord(const std::string& bytes, size_t at) {
    uint32_t word = 0;
    for (size_t i = 0; i < 4; ++i)
        word |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return word;
}

} // namespace

std::string EncodeHandover(const Handover& handover) {
    std::string bytes(HandoverMessageSize, '\0');
    PutWord(bytes, 0, static_cast<uint32_t>(handover.tag));
    const std::string text = handover.text.substr(0, HandoverLongestText);
    bytes[kTextOffset] = static_cast<char>(text.size());
    bytes.replace(kTextOffset + 1, text.size(), text);
    // The two data words after the text field stay 0.
    return bytes;
}

std::optional<Handover> DecodeHandover(const std::string& bytes) {
    if (bytes.size() != HandoverMessageSize)
        return std::nullopt;
    Handover handover;
    handover.tag = static_cast<int32_t>(GetWord(bytes, 0));
    const size_t length = static_cast<unsigned char>(bytes[kTextOffset]);
    static_assert(kTextField == HandoverLongestText + 1);
    handover.text = bytes.substr(kTextOffset + 1, length);
    return handover;
}

} // namespace paginor
