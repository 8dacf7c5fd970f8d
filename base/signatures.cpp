/*
 * Builds both signatures from hexadecimal text at run time, and searches a file for a pattern in
 * 255-byte windows, comparing letters without regard to case. FindSignature reads 64 KiB blocks
 * into one buffer and slides a window across it, stepping by 255 minus the pattern's length.
 * Whenever the next window would run past the bytes read, the buffer is refilled, keeping its
 * unsearched tail.
 */
#include "signatures.h"

#include "descriptor.h"
#include "text.h"

#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>
#include <vector>

namespace paginor {

namespace {

// Held as hexadecimal text, so the images never carry the bytes themselves.
constexpr std::string_view kStubSignatureHex = PAGINOR_STUB_SIGNATURE_HEX;
constexpr std::string_view kArchiveSignatureHex = "504B0304140002000800";

// Two digits make one byte, high digit first; a letter digit is lowered with 0x20, so either case
// works.
std::string FromHex(std::string_view hex) {
    const auto nibble = [](char c) {
        return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    };
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(nibble(hex[i]) << 4 | nibble(hex[i + 1]));
    return bytes;
}

// Only ASCII a to z change; every other byte, including those above 127, compares as it is.
unsigned char Fold(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// First index in the window where the pattern matches, or -1.
long FirstMatch(const unsigned char* window, size_t n, const std::string& folded) {
    const size_t len = folded.size();
    for (size_t i = 0; i + len <= n; ++i) {
        size_t k = 0;
        while (k < len && Fold(window[i + k]) == static_cast<unsigned char>(folded[k]))
            ++k;
        if (k == len)
            return static_cast<long>(i);
    }
    return -1;
}

// Up to `size` bytes; fewer only at the end of the file, and none after an error.
size_t ReadBlock(const Descriptor& file, unsigned char* into, size_t size) {
    // An error counts as zero bytes, which the search takes as the end of the file.
    const long n = ReadUpTo(file.get(), into, size);
    return n > 0 ? static_cast<size_t>(n) : 0;
}

} // namespace

std::string StubSignature() {
    return FromHex(kStubSignatureHex);
}

std::string ArchiveSignature() {
    return FromHex(kArchiveSignatureHex);
}

int32_t FindSignature(const std::string& fileName, std::string_view pattern, int32_t occurrence,
                      uint64_t from) {
    constexpr size_t kWindow = 255;
    const size_t len = pattern.size();
    // The pattern must leave room to step: at 255 bytes or more, the step of 255 minus its length
    // would be zero or less.
    if (len == 0 || len >= kWindow || occurrence < 1)
        return -1;
    const Descriptor file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    // An offset past the int32_t range could not be returned, so such a start fails at once.
    if (file.get() < 0 || from > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ||
        ::lseek(file.get(), static_cast<off_t>(from), SEEK_SET) < 0)
        return -1;

    const std::string folded = UpperAscii(pattern);

    // The windows are cut out of a larger buffer: buffer[0] is the byte at file offset
    // bufferStart, and `filled` bytes of it are valid.
    std::vector<unsigned char> buffer(1 << 16);
    size_t bufferStart = static_cast<size_t>(from);
    size_t filled = ReadBlock(file, buffer.data(), buffer.size());
    bool atEnd = filled < buffer.size();
    size_t windowStart = bufferStart;
    int32_t count = 0;
    for (;;) {
        size_t offsetInBuffer = windowStart - bufferStart;
        // A window that would run past the valid bytes first triggers a refill, unless the file
        // has ended; then the last, short window is searched as it is.
        if (offsetInBuffer + kWindow > filled && !atEnd) {
            std::memmove(buffer.data(), buffer.data() + offsetInBuffer, filled - offsetInBuffer);
            filled -= offsetInBuffer;
            bufferStart = windowStart;
            offsetInBuffer = 0;
            const size_t more = ReadBlock(file, buffer.data() + filled, buffer.size() - filled);
            atEnd = filled + more < buffer.size();
            filled += more;
        }
        const size_t n = std::min(kWindow, filled - offsetInBuffer);
        if (n == 0)
            return -1;
        const long i = FirstMatch(buffer.data() + offsetInBuffer, n, folded);
        if (i >= 0 && ++count == occurrence) {
            const size_t offset = windowStart + static_cast<size_t>(i);
            return offset > static_cast<size_t>(std::numeric_limits<int32_t>::max())
                       ? -1
                       : static_cast<int32_t>(offset);
        }
        // A short window is the file's last, so nothing remains to search.
        if (n < kWindow)
            return -1;
        // For a 10-byte pattern searched from offset 0, windows start at 0, 245 and 490, so a
        // match cut off at one window's end lies whole in the next.
        windowStart += kWindow - len;
    }
}

} // namespace paginor
