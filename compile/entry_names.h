// The names under which a compile stores a book's files, and their order in the archive. Names
// are relative to the book, so that no folder of the build machine goes into it; the order is
// fixed, so that the same files give the same archive whatever order the list had.
#pragma once

#include "source_files.h"

#include <string>

namespace paginor {

class EntryNaming {
public:
    // `compileFolder` as the settings name it (relative names count from the current folder);
    // empty when there is none.
    explicit EntryNaming(const std::string& compileFolder);

    // A file with an archive name: that name. A file named without a folder: that name. A file
    // inside the compile folder: the folder's own name and the file's path inside it
    // ("/home/ann/Lighthouse/img/a.gif" gives "Lighthouse/img/a.gif"). Any other file: its bare
    // name.
    std::string operator()(const SourceFile& file) const;

private:
    std::string inside_; // the folder in full, with one trailing '/'; empty when there is none
    std::string prefix_; // the folder's own name and '/'; empty for the root
};

// The order of entry names in the archive: on each folder level its files before its folders,
// each group in byte order of the names, as a scan of the compile folder lists them.
bool EntryComesBefore(const std::string& a, const std::string& b);

} // namespace paginor
