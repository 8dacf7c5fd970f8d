/*
 * Tests WorkFolder with TMPDIR pointed at a scratch folder. The folder it makes is owner-only and
 * starts with WorkFolderPrefix of this process, and it is removed when the object goes out of
 * scope. On creation it sweeps leftovers: folders under a dead process's prefix or a reused number
 * go, while this process's own folders, other names, plain files and other users' folders stay.
 */
#include "book_entries.h"
#include "scoped_env.h"
#include "scratch_dir.h"
#include "work_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace paginor {
namespace {

namespace fs = std::filesystem;

// A process number that no process has any more.
pid_t EndedProcess() {
    // The child exits at once, and waitpid reaps it, so its number is held by no process, not even
    // a zombie.
    const pid_t child = ::fork();
    // _exit skips the test framework's exit handlers that the child inherited with the copied
    // state.
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(WorkFolder, IsPrivateGoesWhenDoneAndRemovesWhatKilledCompilesLeft) {
    test::ScratchDir dir;
    test::ScopedEnv tmp("TMPDIR", dir.path().c_str());
    const std::string mine = WorkFolderPrefix(::getpid());
    const std::string dead = WorkFolderPrefix(EndedProcess());
    // The number of a running process that started at another time: its compile is over.
    const std::string reused = "paginor-compile-" + std::to_string(::getpid()) + ".1-ffffff";
    for (const std::string& name :
         std::vector<std::string>{mine + "aaaaaa", dead + "bbbbbb", reused, "paginor-compile-x",
                                  "paginor-other", dead + "file"})
        dir.Write(name + "/work.dat", "work");
    // The loop made this name a folder; it becomes a plain file, which the sweep must leave even
    // under a dead prefix.
    fs::remove_all(dir / (dead + "file"));
    dir.Write(dead + "file", "a file, not a folder");

    std::string made;
    {
        const WorkFolder work;
        made = work.path();
        EXPECT_EQ(made.back(), '/');
        // rfind(x, 0) == 0 means the path starts with TMPDIR/prefix.
        EXPECT_EQ(made.rfind(dir / mine, 0), 0u) << made;
        EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_all);
        std::vector<std::string> expected = {mine + "aaaaaa", dead + "file", "paginor-compile-x",
                                             "paginor-other",
                                             fs::path(made).parent_path().filename().string()};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(test::NamesIn(dir.path()), expected);
    }
    // The destructor took the folder with it.
    EXPECT_FALSE(fs::exists(made));
}

TEST(WorkFolder, LeavesTheFoldersOfOtherUsers) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    test::ScratchDir dir;
    test::ScopedEnv tmp("TMPDIR", dir.path().c_str());
    const std::string theirs = WorkFolderPrefix(EndedProcess()) + "cccccc";
    dir.Write(theirs + "/work.dat", "work");
    // Only the owner changes; a prefix of an ended process alone must not get the folder removed.
    ASSERT_EQ(::chown((dir / theirs).c_str(), 65534, 65534), 0);
    const WorkFolder work;
    EXPECT_TRUE(fs::exists(dir / theirs));
}

} // namespace
} // namespace paginor
