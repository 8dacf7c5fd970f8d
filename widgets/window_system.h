// Whether the programs' windows have a display to show on.
#pragma once

namespace paginor {

// True when a display server is named (DISPLAY, WAYLAND_DISPLAY) or Qt is told where to draw
// (QT_QPA_PLATFORM). Without any of them Qt ends the program with advice about reinstalling it.
bool WindowSystemAvailable();

} // namespace paginor
