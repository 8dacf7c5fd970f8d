// What a book's own pages and style sheets point at, and the places in a page that a link can
// point at: what the check of a book's links reads.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace paginor {

struct Reference {
    std::string_view target; // as written, with character references read
    int line = 0;            // where it stands; 0 when not known
};

struct PageReferences {
    // From href, src, srcset, background, poster, an object's data, a refresh's address, and
    // url() and @import of the page's style attributes and elements; in the page's order.
    std::vector<Reference> references;
    // The ids of its elements and the names of its anchors and image maps.
    std::vector<std::string_view> anchors;
    std::string base; // the address of its <base href>; empty without one
    // The values that differ from the bytes read (character references or escapes read), for
    // the texts above that do not point into those bytes. A deque: its strings never move.
    std::deque<std::string> readValues;

    void Clear();
};

// Reads the tags of an HTML page as browsers find them into `found`, cleared first: comments,
// scripts and the like hold no references; style elements are read as style sheets. Values
// keep their bytes, character references read into UTF-8. The texts found point into `html`
// or into `found`: a reader of many pages keeps one `found`, whose room serves them all.
void ReadPageReferences(std::string_view html, PageReferences& found);

// Adds to `found` the url() and @import targets of a style sheet whose first line is
// `firstLine`; its texts point into `css` or into `found`.
void ReadStyleReferences(std::string_view css, int firstLine, PageReferences& found);

} // namespace paginor
