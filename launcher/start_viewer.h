// Runs the viewer that a book carries in place of the launcher.
#pragma once

#include <string>

namespace paginor {

// Replaces this process with the viewer `book` carries, given `argv` and the book's file in
// PAGINOR_BOOK; a portable book's launcher instead runs the viewer from the runtime and ends as
// it ends (see viewer_watch.h). Returns only by FileError, naming the book and the reason.
void StartViewer(const std::string& book, char** argv);

} // namespace paginor
