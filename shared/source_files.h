// The files a compile puts into the e-book: what the author's settings name besides the
// files dropped on the list.
#pragma once

#include "compiler_settings.h"

#include <string>
#include <vector>

namespace paginor {

// One entry of the source file list. `name` is what the list shows and what the compile
// tests and reads: a full path, or a bare name that is looked for in the current folder.
// `archiveName`, when not empty, is the entry name the archive stores the file under instead
// of one formed from `name`; it puts files that the viewer looks for only at the root of its
// extraction folder (the logo, the click sound) at the root of the archive.
// `gathered` marks an entry that a compile found rather than the author dropped or listed.
struct SourceFile {
    std::string name;
    std::string archiveName;
    bool gathered = false;

    bool operator==(const SourceFile& other) const {
        return name == other.name && archiveName == other.archiveName && gathered == other.gathered;
    }
};

// In this order: every file of the compile directory (of its subdirectories too when
// `recurse` is set; hidden files and folders included), the bare names of the button
// pictures, then the logo and the click sound under their full names with their bare names
// as archive names, each marked as gathered. A compile directory that does not exist and blank
// fields add nothing.
// Only regular files are listed; links to folders are not followed, so no folder is
// searched twice.
std::vector<SourceFile> GatherFiles(const CompilerSettings& settings);

} // namespace paginor
