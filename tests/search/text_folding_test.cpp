/*
 * Tests the text folding used for search matching. FoldText lowercases text and strips accents,
 * and turns some letters into two (ß into ss, Æ into ae). It leaves punctuation, dashes and CJK
 * characters as they are. WordReader is checked for where it splits words and for the folded form
 * it gives, and WrittenLengthOfFoldedPrefix for mapping a length in folded text back to bytes of
 * the written text.
 */
#include "text_folding.h"

#include <gtest/gtest.h>
#include <vector>

namespace paginor {
namespace {

TEST(FoldText, FoldsCaseAndAccentsAsAReaderExpects) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Caf\u00e9 CAF\u00c9", "cafe cafe"},
        {"Stra\u00dfe \u00c6on \u0152uvre \u00d8re \u0141\u00f3d\u017a",
         "strasse aeon oeuvre ore lodz"},
        {"cafe\u0301", "cafe"},                                                 // combining accent
        {"\u1EBF", "e"},                                                        // Vietnamese ế
        {"\u0386\u039b\u03a6\u0391 \u03c2", "\u03b1\u03bb\u03c6\u03b1 \u03c3"}, // Greek
        {"\u041f\u0420\u0418\u0412\u0415\u0422 \u0419",
         "\u043f\u0440\u0438\u0432\u0435\u0442 \u0439"},
        {"x = 1; \u2014 \u6771", "x = 1; \u2014 \u6771"}, // the rest stays
    };
    // Each failure is labelled with its input text, so the failing pair can be found in the table.
    for (const auto& [text, folded] : cases)
        EXPECT_EQ(FoldText(text), folded) << text;
}

// Renders each word as "written=folded", where the written part is the input's bytes from begin()
// to end(). One string then checks both the byte span and the fold.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    for (WordReader reader(text); reader.Next();)
        words.push_back(text.substr(reader.begin(), reader.end() - reader.begin()) + "=" +
                        reader.folded());
    return words;
}

TEST(WordReader, SplitsAtEverythingButLettersAndDigits) {
    EXPECT_EQ(Words("os.path.join(a_b2)"),
              (std::vector<std::string>{"os=os", "path=path", "join=join", "a=a", "b2=b2"}));
    EXPECT_EQ(Words("\u00ab Na\u00efve\u2019s \u00bb caf\u00e9\u00a0bar"),
              (std::vector<std::string>{"Na\u00efve=naive", "s=s", "caf\u00e9=cafe", "bar=bar"}));
    // Chinese and Japanese put no blanks between words: each character stands alone.
    EXPECT_EQ(Words("\u6771\u4eac abc"),
              (std::vector<std::string>{"\u6771=\u6771", "\u4eac=\u4eac", "abc=abc"}));
    // A combining accent with no letter before it forms no word of its own, so only "x" is found.
    EXPECT_EQ(Words("\u0301x"), (std::vector<std::string>{"x=x"}));
    EXPECT_TRUE(Words(" -- ").empty());
}

TEST(WrittenLengthOfFoldedPrefix, CoversTheCharactersAFoldedPrefixCameFrom) {
    // Lengths are in bytes: the 4 folded bytes "cafe" map back to "Café", which is 5 bytes in
    // UTF-8 because é takes two.
    EXPECT_EQ(WrittenLengthOfFoldedPrefix("Caf\u00e9s", 4), std::string("Caf\u00e9").size());
    // "Straße" folds to "strasse". The 5 folded bytes "stras" end inside the expansion of ß, and
    // the result covers the whole ß: "Straß", 6 bytes.
    EXPECT_EQ(WrittenLengthOfFoldedPrefix("Stra\u00dfe", 5), std::string("Stra\u00df").size());
    // A prefix longer than the folded word gives the whole written word, 4 bytes.
    EXPECT_EQ(WrittenLengthOfFoldedPrefix("word", 9), 4u);
}

} // namespace
} // namespace paginor
