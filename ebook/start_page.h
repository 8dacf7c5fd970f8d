// Which extracted file an e-book shows first.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace paginor {

// The file a start page name picks among `files`, full paths below `root` (which ends in '/';
// empty for paths relative to the top of the book). A name that is an exact path picks that
// file: first counted from the top folder of the book (the compile folder, so that
// "index.html" is its top-level page), then from the top of the book itself. Folders are
// compared as the extraction writes them, in lower case; the file's own name with case.
// Any other name picks the last file whose path contains it (compared with case), so that a
// book's own sub-folder pages named like the start page take its place.
struct StartPageChoice {
    size_t index = 0; // into `files`
    bool exact = false;
};
std::optional<StartPageChoice> FindStartPage(const std::vector<std::string>& files,
                                             const std::string& startPageName,
                                             const std::string& root = "");

// The path FindStartPage picks, or empty when none.
std::string ChooseStartPage(const std::vector<std::string>& files, const std::string& startPageName,
                            const std::string& root = "");

} // namespace paginor
