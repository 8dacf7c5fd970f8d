// Unpacks the archive appended to an e-book into the extraction folder, and removes it again.
#pragma once

#include "dialogs.h"

#include <optional>
#include <string>
#include <vector>

namespace paginor {

// Extracts every entry of the archive appended to `archiveFile` (the viewer passes
// "/proc/self/exe") below `extractionDir` (ends in '/'); returns ExtractedFiles: the full paths
// of the files written, in archive order, as they really are on disk. Folders are made in lower
// case; file names keep their stored case. A file without an archive yields nothing, silently;
// every other problem is shown as a plain message box and the walk goes on where it can.
std::vector<std::string> ExtractArchive(const std::string& archiveFile,
                                        const std::string& extractionDir, Dialogs& dialogs);

// Where an entry lands below the extraction folder, as ExtractArchive writes it: its
// ExtractionPath with the folders in lower case and without empty or "." steps. Nothing for a
// name that is refused.
std::optional<std::string> ExtractedName(const std::string& entryName);

// Deletes the listed files and the directories that became empty below extractionDir (never
// extractionDir itself). Failures are ignored: a folder that still holds something stays.
void RemoveExtractedFiles(const std::vector<std::string>& extractedFiles,
                          const std::string& extractionDir);

} // namespace paginor
