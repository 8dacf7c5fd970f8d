// What an e-book carries, read back with the archive reader both programs use.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace paginor::test {

struct BookEntry {
    std::string name;
    std::string bytes;
};

// The entries of the archive appended to the e-book, in archive order, decoded. An entry that
// does not decode fails the test.
std::vector<BookEntry> ReadBookEntries(const std::string& ebook);

// The names in the folder (not below it), sorted.
std::vector<std::string> NamesIn(const std::string& folder);

// Every file below the folder with its bytes, by its path relative to the folder.
std::map<std::string, std::string> FolderTree(const std::string& folder);

} // namespace paginor::test
