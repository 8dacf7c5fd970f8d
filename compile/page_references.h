// What a book's own pages and style sheets point at, and the places in a page that a link can
// point at: what the check of a book's links reads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace paginor {

struct Reference {
    std::string target; // as written, with character references read
    int line = 0;       // where it stands; 0 when not known
};

struct PageReferences {
    // From href, src, srcset, background, poster, an object's data, a refresh's address, and
    // url() and @import of the page's style attributes and elements; in the page's order.
    std::vector<Reference> references;
    // The ids of its elements and the names of its anchors and image maps.
    std::vector<std::string> anchors;
    std::string base; // the address of its <base href>; empty without one
};

// Reads the tags of an HTML page as browsers find them: comments, scripts and the like hold no
// references; style elements are read as style sheets. Values keep their bytes, character
// references read into UTF-8.
PageReferences ReadPageReferences(std::string_view html);

// The url() and @import targets of a style sheet whose first line is `firstLine`.
void ReadStyleReferences(std::string_view css, int firstLine, std::vector<Reference>& out);

} // namespace paginor
