/*
 * Checks where the program's folders are placed and how they are guarded. The settings folder
 * comes from XDG_CONFIG_HOME or the home folder, the extraction folder sits under TMPDIR, and the
 * runtime folder goes under XDG_RUNTIME_DIR or a per-user fallback in TMPDIR. Tests set the
 * variables they depend on, then check the paths, the 0700 modes and that repeated calls give the
 * same answer. A fallback name that is a link or belongs to another user makes the calls throw
 * FileError.
 */
#include "files.h"
#include "scoped_env.h"
#include "scratch_dir.h"
#include "system_dirs.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace paginor {
namespace {

// Only the permission bits are returned. If stat fails, the expectation fails and the zeroed
// struct gives 0.
mode_t Mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

TEST(SystemDirs, SettingsFolderIsMadePrivateUnderXdgConfigHome) {
    test::ScratchDir dir;
    // A folder named there that does not exist yet is made, with those above it.
    ::setenv("XDG_CONFIG_HOME", (dir / "home/config/").c_str(), 1);
    const std::string folder = WindowsDirectory();
    // The trailing slash in the variable does not produce a double slash in the result.
    EXPECT_EQ(folder, dir / "home/config/paginor");
    EXPECT_EQ(Mode(folder), 0700u);
    EXPECT_EQ(WindowsDirectory(), folder);
}

TEST(SystemDirs, WithoutHomeTheSettingsAreInTheUsersHomeFolder) {
    test::ScopedEnv noConfig("XDG_CONFIG_HOME", nullptr);
    test::ScopedEnv noHome("HOME", nullptr);
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    // With neither variable set, the home folder comes from the password entry of the real user
    // id.
    EXPECT_EQ(SettingsFolder(), std::string(user->pw_dir) + "/.config/paginor");
}

TEST(SystemDirs, ExtractionFolderIsPrivateAndTheSameForTheWholeRun) {
    const std::string folder = TempDirectory();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(DirectoryExists(folder));
    EXPECT_EQ(Mode(folder), 0700u);
    // A second call gives the same folder, not a new one. The rmdir at the end removes it only if
    // it was left empty.
    EXPECT_EQ(TempDirectory(), folder);
    if (const char* tmp = std::getenv("TMPDIR")) {
        EXPECT_EQ(folder.rfind(tmp, 0), 0u);
    }
    ::rmdir(folder.c_str());
}

TEST(SystemDirs, RuntimeFolderIsPrivateUnderXdgRuntimeDirElseUnderTmpdir) {
    test::ScratchDir dir;
    {
        test::ScopedEnv runtime("XDG_RUNTIME_DIR", (dir / "run/").c_str());
        ::mkdir((dir / "run").c_str(), 0755);
        EXPECT_EQ(RuntimeDirectory(), dir / "run/paginor");
        EXPECT_EQ(Mode(dir / "run/paginor"), 0700u);
        // A folder opened up by someone is closed again.
        ::chmod((dir / "run/paginor").c_str(), 0777);
        EXPECT_EQ(RuntimeDirectory(), dir / "run/paginor");
        EXPECT_EQ(Mode(dir / "run/paginor"), 0700u);
    }
    test::ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    test::ScopedEnv tmp("TMPDIR", dir.path().c_str());
    // Here the fallback is the runtime folder itself, with no paginor folder below it, unlike the
    // XDG_RUNTIME_DIR case.
    const std::string fallback = dir / ("paginor-run-" + std::to_string(::geteuid()));
    EXPECT_EQ(RuntimeDirectory(), fallback);
    EXPECT_EQ(Mode(fallback), 0700u);
}

TEST(SystemDirs, ASessionWithoutARuntimeFolderGetsOneOfTheUsersOwn) {
    test::ScratchDir dir;
    test::ScopedEnv tmp("TMPDIR", dir.path().c_str());
    {
        test::ScopedEnv runtime("XDG_RUNTIME_DIR", (dir / "run").c_str());
        // An existing value is left as it is.
        SetRuntimeDirectoryWhenUnset();
        EXPECT_STREQ(std::getenv("XDG_RUNTIME_DIR"), (dir / "run").c_str());
    }
    test::ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    const std::string own = dir / ("paginor-run-" + std::to_string(::geteuid()));
    ::mkdir(own.c_str(), 0755);
    // The per-user folder made here with mode 0755 is taken and tightened to 0700.
    // RuntimeDirectory then adds paginor below it.
    SetRuntimeDirectoryWhenUnset();
    EXPECT_STREQ(std::getenv("XDG_RUNTIME_DIR"), own.c_str());
    EXPECT_EQ(Mode(own), 0700u);
    EXPECT_EQ(RuntimeDirectory(), own + "/paginor");
}

TEST(SystemDirs, RuntimeFolderThatIsNotOwnIsRefused) {
    test::ScratchDir dir;
    test::ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    test::ScopedEnv tmp("TMPDIR", dir.path().c_str());
    const std::string name = dir / ("paginor-run-" + std::to_string(::geteuid()));
    // Someone else's link in a shared /tmp, pointing at a folder of ours.
    ::mkdir((dir / "elsewhere").c_str(), 0700);
    ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), name.c_str()), 0);
    EXPECT_THROW(RuntimeDirectory(), FileError);
    EXPECT_THROW(SetRuntimeDirectoryWhenUnset(), FileError);
    // After refusing, the call leaves the variable still unset.
    EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), nullptr);
    ::unlink(name.c_str());
    // Only root can hand a folder to another user id, so this part runs only as root.
    if (::geteuid() == 0) {
        ::mkdir(name.c_str(), 0700);
        ASSERT_EQ(::chown(name.c_str(), 4242, 4242), 0);
        EXPECT_THROW(RuntimeDirectory(), FileError);
    }
}

TEST(SystemDirs, DirectoryExists) {
    test::ScratchDir dir;
    dir.Write("file.txt", "x");
    EXPECT_TRUE(DirectoryExists(dir.path()));
    // A trailing slash is accepted. A file, a missing name and the empty string are not folders.
    EXPECT_TRUE(DirectoryExists(dir.path() + "/"));
    EXPECT_FALSE(DirectoryExists(dir / "file.txt"));
    EXPECT_FALSE(DirectoryExists(dir / "none"));
    EXPECT_FALSE(DirectoryExists(""));
}

} // namespace
} // namespace paginor
