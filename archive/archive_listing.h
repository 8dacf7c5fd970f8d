// Checks every entry of the archive appended to an e-book without writing anything.
#pragma once

#include "archive_reader.h"

#include <string>
#include <vector>

namespace paginor {

struct ListedEntry {
    std::string name;
    uint32_t size = 0; // as its header gives it
    EntryProblem problem = EntryProblem::None;
};

struct ArchiveListing {
    bool found = false;    // the file has an archive appended
    bool cutShort = false; // the file ends inside the archive, after the last entry listed
    DirectoryProblem directory = DirectoryProblem::None;
    // The entries the walk met, in archive order, then those of the central directory that it
    // never met (NotReached).
    std::vector<ListedEntry> entries;

    // Found, complete, in agreement with its central directory, and every entry decodes to
    // the size and CRC-32 of its header.
    bool Intact() const;
};

// Walks the archive as the extraction does, decoding each entry to check it.
ArchiveListing ListArchive(const std::string& archiveFile);

} // namespace paginor
