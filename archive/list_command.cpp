#include "list_command.h"

#include "archive_listing.h"
#include "book_stub.h"
#include "text.h"

#include <iomanip>
#include <ostream>

namespace paginor {

int ListCommand(const std::string& executable, std::ostream& out) {
    // A book's program part is checked too: a book whose viewer cannot run is no intact book.
    const StubProblem stub = CheckBookStub(executable);
    const bool programIntact = stub == StubProblem::None || stub == StubProblem::NoProgram;
    if (!programIntact)
        out << "The book's program part is damaged: " << StubProblemText(stub) << ".\n";
    const ArchiveListing listing = ListArchive(executable);
    if (!listing.found) {
        out << "No archive is appended to " << executable << ".\n";
        return 1;
    }
    size_t damaged = 0;
    out << std::setw(10) << "Size"
        << "  Status   Name\n";
    for (const ListedEntry& entry : listing.entries) {
        const bool ok = entry.problem == EntryProblem::None;
        damaged += ok ? 0 : 1;
        // Names come from the book: they must not reach the terminal as they are.
        out << std::setw(10) << entry.size << "  " << (ok ? "ok       " : "DAMAGED  ")
            << EscapeControls(entry.name);
        if (!ok)
            out << " (" << EntryProblemText(entry.problem) << ")";
        out << "\n";
    }
    if (listing.cutShort)
        out << "The file ends inside its archive: it is incomplete.\n";
    if (listing.directory != DirectoryProblem::None)
        out << "The archive is damaged: " << DirectoryProblemText(listing.directory) << ".\n";
    out << listing.entries.size() << " entries, " << damaged << " damaged.\n";
    return listing.Intact() && programIntact ? 0 : 1;
}

} // namespace paginor
