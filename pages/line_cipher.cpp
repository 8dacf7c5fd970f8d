#include "line_cipher.h"

#include <string>

namespace paginor {

static_assert(CipherKeyText.size() == 38);

std::string EncipherLine(std::string_view text) {
    std::string result(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        const auto in = static_cast<unsigned char>(text[i]);
        const auto shift = static_cast<unsigned char>(CipherKeyText[i % CipherKeyText.size()]) >> 2;
        result[i] = static_cast<char>(static_cast<unsigned char>(255 - in + shift));
    }
    return result;
}

std::string DecipherLine(std::string_view text) {
    return EncipherLine(text);
}

std::string EncipheredValueProblem(std::string_view plain) {
    constexpr size_t kLongestValue = 1023;
    if (plain.size() > kLongestValue)
        return "it is longer than " + std::to_string(kLongestValue) + " characters";
    const std::string enciphered = EncipherLine(plain);
    const auto lost = [](char c) {
        return c == ' ' || c == '\t' || c == '"' || c == '\'';
    };
    for (size_t i = 0; i < enciphered.size(); ++i) {
        const char c = enciphered[i];
        const bool atEnd = i == 0 || i + 1 == enciphered.size();
        if (c == '\r' || c == '\n' || c == '[' || c == ']' || c == '\0' || (atEnd && lost(c)))
            return "the character at byte " + std::to_string(i + 1) +
                   " cannot be stored enciphered";
    }
    return {};
}

} // namespace paginor
