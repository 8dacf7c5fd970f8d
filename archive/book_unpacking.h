// Unpacks the archive appended to an e-book in two steps: first the headers of its entries,
// which tell the files the book holds and every problem a header shows, then their data. The
// data may be unpacked on a thread of its own while the reader already sees the first page:
// whatever needs a file awaits it, and an entry the thread has not reached yet is then unpacked
// at once by the thread that waits for it. Every problem is told as ExtractArchive tells it.
#pragma once

#include "archive_reader.h"
#include "extraction.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace paginor {

// An entry as its header tells it.
struct HeaderEntry {
    ArchiveEntry header;
    uint64_t dataOffset = 0;
    EntryProblem problem = EntryProblem::None; // what its header shows
    std::string landed; // ExtractedName of a file; empty for a folder or a problem
};

// The archive's directory and the header of every entry: all that is read before anything is
// written, by any thread, so that it may be read while the program is still starting.
struct BookHeaders {
    std::string archiveFile;
    // The walk that read them, which then serves the thread that reads.
    std::unique_ptr<ArchiveWalk> walk;
    // How the directory was found before the walk; the entries are read only when it was whole.
    DirectoryProblem directoryRead = DirectoryProblem::None;
    // Up to one whose problem ends the walk.
    std::vector<HeaderEntry> entries;
    // The entries that land at each path below the extraction folder, the path in capitals.
    std::unordered_map<std::string, std::vector<size_t>> byKey;
    // What the walk found past the entries.
    bool cutShort = false;
    DirectoryProblem directoryProblem = DirectoryProblem::None;
    std::vector<ArchiveEntry> unreached;
};

BookHeaders ReadBookHeaders(const std::string& archiveFile);

class BookUnpacking {
public:
    // A problem for the reader, as a caption and a text; told on the thread that finds it.
    using Report = std::function<void(const std::string& caption, const std::string& text)>;
    // The last entry is unpacked and the closing problems told; called on that thread.
    using Finished = std::function<void()>;

    // Takes the headers of the book's archive over (ReadBookHeaders), after the checks that
    // come before anything is written: a book without a readable directory is refused, and the
    // sizes the directory declares must fit the free space. `extractionDir` ends in '/'.
    BookUnpacking(BookHeaders headers, const std::string& extractionDir, Report report,
                  Finished finished = {});
    // Reads the headers of the archive appended to `archiveFile` itself.
    BookUnpacking(const std::string& archiveFile, const std::string& extractionDir, Report report,
                  Finished finished = {});
    // Stops the thread; the files stay.
    ~BookUnpacking();
    BookUnpacking(const BookUnpacking&) = delete;
    BookUnpacking& operator=(const BookUnpacking&) = delete;

    // The full paths of the files the archive yields, in archive order, as they land on disk.
    const std::vector<std::string>& Files() const { return files_; }

    // UnpackSettings, UnpackAll and Await are called on one thread, the one that reads.

    // Unpacks the entries of the book's settings here. True when it has settings and every one
    // came out whole: no later problem can then make the book one that must not open.
    bool UnpackSettings();
    // Unpacks every entry not unpacked yet, here.
    void UnpackAll();
    // Unpacks every entry not unpacked yet on a thread of its own; once.
    void StartUnpacking();
    // Returns once every file that lands at `path` (letter case ignored; relative to the
    // current folder) is complete, unpacking it here when no thread has begun it. A path where
    // no entry lands returns at once.
    void Await(const std::string& path);
    // Returns once every entry is unpacked, starting the thread when it has not begun.
    void AwaitAll();
    bool Done() const;
    // What ExtractArchive returns; whole once Done.
    Extraction Result() const;
    // Ends the thread after the entry it is writing (which stays incomplete) and returns every
    // file begun, for removal.
    std::vector<std::string> Stop();

private:
    enum class State { Waiting, Taken, Done };
    // How far an entry is unpacked.
    struct Progress {
        State state = State::Waiting;
        bool begun = false; // its file was made
        bool damaged = false;
    };
    using MadeFolders = std::unordered_set<std::string>;
    // Problems as captions and texts, to be told.
    using Told = std::vector<std::pair<std::string, std::string>>;

    void TakeHeaders(BookHeaders& headers);
    void Walk(ArchiveWalk& walk, MadeFolders& made);
    bool Take(size_t index);
    void Unpack(ArchiveWalk& walk, MadeFolders& made, size_t index, Told& told);
    void UnpackTaken(ArchiveWalk& walk, MadeFolders& made, size_t index);
    void Finish(size_t index);
    void TellClosingProblems();
    std::string NoSpaceText(uint64_t needed) const;
    // The entry failed; with mutex_ held.
    void Failed(const std::string& name);
    // The key of a path below the extraction folder: its part below it, in capitals.
    std::optional<std::string> Key(const std::string& path) const;

    const std::string archiveFile_;
    const std::string extractionDir_;
    const Report report_;
    const Finished finished_;
    // The extraction folder as the system resolves it, which the current folder names.
    std::string realExtractionDir_;
    std::vector<HeaderEntry> entries_;
    std::vector<Progress> progress_;
    std::vector<std::string> files_;
    std::unordered_map<std::string, std::vector<size_t>> byKey_;
    // The sum of the sizes the directory gives the entries: all that the book may write.
    uint64_t declared_ = 0;
    // What the header walk found past the entries.
    bool cutShort_ = false;
    DirectoryProblem directoryProblem_ = DirectoryProblem::None;
    std::vector<ArchiveEntry> unreached_;

    // The header walk, which then serves the reading thread.
    std::unique_ptr<ArchiveWalk> walk_;
    MadeFolders made_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Extraction result_;
    bool configWhole_ = false;
    bool configFailed_ = false;
    // A problem ended the walk; entries after it stay as they are.
    bool halted_ = false;
    // The walk ended on a problem it has told.
    bool stopped_ = false;
    // A walk has reached the end and tells the closing problems.
    bool closing_ = false;
    bool done_ = false;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace paginor
