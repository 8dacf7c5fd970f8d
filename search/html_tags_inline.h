// IsSpace and ForEachAttribute, inline so that the reader of each attribute is.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace paginor {

inline bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

inline bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool IsAsciiLetterOrDigit(char c) {
    return IsAsciiLetter(c) || (c >= '0' && c <= '9');
}

inline bool StartsTag(std::string_view html, size_t pos) {
    size_t next = pos + 1;
    if (next < html.size() && html[next] == '/')
        ++next;
    return next < html.size() && IsAsciiLetter(html[next]);
}

namespace html_tags_detail {

// What ends an attribute's name: white space, '=' and '/'.
inline constexpr std::array<bool, 256> kNameStops = [] {
    std::array<bool, 256> stops{};
    for (const char c : {' ', '\t', '\n', '\r', '\f', '=', '/'})
        stops[static_cast<unsigned char>(c)] = true;
    return stops;
}();

// What ends an attribute's name in a walk that looks for the tag's end too: '>', and a capital
// letter, which that walk leaves to the two.
inline constexpr std::array<bool, 256> kWalkStops = [] {
    std::array<bool, 256> stops = kNameStops;
    stops['>'] = true;
    for (char c = 'A'; c <= 'Z'; ++c)
        stops[static_cast<unsigned char>(c)] = true;
    return stops;
}();

inline char LowerAsciiLetter(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

} // namespace html_tags_detail

inline std::string_view TagNameAt(std::string_view html, size_t open) {
    size_t i = open + 1;
    while (i < html.size() && (IsAsciiLetterOrDigit(html[i]) || html[i] == '-' || html[i] == ':'))
        ++i;
    return html.substr(open + 1, i - open - 1);
}

template <typename Take>
void ForEachAttribute(std::string_view html, size_t from, size_t end, Take take) {
    if (end > 0 && end <= html.size() && html[end - 1] == '>')
        --end;
    std::string lowered; // a name written with capitals, in lower case
    size_t pos = from;
    while (pos < end) {
        while (pos < end && (IsSpace(html[pos]) || html[pos] == '/'))
            ++pos;
        const size_t nameStart = pos;
        while (pos < end && !html_tags_detail::kNameStops[static_cast<unsigned char>(html[pos])])
            ++pos;
        if (pos == nameStart)
            break;
        std::string_view name = html.substr(nameStart, pos - nameStart);
        // Names are nearly always written in lower case: copied only when they are not.
        if (std::any_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
            lowered.assign(name);
            for (char& c : lowered)
                c = html_tags_detail::LowerAsciiLetter(c);
            name = lowered;
        }
        while (pos < end && IsSpace(html[pos]))
            ++pos;
        if (pos >= end || html[pos] != '=') {
            take(name, std::string_view());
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
        take(name, html.substr(valueStart, valueEnd - valueStart));
    }
}

template <typename Take>
size_t ForEachAttributeToTagEnd(std::string_view html, size_t open, size_t from, Take take) {
    using html_tags_detail::kWalkStops;
    // Where the names and values lie: left unset until found, as most tags have one or two.
    struct Attribute {
        size_t name, nameSize, value, valueSize; // value npos: none
    };
    constexpr size_t kMost = 24;
    Attribute found[kMost];
    size_t count = 0;
    // Two walks, for what the one below does not read as they do.
    const auto apart = [&] {
        const size_t end = TagEnd(html, open);
        ForEachAttribute(html, from, end, take);
        return end;
    };
    const size_t size = html.size();
    size_t pos = from;
    for (;;) {
        while (pos < size && (IsSpace(html[pos]) || html[pos] == '/'))
            ++pos;
        if (pos >= size || count == kMost)
            return apart();
        if (html[pos] == '>')
            break;
        // A quote where a name begins opens a quoted run for the tag's end only, and a name
        // that begins with '=' ends the attributes but not the tag.
        if (html[pos] == '"' || html[pos] == '\'' || html[pos] == '=')
            return apart();
        const size_t nameStart = pos;
        while (pos < size && !kWalkStops[static_cast<unsigned char>(html[pos])])
            ++pos;
        if (pos < size && html[pos] >= 'A' && html[pos] <= 'Z')
            return apart();
        const size_t nameSize = pos - nameStart;
        while (pos < size && IsSpace(html[pos]))
            ++pos;
        if (pos >= size)
            return apart();
        if (html[pos] != '=') {
            found[count++] = {nameStart, nameSize, std::string_view::npos, 0};
            continue;
        }
        ++pos;
        while (pos < size && IsSpace(html[pos]))
            ++pos;
        if (pos >= size)
            return apart();
        if (html[pos] == '"' || html[pos] == '\'') {
            const size_t valueEnd = html.find(html[pos], pos + 1);
            if (valueEnd == std::string_view::npos)
                return apart();
            found[count++] = {nameStart, nameSize, pos + 1, valueEnd - pos - 1};
            pos = valueEnd + 1;
        } else {
            const size_t valueStart = pos;
            while (pos < size && !IsSpace(html[pos]) && html[pos] != '>')
                ++pos;
            found[count++] = {nameStart, nameSize, valueStart, pos - valueStart};
        }
    }
    for (size_t i = 0; i < count; ++i) {
        const Attribute& at = found[i];
        take(html.substr(at.name, at.nameSize), at.value == std::string_view::npos
                                                    ? std::string_view()
                                                    : html.substr(at.value, at.valueSize));
    }
    return pos + 1;
}

} // namespace paginor
