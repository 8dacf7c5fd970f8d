// Small text rules shared by the compiler and the viewer. Texts are byte strings.
#pragma once

#include <string>
#include <string_view>

namespace paginor {

// Removes every double-quote character.
std::string StripQuotes(std::string_view text);

// Removes the space character (32) only, at both ends; tabs stay.
std::string TrimSpaces(std::string_view text);

// Removes spaces and control characters (bytes 0 to 32) at both ends.
std::string TrimBlanks(std::string_view text);

// Letters a to z become capitals (or the reverse); every other byte stays as it is.
std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);

// Equal after UpperAscii on both sides.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

// For sets and maps of names alike but for the letter case of A to Z, without a copy of each.
struct AsciiCaseHash {
    size_t operator()(std::string_view text) const;
};
struct AsciiCaseEqual {
    bool operator()(std::string_view a, std::string_view b) const {
        return EqualIgnoringAsciiCase(a, b);
    }
};

bool Contains(std::string_view text, std::string_view part);
// Contains after UpperAscii on both sides, without a copy of the text.
bool ContainsIgnoringAsciiCase(std::string_view text, std::string_view part);

// The text with every byte that could steer a terminal written as \xNN: control characters
// (bytes 0 to 31 and 127), the C1 controls in UTF-8 (U+0080 to U+009F), the bidirectional
// controls (U+202E and its kin) and bytes that are no part of valid UTF-8. A name shown this way
// cannot forge a line, send escape codes or show its end backwards.
std::string EscapeControls(std::string_view text);

// Each byte as two lower-case hexadecimal digits.
std::string HexText(std::string_view bytes);

// The value of a hexadecimal digit in either case; -1 for any other byte.
int HexDigitValue(char c);

// Every "%" followed by two hexadecimal digits becomes the byte they give, as in addresses.
std::string PercentDecoded(std::string_view text);

// The part of a name after its last '/', ':' or '\', at most 255 characters.
std::string FilePart(std::string_view name);

} // namespace paginor
