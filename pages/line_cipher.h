// The line cipher that protects page files and single settings values. One fixed key serves
// every e-book, so the key is part of the file format and stays built into both programs.
#pragma once

#include <string>
#include <string_view>

namespace paginor {

// 38 characters between ' ' and '7': every shift value (byte >> 2) lies between 8 and 13, so
// printable ASCII and valid UTF-8 never encipher to CR or LF.
inline constexpr std::string_view CipherKeyText = "3(7,!0%5*/2$6'+1# 4)-7&.5(3%0 ,2$6!/*4";

// One self-inverse transformation: out = (255 - in) + (key >> 2), modulo 256, the key
// restarting at its first byte for every call. Both names exist so callers say which way
// they mean.
std::string EncipherLine(std::string_view text);
std::string DecipherLine(std::string_view text);

// Why an enciphered value would not come back intact from a settings file (whose readers
// trim blanks and quotes, split at line ends and take '[' ']' for a section header, and keep
// at most 1023 characters), or an empty text when it would.
std::string EncipheredValueProblem(std::string_view plain);

} // namespace paginor
