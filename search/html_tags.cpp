#include "html_tags.h"

#include "text.h"

namespace paginor {

using html_tags_detail::IsSpace;

namespace {

bool IsAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

bool StartsTag(std::string_view html, size_t pos) {
    size_t next = pos + 1;
    if (next < html.size() && html[next] == '/')
        ++next;
    return next < html.size() && std::isalpha(static_cast<unsigned char>(html[next]));
}

Tag ReadTag(std::string_view html, size_t open) {
    using html_tags_detail::LowerAsciiLetter;
    Tag tag;
    size_t i = open + 1;
    if (html[i] == '/') {
        tag.closing = true;
        ++i;
    }
    const size_t start = i;
    while (i < html.size() && (IsAsciiAlnum(html[i]) || html[i] == '-' || html[i] == ':'))
        ++i;
    tag.name.assign(html.data() + start, i - start);
    for (char& c : tag.name)
        c = LowerAsciiLetter(c);
    tag.nameEnd = i;
    return tag;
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

size_t MarkupDeclarationEnd(std::string_view html, size_t open) {
    if (open + 1 >= html.size() || (html[open + 1] != '!' && html[open + 1] != '?'))
        return std::string_view::npos;
    if (html.compare(open, 4, "<!--") == 0) {
        const size_t close = html.find("-->", open + 4);
        return close == std::string_view::npos ? html.size() : close + 3;
    }
    if (html.compare(open, 2, "<!") == 0 || html.compare(open, 2, "<?") == 0) {
        const size_t close = html.find('>', open);
        return close == std::string_view::npos ? html.size() : close + 1;
    }
    return std::string_view::npos;
}

} // namespace paginor
