// Libraries a desktop system has of its own (X11, OpenGL, GLib, D-Bus, fonts and the like) stay
// the system's wherever the dynamic loader finds them, so that its graphics drivers and the
// viewer share one copy and pages look as the reader's other programs do. A runtime carries
// copies for a system that lacks them, each in a folder of its own under lib/fallback, and the
// list lib/fallback/needs of what needs them:
//   *: SONAME ...        the libraries the runtime's own programs and plugins need of the system
//   SONAME: SONAME ...   the libraries a carried copy needs in turn
// Only the copies of what the loader cannot find are put on the library path: a system's newer
// copy is never shadowed by an older one, and a library another finds by its own search path
// (PulseAudio's private one) is looked for only where the carried copy of that other is used.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace paginor {

struct FallbackNeeds {
    std::vector<std::string> runtime;                        // the "*" line
    std::map<std::string, std::vector<std::string>> carried; // by soname
};

FallbackNeeds ParseFallbackNeeds(const std::string& text);

// The carried copies to use, sorted: those of the runtime's needs that `found` denies, and of
// their needs in turn.
std::vector<std::string> FallbacksToUse(const FallbackNeeds& needs,
                                        const std::function<bool(const std::string&)>& found);

// The 64-bit x86 libraries that the output of `ldconfig -p` lists.
std::set<std::string> LoaderCacheLibraries(const std::string& listing);

// Whether the system's dynamic loader finds the library by name alone: in the library path the
// book was started with, in the loader's cache or in its default folders.
bool LoaderFinds(const std::string& soname);

// Puts the folders of the carried copies the system needs first in LD_LIBRARY_PATH; points
// FONTCONFIG_FILE at the runtime's fonts when the system has no font configuration, and
// XKB_CONFIG_ROOT at its keyboard layouts when it has none; and where
// the system has no OpenGL driver, has the window drawn in software (QT_XCB_GL_INTEGRATION=none,
// QT_QUICK_BACKEND=software). All through ChangeForViewer, none where the reader set it.
void UseFallbacksWhereTheSystemLacks(const std::string& runtimeFolder);

} // namespace paginor
