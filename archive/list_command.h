// The e-book's "--list": every entry of the archive appended to the program, with its size and
// whether it checks out, without extracting anything and without a window.
#pragma once

#include <iosfwd>
#include <string>

namespace paginor {

// Prints the entries of the archive appended to `executable` to `out`; returns the exit code:
// 0 when every entry checks out, 1 when one is damaged or no archive is found.
int ListCommand(const std::string& executable, std::ostream& out);

} // namespace paginor
