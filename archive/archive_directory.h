// The archive's central directory and end record: what the archive says it holds. The walk
// over the entries never needs them, but checks every local header against them, so that an
// entry whose header was damaged cannot vanish or change its name unnoticed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace paginor {

struct DirectoryEntry {
    std::string name; // up to its first zero byte, as the walk reads local names
    uint16_t method = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t size = 0;
    uint32_t offset = 0; // of its local header, counted from `base`
};

struct ArchiveDirectory {
    enum class State { Read, Missing, Damaged };
    State state = State::Missing;
    uint64_t start = 0; // file offset of the directory: where the entries end
    uint64_t base = 0;  // file offset from which the entries' offsets count
    std::vector<DirectoryEntry> entries;
};

// Finds the end record that closes the file (after at most its comment) and reads the
// directory it names. Missing without an end record; Damaged when the record and the
// directory disagree with each other or with the file, or the directory lies before
// `archiveStart` (where the walk begins). Reads with pread: the file position stays.
ArchiveDirectory ReadArchiveDirectory(int fd, uint64_t fileSize, uint64_t archiveStart);

} // namespace paginor
