// Writes the archive of an e-book: a ZIP file whose first entry is the marker file and whose
// every entry is deflated at a high setting, with its CRC-32 and sizes in the local header
// (no data descriptor) and no extra field. Files are opened, read and deflated on the machine's
// cores, many at a time, and written in the order they were added: a file up to 4 MiB whole, a
// larger one streamed into a temporary file beside the archive, so that memory stays the same
// whatever the files' sizes. Entry times are the files' own, never later than
// SOURCE_DATE_EPOCH when that is set, and counted in UTC: the same files give the same bytes.
#pragma once

#include "descriptor.h"

#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace paginor {

// Turns a file's bytes into what its entry holds. It runs on a deflater thread: it looks at
// every piece of the file first and then, if it changes the file, is given every piece again,
// in order.
class EntryFilter {
public:
    virtual ~EntryFilter() = default;
    virtual void Look(std::string_view piece) = 0;
    // Asked once every piece was looked at: whether the entry holds what Change makes.
    virtual bool Changes() = 0;
    // Appends what the piece becomes to `out`; Finish appends what follows the last piece.
    virtual void Change(std::string_view piece, std::string& out) = 0;
    virtual void Finish(std::string& out) = 0;
    // Runs on the thread that adds the files, in the order they were added, once the entry is
    // written, with the bytes its data takes in the archive: tells what there is to tell about it.
    virtual void Written(uint64_t storedSize) = 0;
};

// Given, on a deflater thread, the bytes of a file that is read whole (up to 4 MiB), as read and
// before any filter: for what else needs to read them, once.
using EntryReader = std::function<void(std::string_view content)>;

class ZipWriter {
public:
    // Creates the archive, replacing any file of that name, with the marker entry (the marker
    // file's name without a folder, and its content) as its first entry, dated `markerTime`.
    // FileError when the archive cannot be written.
    ZipWriter(const std::string& archiveFile, time_t markerTime);
    // Writes the archive into `out` from where it stands, as a part of the file it names: the
    // offsets the archive holds count from there. `outName` names the file in errors; files too
    // large to hold wait in `workFolder` for their turn. The caller keeps `out` open and closes it.
    ZipWriter(int out, std::string outName, const std::string& workFolder, time_t markerTime);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Adds the file under `entryName` ('\' becomes '/'), dated by its modification time. A name
    // outside ASCII is stored as UTF-8 and flagged so. A file that is not there when its turn
    // comes is left out, and Finish names it. FileError, from this call or a later one (Finish
    // at the latest), when it is not a regular file or cannot be read, when the archive cannot
    // be written, or when it would pass the format's 4 GiB or 65535 entries.
    // The entry holds what `filter`, when given, makes of the file. The file is opened before
    // it is looked at: opening a device can have effects of its own, so only what was found to
    // be a regular file is given. `reader`, when given, is given the file's bytes when they are
    // read whole; not for a larger file.
    void AddFile(const std::string& path, const std::string& entryName,
                 std::unique_ptr<EntryFilter> filter = nullptr, EntryReader reader = nullptr);
    // Adds the bytes under `entryName` as AddFile does, dated `time`.
    void AddBytes(const std::string& entryName, std::string bytes, time_t time);

    // Writes the central directory and the end record and closes the archive. Returns the files
    // that were not there to add, in the order they were added. FileError.
    std::vector<std::string> Finish();

private:
    class Deflaters;
    struct Job;
    struct Entry {
        std::string name;
        uint16_t flags;
        uint16_t time;
        uint16_t date;
        uint32_t crc;
        uint32_t compressedSize;
        uint32_t size;
        uint32_t offset;
    };

    // The fields the entry's local and central headers share, from the version needed to the
    // length of the extra field.
    static void PutSharedFields(std::string& header, const Entry& entry);
    // Without its date and CRC-32.
    Entry NewEntry(const std::string& entryName, const std::string& source) const;
    ZipWriter(Descriptor ownOut, int out, std::string outName, const std::string& workFolder,
              time_t markerTime);
    std::shared_ptr<const Descriptor> Folder(const std::string& folder);
    void AddJob(std::shared_ptr<Job> job);
    // Writes the oldest jobs as long as they are deflated.
    void WriteDeflatedJobs();
    // Writes the oldest job, which is deflated.
    void WriteNextJob();
    void Emit(const void* data, size_t size);
    void Flush();
    // Starts the writing to disk of what is written, once `step` bytes more were written.
    void HandOver(uint64_t step);
    // The archive's size or offset `value`.
    void CheckLimit(uint64_t value) const;
    // The size of an entry, or of its compressed data, made from `source`.
    static void CheckEntryLimit(uint64_t size, const std::string& source);

    std::string archiveFile_;
    Descriptor ownOut_; // the archive's own file, when it has one
    int out_;
    std::string pending_; // bytes not yet written
    uint64_t position_ = 0;
    uint64_t handedOver_ = 0; // written when the disk was last given the file
    std::vector<Entry> entries_;
    // Added, not yet written, oldest first.
    std::deque<std::shared_ptr<Job>> jobs_;
    uint64_t added_ = 0;
    std::vector<std::string> gone_;
    std::vector<char> copyBlock_; // carries streamed entries into the archive
    // The folder of the last file added, and the folder opened for looking only, or none.
    std::string folder_;
    std::shared_ptr<const Descriptor> folderFd_;
    std::unique_ptr<Deflaters> deflaters_;
};

} // namespace paginor
