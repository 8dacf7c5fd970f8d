// The files a compile puts into the e-book: what the author's settings name besides the
// files dropped on the list.
#pragma once

#include "compiler_settings.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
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

// A link that leads out of the folder it was found in, to a file or folder elsewhere.
struct OutsideLink {
    std::string link;   // the link's path
    std::string target; // where it leads, links followed to the end
};

// What a gathering saw and left out, each list in order of the paths.
struct GatherNotes {
    std::vector<std::string> specialFiles; // pipes, sockets and devices, and links to them
    std::vector<OutsideLink> outsideLinks; // unless settings.followLinks
};

// In this order: every file of the compile directory (of its subdirectories too when
// `recurse` is set; hidden files and folders included), the bare names of the button
// pictures, then the logo and the click sound under their full names with their bare names
// as archive names, each marked as gathered. A compile directory that does not exist and blank
// fields add nothing.
// Only regular files are listed, each with its facts. A link whose target lies inside the
// compile directory counts as that file; a link to a folder inside it is not followed, since
// its files are gathered where they lie. A link that leads out of the compile directory is
// left out and noted, unless settings.followLinks, when its file, or its folder's files with
// `recurse`, are gathered under the link's path; no folder is entered twice, so that a link
// to a folder above never loops. The pipes, sockets and devices of the folders are noted, not
// listed. The folder `ownFolder` (the compile's work folder), told by what it is and not by
// its name, is never entered. The pictures, the logo and the click sound carry no facts.
std::vector<SourceFile> GatherFiles(const CompilerSettings& settings, GatherNotes* notes = nullptr,
                                    const std::string& ownFolder = "");

// Where `path` leads, every link followed, when that lies outside `folder` (its links followed
// too): a link out of it; none for a path that stays inside it or leads nowhere.
std::optional<std::string> OutsideTarget(const std::string& path, const std::string& folder);

// The file's extension from its last '.', in lower case; empty without one.
std::string LowerExtension(const std::string& name);

// Whether LowerExtension(name) is `extension`, given in lower case with its dot.
bool HasExtension(std::string_view name, std::string_view extension);

// A page: a name ending in ".htm" or ".html", in any letter case.
bool IsPageName(std::string_view name);

// The pages of a folder that a compile gathers (with the sub-folders' when `recurse` is set,
// through links that lead out of it when `followLinks` is), by their paths inside it: those at
// the top first, then each sub-folder's, in name order. None for a folder that is not there.
std::vector<std::string> FolderPages(const std::string& folder, bool recurse, bool followLinks);

} // namespace paginor
