// The tags of an HTML page as browsers find them, for the readers of pages that need no tree:
// the text of a page for search, the references of a page for the check of a book's links.
#pragma once

#include <string>
#include <string_view>

namespace paginor {

// Whether a tag starts at `pos` ('<' followed by a letter, or by '/' and a letter).
bool StartsTag(std::string_view html, size_t pos);

struct Tag {
    std::string name; // lower case
    bool closing = false;
    size_t nameEnd = 0; // where the attributes begin
};

// The tag at `open`, where StartsTag holds.
Tag ReadTag(std::string_view html, size_t open);

// The position after the '>' that ends the tag starting at `open`, quoted attribute values
// skipped; the end of the page when there is none.
size_t TagEnd(std::string_view html, size_t open);

// Where the end tag "</name" starts at or after `from` (any letter case); the end of the page
// when there is none.
size_t EndTagStart(std::string_view html, size_t from, std::string_view name);

// Where what starts at `open` with "<!" or "<?" (a comment, a declaration, a processing
// instruction) ends; npos when it is no such thing.
size_t MarkupDeclarationEnd(std::string_view html, size_t open);

// Calls `take(name, value)` for each attribute of the tag whose attributes begin at `from` and
// which ends at `end` (as TagEnd gives it): names in lower case, values as written, without
// their quotes. Character references are left to the caller.
template <typename Take>
void ForEachAttribute(std::string_view html, size_t from, size_t end, Take take);

} // namespace paginor

#include "html_tags_inline.h"
