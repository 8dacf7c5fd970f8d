#include "html_tags.h"

#include "text.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace paginor {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsHiddenRawText(std::string_view name) {
    return name == "script" || name == "style" || name == "noscript" || name == "template" ||
           name == "xmp" || name == "iframe" || name == "noembed" || name == "noframes";
}

size_t TagEnd(std::string_view html, size_t open) {
    char quote = 0;
    for (size_t i = open + 1; i < html.size(); ++i) {
        const char c = html[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            // Only a quote that opens a value quotes: "<a href=x'y>" is no open quote.
            if (html[i - 1] == '=' || IsSpace(html[i - 1]))
                quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return html.size();
}

size_t EndTagStart(std::string_view html, size_t from, std::string_view name) {
    for (size_t at = html.find("</", from); at != std::string_view::npos;
         at = html.find("</", at + 2)) {
        const std::string_view candidate = html.substr(at + 2, name.size());
        const size_t after = at + 2 + name.size();
        if (EqualIgnoringAsciiCase(candidate, name) &&
            (after >= html.size() || !std::isalnum(static_cast<unsigned char>(html[after]))))
            return at;
    }
    return html.size();
}

Tag ReadTag(std::string_view html, size_t open) {
    Tag tag;
    size_t i = open + 1;
    if (html[i] == '/') {
        tag.closing = true;
        ++i;
    }
    while (i < html.size() &&
           (std::isalnum(static_cast<unsigned char>(html[i])) || html[i] == '-' || html[i] == ':'))
        tag.name += static_cast<char>(std::tolower(static_cast<unsigned char>(html[i++])));
    return tag;
}

bool StartsTag(std::string_view html, size_t pos) {
    size_t next = pos + 1;
    if (next < html.size() && html[next] == '/')
        ++next;
    return next < html.size() && std::isalpha(static_cast<unsigned char>(html[next]));
}

std::string AttributeValue(std::string_view tag, std::string_view name) {
    size_t i = 1;
    while (i < tag.size() && !IsSpace(tag[i]) && tag[i] != '>' && tag[i] != '/')
        ++i;
    while (i < tag.size()) {
        while (i < tag.size() && (IsSpace(tag[i]) || tag[i] == '/'))
            ++i;
        const size_t nameStart = i;
        while (i < tag.size() && !IsSpace(tag[i]) && tag[i] != '=' && tag[i] != '>')
            ++i;
        const std::string_view attribute = tag.substr(nameStart, i - nameStart);
        if (attribute.empty())
            return {};
        while (i < tag.size() && IsSpace(tag[i]))
            ++i;
        std::string_view value;
        if (i < tag.size() && tag[i] == '=') {
            ++i;
            while (i < tag.size() && IsSpace(tag[i]))
                ++i;
            if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
                const char quote = tag[i++];
                const size_t close = std::min(tag.find(quote, i), tag.size());
                value = tag.substr(i, close - i);
                i = close + 1;
            } else {
                const size_t valueStart = i;
                while (i < tag.size() && !IsSpace(tag[i]) && tag[i] != '>')
                    ++i;
                value = tag.substr(valueStart, i - valueStart);
            }
        }
        if (EqualIgnoringAsciiCase(attribute, name))
            return std::string(value);
    }
    return {};
}

// Sites name their navigation by element, role or class: <nav>, role="navigation",
// class="sphinxsidebar", "mobile-nav", "breadcrumbs", "toctree-wrapper"...
bool IsNavigation(const Tag& tag, std::string_view tagText) {
    if (tag.name == "nav" || tag.name == "footer")
        return true;
    const std::string role = UpperAscii(AttributeValue(tagText, "role"));
    if (role == "NAVIGATION" || role == "SEARCH" || role == "CONTENTINFO" || role == "BANNER")
        return true;
    static constexpr std::array<std::string_view, 12> kNames{
        "NAV",    "NAVBAR", "NAVIGATION", "SIDEBAR",    "SPHINXSIDEBAR", "MENU",
        "FOOTER", "TOC",    "TOCTREE",    "BREADCRUMB", "BREADCRUMBS",   "RELATED"};
    const std::string names =
        UpperAscii(AttributeValue(tagText, "class") + " " + AttributeValue(tagText, "id"));
    std::string part;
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
    return std::find(kVoid.begin(), kVoid.end(), name) != kVoid.end();
}

} // namespace paginor
