// Unpacks the archive appended to an e-book into the extraction folder, and removes it again.
#pragma once

#include "dialogs.h"

#include <optional>
#include <string>
#include <vector>

namespace paginor {

struct Extraction {
    // ExtractedFiles: the full paths of the files written, in archive order, as they really
    // are on disk.
    std::vector<std::string> files;
    // Those among them whose bytes are not what the archive says.
    std::vector<std::string> damagedFiles;
    // Every entry the archive lists was extracted whole (also true without an archive).
    bool intact = true;
    // The book's files do not fit into the extraction folder's file system: nothing more was
    // written, and the book cannot be shown.
    bool outOfSpace = false;
    // The configuration file is in the archive but could not be extracted whole, or the
    // archive is too damaged to tell whether it holds one (without a readable directory
    // nothing is written at all): the book must not be opened with every setting at its
    // default, which permits everything.
    bool configDamaged = false;
};

// Extracts every entry of the archive appended to `archiveFile` (the viewer passes
// "/proc/self/exe") below `extractionDir` (ends in '/'). Folders are made in lower case; file
// names keep their stored case. A file without an archive yields nothing, silently; every
// other problem is shown as a plain message box, and the walk goes on where it can. Before
// anything is written, a book whose directory is missing or damaged is refused, and the sizes
// the directory declares are compared with the free space; no entry writes more than its size.
Extraction ExtractArchive(const std::string& archiveFile, const std::string& extractionDir,
                          Dialogs& dialogs);

// Where an entry lands below the extraction folder, as ExtractArchive writes it: its
// ExtractionPath with the folders in lower case and without empty or "." steps. Nothing for a
// name that is refused.
std::optional<std::string> ExtractedName(const std::string& entryName);

// Removes the folders of `path` below `root` (no trailing '/') that are empty, deepest first.
void RemoveEmptyFolders(const std::string& path, const std::string& root);

// Deletes the listed files and the directories that became empty below extractionDir (never
// extractionDir itself). Failures are ignored: a folder that still holds something stays.
void RemoveExtractedFiles(const std::vector<std::string>& extractedFiles,
                          const std::string& extractionDir);

} // namespace paginor
