/*
 * Implements the tag readers that are not inline: naming a tag, finding where a tag, an end tag or
 * a comment or declaration ends, reading one attribute's value, and classing elements as hidden
 * raw text, void or navigation. Each works on a view of the whole page and positions in it. A
 * missing end gives the page's size, not npos; MarkupDeclarationEnd alone uses npos, and only to
 * mean "no declaration here". ReadTag and TagEnd are called at the same '<', once StartsTag holds
 * there. AttributeValue and IsNavigation take the text of one tag, and use ReadTag to step past
 * its name.
 */
#include "html_tags.h"

#include "text.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace paginor {

bool IsHiddenRawText(std::string_view name) {
    return name == "script" || name == "style" || name == "noscript" || name == "template" ||
           name == "xmp" || name == "iframe" || name == "noembed" || name == "noframes";
}

Tag ReadTag(std::string_view html, size_t open) {
    Tag tag;
    // TagNameAt reads from the byte after the one it is given, so for an end tag it is given open
    // + 1, which makes it skip the '/'.
    tag.closing = html[open + 1] == '/';
    const std::string_view name = TagNameAt(html, tag.closing ? open + 1 : open);
    tag.name.assign(name);
    for (char& c : tag.name)
        c = html_tags_detail::LowerAsciiLetter(c);
    // TagNameAt returns a view into `html`, so its pointer gives the position: "<div class=x>" at
    // 0 gives "div" and nameEnd 4.
    tag.nameEnd = static_cast<size_t>(name.data() - html.data()) + name.size();
    return tag;
}

size_t TagEnd(std::string_view html, size_t open) {
    // Only '>' and the two quotes need a closer look; every other byte is passed over with one
    // table test.
    static constexpr std::array<bool, 256> kStops = [] {
        std::array<bool, 256> stops{};
        stops['>'] = stops['"'] = stops['\''] = true;
        return stops;
    }();
    for (size_t i = open + 1; i < html.size(); ++i) {
        const char c = html[i];
        if (!kStops[static_cast<unsigned char>(c)])
            continue;
        if (c == '>')
            return i + 1;
        // Only a quote that opens a value quotes: "<a href=x'y>" is no open quote. A value (an
        // address, a style) is passed over in one leap.
        if ((c == '"' || c == '\'') && (html[i - 1] == '=' || IsSpace(html[i - 1]))) {
            // The scan leaps to the closing quote, and the loop's ++i steps past it. An unclosed
            // quote takes the rest of the page: '<a title="x>' gives html.size().
            i = html.find(c, i + 1);
            if (i == std::string_view::npos)
                break;
        }
    }
    return html.size();
}

size_t EndTagStart(std::string_view html, size_t from, std::string_view name) {
    for (size_t at = html.find("</", from); at != std::string_view::npos;
         at = html.find("</", at + 2)) {
        // substr stops at the end of the page, so a short candidate simply fails the comparison
        // below.
        const std::string_view candidate = html.substr(at + 2, name.size());
        const size_t after = at + 2 + name.size();
        // The name must not go on: looking for "script" rejects "</scripts" because a letter or
        // digit follows, but accepts '>', a blank or the page's end.
        if (EqualIgnoringAsciiCase(candidate, name) &&
            (after >= html.size() || !std::isalnum(static_cast<unsigned char>(html[after]))))
            return at;
    }
    return html.size();
}

size_t MarkupDeclarationEnd(std::string_view html, size_t open) {
    if (open + 1 >= html.size() || (html[open + 1] != '!' && html[open + 1] != '?'))
        return std::string_view::npos;
    // A comment ends only at "-->", so "<!-- a > b -->" is read whole; declarations and
    // instructions end at the first '>'. When the end is missing, the rest of the page is
    // consumed.
    if (html.compare(open, 4, "<!--") == 0) {
        const size_t close = html.find("-->", open + 4);
        return close == std::string_view::npos ? html.size() : close + 3;
    }
    const size_t close = html.find('>', open);
    return close == std::string_view::npos ? html.size() : close + 1;
}

std::string AttributeValue(std::string_view tag, std::string_view name) {
    std::string value;
    bool found = false;
    // `tag` must begin with '<'. Starting at ReadTag's nameEnd keeps the element's own name from
    // being read as an attribute. Only the first attribute of that name counts; later ones are
    // ignored.
    ForEachAttribute(tag, ReadTag(tag, 0).nameEnd, tag.size(),
                     [&](std::string_view attribute, std::string_view attributeValue) {
                         if (!found && EqualIgnoringAsciiCase(attribute, name)) {
                             value = attributeValue;
                             found = true;
                         }
                     });
    return value;
}

// Sites name their navigation by element, role or class: <nav>, role="navigation",
// class="sphinxsidebar", "mobile-nav", "breadcrumbs", "toctree-wrapper"...
bool IsNavigation(const Tag& tag, std::string_view tagText) {
    if (tag.name == "nav" || tag.name == "footer")
        return true;
    // Roles are compared in upper case, so role="Navigation" matches too.
    const std::string role = UpperAscii(AttributeValue(tagText, "role"));
    if (role == "NAVIGATION" || role == "SEARCH" || role == "CONTENTINFO" || role == "BANNER")
        return true;
    static constexpr std::array<std::string_view, 12> kNames{
        "NAV",    "NAVBAR", "NAVIGATION", "SIDEBAR",    "SPHINXSIDEBAR", "MENU",
        "FOOTER", "TOC",    "TOCTREE",    "BREADCRUMB", "BREADCRUMBS",   "RELATED"};
    // Class and id are joined by a blank and cut below into runs of letters and digits.
    // "mobile-nav" yields "MOBILE" and "NAV" and matches, while "navigator" is one run and matches
    // nothing.
    const std::string names =
        UpperAscii(AttributeValue(tagText, "class") + " " + AttributeValue(tagText, "id"));
    std::string part;
    // i goes one past the end so that the last run is checked too. An empty run between two
    // separators is looked up as well, but it matches no name.
    for (size_t i = 0; i <= names.size(); ++i) {
        if (i < names.size() && std::isalnum(static_cast<unsigned char>(names[i]))) {
            part += names[i];
            continue;
        }
        if (std::find(kNames.begin(), kNames.end(), part) != kNames.end())
            return true;
        part.clear();
    }
    return false;
}

bool IsVoid(std::string_view name) {
    static constexpr std::array<std::string_view, 14> kVoid{
        "area",  "base", "br",   "col",   "embed",  "hr",    "img",
        "input", "link", "meta", "param", "source", "track", "wbr"};
    // The names are lower case, as ReadTag gives them, so a name with capitals is not found.
    return std::find(kVoid.begin(), kVoid.end(), name) != kVoid.end();
}

} // namespace paginor
