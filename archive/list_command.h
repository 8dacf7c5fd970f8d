// The e-book's "--list": every entry of the archive appended to the program, with its size and
// whether it checks out, without extracting anything and without a window.
#pragma once

#include <iosfwd>
#include <string>

namespace paginor {

// Prints the entries of the archive appended to `executable` to `out`, after a line on the
// book's program part when it does not match its digest; returns the exit code: 0 when the
// program part (where the file begins with a program) and every entry check out, 1 when one is
// damaged or no archive is found.
int ListCommand(const std::string& executable, std::ostream& out);

} // namespace paginor
