#include "extraction.h"

#include "archive_reader.h"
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
#include <unordered_set>

namespace paginor {

namespace {

const char kArchiveError[] = "Archive error..";
const char kStopped[] = "\rExtraction stopped.";

// Makes the folders of `path` (an ExtractedName) below extractionDir one level at a time, each
// once in a walk (`made`: those made already); a failure is ignored (creating the file then
// fails and says so). Returns the folder as made, ending in '/'.
std::string MakeDirPath(const std::string& extractionDir, const std::string& path,
                        std::unordered_set<std::string>& made) {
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

// Removes the folders of `path` below `root` (no trailing '/') that are empty, deepest first.
void RemoveEmptyFolders(const std::string& path, const std::string& root) {
    for (size_t slash = path.rfind('/'); slash != std::string::npos && slash > root.size();
         slash = path.rfind('/', slash - 1))
        ::rmdir(path.substr(0, slash).c_str());
}

// Creates the file, replacing whatever file is there; a link in its place is replaced, not
// followed.
Descriptor CreateReplacing(const std::string& path) {
    ::unlink(path.c_str());
    return Descriptor(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
}

bool OutOfSpace(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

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

// The book as the reader knows it: the program's file, not the link that names it.
std::string BookName(const std::string& archiveFile) {
    char resolved[PATH_MAX];
    return ::realpath(archiveFile.c_str(), resolved) ? resolved : archiveFile;
}

std::string NoSpaceText(const std::string& archiveFile, const std::string& extractionDir,
                        uint64_t needed) {
    std::string text = "There is not enough free space to open the e-book " +
                       BookName(archiveFile) + ": it needs " + SizeText(needed) + " in " +
                       extractionDir;
    if (const std::optional<uint64_t> free = FreeSpace(extractionDir))
        text += ", where " + SizeText(*free) + " are free";
    return text + ".";
}

bool IsConfigFile(const std::string& name) {
    return ExtractionPath(name).path == ConfigFileBaseName;
}

} // namespace

std::optional<std::string> ExtractedName(const std::string& entryName) {
    const EntryPath entryPath = ExtractionPath(entryName);
    if (entryPath.problem != EntryProblem::None)
        return std::nullopt;
    const std::string* path = &entryPath.path;
    std::string landed;
    size_t start = 0;
    for (size_t slash = path->find('/'); slash != std::string::npos;
         start = slash + 1, slash = path->find('/', start)) {
        const std::string component = LowerAscii(path->substr(start, slash - start));
        if (!component.empty() && component != ".")
            landed += component + "/";
    }
    landed += path->substr(start);
    if (landed.empty())
        return std::nullopt; // names nothing but the extraction folder itself
    return landed;
}

Extraction ExtractArchive(const std::string& archiveFile, const std::string& extractionDir,
                          Dialogs& dialogs) {
    Extraction result;
    const auto report = [&](const char* caption, const std::string& text) {
        dialogs.Message(MessageKind::Plain, caption, text);
    };
    // Names come from the book and are shown as it cannot steer a terminal with them.
    const auto quoted = [](const std::string& name) {
        return "\"" + EscapeControls(name) + "\"";
    };
    // "The archive entry "x" is damaged: its data does not match its CRC-32 checksum."
    const auto reportEntry = [&](const std::string& name, const char* state, EntryProblem problem) {
        report(kArchiveError, "The archive entry " + quoted(name) + " " + state + ": " +
                                  EntryProblemText(problem) + "." +
                                  (EndsWalk(problem) ? kStopped : ""));
    };

    ArchiveWalk walk(archiveFile);
    if (walk.start() == ArchiveWalk::Start::PositionFailed) {
        report(kArchiveError, "Error finding attached archive.");
        result.intact = false;
        return result;
    }
    if (walk.start() == ArchiveWalk::Start::NoArchive)
        return result;
    const std::optional<uint64_t> declared = walk.DeclaredSize();
    if (const std::optional<uint64_t> free = FreeSpace(extractionDir);
        declared && free && *declared > *free) {
        report(kArchiveError, NoSpaceText(archiveFile, extractionDir, *declared));
        result.outOfSpace = true;
        return result;
    }

    // Set when the walk ended on a problem it has already reported.
    bool stopped = false;
    bool configWhole = false;
    bool configFailed = false;
    uint64_t writtenSoFar = 0;
    std::unordered_set<std::string> madeDirs;
    const auto failed = [&](const std::string& name) {
        result.intact = false;
        configFailed = configFailed || IsConfigFile(name);
    };
    while (walk.Next()) {
        const ArchiveEntry& entry = walk.entry();
        EntryProblem problem = walk.Check();
        if (problem == EntryProblem::EmptyName) {
            report(kArchiveError, "Error retreiving filename.");
            result.intact = false;
            break;
        }
        if (EndsWalk(problem)) {
            reportEntry(entry.name, "cannot be read", problem);
            failed(entry.name);
            stopped = true;
            break;
        }
        if (problem != EntryProblem::None) {
            reportEntry(entry.name, "was not extracted", problem);
            failed(entry.name);
            continue;
        }
        const std::optional<std::string> landed = ExtractedName(entry.name);
        if (!landed || landed->back() == '/') // a folder: made with the files inside it
            continue;
        const std::string& path = *landed;

        const std::string full = MakeDirPath(extractionDir, path, madeDirs) + FilePart(path);
        Descriptor out = CreateReplacing(full);
        int error = errno;
        if (out.get() < 0) {
            RemoveEmptyFolders(full, extractionDir.substr(0, extractionDir.size() - 1));
            madeDirs.clear(); // some of them may be gone now
            if (OutOfSpace(error)) {
                report(kArchiveError, NoSpaceText(archiveFile, extractionDir,
                                                  declared.value_or(writtenSoFar + entry.size)) +
                                          kStopped);
                result.outOfSpace = true;
                break;
            }
            report("Error Closing...", "The archive entry " + quoted(entry.name) +
                                           " could not be written to " + full + ": " +
                                           std::strerror(error) + ".");
            failed(entry.name);
            continue;
        }
        result.files.push_back(full);
        error = 0;
        problem = walk.Decode([&](const unsigned char* data, size_t size) {
            if (WriteAll(out.get(), data, size))
                return true;
            error = errno;
            return false;
        });
        if (!out.Close() && error == 0)
            error = errno;
        writtenSoFar += entry.size;
        if (problem != EntryProblem::None || error != 0) {
            result.damagedFiles.push_back(full);
            failed(entry.name);
        } else if (IsConfigFile(entry.name)) {
            configWhole = true;
        }
        if (OutOfSpace(error)) {
            report(kArchiveError,
                   NoSpaceText(archiveFile, extractionDir, declared.value_or(writtenSoFar)) +
                       kStopped);
            result.outOfSpace = true;
            break;
        }
        if (EndsWalk(problem)) {
            reportEntry(entry.name, "is incomplete", problem);
            stopped = true;
            break;
        }
        if (error != 0) {
            report("Error Closing...", "The archive entry " + quoted(entry.name) +
                                           " could not be written to " + full + ": " +
                                           std::strerror(error) + ".");
        } else if (problem != EntryProblem::None) {
            reportEntry(entry.name, "is damaged", problem);
        }
    }
    if (result.outOfSpace)
        return result;

    if (walk.cutShort()) {
        report(kArchiveError,
               std::string("The e-book file ends inside its archive: it is incomplete.") +
                   kStopped);
        result.intact = false;
    } else if (!stopped && walk.directoryProblem() != DirectoryProblem::None) {
        report(kArchiveError,
               "The archive is damaged: " + DirectoryProblemText(walk.directoryProblem()) + ".");
        result.intact = false;
    }
    const std::vector<ArchiveEntry> unreached = walk.Unreached();
    if (!unreached.empty()) {
        const std::string first = quoted(unreached[0].name);
        report(kArchiveError,
               unreached.size() == 1
                   ? "The archive entry " + first +
                         " was not extracted: " + EntryProblemText(EntryProblem::NotReached) + "."
                   : std::to_string(unreached.size()) +
                         " archive entries were not extracted: they are in the archive's "
                         "directory, but their headers cannot be found (the first is " +
                         first + ").");
        for (const ArchiveEntry& entry : unreached)
            failed(entry.name);
    }
    // A book that may well have held settings opens with none of its own only when nothing
    // of it went missing.
    result.configDamaged = configFailed || (!configWhole && !result.intact);
    if (result.configDamaged)
        report(kArchiveError, "The e-book " + BookName(archiveFile) +
                                  " is damaged: its settings (" + std::string(ConfigFileBaseName) +
                                  ") cannot be read whole, so it is not opened.");
    return result;
}

void RemoveExtractedFiles(const std::vector<std::string>& extractedFiles,
                          const std::string& extractionDir) {
    std::string root = extractionDir;
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    const std::string below = root + "/";
    for (const std::string& path : extractedFiles)
        if (path.compare(0, below.size(), below) == 0)
            ::unlink(path.c_str());
    for (const std::string& path : extractedFiles)
        if (path.compare(0, below.size(), below) == 0)
            RemoveEmptyFolders(path, root);
}

} // namespace paginor
