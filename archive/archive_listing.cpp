/*
 * Runs an ArchiveWalk over the whole archive with a receiver that accepts and drops every byte, so
 * each entry is decoded and checked but nothing is kept. Entries are listed with their problem,
 * and the loop stops after one that ends the walk. Directory entries the walk never met follow as
 * NotReached.
 */
#include "archive_listing.h"

namespace paginor {

bool ArchiveListing::Intact() const {
    if (!found || cutShort || directory != DirectoryProblem::None)
        return false;
    for (const ListedEntry& entry : entries)
        if (entry.problem != EntryProblem::None)
            return false;
    return true;
}

ArchiveListing ListArchive(const std::string& archiveFile) {
    ArchiveListing listing;
    ArchiveWalk walk(archiveFile);
    listing.found = walk.start() == ArchiveWalk::Start::Found;
    if (!listing.found)
        return listing;
    while (walk.Next()) {
        ListedEntry listed{walk.entry().name, walk.entry().size, EntryProblem::None};
        listed.problem = walk.Decode([](const unsigned char*, size_t) { return true; });
        listing.entries.push_back(listed);
        if (EndsWalk(listed.problem))
            break;
    }
    // Decode does not set cutShort(), so after a break on CutShort the failure shows only in that
    // entry's problem.
    listing.cutShort = walk.cutShort();
    listing.directory = walk.directoryProblem();
    for (const ArchiveEntry& entry : walk.Unreached())
        listing.entries.push_back({entry.name, entry.size, EntryProblem::NotReached});
    return listing;
}

} // namespace paginor
