// The files a compile puts into the e-book: what the author's settings name besides the
// files dropped on the list.
#pragma once

#include "compiler_settings.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace paginor {

// What a look at a regular file found: which file it is, its size and its modification time.
struct FileFacts {
    dev_t device = 0;
    ino_t inode = 0;
    uint64_t size = 0;
    time_t time = 0;
};

// The facts of the regular file at `path` (a link followed); none for anything else.
std::optional<FileFacts> LookAtFile(const std::string& path);

// One entry of the source file list. `name` is what the list shows and what the compile
// tests and reads: a full path, or a bare name that is looked for in the current folder.
// `archiveName`, when not empty, is the entry name the archive stores the file under instead
// of one formed from `name`; it puts files that the viewer looks for only at the root of its
// extraction folder (the logo, the click sound) at the root of the archive.
// `gathered` marks an entry that a compile found rather than the author dropped or listed.
// `facts`, set on an entry that a folder's listing found, is what that listing saw of the
// file, so that a compile need not look at each file again; it is no part of what the entry
// names.
struct SourceFile {
    std::string name;
    std::string archiveName;
    bool gathered = false;
    std::optional<FileFacts> facts = std::nullopt;

    bool operator==(const SourceFile& other) const {
        return name == other.name && archiveName == other.archiveName && gathered == other.gathered;
    }
};

// In this order: every file of the compile directory (of its subdirectories too when
// `recurse` is set; hidden files and folders included), the bare names of the button
// pictures, then the logo and the click sound under their full names with their bare names
// as archive names, each marked as gathered. A compile directory that does not exist and blank
// fields add nothing.
// Only regular files are listed, each with its facts; links to folders are not followed, so no
// folder is searched twice. The pictures, the logo and the click sound carry no facts. The
// pipes, sockets and devices of the folders (and links to them) go to `specialFiles` when given.
std::vector<SourceFile> GatherFiles(const CompilerSettings& settings,
                                    std::vector<std::string>* specialFiles = nullptr);

// The file's extension from its last '.', in lower case; empty without one.
std::string LowerExtension(const std::string& name);

// A page: a name ending in ".htm" or ".html", in any letter case.
bool IsPageName(const std::string& name);

// The pages of a folder (of its sub-folders too when `recurse` is set), by their paths inside
// it: those at the top first, then each sub-folder's, in name order. None for a folder that is
// not there.
std::vector<std::string> FolderPages(const std::string& folder, bool recurse);

} // namespace paginor
