// What the compiler asks of the desktop: a file manager to drag files from, its help e-book,
// and the runtime portable books carry. Nothing passes through a shell.
#pragma once

#include <string>

namespace paginor {

// Opens the desktop's file manager on the folder, or on the home folder when the folder is
// empty or does not exist; false when no file manager could be started.
bool OpenFileManager(const std::string& folder);

// The help e-book "folivant" of a compiler in `programFolder`: beside it in the build tree,
// in Paginor's private folder once installed. Where neither holds it, the path beside it.
std::string HelpBookPath(const std::string& programFolder);

// The help e-book of the running compiler (not of the current folder).
std::string HelpBookPath();

// The packed runtime that portable books carry, found as the help e-book is.
std::string PortableRuntimePath();

// Starts the program on its own, without arguments; false when it could not be started.
bool StartProgram(const std::string& path);

} // namespace paginor
