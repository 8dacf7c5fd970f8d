/*
 * Checks the text helpers on edge cases: taking the name after a path separator, stripping quotes
 * and trimming, ASCII-only case changes and comparisons, a case-insensitive substring search, and
 * escaping bytes that could steer a terminal. Each test feeds fixed inputs and compares them with
 * the exact expected string.
 */
#include "text.h"

#include <gtest/gtest.h>

namespace paginor {
namespace {

TEST(Text, FilePart) {
    // The part after the last '\', '/' or ':' is taken. A trailing separator gives an empty
    // result, and a 300-byte name is cut to 255 bytes.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\Art\\back.bmp", "back.bmp"},
        {"/home/a/b/c.gif", "c.gif"},
        {"C:x.gif", "x.gif"},
        {"plain.htm", "plain.htm"},
        {"dir/", ""},
        {"", ""},
        {"a\\b/c:d", "d"},
        {"/" + std::string(300, 'n'), std::string(255, 'n')}};
    for (const auto& [name, part] : cases)
        EXPECT_EQ(FilePart(name), part) << name;
}

TEST(Text, TrimsAndQuotes) {
    EXPECT_EQ(StripQuotes("\"C:\\a b\\c.gif\""), "C:\\a b\\c.gif");
    // Every quote is removed, not just those at the ends.
    EXPECT_EQ(StripQuotes("a\"b\"\"c"), "abc");
    // TrimSpaces removes only spaces, so the tab stays. TrimBlanks also removes tabs, line ends
    // and the control byte 0x01.
    EXPECT_EQ(TrimSpaces("  a b \t "), "a b \t");
    EXPECT_EQ(TrimSpaces("\t a "), "\t a");
    EXPECT_EQ(TrimBlanks(" \t\r\na b\x01 "), "a b");
    EXPECT_EQ(TrimBlanks(" \t "), "");
}

TEST(Text, CaseRulesTouchAsciiLettersOnly) {
    // Only A-Z and a-z change case. Bytes above 0x7F and signs such as '[' stay as they are.
    EXPECT_EQ(UpperAscii("abz[\xE9]AZ"), "ABZ[\xE9]AZ");
    EXPECT_EQ(LowerAscii("ABZ\xC9"), "abz\xC9");
    EXPECT_TRUE(EqualIgnoringAsciiCase("Security", "SECURITY"));
    EXPECT_FALSE(EqualIgnoringAsciiCase("\xE9", "\xC9"));
    EXPECT_FALSE(EqualIgnoringAsciiCase("ab", "abc"));
}

// The search moves on by more than a byte: what it passes over must not hold the part.
TEST(Text, ContainsIgnoringAsciiCase) {
    struct Case {
        const char* text;
        const char* part;
        bool holds;
    };
    // "aaaab" and "abab-ababc" hold the part only after a false start, so a search that skips too
    // far would miss them. An empty part counts as held by empty text.
    for (const Case& c : {
             Case{"<FrameSet cols=2>", "FRAMESET", true},
             Case{"a frameset", "FRAMESET", true},
             Case{"framesetx", "FRAMESET", true},
             Case{"FRAMESE FRAMES ET", "FRAMESET", false},
             Case{"aaaab", "AAAB", true},
             Case{"abab-ababc", "ABABC", true},
             Case{"\xE9t\xE9", "\xC9T\xC9", false},
             Case{"SET", "FRAMESET", false},
             Case{"", "", true},
         }) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.part);
        EXPECT_EQ(ContainsIgnoringAsciiCase(c.text, c.part), c.holds);
    }
}

TEST(Text, EscapeControlsKeepsTextAndEscapesWhatSteersATerminal) {
    // Well-formed multi-byte text passes through unchanged. Control bytes, the bytes of broken or
    // overlong sequences and some format characters are each written as \x followed by two
    // lowercase hex digits, while the characters in the last case are kept.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"books/html/Index.html", "books/html/Index.html"},
        {"C:\\books\\a b.html", "C:\\books\\a b.html"},
        {"\xc3\x9c bersicht \xe2\x82\xac \xf0\x9f\x93\x96",
         "\xc3\x9c bersicht \xe2\x82\xac \xf0\x9f\x93\x96"},
        {"a\nfake line", "a\\x0afake line"},
        {"\x1b[2Jcls\r\t\x7f", "\\x1b[2Jcls\\x0d\\x09\\x7f"},
        {std::string("zero\0byte", 9), "zero\\x00byte"},
        {"c1 \xc2\x9b control", "c1 \\xc2\\x9b control"},
        {"lone \x9b and cut \xe2\x82", "lone \\x9b and cut \\xe2\\x82"},
        {"overlong \xc0\xaf and surrogate \xed\xa0\x80",
         "overlong \\xc0\\xaf and surrogate \\xed\\xa0\\x80"},
        {"invoice\xe2\x80\xaelmth.exe", "invoice\\xe2\\x80\\xaelmth.exe"},
        {"\xe2\x81\xa6isolate\xe2\x81\xa9 \xe2\x80\x8f \xd8\x9c",
         "\\xe2\\x81\\xa6isolate\\xe2\\x81\\xa9 \\xe2\\x80\\x8f \\xd8\\x9c"},
        {"kept: \xe2\x80\x8d \xe2\x80\xaf \xe2\x81\xa0",
         "kept: \xe2\x80\x8d \xe2\x80\xaf \xe2\x81\xa0"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(EscapeControls(text), shown) << shown;
}

} // namespace
} // namespace paginor
