/*
 * Folds text for search. ASCII capitals become lower case, and characters in the four tabled
 * ranges take the form their entry gives. Characters from U+0300 up to U+0370 are dropped, and all
 * others are kept as they are. The range texts are parsed into FoldTable once, and FoldingOf finds
 * a character's entry. IsWordCharacter uses the same entries, plus blocks of punctuation, to
 * decide what belongs to a word. WordReader::Next walks a text word by word with it.
 * WrittenLengthOfFoldedPrefix maps a length in the folded form back to bytes of the word as
 * written.
 */
#include "text_folding.h"

#include "utf8.h"

#include <array>
#include <vector>

namespace paginor {

namespace {

// Each range lists its characters' folded forms, separated by blanks: "-" for a letter that
// folds to itself, "." for a character that is no letter.
struct FoldRange {
    // Half-open: `first` is in the range, `end` is not.
    char32_t first;
    char32_t end;
    // Forms follow one another from `first` on, one per character; a character past the last
    // listed form gets no entry from FoldingOf.
    std::string_view forms;
};

// Cyrillic letters keep their diacritics (й is a letter of its own there); only case folds.
constexpr std::array<FoldRange, 4> kFoldRanges{{
    // U+00C0 to U+024F
    {0xC0, 0x250,
     "a a a a a a ae c e e e e i i i i d n o o o o o . o u u u u y th ss a a a a a a ae c "
     "e e e e i i i i d n o o o o o . o u u u u y th y a a a a a a c c c c c c c c d d d d "
     "e e e e e e e e e e g g g g g g g g h h h h i i i i i i i i i i ij ij j j k k k l l "
     "l l l l l l l l n n n n n n ʼn n n o o o o o o oe oe r r r r r r s s s s s s s s t "
     "t t t t t u u u u u u u u u u u u w w y y y z z z z z z s b b ƃ - ƅ - ɔ c c ɖ d "
     "d d - ǝ ə ɛ f f g ɣ - ɩ i k k l - ɯ ɲ - ɵ o o oi oi p p ʀ ƨ - ʃ - - t t "
     "ʈ u u ʊ ʋ y y z z ʒ ƹ - - - ƽ - - - - - - - dz dz dz lj lj lj nj nj nj a a i i "
     "o o u u u u u u u u u u - a a a a ae ae g g g g k k o o o o ʒ ʒ j dz dz dz g g ƕ "
     "ƿ n n a a ae ae o o a a a a e e e e i i i i o o o o r r r r u u u u s s t t ȝ - h "
     "h ƞ - ȣ - z z a a e e o o o o o o o o y y - - - - - - ⱥ c c l ⱦ - - ɂ - b ʉ "
     "ʌ e e j j ɋ - r r y y"},
    // U+0370 to U+03FF
    {0x370, 0x400,
     "ͱ - ͳ - ʹ . ͷ - . . - - - - . ϳ . . . . . . α . ε η ι . ο . υ ω ι α β "
     "γ δ ε ζ η θ ι κ λ μ ν ξ ο π ρ . σ τ υ φ χ ψ ω ι υ α ε η "
     "ι υ - - - - - - - - - - - - - - - - - σ - - - - - - - ι υ ο υ ω ϗ β θ υ "
     "υ υ φ π - ϙ - ϛ - ϝ - ϟ - ϡ - ϣ - ϥ - ϧ - ϩ - ϫ - ϭ - ϯ - κ ρ σ - "
     "θ ε . ϸ - σ ϻ - - ͻ ͼ ͽ"},
    // U+0400 to U+052F
    {0x400, 0x530,
     "ѐ ё ђ ѓ є ѕ і ї ј љ њ ћ ќ ѝ ў џ а б в г д е ж з и й к л "
     "м н о п р с т у ф х ц ч ш щ ъ ы ь э ю я - - - - - - - - - - - - "
     "- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - ѡ - ѣ - ѥ "
     "- ѧ - ѩ - ѫ - ѭ - ѯ - ѱ - ѳ - ѵ - ѷ - ѹ - ѻ - ѽ - ѿ - ҁ - . . . . . . "
     ". . ҋ - ҍ - ҏ - ґ - ғ - ҕ - җ - ҙ - қ - ҝ - ҟ - ҡ - ң - ҥ - ҧ - ҩ - "
     "ҫ - ҭ - ү - ұ - ҳ - ҵ - ҷ - ҹ - һ - ҽ - ҿ - ӏ ӂ - ӄ - ӆ - ӈ - ӊ - "
     "ӌ - ӎ - - ӑ - ӓ - ӕ - ӗ - ә - ӛ - ӝ - ӟ - ӡ - ӣ - ӥ - ӧ - ө - ӫ - ӭ "
     "- ӯ - ӱ - ӳ - ӵ - ӷ - ӹ - ӻ - ӽ - ӿ - ԁ - ԃ - ԅ - ԇ - ԉ - ԋ - ԍ - ԏ "
     "- ԑ - ԓ - ԕ - ԗ - ԙ - ԛ - ԝ - ԟ - ԡ - ԣ - ԥ - ԧ - ԩ - ԫ - ԭ - ԯ -"},
    // U+1E00 to U+1EFF
    {0x1E00, 0x1F00,
     "a a b b b b b b c c d d d d d d d d d d e e e e e e e e e e f f g g h h h h h h h h "
     "h h i i i i k k k k k k l l l l l l l l m m m m m m n n n n n n n n o o o o o o o o "
     "p p p p r r r r r r r r s s s s s s s s s s t t t t t t t t u u u u u u u u u u v v "
     "v v w w w w w w w w w w x x x x y y z z z z z z h t w y aʾ s - - ss - a a a a a a a "
     "a a a a a a a a a a a a a a a a a e e e e e e e e e e e e e e e e i i i i o o o o o "
     "o o o o o o o o o o o o o o o o o o o u u u u u u u u u u u u u u y y y y y y y y "
     "ỻ - ỽ - ỿ -"},
}};

// Other comes from ".", Letter from "-", Folds from any other form, which then replaces the
// character.
enum class Kind : char { Other, Letter, Folds };

struct Folding {
    Kind kind = Kind::Other;
    std::string form;
};

// The table as a vector per range, read from the texts once.
const std::vector<std::vector<Folding>>& FoldTable() {
    // A function-local static, so it is built on the first call only, and C++ makes that
    // initialization happen once even across threads.
    static const std::vector<std::vector<Folding>> table = [] {
        std::vector<std::vector<Folding>> ranges;
        for (const FoldRange& range : kFoldRanges) {
            std::vector<Folding>& foldings = ranges.emplace_back();
            size_t start = 0;
            // `<=` lets the last form, which has no blank after it, be read as well. There `blank`
            // becomes the size and `start` size + 1, which ends the loop.
            while (start <= range.forms.size()) {
                size_t blank = range.forms.find(' ', start);
                if (blank == std::string_view::npos)
                    blank = range.forms.size();
                const std::string_view form = range.forms.substr(start, blank - start);
                if (form == ".")
                    foldings.push_back({Kind::Other, {}});
                else if (form == "-")
                    foldings.push_back({Kind::Letter, {}});
                else
                    foldings.push_back({Kind::Folds, std::string(form)});
                start = blank + 1;
            }
        }
        return ranges;
    }();
    return table;
}

const Folding* FoldingOf(char32_t character) {
    for (size_t i = 0; i < kFoldRanges.size(); ++i) {
        const FoldRange& range = kFoldRanges[i];
        // The ranges are tried in order and the first that holds the character answers; the four
        // do not overlap.
        if (character >= range.first && character < range.end) {
            const std::vector<Folding>& foldings = FoldTable()[i];
            // For example, U+00C9 sits at 0xC9 - 0xC0 = 9 in the first range's list.
            const size_t at = character - range.first;
            return at < foldings.size() ? &foldings[at] : nullptr;
        }
    }
    return nullptr;
}

bool IsCombiningAccent(char32_t character) {
    return character >= 0x300 && character < 0x370;
}

// Kana and the unified ideographs with their first extension.
bool StandsAlone(char32_t character) {
    // In WordReader each such character makes a word of its own, so text without blanks between
    // them still splits.
    return (character >= 0x3040 && character < 0x3100) ||
           (character >= 0x3400 && character < 0xA000);
}

bool IsAsciiWordCharacter(char32_t character) {
    return (character >= '0' && character <= '9') || (character >= 'a' && character <= 'z') ||
           (character >= 'A' && character <= 'Z');
}

// Blocks of punctuation, symbols, spaces and private use.
bool IsPunctuationOrSymbol(char32_t character) {
    // Characters in these blocks never join a word, unless a tabled entry has already counted them
    // as letters.
    return (character >= 0x80 && character < 0xC0) || (character >= 0x2000 && character < 0x2C00) ||
           (character >= 0x3000 && character < 0x3040) ||
           (character >= 0xE000 && character < 0xF900) ||
           (character >= 0xFE10 && character < 0xFE70) ||
           (character >= 0xFF00 && character < 0xFF10) || character >= 0xFFF0;
}

} // namespace

bool IsWordCharacter(char32_t character) {
    // Only ASCII digits and letters are word characters, so '-', '_' and '.' split words here.
    if (character < 0x80)
        return IsAsciiWordCharacter(character);
    // A tabled character is a word character unless its entry is "."; this is decided before the
    // punctuation blocks are looked at.
    if (const Folding* folding = FoldingOf(character))
        return folding->kind != Kind::Other;
    // Any other character outside the punctuation blocks counts, including those of scripts with
    // no table.
    return !IsPunctuationOrSymbol(character);
}

void AppendFolded(std::string& out, char32_t character) {
    if (character < 0x80) {
        // Adding 32 lowers 'A' to 'Z'; every other ASCII byte is kept.
        out += static_cast<char>(character >= 'A' && character <= 'Z' ? character + 32 : character);
        return;
    }
    // Dropped so that a letter written with a separate accent after it folds like the bare letter.
    if (IsCombiningAccent(character))
        return;
    const Folding* folding = FoldingOf(character);
    // Letter and Other entries, and characters outside every range, are written back unchanged in
    // UTF-8.
    if (folding && folding->kind == Kind::Folds)
        out += folding->form;
    else
        AppendUtf8(out, character);
}

std::string FoldText(std::string_view text) {
    std::string folded;
    // Only a guess: folding can make text longer (one character to two letters) or shorter
    // (accents dropped).
    folded.reserve(text.size());
    for (size_t pos = 0; pos < text.size();)
        AppendFolded(folded, NextCharacter(text, pos));
    return folded;
}

bool WordReader::Next() {
    // Each call starts a new word and carries on from pos_, where the previous call stopped.
    folded_.clear();
    bool inWord = false;
    while (pos_ < text_.size()) {
        const size_t at = pos_;
        const char32_t character = NextCharacter(text_, pos_);
        const bool wordCharacter = IsWordCharacter(character);
        // A word ends at a character that is not part of one, or before a stand-alone character.
        // pos_ is set back to that character's start so that the next call reads it.
        if (inWord && (!wordCharacter || StandsAlone(character))) {
            pos_ = at;
            return true;
        }
        // An accent without its letter starts no word.
        if (!wordCharacter || (!inWord && IsCombiningAccent(character)))
            continue;
        if (!inWord)
            begin_ = at;
        inWord = true;
        AppendFolded(folded_, character);
        // end_ follows the last character taken, so the span from begin_ to end_ is the word as
        // written, accents included.
        end_ = pos_;
        // A stand-alone character that starts a word is returned at once as a one-character word.
        if (StandsAlone(character))
            return true;
    }
    // True when the text ended inside a word; false once nothing but non-word characters was left.
    return inWord;
}

size_t WrittenLengthOfFoldedPrefix(std::string_view word, size_t foldedLength) {
    std::string folded;
    size_t pos = 0;
    // Whole characters are folded until the folded form reaches foldedLength, so a character that
    // folds to two letters can overshoot by one. An accent right after the last letter counted is
    // left outside the result. For example, "Hello" with foldedLength 3 gives 3.
    while (pos < word.size() && folded.size() < foldedLength)
        AppendFolded(folded, NextCharacter(word, pos));
    return pos;
}

} // namespace paginor
