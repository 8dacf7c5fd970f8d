#include "branch_filter.h"

#include <cstring>

namespace paginor {

namespace {

constexpr uint32_t kPlaceBits = 25;
constexpr uint32_t kPlaceMask = (1u << kPlaceBits) - 1;
constexpr uint32_t kSignBit = 1u << (kPlaceBits - 1);

// Whether one of the eight bytes is E8 or E9: a byte of the two, its last bit cleared and
// compared, is zero.
bool HasBranchOpcode(const unsigned char* bytes) {
    constexpr uint64_t kOnes = 0x0101010101010101;
    uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    const uint64_t compared = (word & (kOnes * 0xfe)) ^ (kOnes * 0xe8);
    return ((compared - kOnes) & ~compared & (kOnes * 0x80)) != 0;
}

} // namespace

size_t BranchFilter::Filter(unsigned char* bytes, size_t size, bool end) {
    size_t i = 0;
    for (; i + 5 <= size; ++i) {
        // Other bytes change nothing: the file's unpacking waits on this walk.
        while (i + 13 <= size && !HasBranchOpcode(bytes + i))
            i += 8;
        const uint64_t at = position_ + i;
        if ((bytes[i] & 0xfe) != 0xe8 || at < freeFrom_)
            continue;
        unsigned char* operand = bytes + i + 1;
        if (operand[3] != 0x00 && operand[3] != 0xff) {
            freeFrom_ = at + 4;
            continue;
        }
        const uint32_t next = static_cast<uint32_t>(at + 5);
        const uint32_t value =
            operand[0] | operand[1] << 8 | operand[2] << 16 | (operand[3] == 0xff ? kSignBit : 0u);
        // Decoded, the top bit is the offset's sign, which fills its last byte.
        const uint32_t result =
            (direction_ == Direction::Encode ? value + next : value - next) & kPlaceMask;
        operand[0] = static_cast<unsigned char>(result);
        operand[1] = static_cast<unsigned char>(result >> 8);
        operand[2] = static_cast<unsigned char>(result >> 16);
        operand[3] = (result & kSignBit) ? 0xff : 0x00;
        freeFrom_ = at + 5;
        i += 4;
    }
    const size_t done = end ? size : i;
    position_ += done;
    return done;
}

} // namespace paginor
