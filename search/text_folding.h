// Folding for search: letter case and accents go, so that "Cafe" finds "café", and text splits
// into the words that a search matches.
#pragma once

#include <string>
#include <string_view>

namespace paginor {

// Letters and digits make words; combining accents belong to their letter's word. Each Chinese
// or Japanese character is a word of its own, since those scripts put no spaces between words.
bool IsWordCharacter(char32_t character);

// Appends the character folded: lower case, and Latin and Greek letters without their accents
// ("É" gives "e", "ß" "ss", "Ά" "α"); combining accents give nothing.
void AppendFolded(std::string& out, char32_t character);

// The whole text folded, word characters and others alike.
std::string FoldText(std::string_view text);

// The words of a UTF-8 text, one after another, each with its place in the text and its folded
// form.
class WordReader {
public:
    explicit WordReader(std::string_view text) : text_(text) {}

    // Moves to the next word; false when there is none.
    bool Next();
    size_t begin() const { return begin_; }
    size_t end() const { return end_; }
    const std::string& folded() const { return folded_; }

private:
    std::string_view text_;
    size_t pos_ = 0;
    size_t begin_ = 0;
    size_t end_ = 0;
    std::string folded_;
};

// How many bytes at the start of `word` fold to at least `foldedLength` bytes: the part of the
// word as written that a folded prefix matched.
size_t WrittenLengthOfFoldedPrefix(std::string_view word, size_t foldedLength);

} // namespace paginor
