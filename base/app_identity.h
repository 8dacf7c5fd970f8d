// The name under which running copies of one e-book recognise each other.
#pragma once

#include <string>

namespace paginor {

// The executable's file name without its folder, cut at its first '.', with every letter after
// the first in lower case: Book.exe and BOOK.EXE give "Book", my.book.exe gives "my".
std::string ApplicationIdentity(const std::string& executablePath);

} // namespace paginor
