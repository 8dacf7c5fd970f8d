// The table of contents the viewer's contents panel shows, taken from what the book has: a
// contents page its author named, the start page's table of contents or navigation, the start
// page's own links, or else the book's pages by folder and title.
#pragma once

#include "book_index.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace paginor {

struct ContentsEntry {
    std::string title;
    // The page's path, as the page that links to it was named and resolved against it, with
    // its "#fragment" when the link has one; empty for a folder's heading.
    std::string target;
    // 0 for the outermost entries; one more for each list the entry lies in.
    int depth = 0;
};

enum class ContentsSource { AuthorPage, StartPageNavigation, StartPageLinks, BookPages };

struct BookContents {
    ContentsSource source = ContentsSource::BookPages;
    std::vector<ContentsEntry> entries;
};

struct ContentsPage {
    std::string path;
    std::string html;
};

// The links of a page to other files of the book (web and mail addresses, scripts and links
// without text left out): those of its navigation part with the most links (a table of
// contents, a <nav>), or the rest of the page when that holds as many or more.
struct PageLinks {
    bool fromNavigation = false;
    std::vector<ContentsEntry> entries;
};
PageLinks LinksOfPage(std::string_view html, const std::string& pagePath);

// The author's contents page when it has links, else the start page's, else nothing (the
// pages by folder follow once the book is indexed).
BookContents ContentsFromPages(const std::optional<ContentsPage>& authorPage,
                               const std::optional<ContentsPage>& startPage);

// Every page, grouped under headings for their folders below `bookFolder`, by path, each by
// its title or file name.
BookContents ContentsByFolder(const std::vector<IndexedPage>& pages, const std::string& bookFolder);

// The entry to highlight for the page on display (`page` with its "#fragment", if any): the one
// for the page and fragment, else the first for the page.
std::optional<size_t> EntryOfPage(const std::vector<ContentsEntry>& entries,
                                  const std::string& page);

} // namespace paginor
