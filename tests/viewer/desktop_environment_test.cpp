// A link or file handed to the desktop reaches its opener with the environment the book was
// started with: nothing the launcher or the viewer set for themselves.
#include "files.h"
#include "scratch_dir.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

namespace paginor {
namespace {

namespace fs = std::filesystem;

// Splits a block of NUL-terminated entries, as /proc/<pid>/environ holds them, and sorts them so
// the comparison ignores order. A trailing NUL adds no empty entry: for "A=1\0B=2\0" the second
// entry ends at index 7, start becomes 8, the block's size, and the loop stops. An empty block
// gives no entries.
std::vector<std::string> Split(const std::string& block) {
    std::vector<std::string> entries;
    for (size_t start = 0; start < block.size();) {
        // find gives npos for a last entry with no NUL after it; min turns that into the block's
        // end.
        const size_t end = std::min(block.find('\0', start), block.size());
        entries.push_back(block.substr(start, end - start));
        start = end + 1;
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

TEST(DesktopEnvironment, OpenerGetsTheEnvironmentTheBookWasStartedWith) {
    test::ScratchDir dir;
    // The stand-in opener keeps the environment it was started with, and its arguments.
    const std::string opener =
        dir.Write("bin/xdg-open", "#!/bin/sh\ncat /proc/$$/environ > '" + (dir / "env.part") +
                                      "'\necho \"$@\" > '" + (dir / "arguments") + "'\nmv '" +
                                      (dir / "env.part") + "' '" + (dir / "env") + "'\n");
    // The script has to be executable for the desktop to start it by name from PATH.
    fs::permissions(opener, static_cast<fs::perms>(0755));
    // bin comes first, so this xdg-open is found before any system opener of the same name.
    const std::string path = "PATH=" + (dir / "bin") + ":/usr/bin:/bin";
    // The environment the book was started with. It is what `launched` becomes once
    // PAGINOR_LAUNCHER_CHANGED is applied. Each NAME=value line there restores that value:
    // LD_LIBRARY_PATH goes from the fallback path back to /opt/readers/lib, QT_QPA_PLATFORM from
    // xcb to wayland, and QT_PLUGIN_PATH returns. Each bare name, PAGINOR_BOOK and
    // FONTCONFIG_FILE, is dropped, and so is the list itself.
    const std::vector<std::string> desktop = {path,
                                              "HOME=/home/reader",
                                              "DISPLAY=:5",
                                              "LD_LIBRARY_PATH=/opt/readers/lib",
                                              "QT_PLUGIN_PATH=/usr/lib/qt6/plugins",
                                              "QT_QPA_PLATFORM=wayland",
                                              "XDG_CACHE_HOME=" + dir.path()};
    // As the launcher of a portable book hands it to its viewer.
    std::vector<std::string> launched = {
        path,
        "HOME=/home/reader",
        "DISPLAY=:5",
        "XDG_CACHE_HOME=" + dir.path(),
        "LD_LIBRARY_PATH=/cache/runtime/lib/fallback/libffi.so.8:/opt/readers/lib",
        "QT_QPA_PLATFORM=xcb",
        "FONTCONFIG_FILE=/cache/runtime/share/fonts/fonts.conf",
        "PAGINOR_BOOK=/home/reader/book",
        "PAGINOR_LAUNCHER_CHANGED=PAGINOR_BOOK\nQT_PLUGIN_PATH=/usr/lib/qt6/plugins\n"
        "QT_QPA_PLATFORM=wayland\nLD_LIBRARY_PATH=/opt/readers/lib\nFONTCONFIG_FILE\n"};
    // envp points into the strings of `launched`, which stay alive and unchanged until the spawn
    // is done. posix_spawn needs the list ended by a null pointer.
    std::vector<char*> envp;
    for (std::string& entry : launched)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string url = "https://example.org/form?q=a%20b";
    // argv[0] is the probe's own path. The URL carries a %20 escape that the arguments file must
    // show unchanged.
    char* const argv[] = {const_cast<char*>(PAGINOR_DESKTOP_OPEN_PROBE),
                          const_cast<char*>(url.c_str()), nullptr};
    pid_t child = 0;
    ASSERT_EQ(
        ::posix_spawn(&child, PAGINOR_DESKTOP_OPEN_PROBE, nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The probe returns 2 on a wrong argument count, so a bad call fails here before any check of
    // the opener.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The probe may exit before the opener has written anything, so the test polls for up to 200 ×
    // 25 ms = 5 s. The script writes env.part and only then renames it to env, so a file seen here
    // is complete.
    for (int i = 0; i < 200 && !FileExists(dir / "env"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_TRUE(FileExists(dir / "env")) << "the opener was not started";

    std::vector<std::string> expected = desktop;
    std::sort(expected.begin(), expected.end());
    // QTWEBENGINE_CHROMIUM_FLAGS, which the probe sets on itself, must be absent too.
    EXPECT_EQ(Split(ReadFileBytes(dir / "env")), expected);
    EXPECT_EQ(ReadFileBytes(dir / "arguments"), url + "\n");
}

} // namespace
} // namespace paginor
