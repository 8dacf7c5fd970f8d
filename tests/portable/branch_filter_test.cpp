/*
 * Tests BranchFilter. Encode rewrites the 4-byte offset after an E8 or E9 opcode into the place it
 * reaches, leaving offsets that reach too far, and Decode undoes this. Encoded filters a whole
 * buffer in one call. DecodedInParts feeds the decoder as an unpacker does, carrying each call's
 * unfiltered tail into the next, so a round trip must hold for any part size, including those that
 * split a call at every point.
 */
#include "branch_filter.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace paginor {
namespace {

using Direction = BranchFilter::Direction;

// The final flag is set, so the filter must take every byte and report the whole size done.
std::string Encoded(std::string bytes) {
    BranchFilter filter(Direction::Encode);
    EXPECT_EQ(filter.Filter(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), true),
              bytes.size());
    return bytes;
}

// Decoded as the unpacker does, `part` bytes at a time with what each call left over before them.
std::string DecodedInParts(const std::string& bytes, size_t part) {
    // pending holds what the last call left plus the new part. Each call may leave at most 4
    // bytes, and the final call must leave none.
    BranchFilter filter(Direction::Decode);
    std::string out, pending;
    size_t at = 0;
    // A do-while, so that empty input still gets one final call.
    do {
        const size_t take = std::min(part, bytes.size() - at);
        pending.append(bytes, at, take);
        at += take;
        const size_t done = filter.Filter(reinterpret_cast<unsigned char*>(pending.data()),
                                          pending.size(), at == bytes.size());
        EXPECT_GE(done + 4, pending.size());
        out.append(pending, 0, done);
        pending.erase(0, done);
    } while (at < bytes.size());
    EXPECT_EQ(pending, "");
    return out;
}

// Opcode followed by the offset in little-endian order: Call(0xe8, -7) gives E8 F9 FF FF FF.
std::string Call(unsigned char opcode, int32_t offset) {
    std::string bytes(1, static_cast<char>(opcode));
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>(static_cast<uint32_t>(offset) >> (8 * i) & 0xff);
    return bytes;
}

// Machine code as far as the filter sees it: calls and jumps near and far, among other bytes
// that are often E8 or E9, 00 or FF.
std::string CodeLike(size_t size, unsigned seed) {
    // A fixed seed makes each case the same bytes on every run.
    std::mt19937 random(seed);
    const unsigned char common[] = {0xe8, 0xe9, 0x00, 0xff, 0x48, 0x89};
    std::string bytes;
    while (bytes.size() < size) {
        switch (random() % 4) {
        case 0:
            bytes +=
                Call(0xe8 + random() % 2, static_cast<int32_t>(random() % (1 << 26)) - (1 << 25));
            break;
        case 1:
            bytes += static_cast<char>(common[random() % sizeof common]);
            break;
        default:
            bytes += static_cast<char>(random());
        }
    }
    // The last piece may overshoot, so a call can end cut short at the end.
    bytes.resize(size);
    return bytes;
}

TEST(BranchFilter, DecodingInAnyPartsGivesBackWhatWasEncoded) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"nothing", ""},
        {"shorter than a call", "\xe8\x01\x00"},
        {"a call ending the file", "abc" + Call(0xe8, -7)},
        {"a call cut by the file's end", "abc" + Call(0xe8, 12).substr(0, 4)},
        {"opcodes only", std::string(1000, '\xe8')},
        {"opcodes and sign bytes", std::string(500, '\xe9') + std::string(500, '\xff')},
        {"code", CodeLike(100000, 1)},
        {"other code", CodeLike(3000, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string encoded = Encoded(c.bytes);
        for (size_t part :
             {size_t{1}, size_t{2}, size_t{5}, size_t{7}, size_t{4096}, c.bytes.size() + 1})
            EXPECT_EQ(DecodedInParts(encoded, part), c.bytes) << "in parts of " << part;
    }
}

TEST(BranchFilter, CallsOfOnePlaceBecomeTheSameBytes) {
    const int32_t target = 70000;
    std::string code;
    for (int call = 0; call < 3; ++call) {
        // Filler bytes, so the calls start at 100, 205 and 310.
        code += std::string(100, '\x90');
        // The offset counts from the end of the call, so 70000 - 105 for the first; encoded, each
        // call holds 70000 itself.
        code += Call(0xe8, target - static_cast<int32_t>(code.size() + 5));
    }
    code += Call(0xe9, 0x12345678); // too far: left alone
    const std::string encoded = Encoded(code);
    EXPECT_EQ(encoded.substr(100, 5), Call(0xe8, target));
    EXPECT_EQ(encoded.substr(205, 5), Call(0xe8, target));
    EXPECT_EQ(encoded.substr(310, 5), Call(0xe8, target));
    EXPECT_EQ(encoded.substr(315), Call(0xe9, 0x12345678));
}

} // namespace
} // namespace paginor
