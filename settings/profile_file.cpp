/*
 * Parses a profile file once into a map of upper-case section and key names, then answers string
 * and integer reads from that map. The constructor walks the lines: a line starting with '[' opens
 * a section, a line with '=' inside an open section adds a key, and any other line is skipped.
 * ReadInteger reads through ReadString and parses the text itself.
 */
#include "profile_file.h"

#include "files.h"
#include "page_files.h"
#include "text.h"

#include <optional>

namespace paginor {

namespace {

constexpr size_t kLongestValue = 1023;

// A text of only tabs and spaces gives the empty text; otherwise the span from the first to the
// last other character.
std::string TrimTabsAndSpaces(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// More than ten digits are refused before any arithmetic, which keeps the value inside int64_t;
// callers check the 32-bit range. Hex letters match in either case through the OR with 0x20.
std::optional<int64_t> ParseDigits(std::string_view digits, int base) {
    if (digits.empty() || digits.size() > 10)
        return std::nullopt;
    int64_t value = 0;
    for (char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && (c | 0x20) >= 'a' && (c | 0x20) <= 'f')
            digit = (c | 0x20) - 'a' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * base + digit;
    }
    return value;
}

// Decimal is checked as signed, so "-2147483648" parses and "2147483648" fails, while hexadecimal
// is only held to 32 bits and wraps: "0xFFFFFFFF" gives -1. "0x" alone falls to the decimal branch
// and fails at 'x'.
std::optional<int32_t> ParseNumber(std::string_view text) {
    std::optional<int64_t> value;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        value = ParseDigits(text.substr(2), 16);
    } else if (!text.empty() && text[0] == '$') {
        value = ParseDigits(text.substr(1), 16);
    } else {
        const bool negative = !text.empty() && text[0] == '-';
        const bool sign = !text.empty() && (text[0] == '-' || text[0] == '+');
        value = ParseDigits(text.substr(sign ? 1 : 0), 10);
        if (value && negative)
            value = -*value;
        if (value && (*value < INT32_MIN || *value > INT32_MAX))
            return std::nullopt;
    }
    if (!value || *value > UINT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(static_cast<uint32_t>(*value)); // hexadecimal wraps to 32 bits
}

} // namespace

ProfileFile::ProfileFile(const std::string& fileName) {
    std::string bytes;
    try {
        bytes = ReadFileBytes(fileName);
    } catch (const FileError&) {
        return; // a missing file gives every default
    }
    // Stays null until a first header, so pairs before any header and under a repeated section
    // name are dropped.
    std::map<std::string, std::string>* section = nullptr;
    for (const std::string& raw : SplitPageLines(bytes, LineEnds::Any)) {
        const std::string line = TrimTabsAndSpaces(raw);
        if (!line.empty() && line[0] == '[') {
            // A header with no ']' takes the rest of the line as its name: "[ window" becomes
            // "WINDOW".
            const size_t close = line.find(']');
            const std::string name = UpperAscii(TrimTabsAndSpaces(
                line.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
            // Only the first section of a name counts; later ones are never reached.
            const auto [at, added] = sections_.try_emplace(name);
            section = added ? &at->second : nullptr;
            continue;
        }
        const size_t equals = line.find('=');
        if (!section || equals == std::string::npos)
            continue;
        // Quotes come off only when the same kind opens and closes: 'abc' gives abc, but 'abc"
        // stays as written. The cut to kLongestValue bytes comes after unquoting.
        std::string value = TrimTabsAndSpaces(line.substr(equals + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        // try_emplace keeps the first occurrence of a key and ignores later ones.
        section->try_emplace(UpperAscii(TrimTabsAndSpaces(line.substr(0, equals))),
                             value.substr(0, kLongestValue));
    }
}

std::string ProfileFile::ReadString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue) const {
    const auto found = sections_.find(UpperAscii(section));
    if (found == sections_.end())
        return defaultValue;
    const auto value = found->second.find(UpperAscii(key));
    return value == found->second.end() ? defaultValue : value->second;
}

int32_t ProfileFile::ReadInteger(const std::string& section, const std::string& key,
                                 int32_t defaultValue) const {
    // A missing key reads as the empty text, which ParseNumber refuses, so it gives defaultValue.
    const std::string text = ReadString(section, key, "");
    return ParseNumber(text).value_or(defaultValue);
}

} // namespace paginor
