#include "extraction.h"

#include "archive_reader.h"
#include "descriptor.h"
#include "text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace paginor {

namespace {

const char kArchiveError[] = "Archive error..";
const char kStopped[] = "\rExtraction stopped.";

// Makes the folders of `path` (an ExtractedName) below extractionDir one level at a time; a
// failure is ignored (creating the file then fails and says so). Returns the folder as made,
// ending in '/'.
std::string MakeDirPath(const std::string& extractionDir, const std::string& path) {
    std::string dir = extractionDir;
    size_t start = 0;
    for (size_t slash = path.find('/'); slash != std::string::npos;
         start = slash + 1, slash = path.find('/', start)) {
        dir += path.substr(start, slash - start) + "/";
        ::mkdir(dir.c_str(), 0777);
    }
    return dir;
}

// Creates the file, replacing whatever file is there; a link in its place is replaced, not
// followed.
Descriptor CreateReplacing(const std::string& path) {
    ::unlink(path.c_str());
    return Descriptor(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
}

} // namespace

std::optional<std::string> ExtractedName(const std::string& entryName) {
    const std::optional<std::string> path = ExtractionPath(entryName);
    if (!path)
        return std::nullopt;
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

std::vector<std::string> ExtractArchive(const std::string& archiveFile,
                                        const std::string& extractionDir, Dialogs& dialogs) {
    std::vector<std::string> extractedFiles;
    const auto report = [&](const char* caption, const std::string& text) {
        dialogs.Message(MessageKind::Plain, caption, text);
    };
    // "The archive entry "x" is damaged: its data does not match its CRC-32 checksum."
    const auto reportEntry = [&](const std::string& name, const char* state, EntryProblem problem) {
        report(kArchiveError, "The archive entry \"" + name + "\" " + state + ": " +
                                  EntryProblemText(problem) + "." +
                                  (EndsWalk(problem) ? kStopped : ""));
    };

    ArchiveWalk walk(archiveFile);
    if (walk.start() == ArchiveWalk::Start::PositionFailed)
        report(kArchiveError, "Error finding attached archive.");
    while (walk.Next()) {
        const ArchiveEntry& entry = walk.entry();
        if (entry.name.empty()) {
            report(kArchiveError, "Error retreiving filename.");
            return extractedFiles;
        }
        const std::optional<std::string> path = ExtractedName(entry.name);
        EntryProblem problem = path ? walk.CheckDecodable() : EntryProblem::UnsafeName;
        if (EndsWalk(problem)) {
            reportEntry(entry.name, "cannot be read", problem);
            return extractedFiles;
        }
        if (problem != EntryProblem::None) {
            reportEntry(entry.name, "was not extracted", problem);
            continue;
        }
        if (path->back() == '/') // a folder: made with the files inside it
            continue;

        const std::string full = MakeDirPath(extractionDir, *path) + FilePart(*path);
        Descriptor out = CreateReplacing(full);
        if (out.get() < 0) {
            report("Error Closing...", FilePart(entry.name));
            continue;
        }
        extractedFiles.push_back(full);
        problem = walk.Decode([&](const unsigned char* data, size_t size) {
            return WriteAll(out.get(), data, size);
        });
        const bool closed = out.Close();
        if (EndsWalk(problem)) {
            reportEntry(entry.name, "is incomplete", problem);
            return extractedFiles;
        }
        if (!closed || problem == EntryProblem::OutputFailed) {
            report("Error Closing...", FilePart(entry.name));
        } else if (problem != EntryProblem::None) {
            reportEntry(entry.name, "is damaged", problem);
        }
    }
    if (walk.cutShort())
        report(kArchiveError,
               std::string("The e-book file ends inside its archive: it is incomplete.") +
                   kStopped);
    return extractedFiles;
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
    for (const std::string& path : extractedFiles) {
        if (path.compare(0, below.size(), below) != 0)
            continue;
        for (size_t slash = path.rfind('/'); slash > root.size();
             slash = path.rfind('/', slash - 1))
            ::rmdir(path.substr(0, slash).c_str());
    }
}

} // namespace paginor
