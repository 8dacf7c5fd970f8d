// What tells one book from another whatever its file is called or wherever it lies: a digest
// of its archive's entries.
#pragma once

#include <string>

namespace paginor {

// 32 hexadecimal digits from the names, sizes and checksums of the entries of the archive in
// the e-book `archiveFile`: the same for every copy of a book, another for another book or
// another edition of it. Empty when the file holds no archive.
std::string BookDigest(const std::string& archiveFile);

} // namespace paginor
