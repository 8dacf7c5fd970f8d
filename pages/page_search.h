// Searching a book's folder page by page for the next page that holds a text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace paginor {

struct PageSearch {
    // Upper-case names of the folder's entries, in the order the file system lists them; an
    // entry that is not a page (no ".HTM" or ".TXT" in its name) stands as an empty text.
    std::vector<std::string> searchFiles;
    std::vector<std::string> entryNames; // the same entries as named on disk
    int32_t searchIndex = -1;            // the entry examined last
    std::string searchFolder;            // ends in '/' unless empty
    std::string skipName; // upper-case name of the page on display when the search began
};

// The search of the folder `serverRoot` while `currentDocument` is on display.
PageSearch StartPageSearch(const std::string& serverRoot, const std::string& currentDocument);

// Moves on to the next entry, other than the page on display, whose file holds the text
// (letters A to Z without regard to case, everything else exactly, markup included) and returns
// its name as on disk; when none is left, starts over (searchIndex -1) and returns nothing. Texts
// of 255 characters or more are tested by their first 254 characters: the in-page find then
// decides.
std::optional<std::string> NextPageWithText(PageSearch& search, const std::string& text);

} // namespace paginor
