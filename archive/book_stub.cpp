/*
 * Reads, checks and builds the program part at the front of a book: a 64-bit little-endian ELF
 * launcher, whose extent is worked out from its own headers, then a 64-byte header, then the
 * viewer and the runtime. ReadStub finds the header right after the launcher and parses the two
 * sizes and the digest. Check streams the launcher, the rebuilt header start, the viewer and the
 * runtime through SHA-256 in that order, the same order ViewerStub hashes. CheckBookStub turns the
 * outcome into a StubProblem, while CopyCheckedViewer writes the viewer out in the same pass.
 */
#include "book_stub.h"

#include "descriptor.h"
#include "files.h"
#include "sha256.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace paginor {
namespace {

// The format's number is part of the magic: a launcher never reads a header it does not know.
constexpr char kMagic[] = "Paginor stub 2\n\n";
constexpr size_t kMagicSize = sizeof kMagic - 1;
static_assert(kMagicSize + 2 * sizeof(uint64_t) + kStubDigestSize == kStubHeaderSize);
static_assert(kSha256Size == kStubDigestSize);

// Reads `bytes` bytes as an unsigned little-endian number, starting from the last byte: {0x34,
// 0x12} with bytes 2 gives 0x1234.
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

// Only the 4-byte ELF magic is looked at, which tells a file that starts with some program
// (NoHeader) from a bare archive (NoProgram).
bool BeginsWithProgram(int fd, uint64_t offset) {
    unsigned char start[4];
    return ReadUpToAt(fd, start, sizeof start, offset) == static_cast<long>(sizeof start) &&
           std::memcmp(start,
                       "\x7f"
                       "ELF",
                       4) == 0;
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
    // ELF64 header fields e_phoff, e_shoff, e_phentsize, e_phnum, e_shentsize and e_shnum, all
    // relative to the program's start at `offset`.
    const uint64_t phoff = Little(elf + 0x20, 8);
    const uint64_t shoff = Little(elf + 0x28, 8);
    const uint64_t phentsize = Little(elf + 0x36, 2);
    const uint64_t phnum = Little(elf + 0x38, 2);
    const uint64_t shentsize = Little(elf + 0x3a, 2);
    const uint64_t shnum = Little(elf + 0x3c, 2);
    // Offsets beyond any file keep the sums below from wrapping.
    constexpr uint64_t kLargest = uint64_t{1} << 40;
    // Each entry is read as 56 bytes, the size of an ELF64 program header, so smaller entries are
    // refused; 256 caps the number of reads.
    if (phnum > 256 || phentsize < 56 || phoff > kLargest || shoff > kLargest)
        return std::nullopt;
    // Section headers end at shoff + count × size: shoff 0x5000 (20480) with 30 entries of 64
    // bytes gives 22400.
    uint64_t end = shoff + shnum * shentsize;
    for (uint64_t i = 0; i < phnum; ++i) {
        unsigned char ph[56];
        if (ReadUpToAt(fd, ph, sizeof ph, offset + phoff + i * phentsize) !=
            static_cast<long>(sizeof ph))
            return std::nullopt;
        // p_offset and p_filesz, so the image ends at the farthest segment end or the section
        // headers' end, whichever is later.
        const uint64_t segmentOffset = Little(ph + 0x08, 8);
        const uint64_t segmentSize = Little(ph + 0x20, 8);
        if (segmentOffset > kLargest || segmentSize > kLargest)
            return std::nullopt;
        end = std::max(end, segmentOffset + segmentSize);
    }
    return end;
}

// The header is expected exactly where ProgramSize says the launcher ends; its sizes are taken as
// written, without checking that the file is that long.
std::optional<BookStub> ReadStub(int fd, uint64_t offset) {
    const std::optional<uint64_t> launcher = ProgramSize(fd, offset);
    if (!launcher)
        return std::nullopt;
    unsigned char header[kStubHeaderSize];
    if (ReadUpToAt(fd, header, sizeof header, offset + *launcher) !=
            static_cast<long>(sizeof header) ||
        std::memcmp(header, kMagic, kMagicSize) != 0)
        return std::nullopt;
    BookStub stub;
    stub.launcherSize = *launcher;
    stub.viewerSize = Little(header + kMagicSize, 8);
    stub.runtimeSize = Little(header + kMagicSize + 8, 8);
    stub.digest.assign(reinterpret_cast<const char*>(header) + kMagicSize + 16, kStubDigestSize);
    constexpr uint64_t kLargest = uint64_t{1} << 40; // keeps the sums from wrapping
    if (stub.viewerSize > kLargest || stub.runtimeSize > kLargest)
        return std::nullopt;
    return stub;
}

enum class Fed { Whole, CutShort, Failed };

// Feeds `length` bytes of `fd` from `offset` on to the digest, and writes them to `to` as well
// unless it is -1. Failed leaves errno as the failing call set it.
Fed Feed(int fd, uint64_t offset, uint64_t length, Sha256Digest& digest, int to = -1) {
    // Blocks are at most 256 KiB (1 << 18); for length 0 the block is empty and the loop never
    // runs, giving Whole.
    std::vector<unsigned char> block(std::min<uint64_t>(length, 1 << 18));
    while (length > 0) {
        const long n =
            ReadUpToAt(fd, block.data(), std::min<uint64_t>(block.size(), length), offset);
        if (n < 0)
            return Fed::Failed;
        if (n == 0)
            return Fed::CutShort;
        digest.Add(block.data(), static_cast<size_t>(n));
        if (to >= 0 && !WriteAll(to, block.data(), static_cast<size_t>(n)))
            return Fed::Failed;
        offset += static_cast<uint64_t>(n);
        length -= static_cast<uint64_t>(n);
    }
    return Fed::Whole;
}

// The stub of `fd` at `offset` against its digest; the viewer's bytes go to `to` as well.
// Nothing when a read or a write failed, with errno as that call set it.
std::optional<StubProblem> Check(int fd, uint64_t offset, const BookStub& stub, int to = -1) {
    Sha256Digest digest;
    // Hash order is launcher, header start, viewer, runtime; each later part is fed only if the
    // one before came through Whole.
    Fed fed = Feed(fd, offset, stub.launcherSize, digest);
    if (fed == Fed::Whole) {
        // Rebuilt from the parsed sizes rather than read again; it equals the file's bytes, since
        // ReadStub matched the magic and parsed these sizes from them.
        const std::string start = StubHeaderStart(stub.viewerSize, stub.runtimeSize);
        digest.Add(start.data(), start.size());
        fed = Feed(fd, offset + stub.ViewerOffset(), stub.viewerSize, digest, to);
    }
    if (fed == Fed::Whole)
        fed = Feed(fd, offset + stub.RuntimeOffset(), stub.runtimeSize, digest);
    if (fed == Fed::Failed)
        return std::nullopt;
    if (fed == Fed::CutShort)
        return StubProblem::CutShort;
    return digest.Finish() == stub.digest ? StubProblem::None : StubProblem::Damaged;
}

} // namespace

std::string StubHeaderStart(uint64_t viewerSize, uint64_t runtimeSize) {
    std::string header(kMagic, kMagicSize);
    PutLittle(header, viewerSize);
    PutLittle(header, runtimeSize);
    return header;
}

// The digest covers launcher, header start and viewer, the order Check feeds them in, with a
// runtime size of 0.
std::string ViewerStub(const std::string& launcher, const std::string& viewer) {
    const std::string start = StubHeaderStart(viewer.size(), 0);
    Sha256Digest digest;
    digest.Add(launcher.data(), launcher.size());
    digest.Add(start.data(), start.size());
    digest.Add(viewer.data(), viewer.size());
    return launcher + start + digest.Finish() + viewer;
}

std::optional<BookStub> ReadBookStub(const std::string& file, uint64_t offset) {
    const Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return std::nullopt;
    return ReadStub(fd.get(), offset);
}

std::string StubProblemText(StubProblem problem) {
    switch (problem) {
    case StubProblem::None:
        return "";
    case StubProblem::NoProgram:
        return "the file does not begin with a program";
    case StubProblem::NoHeader:
        return "the header after its launcher cannot be read";
    case StubProblem::CutShort:
        return "the file ends before the end of the viewer or runtime its header names";
    case StubProblem::Damaged:
        return "its bytes do not match the digest the compiler recorded";
    }
    return "";
}

StubProblem CheckBookStub(const std::string& file, uint64_t offset) {
    // O_NONBLOCK keeps opening a FIFO from waiting for a writer; fstat and S_ISREG then refuse
    // anything that is not a regular file, as NoProgram.
    const Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        !BeginsWithProgram(fd.get(), offset))
        return StubProblem::NoProgram;
    const std::optional<BookStub> stub = ReadStub(fd.get(), offset);
    if (!stub)
        return StubProblem::NoHeader;
    // The header's sizes are compared with the file's length first, so a cut-short file is named
    // without reading it through.
    if (offset + stub->End() > static_cast<uint64_t>(info.st_size))
        return StubProblem::CutShort;
    // A file that cannot be read where it says it holds the stub cannot be run either.
    return Check(fd.get(), offset, *stub).value_or(StubProblem::Damaged);
}

void CopyCheckedViewer(const std::string& book, const BookStub& stub, int to) {
    const Descriptor fd = OpenRegularFile(book);
    // The viewer lands in `to` while it is hashed, so the verdict comes only after all of it was
    // written there.
    const std::optional<StubProblem> problem = Check(fd.get(), 0, stub, to);
    if (!problem)
        throw FileErrorFromErrno("Cannot start the viewer of", book);
    if (*problem != StubProblem::None)
        throw FileError("Cannot start the viewer of " + book +
                        ": the book's program part is damaged: " + StubProblemText(*problem));
}

// Only the header is read: the digest is not checked, and the file may be shorter than End().
uint64_t ArchiveSearchStart(const std::string& file) {
    const std::optional<BookStub> stub = ReadBookStub(file);
    return stub ? stub->End() : 0;
}

} // namespace paginor
