/*
 * Turns an archive's entries into files below the extraction folder and removes them again.
 * ExtractArchive runs a BookUnpacking on the calling thread; RemoveExtractedFiles undoes it with
 * RemoveEmptyFolders.
 */
#include "extraction.h"

#include "archive_reader.h"
#include "book_unpacking.h"
#include "text.h"

#include <unistd.h>

namespace paginor {

void RemoveEmptyFolders(const std::string& path, const std::string& root) {
    // Walks slashes from the deepest back; rmdir fails on a folder that holds anything. With root
    // "/x" and path "/x/a/b/f", "/x/a/b" then "/x/a" go, and the slash at index 2 stops it,
    // keeping root.
    for (size_t slash = path.rfind('/'); slash != std::string::npos && slash > root.size();
         slash = path.rfind('/', slash - 1))
        ::rmdir(path.substr(0, slash).c_str());
}

std::optional<std::string> ExtractedName(const std::string& entryName) {
    const EntryPath entryPath = ExtractionPath(entryName);
    if (entryPath.problem != EntryProblem::None)
        return std::nullopt;
    const std::string* path = &entryPath.path;
    std::string landed;
    size_t start = 0;
    // Folder steps are lowered and empty or "." steps dropped, but the last step keeps its case:
    // "A//B/./c.TXT" gives "a/b/c.TXT".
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
    BookUnpacking unpacking(archiveFile, extractionDir,
                            [&](const std::string& caption, const std::string& text) {
                                dialogs.Message(MessageKind::Plain, caption, text);
                            });
    // Every entry is unpacked here before the result is read.
    unpacking.UnpackAll();
    return unpacking.Result();
}

void RemoveExtractedFiles(const std::vector<std::string>& extractedFiles,
                          const std::string& extractionDir) {
    std::string root = extractionDir;
    // Trailing slashes go so that `below` ends in exactly one.
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    const std::string below = root + "/";
    for (const std::string& path : extractedFiles)
        if (path.compare(0, below.size(), below) == 0)
            ::unlink(path.c_str());
    // Files go first, so that their folders can be empty when removed.
    for (const std::string& path : extractedFiles)
        if (path.compare(0, below.size(), below) == 0)
            RemoveEmptyFolders(path, root);
}

} // namespace paginor
