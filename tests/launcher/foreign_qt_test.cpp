// The desktop's Qt variables never load another Qt's parts into a portable book's viewer, and
// come back for the programs the viewer starts.
#include "foreign_qt.h"
#include "launch_environment.h"
#include "scoped_env.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace paginor {
namespace {

// Each case sets these variables from its desktop list and unsets every name the list leaves out,
// so nothing from the environment of the machine running the test reaches the check.
constexpr const char* kNames[] = {"QT_PLUGIN_PATH",          "QT_QPA_PLATFORM_PLUGIN_PATH",
                                  "QTWEBENGINEPROCESS_PATH", "QTWEBENGINE_RESOURCES_PATH",
                                  "QML2_IMPORT_PATH",        "QT_QPA_PLATFORM",
                                  "QT_SCALE_FACTOR",         "SDL_AUDIO_RESAMPLING_MODE"};

// desktop is the environment the launcher is handed; viewer is what ShutOutForeignQt must leave.
struct Case {
    std::vector<std::pair<const char*, const char*>> desktop;
    std::vector<std::pair<const char*, const char*>> viewer; // the names not listed are unset
};

TEST(ForeignQt, IsShutOutAndComesBackForTheDesktop) {
    // QT_QPA_PLATFORM values of wayland, "wayland;xcb" and eglfs all become xcb, while xcb,
    // offscreen and an empty value stay as given; the path variables and SDL_AUDIO_RESAMPLING_MODE
    // are removed.
    const std::vector<Case> cases = {
        {{{"QT_PLUGIN_PATH", "/usr/lib/x86_64-linux-gnu/qt6/plugins"},
          {"QT_QPA_PLATFORM_PLUGIN_PATH", "/usr/lib/qt6/plugins/platforms"},
          {"QTWEBENGINEPROCESS_PATH", "/usr/lib/qt6/libexec/QtWebEngineProcess"},
          {"QTWEBENGINE_RESOURCES_PATH", "/usr/share/qt6/resources"},
          {"QML2_IMPORT_PATH", "/usr/lib/qt6/qml"},
          {"QT_SCALE_FACTOR", "2"},
          {"SDL_AUDIO_RESAMPLING_MODE", "best"}},
         {{"QT_SCALE_FACTOR", "2"}}}, // the reader's choice of size stays
        {{{"QT_QPA_PLATFORM", "wayland"}}, {{"QT_QPA_PLATFORM", "xcb"}}},
        {{{"QT_QPA_PLATFORM", "wayland;xcb"}}, {{"QT_QPA_PLATFORM", "xcb"}}},
        {{{"QT_QPA_PLATFORM", "eglfs"}}, {{"QT_QPA_PLATFORM", "xcb"}}},
        {{{"QT_QPA_PLATFORM", "xcb"}}, {{"QT_QPA_PLATFORM", "xcb"}}},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, {{"QT_QPA_PLATFORM", "offscreen"}}},
        {{{"QT_QPA_PLATFORM", ""}}, {{"QT_QPA_PLATFORM", ""}}},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<test::ScopedEnv>> scoped;
        // Unset at the start of every case, so whatever an earlier case's ShutOutForeignQt put
        // there cannot reach this one.
        scoped.push_back(std::make_unique<test::ScopedEnv>("PAGINOR_LAUNCHER_CHANGED", nullptr));
        for (const char* name : kNames) {
            const auto given = std::find_if(c.desktop.begin(), c.desktop.end(), [&](const auto& v) {
                return std::string(v.first) == name;
            });
            scoped.push_back(std::make_unique<test::ScopedEnv>(
                name, given == c.desktop.end() ? nullptr : given->second));
        }
        // The full environment as received, sorted so that only its entries, and not their order,
        // decide the comparison at the end.
        std::vector<std::string> received;
        for (char** entry = environ; *entry; ++entry)
            received.emplace_back(*entry);
        std::sort(received.begin(), received.end());

        ShutOutForeignQt();
        for (const char* name : kNames) {
            const auto wanted = std::find_if(c.viewer.begin(), c.viewer.end(), [&](const auto& v) {
                return std::string(v.first) == name;
            });
            const char* now = std::getenv(name);
            if (wanted == c.viewer.end())
                EXPECT_EQ(now, nullptr) << name;
            else
                EXPECT_STREQ(now, wanted->second) << name;
        }
        std::vector<std::string> now;
        for (char** entry = environ; *entry; ++entry)
            now.emplace_back(*entry);
        // From the changed environment, EnvironmentBeforeLaunch must rebuild exactly what was
        // received, including entries that have nothing to do with Qt; this is what gives programs
        // the viewer starts the desktop's values again.
        std::vector<std::string> before = EnvironmentBeforeLaunch(now);
        std::sort(before.begin(), before.end());
        EXPECT_EQ(before, received);
    }
}

} // namespace
} // namespace paginor
