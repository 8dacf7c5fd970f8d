// Which extracted file an e-book shows first.
#pragma once

#include <string>
#include <vector>

namespace paginor {

// The last extracted file whose full path contains the start page name (compared with case),
// or empty when none does. Later entries win so that a book's own sub-folder pages named like
// the start page take its place.
std::string ChooseStartPage(const std::vector<std::string>& extractedFiles,
                            const std::string& startPageName);

} // namespace paginor
