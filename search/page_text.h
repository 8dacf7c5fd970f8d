// The text a reader sees of an HTML page: what search looks through instead of its markup.
#pragma once

#include <string>
#include <string_view>

namespace paginor {

struct PageText {
    // The page's <title>; empty when it has none.
    std::string title;
    // Every text outside tags, comments, scripts, styles and the head, with character
    // references read; runs of white space, and the breaks between blocks, are one blank.
    // Navigation (menus, side bars, footers, breadcrumbs, tables of contents, search forms) is
    // left out, unless the page is little else.
    std::string body;
    // The bytes of `body` that are the text of links: a page that is mostly links is an index.
    size_t linkedBytes = 0;
};

// Both texts are UTF-8; bytes that are no UTF-8 are read as Windows-1252.
PageText ExtractPageText(std::string_view html);

} // namespace paginor
