// The check of a book's links before it is written: every reference that its own pages and
// style sheets make to a file of the book, the places its links point at, and the pages that
// no link reaches from the start page.
#pragma once

#include "compile_report.h"

#include <optional>
#include <string>
#include <vector>

namespace paginor {

struct BookFile {
    std::string entry; // its name in the book, folders separated by '/'
    std::string path;  // the file on disk
};

// Reads the pages and style sheets among `files` (on the machine's cores) and adds to `report`
// what does not reach: references to files the book does not hold, or holds under other letter
// case; anchors that the page pointed at does not hold; and, when `startPage` (an index into
// `files`) is given, the pages that no chain of links from it reaches. References to addresses
// outside the book (web, mail, scripts) are not followed. A reference starting with '/' counts
// from the start page's folder, as the viewer serves it. `leftOut` names what the book would
// have held but for a problem told already (a file, or a folder ending in '/', that a link
// leading outside the folder stood for): references to it or into it are not told again.
void CheckLinks(const std::vector<BookFile>& files, std::optional<size_t> startPage,
                CompileReport& report, const std::vector<std::string>& leftOut = {});

} // namespace paginor
