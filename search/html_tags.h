// Reading the tags of an HTML page as browsers do, without building its tree: for the text of
// pages and their tables of contents, and for the references the check of a book's links
// follows.
#pragma once

#include <string>
#include <string_view>

namespace paginor {

struct Tag {
    std::string name; // lower case
    bool closing = false;
    size_t nameEnd = 0; // where the attributes begin
};

// HTML's white space.
inline bool IsSpace(char c);

inline bool IsAsciiLetter(char c);

inline bool IsAsciiLetterOrDigit(char c);

// Elements whose content is no text of the page, read up to their end tag without looking
// for tags inside.
bool IsHiddenRawText(std::string_view name);

// `html[pos]` is '<': whether a tag starts there ('<' followed by an ASCII letter, or by '/' and
// one).
inline bool StartsTag(std::string_view html, size_t pos);

// The tag at `open`, where StartsTag holds.
Tag ReadTag(std::string_view html, size_t open);

// The name of the tag at `open` as written, where StartsTag holds and it is no end tag: for
// readers of many tags, which need no copy of each name.
inline std::string_view TagNameAt(std::string_view html, size_t open);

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

// ForEachAttribute for the start tag at `open`, whose attributes begin at `from`, up to the end
// TagEnd gives, and that end: in one walk over the tag where those two make two, for readers of
// every tag of many pages.
template <typename Take>
size_t ForEachAttributeToTagEnd(std::string_view html, size_t open, size_t from, Take take);

// The value of the attribute `name` in the tag `tag` ("<div class=x ...>"), as written (its
// character references unread); empty when it has none.
std::string AttributeValue(std::string_view tag, std::string_view name);

// Elements that never have content or an end tag.
bool IsVoid(std::string_view name);

// The element opens the site's navigation: a menu, side bar, footer, breadcrumbs, table of
// contents or search form, named by its element, role, class or id.
bool IsNavigation(const Tag& tag, std::string_view tagText);

} // namespace paginor

#include "html_tags_inline.h"
