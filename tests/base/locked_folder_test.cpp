#include "files.h"
#include "locked_folder.h"
#include "scratch_dir.h"
#include "text.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace paginor {
namespace {

namespace fs = std::filesystem;

// A process that makes a locked folder, says where through a pipe, and waits to be killed.
class FolderOwner {
public:
    explicit FolderOwner(const std::string& base) {
        int ends[2];
        EXPECT_EQ(::pipe(ends), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            const std::string made = MakeLockedFolder(base, "book-");
            (void)!::write(ends[1], made.data(), made.size());
            ::close(ends[1]);
            ::pause();
            ::_exit(0);
        }
        ::close(ends[1]);
        char path[4096];
        const ssize_t n = ::read(ends[0], path, sizeof path);
        ::close(ends[0]);
        folder_.assign(path, n > 0 ? static_cast<size_t>(n) : 0);
    }
    ~FolderOwner() { Kill(); }

    void Kill() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
    const std::string& folder() const { return folder_; }

private:
    pid_t pid_ = 0;
    std::string folder_;
};

// What a killed book left goes at the next start; what a running one uses, and whatever is
// not such a folder, stays.
TEST(LockedFolder, WhatAKilledProcessLeftGoesWhatARunningOneUsesStays) {
    test::ScratchDir dir;
    FolderOwner running(dir.path());
    FolderOwner killed(dir.path());
    ASSERT_TRUE(DirectoryExists(running.folder()));
    ASSERT_TRUE(DirectoryExists(killed.folder()));
    EXPECT_EQ(running.folder().rfind(dir / "book-", 0), 0u) << running.folder();
    dir.Write(FilePart(killed.folder()) + "/pages/index.html", "left behind");
    dir.Write(FilePart(running.folder()) + "/index.html", "in use");
    dir.Write("book-other/index.html", "not made here");
    dir.Write("book-new-abc/index.html", "not made here either");
    killed.Kill();

    RemoveAbandonedFolders(dir.path(), "book-");
    EXPECT_FALSE(fs::exists(killed.folder()));
    EXPECT_EQ(ReadFileBytes(running.folder() + "/index.html"), "in use");
    EXPECT_TRUE(fs::exists(dir / "book-other/index.html"));
    EXPECT_TRUE(fs::exists(dir / "book-new-abc/index.html"));

    running.Kill();
    RemoveAbandonedFolders(dir.path(), "book-");
    EXPECT_FALSE(fs::exists(running.folder()));
}

// One being made (under its first name, not yet locked) may be taken for one left behind:
// making it goes on with a new one.
TEST(LockedFolder, AFolderTakenAwayWhileItIsMadeIsMadeAgain) {
    test::ScratchDir dir;
    for (int i = 0; i < 50; ++i) {
        const pid_t remover = ::fork();
        if (remover == 0) {
            for (int j = 0; j < 200; ++j)
                RemoveAbandonedFolders(dir.path(), "book-");
            ::_exit(0);
        }
        const std::string made = MakeLockedFolder(dir.path(), "book-");
        ::waitpid(remover, nullptr, 0);
        EXPECT_TRUE(DirectoryExists(made)) << made;
    }
}

} // namespace
} // namespace paginor
