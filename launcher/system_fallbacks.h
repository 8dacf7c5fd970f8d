// Libraries a desktop system has of its own (X11, OpenGL, the C++ runtime and the like) and its
// fonts stay the system's wherever it has them, so that its graphics drivers and the viewer share
// one copy and pages look as the reader's other programs do. A runtime carries them as well, for
// a system without a desktop: there the viewer takes them from the runtime.
#pragma once

#include <string>

namespace paginor {

// Puts `runtimeFolder`/lib/fallback first in LD_LIBRARY_PATH when the system lacks one of the
// libraries it holds, and points FONTCONFIG_FILE at the runtime's fonts when the system has no
// font configuration; leaves the environment alone otherwise.
void UseFallbacksWhereTheSystemLacks(const std::string& runtimeFolder);

} // namespace paginor
