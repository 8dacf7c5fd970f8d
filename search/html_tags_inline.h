// IsSpace and ForEachAttribute, inline so that the reader of each attribute is.
#pragma once

#include <string>
#include <string_view>

namespace paginor {

inline bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

namespace html_tags_detail {

inline char LowerAsciiLetter(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

} // namespace html_tags_detail

template <typename Take>
void ForEachAttribute(std::string_view html, size_t from, size_t end, Take take) {
    if (end > 0 && end <= html.size() && html[end - 1] == '>')
        --end;
    std::string name;
    size_t pos = from;
    while (pos < end) {
        while (pos < end && (IsSpace(html[pos]) || html[pos] == '/'))
            ++pos;
        const size_t nameStart = pos;
        while (pos < end && !IsSpace(html[pos]) && html[pos] != '=' && html[pos] != '/')
            ++pos;
        if (pos == nameStart)
            break;
        name.assign(html.data() + nameStart, pos - nameStart);
        for (char& c : name)
            c = html_tags_detail::LowerAsciiLetter(c);
        while (pos < end && IsSpace(html[pos]))
            ++pos;
        if (pos >= end || html[pos] != '=') {
            take(std::string_view(name), std::string_view());
            continue;
        }
        ++pos;
        while (pos < end && IsSpace(html[pos]))
            ++pos;
        size_t valueStart = pos;
        size_t valueEnd;
        if (pos < end && (html[pos] == '"' || html[pos] == '\'')) {
            const char quote = html[pos];
            valueStart = pos + 1;
            valueEnd = html.find(quote, valueStart);
            if (valueEnd == std::string_view::npos || valueEnd > end)
                valueEnd = end;
            pos = valueEnd + 1;
        } else {
            while (pos < end && !IsSpace(html[pos]))
                ++pos;
            valueEnd = pos;
        }
        take(std::string_view(name), html.substr(valueStart, valueEnd - valueStart));
    }
}

} // namespace paginor
