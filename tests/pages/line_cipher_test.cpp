/*
 * Fixes the line cipher's rules. Each output byte is 255 minus the plain byte plus a shift taken
 * from the 38-character key, and the key position restarts at every call. As a result, enciphering
 * twice gives the text back, and deciphering undoes enciphering for any bytes. The tests also
 * check that no printable byte, tab or UTF-8 byte ever becomes CR or LF at any key position. Last,
 * EncipheredValueProblem must name the plain values whose enciphered form a settings file cannot
 * hold.
 */
#include "line_cipher.h"

#include <gtest/gtest.h>
#include <random>

namespace paginor {
namespace {

unsigned Shift(size_t position) {
    // The key character at position mod 38, shifted right by 2. Characters from ' ' (32) to '7'
    // (55) give shifts from 8 to 13.
    return static_cast<unsigned char>(CipherKeyText[position % 38]) >> 2;
}

TEST(LineCipher, KeyIsThirtyEightPrintableCharacters) {
    ASSERT_EQ(CipherKeyText.size(), 38u);
    for (char c : CipherKeyText)
        EXPECT_TRUE(c >= ' ' && c <= '7') << c;
}

TEST(LineCipher, ComplementPlusKeyShiftRestartingEvery38Bytes) {
    const std::string plain(80, 'A');
    const std::string out = EncipherLine(plain);
    ASSERT_EQ(out.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_EQ(static_cast<unsigned char>(out[i]), (255 - 'A' + Shift(i)) % 256) << i;
    EXPECT_EQ(out[38], out[0]);                     // byte 39 uses key byte 1 again
    EXPECT_EQ(EncipherLine("A"), out.substr(0, 1)); // every call starts at key byte 1
}

TEST(LineCipher, RoundTripsEveryByteString) {
    EXPECT_EQ(EncipherLine(""), "");
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // The fixed seed 7 makes the random texts the same on every run; their lengths run from 0 to
    // 199.
    std::mt19937 random(7);
    std::vector<std::string> texts = {all, all + all, "Hello, world", std::string(1, '\0')};
    for (int n = 0; n < 50; ++n) {
        std::string text(random() % 200, '\0');
        for (char& c : text)
            c = static_cast<char>(random());
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        EXPECT_EQ(DecipherLine(EncipherLine(text)), text);
        EXPECT_EQ(EncipherLine(EncipherLine(text)), text);
    }
}

TEST(LineCipher, TextNeverEnciphersToALineEnd) {
    // Every byte of printable ASCII, tab and valid UTF-8, at every key position.
    for (int b = 9; b <= 0xF4; ++b) {
        if (b > 13 && b < 32)
            continue;
        for (size_t position = 0; position < 38; ++position) {
            // The filler bytes put b at key position `position`.
            const std::string line = std::string(position, 'x') + static_cast<char>(b);
            const char out = EncipherLine(line).back();
            EXPECT_NE(out, '\r') << b << " at " << position;
            EXPECT_NE(out, '\n') << b << " at " << position;
        }
    }
}

TEST(LineCipher, ValuesThatASettingsFileCannotCarryBack) {
    // Deciphering the wanted enciphered form gives the plain value that produces it.
    const std::vector<std::pair<std::string, bool>> enciphered = {{"abc", true},
                                                                  {"a b", true},
                                                                  {"", true},
                                                                  {" abc", false},
                                                                  {"abc ", false},
                                                                  {"\"abc", false},
                                                                  {"abc'", false},
                                                                  {"\tabc", false},
                                                                  {"a[b", false},
                                                                  {"a]b", false},
                                                                  {"a\rb", false},
                                                                  {"a\nb", false},
                                                                  {std::string(1023, 'a'), true},
                                                                  {std::string(1024, 'a'), false}};
    // Each form is deciphered to the plain value that enciphers to it. Leading or trailing spaces,
    // a leading quote or tab, a trailing apostrophe, brackets, CR or LF and lengths from 1024 up
    // are refused, while 1023 bytes pass.
    for (const auto& [form, storable] : enciphered)
        EXPECT_EQ(EncipheredValueProblem(DecipherLine(form)).empty(), storable) << form;
    // Non-ASCII letters, spaces and punctuation in a plain value raise no problem.
    EXPECT_EQ(EncipheredValueProblem("Passwört 123!"), "");
}

} // namespace
} // namespace paginor
