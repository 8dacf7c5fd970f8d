// Books are written on systems that ignore letter case in file names: pages link to
// "Images/Logo.GIF" while the file is "images/logo.gif". Every lookup of a book's file goes
// through this one rule.
#pragma once

#include <optional>
#include <string>

namespace paginor {

// The path of the regular file as it is written on disk: the path itself when it names one,
// otherwise the first path (in byte order of the names) whose components equal the given ones
// without regard to the case of the letters A to Z. Nothing when there is none. A relative
// path is looked up from the current directory and stays relative.
std::optional<std::string> FindFileIgnoringCase(const std::string& path);

} // namespace paginor
