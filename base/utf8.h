// UTF-8 as the pages of a book hold it: bytes that are no valid UTF-8 are read as the
// single-byte Windows code page that older pages were written in.
#pragma once

#include <string>
#include <string_view>

namespace paginor {

// The character at `pos`, moving `pos` past it. A byte that starts no valid UTF-8 sequence is
// one character of Windows-1252. `pos` must lie before the end.
char32_t NextCharacter(std::string_view text, size_t& pos);

// The character a byte stands for in Windows-1252 (Latin-1 with printable characters in 0x80 to
// 0x9F), which browsers also take for numeric references &#128; to &#159;.
char32_t Windows1252Character(unsigned char byte);

// Appends the character in UTF-8; a value that is no character appends U+FFFD.
void AppendUtf8(std::string& out, char32_t character);

} // namespace paginor
