// The packed runtime of a portable e-book: the libraries and programs the viewer needs, inside
// the book file, as zstd frames that unpack on every core at once.
//
// Layout: the header (magic "PGNRUNT3", the runtime's digest, the bytes of all files together and
// the number of frames, the last two as 64-bit little-endian numbers), the frame table (for each
// frame: its compressed length and the length of what it holds, 64-bit little-endian, and the
// SHA-256 of what it holds), then the frames one after the other, each one zstd frame with its
// content's size and check sum. What the frames hold, in turn, is a list of records, each a kind
// byte and a path (16-bit little-endian length, then the bytes): 'd' a folder; 'f' a file and 'x' a
// program, each followed by its size (64-bit little-endian) and its bytes; 'F' and 'X' the same
// with their bytes through the branch filter (x86 code, see branch_filter.h); 'e' alone ends the
// list. Paths are relative with '/' between names; every folder comes before what it holds. The
// list is cut into frames every kRuntimeFrameBytes, and the digest is the SHA-256 of the frame
// table's lengths and sums of what the frames would hold unfiltered (kinds in lower case): it names
// the runtime's content, however strongly it was compressed or filtered. The sums are taken when
// packing; unpacking checks the frames by zstd's own check sums, which cost nothing beside the
// decompression, where SHA-256 cost twice as much (a damaged book must not fill the cache with a
// damaged runtime, while a book made to lie about its runtime could write into the cache itself: it
// is a program the user runs).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace paginor {

constexpr char kRuntimePackMagic[8] = {'P', 'G', 'N', 'R', 'U', 'N', 'T', '3'};
constexpr size_t kRuntimePackHeaderSize = 8 + 32 + 8 + 8;
constexpr size_t kRuntimeFrameEntrySize = 8 + 8 + 32;
// 16 MiB frames pack 1.4% smaller than 8 MiB ones and unpack 0.12 s slower (on two cores); 32 MiB
// ones, 2.1% and 0.5 s, with twice the memory.
constexpr int kRuntimeFrameLog = 24;
constexpr uint64_t kRuntimeFrameBytes = uint64_t{1} << kRuntimeFrameLog;

struct RuntimeFrame {
    uint64_t offset; // of its compressed bytes, from the start of the pack
    uint64_t packedBytes;
    uint64_t contentBytes;
    std::string sum; // SHA-256 of what it holds unfiltered, 32 bytes, taken when packing
};

struct RuntimePackHeader {
    std::string digest;    // 64 lowercase hex digits
    uint64_t contentBytes; // of all files together
    std::vector<RuntimeFrame> frames;
};

// One thing the runtime holds, as unpacked.
struct RuntimeEntry {
    enum class Kind : char { Folder = 'd', File = 'f', Program = 'x' };
    Kind kind;
    std::string path;
    uint64_t size; // 0 for folders
};

// The digest of a frame table (see above), 64 lowercase hex digits.
std::string RuntimeContentDigest(const std::vector<RuntimeFrame>& frames);

// The header and frame table of the pack that takes `size` bytes at `offset` in `bookFile`,
// checked against its digest and its length. FileError "Cannot read the runtime in <bookFile>:
// <reason>" when it cannot be read or is no pack of this kind.
RuntimePackHeader ReadRuntimePackHeader(const std::string& bookFile, uint64_t offset,
                                        uint64_t size);

// Unpacks the pack into the empty folder `dirFd` and returns what it made, in the pack's order. The
// frames are decompressed and checked on every core; the files are written in order on the calling
// thread. Checks every path before it is used (relative, no "." or "..", no control characters,
// inside a folder made before, not `reservedName`). `progress` gets the share of the files' bytes
// written so far. FileError "Cannot unpack the runtime in <bookFile>: <reason>" on any fault; what
// was made by then stays for the caller to remove.
std::vector<RuntimeEntry> UnpackRuntimePack(const std::string& bookFile, uint64_t offset,
                                            const RuntimePackHeader& header, int dirFd,
                                            const std::string& reservedName,
                                            const std::function<void(double)>& progress);

} // namespace paginor
