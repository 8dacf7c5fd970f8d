// Reads the archive appended to an e-book strictly forward: from the first local header that
// begins with ArchiveSignature, header after header, until a header of another kind (normally
// the central directory). Every local header is checked against the central directory, entry
// data is read bounded by its compressed size, decoded while it is read and checked against
// the header's size and CRC-32. Entries the walk has met can be decoded later in any order.
#pragma once

#include "archive_directory.h"
#include "descriptor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace paginor {

enum class EntryProblem {
    None,
    EmptyName,        // the walk cannot go on
    UnsafeName,       // absolute, with a drive, climbing with "..", or naming "." or ".."
    NameTooLong,      // longer than the system allows a file name or path
    Encrypted,        // skipped
    UnknownMethod,    // neither stored nor deflated; skipped
    SizesAfterData,   // its length is not in its header: the walk cannot go on
    NotAsInDirectory, // its header disagrees with the central directory; skipped
    CutShort,         // the file ends inside the entry: the walk cannot go on
    BadData,          // the compressed data cannot be decoded
    DataAfterStream,  // the Deflate stream ends before the entry's compressed size
    WrongSize,        // more or fewer bytes than its header says
    BadCrc,           // the bytes do not match the header's CRC-32
    OutputFailed,     // the receiver of the bytes refused them
    NotReached,       // listed in the central directory, but the walk never met its header
};

// Why the entry failed, as a clause for messages and listings.
std::string EntryProblemText(EntryProblem problem);

// Whether no entry after one with this problem can be read.
bool EndsWalk(EntryProblem problem);

// How the central directory and the walk over the entries agree, as a whole.
enum class DirectoryProblem {
    None,
    Missing,      // no end record closes the file
    Damaged,      // the end record or the directory cannot be read
    EntriesAstray // the entries do not end where the directory begins
};

std::string DirectoryProblemText(DirectoryProblem problem);

// Where an entry lands below the extraction folder: its name with '/' for '\', and any name
// holding "PAGSET.CFG" (in any case) at the root under its file part. A result ending in '/'
// names a folder.
struct EntryPath {
    std::string path;                          // empty unless problem is None
    EntryProblem problem = EntryProblem::None; // UnsafeName, NameTooLong or None
};
EntryPath ExtractionPath(const std::string& name);

struct ArchiveEntry {
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t size = 0;
    std::string name; // the name field up to its first zero byte
};

class ArchiveWalk {
public:
    enum class Start { Found, NoArchive, PositionFailed };

    // Opens the file, goes to its archive and reads its central directory. A file that cannot
    // be opened has no archive.
    explicit ArchiveWalk(const std::string& archiveFile);

    Start start() const { return start_; }

    // The sum of the sizes the central directory gives its entries; nothing when it could not
    // be read.
    std::optional<uint64_t> DeclaredSize() const;
    // How many entries the central directory lists.
    size_t ListedEntries() const { return directory_.entries.size(); }

    // Goes to the next entry, past whatever of the current one was not read. False at the end
    // of the entries; cutShort() then tells whether the file ended where the archive goes on.
    bool Next();
    bool cutShort() const { return cutShort_; }
    const ArchiveEntry& entry() const { return entry_; }

    // Why the current entry cannot be decoded, or None: its name, its header and what the
    // central directory says of it.
    EntryProblem Check() const;

    using Receiver = std::function<bool(const unsigned char* data, size_t size)>;
    // Decodes the current entry, handing the bytes to `receive` as they come (false from it
    // stops: OutputFailed), then checks them against the header. Afterwards the walk stands at
    // the next header whatever went wrong, except after CutShort.
    EntryProblem Decode(const Receiver& receive);

    // Passes over the current entry's data: None, or CutShort when the file ends inside it.
    EntryProblem Skip();

    // Where the current entry's data begins.
    uint64_t dataOffset() const { return dataOffset_; }
    // Makes an entry this walk or one over the same archive met (its header as read, and
    // where its data begins) the current one, ready for Decode: entries are unpacked in any
    // order once the walk has listed them.
    void GoTo(const ArchiveEntry& entry, uint64_t dataOffset);
    // A walk of its own over the same archive, for GoTo and Decode on another thread.
    std::unique_ptr<ArchiveWalk> Reopened() const;

    // Once Next() has returned false, or the walk was given up: how the walk and the central
    // directory agree, and the entries of the directory that the walk never met.
    DirectoryProblem directoryProblem() const;
    std::vector<ArchiveEntry> Unreached() const;

    ArchiveWalk(const ArchiveWalk&) = delete;
    ArchiveWalk& operator=(const ArchiveWalk&) = delete;
    ~ArchiveWalk();

private:
    ArchiveWalk() = default;
    class Output;
    // What decoding needs, made once for the whole walk.
    struct Decoders;
    EntryProblem CopyStoredEntry(Output& output);
    // An entry small enough to hold whole is decoded in one go; a larger one streamed.
    EntryProblem InflateWhole(Output& output);
    EntryProblem InflateEntry(Output& output);
    Decoders& decoders();
    size_t Read(void* into, size_t size);
    size_t ReadHeaderBytes(void* into, size_t size);
    // What the directory says of the local header just read at `offset`.
    EntryProblem MatchDirectory(uint64_t offset);

    Descriptor file_;
    Start start_ = Start::NoArchive;
    uint64_t fileSize_ = 0;
    uint64_t position_ = 0;
    uint64_t dataOffset_ = 0;
    // The bytes of the file from headerBlockStart_ on, as last read for a header.
    std::vector<unsigned char> headerBlock_;
    uint64_t headerBlockStart_ = 0;
    uint32_t remaining_ = 0; // compressed bytes of the current entry not yet read
    bool cutShort_ = false;
    bool done_ = false;
    ArchiveEntry entry_;
    EntryProblem directoryMatch_ = EntryProblem::None;

    ArchiveDirectory directory_;
    // Directory entries in the order of their local headers (the first listed of one offset
    // first), the next one the walk may meet (it only goes forward), and which of them it met.
    std::vector<size_t> byOffset_;
    size_t nextListed_ = 0;
    std::vector<bool> met_;
    // Where the walk found the header that ended it.
    std::optional<uint64_t> end_;
    std::unique_ptr<Decoders> decoders_;
};

} // namespace paginor
