// The settings files an author worked with last, newest first, kept in a list file of their
// own, so that each book's settings are a choice away.
#pragma once

#include <string>
#include <vector>

namespace paginor {

// The names the list file holds, one a line; none when it is not there.
std::vector<std::string> ReadRecentFiles(const std::string& listFile);

// Puts `file` first in the list, once, and keeps at most `kept` names. FileError when the list
// cannot be written.
void RememberRecentFile(const std::string& listFile, const std::string& file, size_t kept = 8);

} // namespace paginor
