#include "text.h"

#include <algorithm>
#include <array>

namespace paginor {

namespace {

char UpperByte(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char LowerByte(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

template <typename Pred> std::string TrimIf(std::string_view text, Pred trimmed) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && trimmed(text[first]))
        ++first;
    while (last > first && trimmed(text[last - 1]))
        --last;
    return std::string(text.substr(first, last - first));
}

} // namespace

std::string StripQuotes(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(result),
                 [](char c) { return c != '"'; });
    return result;
}

std::string TrimSpaces(std::string_view text) {
    return TrimIf(text, [](char c) { return c == ' '; });
}

std::string TrimBlanks(std::string_view text) {
    return TrimIf(text, IsBlank);
}

std::string UpperAscii(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), UpperByte);
    return result;
}

std::string LowerAscii(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), LowerByte);
    return result;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return UpperByte(x) == UpperByte(y);
           });
}

size_t AsciiCaseHash::operator()(std::string_view text) const {
    size_t hash = 14695981039346656037u; // FNV-1a
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char>(UpperByte(c))) * 1099511628211u;
    return hash;
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Horspool's search: the last byte under the window tells how far the part can move on.
bool ContainsIgnoringAsciiCase(std::string_view text, std::string_view part) {
    if (part.empty())
        return true;
    // Both letter cases have their skip, so that the loop looks a byte up as it stands.
    std::array<size_t, 256> skip;
    skip.fill(part.size());
    for (size_t i = 0; i + 1 < part.size(); ++i)
        for (const char c : {UpperByte(part[i]), LowerByte(part[i])})
            skip[static_cast<unsigned char>(c)] = part.size() - 1 - i;
    // The first byte is compared before the rest: the last byte alone often matches in text.
    const char first = UpperByte(part[0]);
    for (size_t at = 0; at + part.size() <= text.size();
         at += skip[static_cast<unsigned char>(text[at + part.size() - 1])])
        if (UpperByte(text[at]) == first &&
            EqualIgnoringAsciiCase(text.substr(at, part.size()), part))
            return true;
    return false;
}

namespace {

// The length of the valid UTF-8 sequence of a character above 127 at `at`, or 0.
size_t Utf8SequenceLength(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) {
        return static_cast<unsigned char>(text[i]);
    };
    const unsigned char lead = byte(at);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xbf; // the range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    if (text.size() - at < length || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xbf)
            return 0;
    // U+0080 to U+009F: the C1 controls.
    if (lead == 0xc2 && byte(at + 1) <= 0x9f)
        return 0;
    // The bidirectional controls, which turn the text after them around on screen: U+061C,
    // U+200E and U+200F, U+202A to U+202E, U+2066 to U+2069.
    if ((lead == 0xd8 && byte(at + 1) == 0x9c) ||
        (lead == 0xe2 && byte(at + 1) == 0x80 &&
         (byte(at + 2) == 0x8e || byte(at + 2) == 0x8f ||
          (byte(at + 2) >= 0xaa && byte(at + 2) <= 0xae))) ||
        (lead == 0xe2 && byte(at + 1) == 0x81 && byte(at + 2) >= 0xa6 && byte(at + 2) <= 0xa9))
        return 0;
    return length;
}

} // namespace

std::string HexText(std::string_view bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

std::string EscapeControls(std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t length =
            c < 0x80 ? (c >= 0x20 && c != 0x7f ? 1 : 0) : Utf8SequenceLength(text, i);
        if (length > 0) {
            shown.append(text.substr(i, length));
            i += length;
            continue;
        }
        shown += "\\x";
        shown += kHex[c >> 4];
        shown += kHex[c & 0xf];
        ++i;
    }
    return shown;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string PercentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
            HexDigitValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string FilePart(std::string_view name) {
    const size_t cut = name.find_last_of("/:\\");
    const std::string_view part = cut == std::string_view::npos ? name : name.substr(cut + 1);
    return std::string(part.substr(0, 255));
}

} // namespace paginor
