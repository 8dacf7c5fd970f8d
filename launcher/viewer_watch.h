// A portable book's launcher stays beside the viewer it starts from the runtime: it holds the
// runtime for as long as the viewer runs (so that no other book's clean-up removes it), passes
// the viewer's end on as its own, and tells the reader where the runtime lies when the viewer
// crashes or cannot load its libraries.
#pragma once

#include "portable_runtime.h"

#include <string>

namespace paginor {

// Runs `viewer` with `argv` and returns the exit status to end with (128 + the signal for a
// viewer ended by one); a crash, or a viewer that cannot be loaded, is told on standard error
// with CrashNote. FileError when it cannot be started.
int RunViewerWatched(const std::string& book, const std::string& viewer, char** argv,
                     const HeldRuntime& runtime);

// The reader's note for a viewer that ended with `status` (as waitpid gives it); empty when it
// ended of its own accord.
std::string CrashNote(const std::string& book, int status, const std::string& runtimeFolder);

} // namespace paginor
