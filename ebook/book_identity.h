// Running copies of one e-book recognise each other by what the book holds, not by its file
// name: copies of one book count as one wherever they lie, and an unrelated book with a similar
// name is another.
#pragma once

#include <string>

namespace paginor {

// A digest of the book's archive directory (every entry's name, checksum and size); for a file
// without one (the viewer on its own), its real path. FileError when the file cannot be read.
std::string BookIdentity(const std::string& bookFile);

} // namespace paginor
