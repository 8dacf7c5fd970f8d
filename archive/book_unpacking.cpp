/*
 * Unpacks a book's archive into an extraction folder, entry by entry, with a background thread,
 * the caller, or both doing the work. ReadBookHeaders walks every header once before any data is
 * written. The constructor then refuses a book whose archive cannot be found, whose directory is
 * damaged or which will not fit, and otherwise keeps the entries, an index from upper-cased
 * landing path to entry positions, and one Progress per entry. Each entry goes Waiting → Taken →
 * Done under mutex_, with changed_ waking waiters, so no entry is written twice. Problems gathered
 * while an entry is held are reported after it is finished.
 */
#include "book_unpacking.h"

#include "config_format.h"
#include "descriptor.h"
#include "files.h"
#include "text.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace paginor {

namespace {

const char kArchiveError[] = "Archive error..";
const char kStopped[] = "\rExtraction stopped.";

// Makes the folders of `path` (an ExtractedName) below extractionDir one level at a time, each
// once in a walk (`made`: those made already); a failure is ignored (creating the file then
// fails and says so). Returns the folder as made, ending in '/'.
std::string MakeDirPath(const std::string& extractionDir, const std::string& path,
                        std::unordered_set<std::string>& made) {
    // Example: extractionDir "/tmp/x/" and path "a/b/c.txt" make "/tmp/x/a/" and "/tmp/x/a/b/" and
    // return the latter; a path without '/' returns extractionDir, which must already end in '/'.
    std::string dir = extractionDir;
    size_t start = 0;
    for (size_t slash = path.find('/'); slash != std::string::npos;
         start = slash + 1, slash = path.find('/', start)) {
        dir += path.substr(start, slash - start) + "/";
        if (made.insert(dir).second)
            ::mkdir(dir.c_str(), 0777);
    }
    return dir;
}

// Creates the file, replacing whatever file is there; a link in its place is replaced, not
// followed.
Descriptor CreateReplacing(const std::string& path) {
    ::unlink(path.c_str());
    // O_EXCL makes the open fail rather than take over anything that appears at the path after the
    // unlink; a failed unlink, as for a missing file, is ignored.
    return Descriptor(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
}

// A full file system, an exhausted quota and a file too large all count as lack of space, which
// halts the whole unpacking.
bool OutOfSpace(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

// Binary units with one decimal: 1536 gives "1.5 KiB"; 3 × 1024³ goes 3145728 → 3072 → 3 and gives
// "3.0 GiB"; units stop at EiB.
std::string SizeText(uint64_t bytes) {
    if (bytes < 1024)
        return std::to_string(bytes) + " bytes";
    const char* const units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    double value = static_cast<double>(bytes) / 1024;
    size_t unit = 0;
    for (; value >= 1024 && unit + 1 < std::size(units); ++unit)
        value /= 1024;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

std::optional<std::string> RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
        return std::nullopt;
    return std::string(resolved);
}

// The book as the reader knows it: the program's file, not the link that names it.
std::string BookName(const std::string& archiveFile) {
    return RealPath(archiveFile).value_or(archiveFile);
}

bool IsConfigFile(const std::string& name) {
    return ExtractionPath(name).path == ConfigFileBaseName;
}

// Names come from the book and are shown as it cannot steer a terminal with them.
std::string Quoted(const std::string& name) {
    return "\"" + EscapeControls(name) + "\"";
}

// "The archive entry "x" is damaged: its data does not match its CRC-32 checksum."
std::string EntryText(const std::string& name, const char* state, EntryProblem problem) {
    return "The archive entry " + Quoted(name) + " " + state + ": " + EntryProblemText(problem) +
           "." + (EndsWalk(problem) ? kStopped : "");
}

// The path with "." and empty steps gone and ".." taken back, always absolute.
std::string Normalized(const std::string& path) {
    // Example: "/a/./b/../c//d" gives "/a/c/d"; ".." at the root stays at "/"; a relative path is
    // put under the working directory, or under "/" when getcwd fails.
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/') {
        char cwd[PATH_MAX];
        absolute = std::string(::getcwd(cwd, sizeof cwd) ? cwd : "") + "/" + absolute;
    }
    std::vector<std::string> steps;
    size_t start = 0;
    for (;;) {
        const size_t slash = absolute.find('/', start);
        const std::string step = absolute.substr(start, slash - start);
        if (step == "..") {
            if (!steps.empty())
                steps.pop_back();
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    std::string normalized;
    for (const std::string& step : steps)
        normalized += "/" + step;
    return normalized.empty() ? "/" : normalized;
}

} // namespace

// Entries stay empty when no archive is found or its directory cannot be read; otherwise headers
// are kept up to and including the first whose problem ends the walk.
BookHeaders ReadBookHeaders(const std::string& archiveFile) {
    BookHeaders headers;
    headers.archiveFile = archiveFile;
    headers.walk = std::make_unique<ArchiveWalk>(archiveFile);
    ArchiveWalk& walk = *headers.walk;
    if (walk.start() != ArchiveWalk::Start::Found)
        return headers;
    headers.directoryRead = walk.directoryProblem();
    if (headers.directoryRead != DirectoryProblem::None)
        return headers;
    const size_t listed = walk.ListedEntries();
    headers.entries.reserve(listed);
    headers.byKey.reserve(listed);
    while (walk.Next()) {
        HeaderEntry entry;
        entry.header = walk.entry();
        entry.dataOffset = walk.dataOffset();
        entry.problem = walk.Check();
        const bool ends = EndsWalk(entry.problem);
        // Only a problem-free entry that lands at a file gets a path; byKey lists positions in
        // archive order, so entries landing at one path share a key.
        if (entry.problem == EntryProblem::None)
            if (const std::optional<std::string> landed = ExtractedName(entry.header.name);
                landed && landed->back() != '/') // a folder is made with the files inside it
                entry.landed = *landed;
        if (!entry.landed.empty())
            headers.byKey[UpperAscii(entry.landed)].push_back(headers.entries.size());
        headers.entries.push_back(std::move(entry));
        if (ends)
            break;
    }
    headers.cutShort = walk.cutShort();
    headers.directoryProblem = walk.directoryProblem();
    headers.unreached = walk.Unreached();
    return headers;
}

BookUnpacking::BookUnpacking(BookHeaders headers, const std::string& extractionDir, Report report,
                             Finished finished)
    : archiveFile_(headers.archiveFile), extractionDir_(extractionDir), report_(std::move(report)),
      finished_(std::move(finished)),
      realExtractionDir_(RealPath(extractionDir).value_or(extractionDir)),
      walk_(std::move(headers.walk)) {
    // Runs after walk_ has been moved in, since TakeHeaders reads the walk's start and
    // DeclaredSize through it.
    TakeHeaders(headers);
}

BookUnpacking::BookUnpacking(const std::string& archiveFile, const std::string& extractionDir,
                             Report report, Finished finished)
    : BookUnpacking(ReadBookHeaders(archiveFile), extractionDir, std::move(report),
                    std::move(finished)) {}

BookUnpacking::~BookUnpacking() {
    Stop();
}

std::string BookUnpacking::NoSpaceText(uint64_t needed) const {
    std::string text = "There is not enough free space to open the e-book " +
                       BookName(archiveFile_) + ": it needs " + SizeText(needed) + " in " +
                       extractionDir_;
    if (const std::optional<uint64_t> free = FreeSpace(extractionDir_))
        text += ", where " + SizeText(*free) + " are free";
    return text + ".";
}

// Callers hold mutex_. A failed entry at the settings path marks the settings failed, which
// TellClosingProblems turns into configDamaged.
void BookUnpacking::Failed(const std::string& name) {
    result_.intact = false;
    configFailed_ = configFailed_ || IsConfigFile(name);
}

std::optional<std::string> BookUnpacking::Key(const std::string& path) const {
    // Both sides are normalized and the folder is tried as given and as resolved. Example: dir
    // "/tmp/x/" and path "/tmp/x/Book/Cfg.ini" give "/tmp/x/Book/Cfg.ini/", which begins with
    // "/tmp/x/", so the key is "BOOK/CFG.INI".
    const std::string normalized = Normalized(path) + "/";
    for (const std::string& folder : {Normalized(extractionDir_), Normalized(realExtractionDir_)})
        if (normalized.compare(0, folder.size() + 1, folder + "/") == 0)
            return UpperAscii(
                normalized.substr(folder.size() + 1, normalized.size() - folder.size() - 2));
    return std::nullopt;
}

// The problems the headers show are told when their entry's turn comes, so that they come in
// archive order among those of the entries' data.
void BookUnpacking::TakeHeaders(BookHeaders& headers) {
    const ArchiveWalk& walk = *walk_;
    // A start other than Found or PositionFailed means no archive, which is not reported; either
    // way nothing is unpacked.
    if (walk.start() != ArchiveWalk::Start::Found) {
        if (walk.start() == ArchiveWalk::Start::PositionFailed) {
            report_(kArchiveError, "Error finding attached archive.");
            result_.intact = false;
        }
        done_ = true;
        return;
    }
    // Without its directory nothing tells what the book holds, nor how much it writes.
    if (headers.directoryRead != DirectoryProblem::None) {
        report_(kArchiveError, "The e-book " + BookName(archiveFile_) +
                                   " is damaged: " + DirectoryProblemText(headers.directoryRead) +
                                   ", so it is not opened.");
        result_.intact = false;
        result_.configDamaged = true;
        done_ = true;
        return;
    }
    // The declared size counts as 0 when the walk cannot give one, so the space check then passes.
    declared_ = walk.DeclaredSize().value_or(0);
    if (const std::optional<uint64_t> free = FreeSpace(extractionDir_); free && declared_ > *free) {
        report_(kArchiveError, NoSpaceText(declared_));
        result_.outOfSpace = true;
        done_ = true;
        return;
    }
    // Entries are moved out of headers only once every refusal above has passed.
    entries_ = std::move(headers.entries);
    progress_.resize(entries_.size());
    files_.reserve(entries_.size());
    for (const HeaderEntry& entry : entries_)
        if (!entry.landed.empty())
            files_.push_back(extractionDir_ + entry.landed);
    byKey_ = std::move(headers.byKey);
    cutShort_ = headers.cutShort;
    directoryProblem_ = headers.directoryProblem;
    unreached_ = std::move(headers.unreached);
}

bool BookUnpacking::Take(size_t index) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Once stopped, nothing more is written: the files begun are about to go.
    if (progress_[index].state != State::Waiting || halted_ || stopping_)
        return false;
    // The only step from Waiting to Taken, under the lock, so exactly one caller unpacks each
    // entry.
    progress_[index].state = State::Taken;
    return true;
}

void BookUnpacking::Finish(size_t index) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        progress_[index].state = State::Done;
    }
    // Notified after unlocking; this wakes walks waiting for Done and Await callers waiting for
    // the entry to leave Taken.
    changed_.notify_all();
}

void BookUnpacking::Unpack(ArchiveWalk& walk, MadeFolders& made, size_t index, Told& told) {
    const HeaderEntry& entry = entries_[index];
    Progress& progress = progress_[index];
    const std::string& name = entry.header.name;
    // An empty name halts without setting stopped_, so the closing problems are still told.
    if (entry.problem == EntryProblem::EmptyName) {
        told.emplace_back(kArchiveError, "Error retreiving filename.");
        const std::lock_guard<std::mutex> lock(mutex_);
        result_.intact = false;
        halted_ = true;
        return;
    }
    // Sets stopped_ as well, which keeps TellClosingProblems from also reporting a cut-short file
    // or a damaged directory.
    if (EndsWalk(entry.problem)) {
        told.emplace_back(kArchiveError, EntryText(name, "cannot be read", entry.problem));
        const std::lock_guard<std::mutex> lock(mutex_);
        Failed(name);
        halted_ = stopped_ = true;
        return;
    }
    if (entry.problem != EntryProblem::None) {
        told.emplace_back(kArchiveError, EntryText(name, "was not extracted", entry.problem));
        const std::lock_guard<std::mutex> lock(mutex_);
        Failed(name);
        return;
    }
    if (entry.landed.empty())
        return;

    const std::string full =
        MakeDirPath(extractionDir_, entry.landed, made) + FilePart(entry.landed);
    const auto notWritten = [&](int error) {
        told.emplace_back("Error Closing...", "The archive entry " + Quoted(name) +
                                                  " could not be written to " + full + ": " +
                                                  std::strerror(error) + ".");
    };
    Descriptor out = CreateReplacing(full);
    // errno is taken right after open, before the folder removal can change it.
    int error = errno;
    if (out.get() < 0) {
        RemoveEmptyFolders(full, extractionDir_.substr(0, extractionDir_.size() - 1));
        made.clear(); // some of them may be gone now
        const std::lock_guard<std::mutex> lock(mutex_);
        // Lack of space halts everything without counting the entry as failed; any other open
        // error fails only this entry.
        if (OutOfSpace(error)) {
            result_.outOfSpace = halted_ = true;
            told.emplace_back(kArchiveError, NoSpaceText(declared_) + kStopped);
            return;
        }
        Failed(name);
        notWritten(error);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Marked begun before any byte is written, so Result and Stop list the file even when it
        // is left partly written.
        progress.begun = true;
    }
    // Positions the walk at this entry's data, since Await may take entries out of archive order.
    walk.GoTo(entry.header, entry.dataOffset);
    error = 0;
    const EntryProblem problem = walk.Decode([&](const unsigned char* data, size_t size) {
        // Checked on every block Decode hands over, so a Stop ends the writing of a long entry.
        if (stopping_)
            return false;
        if (WriteAll(out.get(), data, size))
            return true;
        error = errno;
        return false;
    });
    // A close error is kept only when no write failed before it, so the first error is the one
    // told.
    if (!out.Close() && error == 0)
        error = errno;
    if (stopping_)
        return; // the file goes with the others; nothing is told while the book ends

    const std::lock_guard<std::mutex> lock(mutex_);
    if (problem != EntryProblem::None || error != 0) {
        progress.damaged = true;
        Failed(name);
    } else if (IsConfigFile(name)) {
        configWhole_ = true;
    }
    // At most one problem is told per entry, in this order: lack of space, a problem that ends the
    // walk, a write error, damaged data.
    if (OutOfSpace(error)) {
        result_.outOfSpace = halted_ = true;
        told.emplace_back(kArchiveError, NoSpaceText(declared_) + kStopped);
    } else if (EndsWalk(problem)) {
        halted_ = stopped_ = true;
        told.emplace_back(kArchiveError, EntryText(name, "is incomplete", problem));
    } else if (error != 0) {
        notWritten(error);
    } else if (problem != EntryProblem::None) {
        told.emplace_back(kArchiveError, EntryText(name, "is damaged", problem));
    }
}

// What an entry brings is told once it is done, so that whatever the reader does meanwhile
// (the box is modal) finds no entry held.
void BookUnpacking::UnpackTaken(ArchiveWalk& walk, MadeFolders& made, size_t index) {
    // Finish comes before the reports, so report_ runs with the entry released and mutex_
    // unlocked.
    Told told;
    Unpack(walk, made, index, told);
    Finish(index);
    for (const auto& [caption, text] : told)
        report_(caption, text);
}

// Entries go in archive order: one another thread has taken is waited for, so that of two
// entries that land at one path the later one stays. Whoever of two walks ends first tells
// the closing problems.
void BookUnpacking::Walk(ArchiveWalk& walk, MadeFolders& made) {
    // The thread's walk and the caller's may run at once; an entry the other has taken is waited
    // for until Done, and a halt seen then ends this walk.
    for (size_t i = 0; i < entries_.size() && !stopping_; ++i) {
        if (Take(i)) {
            UnpackTaken(walk, made, i);
            continue;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        if (halted_)
            break;
        changed_.wait(lock, [&] { return progress_[i].state == State::Done || stopping_; });
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // closing_ lets only the first walk to get here tell the closing problems and set done_; a
        // stopping unpacking tells nothing.
        if (stopping_ || closing_)
            return;
        closing_ = true;
    }
    TellClosingProblems();
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    changed_.notify_all();
    // finished_ runs on whichever thread ended the walk, with no lock held.
    if (finished_)
        finished_();
}

void BookUnpacking::TellClosingProblems() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (result_.outOfSpace)
        return;
    const bool stopped = stopped_;
    lock.unlock();
    bool intact = true;
    // A cut-short file is told before a damaged directory, and neither is told when a problem that
    // ended the walk already was.
    if (cutShort_ && !stopped) {
        report_(kArchiveError,
                std::string("The e-book file ends inside its archive: it is incomplete.") +
                    kStopped);
        intact = false;
    } else if (!stopped && directoryProblem_ != DirectoryProblem::None) {
        report_(kArchiveError,
                "The archive is damaged: " + DirectoryProblemText(directoryProblem_) + ".");
        intact = false;
    }
    if (!unreached_.empty()) {
        const std::string first = Quoted(unreached_[0].name);
        report_(kArchiveError,
                unreached_.size() == 1
                    ? "The archive entry " + first +
                          " was not extracted: " + EntryProblemText(EntryProblem::NotReached) + "."
                    : std::to_string(unreached_.size()) +
                          " archive entries were not extracted: they are in the archive's "
                          "directory, but their headers cannot be found (the first is " +
                          first + ").");
    }
    lock.lock();
    result_.intact = result_.intact && intact;
    for (const ArchiveEntry& entry : unreached_)
        Failed(entry.name);
    // A book that may well have held settings opens with none of its own only when nothing
    // of it went missing.
    result_.configDamaged = configFailed_ || (!configWhole_ && !result_.intact);
    lock.unlock();
    if (result_.configDamaged)
        report_(kArchiveError, "The e-book " + BookName(archiveFile_) +
                                   " is damaged: its settings (" + std::string(ConfigFileBaseName) +
                                   ") cannot be read whole, so it is not opened.");
}

bool BookUnpacking::UnpackSettings() {
    // Unpacks only the entries that land at the settings path, in archive order, waiting for any
    // that another thread holds.
    Await(extractionDir_ + std::string(ConfigFileBaseName));
    const std::lock_guard<std::mutex> lock(mutex_);
    // done_ is already set when TakeHeaders refused the book, so the result is false then too.
    return configWhole_ && !configFailed_ && !result_.outOfSpace && !done_;
}

void BookUnpacking::UnpackAll() {
    if (Done())
        return;
    // The caller walks with walk_ and made_, then waits for done_, which the other walk may be the
    // one to set.
    Walk(*walk_, made_);
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return done_ || stopping_; });
}

void BookUnpacking::StartUnpacking() {
    if (thread_.joinable() || Done())
        return;
    // The thread gets a reopened walk and its own MadeFolders, kept apart from the walk_ and made_
    // that UnpackAll and Await use.
    std::shared_ptr<ArchiveWalk> walk(walk_->Reopened());
    thread_ = std::thread([this, walk] {
        MadeFolders made;
        Walk(*walk, made);
    });
}

void BookUnpacking::Await(const std::string& path) {
    // Returns at once for a path outside the extraction folder or one no entry lands at.
    const std::optional<std::string> key = Key(path);
    if (!key)
        return;
    const auto found = byKey_.find(*key);
    if (found == byKey_.end())
        return;
    for (const size_t index : found->second) {
        if (Take(index)) {
            UnpackTaken(*walk_, made_, index);
            continue;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        // Waits only while another thread holds the entry; one left Waiting by a halt or a stop
        // passes at once.
        changed_.wait(lock, [&] { return progress_[index].state != State::Taken || stopping_; });
    }
}

void BookUnpacking::AwaitAll() {
    StartUnpacking();
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return done_ || stopping_; });
}

bool BookUnpacking::Done() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return done_;
}

Extraction BookUnpacking::Result() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    Extraction result = result_;
    // Only begun entries are listed, so these are the files actually created; damaged ones appear
    // in both lists.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!progress_[i].begun)
            continue;
        result.files.push_back(extractionDir_ + entries_[i].landed);
        if (progress_[i].damaged)
            result.damagedFiles.push_back(result.files.back());
    }
    return result;
}

std::vector<std::string> BookUnpacking::Stop() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Take, the decode callback and every wait check this flag, so both walks end; the
        // returned list includes files left partly written.
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
    return Result().files;
}

} // namespace paginor
