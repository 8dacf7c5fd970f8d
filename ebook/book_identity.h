// What tells one book from another whatever its file is called or wherever it lies: a digest
// of its archive's entries. Running copies of one book recognise each other by it, and the
// reader's place is kept under it.
#pragma once

#include <string>

namespace paginor {

// 32 hexadecimal digits from the names, sizes and checksums of the entries of the archive in
// the e-book `bookFile`: the same for every copy of a book, another for another book or
// another edition of it. Empty when the file holds no archive. FileError when the file cannot
// be read.
std::string BookDigest(const std::string& bookFile);

// "book:" and the book's digest; for a file without an archive (the viewer on its own),
// "file:" and its real path. The digest goes to `digest` as well when it is given: the archive's
// directory of a large book takes a while to read, and is read once.
std::string BookIdentity(const std::string& bookFile, std::string* digest = nullptr);

} // namespace paginor
