// "bindwork compile": the compile without a window, for authors who script their builds. The
// settings come from a settings file, and options override them for the one run; the settings
// file itself is never changed, so a script cannot disturb what the window keeps.
#pragma once

#include "compile_options.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace paginor {

// Runs "bindwork compile" with the arguments after "compile", copying the viewer out of
// `compilerFile` (and for a portable book the runtime out of `runtimeFile`). Help goes to `out`;
// messages and progress go to `err`; a password is read from `in`. Returns the exit code: 0
// when the e-book was written, 1 when the compile failed or stopped, 2 for options it does not
// understand.
int CompileCommand(const std::vector<std::string>& args, const std::string& compilerFile,
                   const std::string& runtimeFile, std::istream& in, std::ostream& out,
                   std::ostream& err);

} // namespace paginor
