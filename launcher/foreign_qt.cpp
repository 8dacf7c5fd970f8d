#include "foreign_qt.h"

#include "launch_environment.h"

#include <cstdlib>
#include <string>

namespace paginor {
namespace {

constexpr const char* kCleared[] = {
    // Each names folders another Qt's parts are loaded from; the runtime's own are found through
    // its qt.conf.
    "QT_PLUGIN_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH", "QTWEBENGINEPROCESS_PATH",
    "QTWEBENGINE_RESOURCES_PATH", "QTWEBENGINE_LOCALES_PATH", "QTWEBENGINE_DICTIONARIES_PATH",
    "QML_IMPORT_PATH", "QML2_IMPORT_PATH",
    // Asks SDL for libsamplerate's resampler, which the runtime carries only as a library that
    // does nothing (SDL resamples by itself).
    "SDL_AUDIO_RESAMPLING_MODE"};

// The platforms the runtime carries: X11, and none for --export-pdf.
bool Carried(const std::string& platform) {
    const std::string name = platform.substr(0, platform.find(':'));
    return name == "xcb" || name == "offscreen";
}

} // namespace

void ShutOutForeignQt() {
    for (const char* name : kCleared)
        if (std::getenv(name))
            ChangeForViewer(name, nullptr);
    // A list ("wayland;xcb") is tried in order: any platform but a carried one alone means X11.
    if (const char* platform = std::getenv("QT_QPA_PLATFORM");
        platform && *platform && !Carried(platform))
        ChangeForViewer("QT_QPA_PLATFORM", "xcb");
}

} // namespace paginor
