// The packed runtime of a portable e-book: the libraries and programs the viewer needs, as one
// xz stream inside the book file.
//
// Layout: the header (magic "PGNRUNT1", the SHA-256 of the xz stream, the bytes of all files
// together, the length of the xz stream, the last two as 64-bit little-endian numbers), then the
// xz stream. Unpacked, the stream is a list of records, each a kind byte and a path (16-bit
// little-endian length, then the bytes): 'd' a folder; 'f' a file and 'x' a program, each
// followed by its size (64-bit little-endian) and its bytes; 'e' alone ends the list. Paths are
// relative with '/' between names; every folder comes before what it holds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace paginor {

constexpr char kRuntimePackMagic[8] = {'P', 'G', 'N', 'R', 'U', 'N', 'T', '1'};
constexpr size_t kRuntimePackHeaderSize = 8 + 32 + 8 + 8;

struct RuntimePackHeader {
    std::string digest;    // the SHA-256 of the xz stream, 64 lowercase hex digits
    uint64_t contentBytes; // of all files together
    uint64_t streamBytes;  // of the xz stream after the header
};

// One thing the runtime holds, as unpacked.
struct RuntimeEntry {
    enum class Kind : char { Folder = 'd', File = 'f', Program = 'x' };
    Kind kind;
    std::string path;
    uint64_t size; // 0 for folders
};

// The header of the pack that takes `size` bytes at `offset` in `bookFile`. FileError "Cannot
// read the runtime in <bookFile>: <reason>" when it cannot be read or is no pack of this kind.
RuntimePackHeader ReadRuntimePackHeader(const std::string& bookFile, uint64_t offset,
                                        uint64_t size);

// Unpacks the pack into the empty folder `dirFd` and returns what it made, in the pack's order.
// Checks every path before it is used (relative, no "." or "..", no control characters, inside
// a folder made before, not `reservedName`) and the digest at the end. `progress` gets the share
// of the files' bytes written so far. FileError "Cannot unpack the runtime in <bookFile>: <reason>"
// on any fault; what was made by then stays for the caller to remove.
std::vector<RuntimeEntry> UnpackRuntimePack(const std::string& bookFile, uint64_t offset,
                                            const RuntimePackHeader& header, int dirFd,
                                            const std::string& reservedName,
                                            const std::function<void(double)>& progress);

} // namespace paginor
