#include "book_stub.h"

#include "descriptor.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>

namespace paginor {
namespace {

constexpr char kMagic[] = "Paginor viewer\n\n";
constexpr size_t kMagicSize = sizeof kMagic - 1;
static_assert(kMagicSize + 2 * sizeof(uint64_t) == kStubHeaderSize);

uint64_t Little(const unsigned char* p, int bytes) {
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}

void PutLittle(std::string& out, uint64_t value) {
    for (int i = 0; i < 8; ++i)
        out += static_cast<char>(value >> (8 * i) & 0xff);
}

// The launcher's image ends with its section headers, or with the last segment it loads where
// those come earlier; nothing when `offset` does not hold a 64-bit little-endian program.
std::optional<uint64_t> ProgramSize(int fd, uint64_t offset) {
    unsigned char elf[64];
    if (ReadUpToAt(fd, elf, sizeof elf, offset) != static_cast<long>(sizeof elf) ||
        std::memcmp(elf,
                    "\x7f"
                    "ELF\x02\x01",
                    6) != 0)
        return std::nullopt;
    const uint64_t phoff = Little(elf + 0x20, 8);
    const uint64_t shoff = Little(elf + 0x28, 8);
    const uint64_t phentsize = Little(elf + 0x36, 2);
    const uint64_t phnum = Little(elf + 0x38, 2);
    const uint64_t shentsize = Little(elf + 0x3a, 2);
    const uint64_t shnum = Little(elf + 0x3c, 2);
    if (phnum > 256 || phentsize < 56)
        return std::nullopt;
    uint64_t end = shoff + shnum * shentsize;
    for (uint64_t i = 0; i < phnum; ++i) {
        unsigned char ph[56];
        if (ReadUpToAt(fd, ph, sizeof ph, offset + phoff + i * phentsize) !=
            static_cast<long>(sizeof ph))
            return std::nullopt;
        end = std::max(end, Little(ph + 0x08, 8) + Little(ph + 0x20, 8));
    }
    return end;
}

} // namespace

std::string StubHeader(uint64_t viewerSize, uint64_t runtimeSize) {
    std::string header(kMagic, kMagicSize);
    PutLittle(header, viewerSize);
    PutLittle(header, runtimeSize);
    return header;
}

std::optional<BookStub> ReadBookStub(const std::string& file, uint64_t offset) {
    const Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return std::nullopt;
    const std::optional<uint64_t> launcher = ProgramSize(fd.get(), offset);
    if (!launcher)
        return std::nullopt;
    unsigned char header[kStubHeaderSize];
    if (ReadUpToAt(fd.get(), header, sizeof header, offset + *launcher) !=
            static_cast<long>(sizeof header) ||
        std::memcmp(header, kMagic, kMagicSize) != 0)
        return std::nullopt;
    BookStub stub;
    stub.launcherSize = *launcher;
    stub.viewerSize = Little(header + kMagicSize, 8);
    stub.runtimeSize = Little(header + kMagicSize + 8, 8);
    constexpr uint64_t kLargest = uint64_t{1} << 40; // keeps the sums from wrapping
    if (stub.viewerSize > kLargest || stub.runtimeSize > kLargest)
        return std::nullopt;
    return stub;
}

uint64_t ArchiveSearchStart(const std::string& file) {
    const std::optional<BookStub> stub = ReadBookStub(file);
    return stub ? stub->End() : 0;
}

} // namespace paginor
