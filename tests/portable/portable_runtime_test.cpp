/*
 * Tests how a runtime pack held inside a book file is unpacked into the user's cache and reused.
 * WriteBook places a pack written by WriteRuntimePack between bytes that are not its own, and
 * Prepare calls PrepareRuntime, noting whether its progress callback ran, that is, whether it
 * unpacked. Each test points the cache home into its own ScratchDir. Tests cover reuse of an
 * intact folder named by the content's digest, unpacking again when the folder is damaged or open
 * to others, refusing bad packs without leftovers, clearing stale, unused and put-aside folders,
 * three processes starting at once, and falling back to the session's folder when the cache runs
 * no programs.
 */
#include "book_entries.h"
#include "descriptor.h"
#include "files.h"
#include "portable_runtime.h"
#include "runtime_pack_writer.h"
#include "scoped_env.h"
#include "scratch_dir.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace paginor {
namespace {

namespace fs = std::filesystem;
using Kind = RuntimeEntry::Kind;

// The fastest level keeps tests quick; DigestNamesTheContentNotItsPacking shows the level changes
// the pack's size but not its digest.
constexpr int kQuickLevel = 1;

// A pack inside a book file, between bytes that are not its own.
struct Book {
    std::string file;
    uint64_t offset;
    uint64_t size;
};

// Gives the pack's offset and size in the book, so PrepareRuntime must find it at an offset and
// stop before the bytes after it.
Book WriteBook(const test::ScratchDir& dir, const std::vector<PackSource>& sources) {
    const std::string pack = dir / "runtime.pack";
    WriteRuntimePack(sources, pack, kQuickLevel);
    const std::string bytes = ReadFileBytes(pack);
    const std::string before = "viewer program bytes";
    dir.Write("book", before + bytes + "book archive bytes");
    return {dir / "book", before.size(), bytes.size()};
}

// A few files as a runtime holds them; the program is executable.
std::vector<PackSource> SmallRuntime(const test::ScratchDir& dir) {
    // A 5000-byte library and an empty file are added too, so an empty file must survive the round
    // trip.
    dir.Write("src/bin/browser", "#!/bin/sh\necho viewer\n");
    fs::permissions(dir / "src/bin/browser", fs::perms::owner_exec, fs::perm_options::add);
    dir.Write("src/lib/libviewer.so.6", std::string(5000, 'L'));
    dir.Write("src/share/empty", "");
    return FolderPackSources(dir / "src");
}

struct Prepared {
    std::string folder;
    bool unpacked;
    Descriptor hold;
};

// The lock moves into hold; while hold lives the folder counts as in use, and resetting it frees
// the folder, as DamagedFolderInUseIsPutAsideAndRemovedOnceFree does.
Prepared Prepare(const Book& book) {
    bool unpacked = false;
    HeldRuntime runtime =
        PrepareRuntime(book.file, book.offset, book.size, [&](double) { unpacked = true; });
    return {runtime.folder, unpacked, std::move(runtime.lock)};
}

// The runtime is all there as packed, in a folder of the user's own that no one else may enter.
void ExpectIntact(const test::ScratchDir& dir, const std::string& folder) {
    // The stamp file is dropped from the comparison, as the source tree holds none; the folder's
    // permissions must be exactly owner read, write and execute.
    std::map<std::string, std::string> tree = test::FolderTree(folder);
    tree.erase(".paginor-runtime");
    EXPECT_EQ(tree, test::FolderTree(dir / "src"));
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
    EXPECT_NE(fs::status(folder + "/bin/browser").permissions() & fs::perms::owner_exec,
              fs::perms::none);
}

// What the cache folder holds besides lock files.
std::vector<std::string> CacheLeftovers(const test::ScratchDir& dir) {
    // Names end in ".lock" only if 5 characters or longer; shorter names are always kept.
    std::vector<std::string> names;
    if (!fs::exists(dir / "cache/paginor"))
        return names;
    for (const std::string& name : test::NamesIn(dir / "cache/paginor"))
        if (name.size() < 5 || name.compare(name.size() - 5, 5, ".lock") != 0)
            names.push_back(name);
    return names;
}

class PortableRuntime : public ::testing::Test {
protected:
    test::ScratchDir dir;
    // Declared after dir, so dir exists when its path is taken; XDG_CACHE_HOME points there for
    // the test's lifetime.
    test::ScopedEnv cache{"XDG_CACHE_HOME", (dir / "cache").c_str()};
};

TEST_F(PortableRuntime, FirstUseUnpacksLaterUsesTakeTheSameFolder) {
    const Book book = WriteBook(dir, SmallRuntime(dir));
    const std::string digest = RuntimeDigest(book.file, book.offset, book.size);
    EXPECT_EQ(digest.size(), 64u);

    const Prepared first = Prepare(book);
    EXPECT_TRUE(first.unpacked);
    EXPECT_EQ(first.folder, dir / ("cache/paginor/runtime-" + digest));
    ExpectIntact(dir, first.folder);
    // No part folder is left, only the finished one named by the digest.
    EXPECT_EQ(CacheLeftovers(dir), std::vector<std::string>{"runtime-" + digest});

    struct stat before {};
    ::stat((first.folder + "/lib/libviewer.so.6").c_str(), &before);
    const Prepared second = Prepare(book);
    EXPECT_FALSE(second.unpacked);
    EXPECT_EQ(second.folder, first.folder);
    struct stat after {};
    ::stat((first.folder + "/lib/libviewer.so.6").c_str(), &after);
    // The same inode shows the second Prepare left the files in place.
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(PortableRuntime, DigestNamesTheContentNotItsPacking) {
    // kRuntimeFrameBytes + 5 bytes fill one frame and spill into a second, so the pack has several
    // frames.
    dir.Write("src/share/big", std::string(kRuntimeFrameBytes + 5, 'B')); // two frames
    const std::vector<PackSource> sources = SmallRuntime(dir);
    const auto digestAt = [&](int level) {
        WriteRuntimePack(sources, dir / "runtime.pack", level);
        const uint64_t size = fs::file_size(dir / "runtime.pack");
        return std::make_pair(RuntimeDigest(dir / "runtime.pack", 0, size), size);
    };
    const auto quick = digestAt(1);
    const auto strong = digestAt(12);
    EXPECT_EQ(quick.first, strong.first);
    EXPECT_NE(quick.second, strong.second);
    dir.Write("src/share/empty", "now it holds something");
    // Changing one file's content changes the digest.
    EXPECT_NE(digestAt(1).first, quick.first);
}

TEST_F(PortableRuntime, DamagedOrOpenFolderIsUnpackedAgain) {
    const Book book = WriteBook(dir, SmallRuntime(dir));
    // One folder serves all cases; each case damages the folder the previous case had repaired.
    const std::string folder = Prepare(book).folder;
    const auto chmod = [&](const std::string& path, fs::perms perms) {
        fs::permissions(folder + path, perms);
    };
    const struct {
        const char* name;
        std::function<void()> damage;
    } cases[] = {
        {"file missing",
         [&] {
             fs::remove(folder + "/lib/libviewer.so.6");
         }},
        {"file cut short",
         [&] {
             fs::resize_file(folder + "/lib/libviewer.so.6", 10);
         }},
        {"folder missing",
         [&] {
             fs::remove_all(folder + "/share");
         }},
        {"program no longer executable",
         [&] {
             chmod("/bin/browser", fs::perms(0644));
         }},
        {"file changed in place, its size kept",
         [&] {
             const int fd = ::open((folder + "/lib/libviewer.so.6").c_str(), O_WRONLY);
             ASSERT_EQ(::pwrite(fd, "X", 1, 100), 1);
             ::close(fd);
         }},
        {"program replaced by one of the same size",
         [&] {
             const std::string bytes = ReadFileBytes(folder + "/bin/browser");
             fs::remove(folder + "/bin/browser");
             dir.Write("replacement", std::string(bytes.size(), '#'));
             fs::permissions(dir / "replacement", fs::perms(0755));
             fs::rename(dir / "replacement", folder + "/bin/browser");
         }},
        {"stamp missing",
         [&] {
             fs::remove(folder + "/.paginor-runtime");
         }},
        {"stamp of another runtime",
         [&] {
             std::string stamp = ReadFileBytes(folder + "/.paginor-runtime");
             // Flips character 20 between '0' and '1', so the stamp keeps its length but no longer
             // matches.
             stamp[20] = stamp[20] == '0' ? '1' : '0';
             ReplaceFileAtomically(folder + "/.paginor-runtime", stamp);
         }},
        {"folder open to others",
         [&] {
             chmod("", fs::perms(0755));
         }},
        {"folder writable by others",
         [&] {
             chmod("", fs::perms(0777));
         }},
        {"file writable by the group",
         [&] {
             chmod("/lib/libviewer.so.6", fs::perms(0664));
         }},
        {"inner folder writable by others",
         [&] {
             chmod("/lib", fs::perms(0777));
         }},
        {"a link in place of a file",
         [&] {
             fs::remove(folder + "/share/empty");
             fs::create_symlink("/dev/null", folder + "/share/empty");
         }},
    };
    // After each damage one Prepare must unpack again into the same folder, and a second must
    // accept the repaired folder.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file systems of tests may keep times coarse: the damage comes later than the stamp.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        c.damage();
        const Prepared again = Prepare(book);
        EXPECT_TRUE(again.unpacked);
        EXPECT_EQ(again.folder, folder);
        ExpectIntact(dir, folder);
        EXPECT_FALSE(Prepare(book).unpacked);
    }
}

TEST_F(PortableRuntime, FolderOfAnotherUserIsReplaced) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    const Book book = WriteBook(dir, SmallRuntime(dir));
    const std::string folder = Prepare(book).folder;
    // Hands the folder to user and group 65534, someone other than the test's user.
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    EXPECT_TRUE(Prepare(book).unpacked);
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    // The unpacked folder belongs to the test's user again.
    EXPECT_EQ(info.st_uid, 0u);
}

TEST_F(PortableRuntime, CacheFolderOthersMayChangeIsRefused) {
    const Book book = WriteBook(dir, SmallRuntime(dir));
    fs::create_directories(dir / "cache/paginor");
    fs::permissions(dir / "cache/paginor", fs::perms(0777));
    // The error must name the cache folder and say others may write to it.
    try {
        Prepare(book);
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find(dir / "cache/paginor"), std::string::npos);
        EXPECT_NE(std::string(error.what()).find("others may write"), std::string::npos);
    }
}

TEST_F(PortableRuntime, BadPacksAreRefusedAndLeaveNothing) {
    const std::vector<PackSource> good = SmallRuntime(dir);
    const std::string file = dir / "src/share/empty";
    const auto withEntries = [&](std::vector<PackSource> extra) {
        std::vector<PackSource> sources = good;
        sources.insert(sources.end(), extra.begin(), extra.end());
        return WriteBook(dir, sources);
    };
    // XORs one byte of the pack with 0x55 and rewrites the book in place.
    const auto flipByte = [](const Book& book, uint64_t at) {
        std::string bytes = ReadFileBytes(book.file);
        bytes[book.offset + at] ^= 0x55;
        ReplaceFileAtomically(book.file, bytes);
        return book;
    };
    const struct {
        const char* name;
        std::function<Book()> make;
        const char* reason;
    } cases[] = {
        {"book cut inside the pack",
         [&] {
             Book book = WriteBook(dir, good);
             fs::resize_file(book.file, book.offset + book.size / 2);
             return book;
         },
         "cut short"},
        {"size not the pack's",
         [&] {
             Book book = WriteBook(dir, good);
             // The size given is one short of the pack.
             book.size -= 1;
             return book;
         },
         "length does not match"},
        {"no pack at the offset",
         [&] {
             Book book = WriteBook(dir, good);
             // The offset given is one byte early.
             book.offset -= 1;
             return book;
         },
         "no packed runtime"},
        {"digest not the stream's", [&] { return flipByte(WriteBook(dir, good), 8); },
         "check sum does not match"},
        {"end of the compressed data damaged",
         [&] {
             const Book book = WriteBook(dir, good);
             return flipByte(book, book.size - 1);
         },
         "compressed data is damaged"},
        {"files' bytes damaged",
         [&] {
             const Book book = WriteBook(dir, good);
             return flipByte(book, book.size - 12);
         },
         "compressed data is damaged"},
        {"path going up",
         [&] {
             // Each case below adds one entry the unpacker must refuse: paths leaving the folder,
             // absolute paths, empty names, control characters, files in folders not listed first,
             // the stamp's own name and a duplicate path.
             return withEntries({{Kind::File, "../escaped", file}});
         },
         "not a plain path"},
        {"path going up from inside",
         [&] {
             return withEntries({{Kind::File, "lib/../../escaped", file}});
         },
         "not a plain path"},
        {"absolute path",
         [&] {
             return withEntries({{Kind::File, "/tmp/escaped", file}});
         },
         "not a plain path"},
        {"empty name in a path",
         [&] {
             return withEntries({{Kind::File, "lib//x", file}});
         },
         "not a plain path"},
        {"control character",
         [&] {
             return withEntries({{Kind::File, "lib/a\nb", file}});
         },
         "control character"},
        {"file in an unlisted folder",
         [&] {
             return withEntries({{Kind::File, "etc/x", file}});
         },
         "no folder listed before"},
        {"the stamp's name",
         [&] {
             return withEntries({{Kind::File, ".paginor-runtime", file}});
         },
         "reserved"},
        {"same path twice",
         [&] {
             return withEntries({{Kind::File, "lib/libviewer.so.6", file}});
         },
         "cannot make"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Book book = c.make();
        try {
            Prepare(book);
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            EXPECT_NE(std::string(error.what()).find(book.file), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
        // A refused pack leaves no folder in the cache and nothing written outside it.
        EXPECT_EQ(CacheLeftovers(dir), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(dir / "escaped"));
    }
}

// Three half-done part folders: one of this runtime's digest, one of a runtime whose lock is free
// and one whose lock is held.
TEST_F(PortableRuntime, DeadUnpacksAreClearedLiveOnesKept) {
    const Book book = WriteBook(dir, SmallRuntime(dir));
    const std::string digest = RuntimeDigest(book.file, book.offset, book.size);
    const std::string other = "runtime-" + std::string(64, 'a');
    const std::string busy = "runtime-" + std::string(64, 'b');
    for (const std::string& part :
         {"runtime-" + digest + ".part-x1", other + ".part-x2", busy + ".part-x3"})
        dir.Write("cache/paginor/" + part + "/lib/half", "half a file");
    dir.Write("cache/paginor/" + other + ".lock", "");
    dir.Write("cache/paginor/" + busy + ".lock", "");
    const int lock = ::open((dir / ("cache/paginor/" + busy + ".lock")).c_str(), O_RDONLY);
    // Holds the busy runtime's lock, as a running unpack would, so its part folder must be kept.
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    Prepare(book);
    std::vector<std::string> expected{busy + ".part-x3", "runtime-" + digest};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(CacheLeftovers(dir), expected);
    ::close(lock);
}

TEST_F(PortableRuntime, BooksStartedTogetherUnpackOnce) {
    // Big enough that the second start comes while the first unpacks.
    dir.Write("src/share/big", std::string(64 << 20, 'B'));
    const Book book = WriteBook(dir, SmallRuntime(dir));
    // A start gate: each child blocks in read until the parent closes both ends, then all three go
    // at once.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < 3; ++i) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(go[1]);
            char byte;
            (void)!::read(go[0], &byte, 1); // returns when the parent closes its end
            try {
                ::_exit(Prepare(book).unpacked ? 10 : 0);
            } catch (...) {
                ::_exit(1);
            }
        }
        children.push_back(child);
    }
    ::close(go[0]);
    ::close(go[1]);
    std::vector<int> codes;
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    std::sort(codes.begin(), codes.end());
    // Exactly one child unpacked; the other two waited and took its folder.
    EXPECT_EQ(codes, (std::vector<int>{0, 0, 10}));
    const Prepared after = Prepare(book);
    EXPECT_FALSE(after.unpacked);
    ExpectIntact(dir, after.folder);
    EXPECT_EQ(CacheLeftovers(dir).size(), 1u);
}

TEST_F(PortableRuntime, DamagedFolderInUseIsPutAsideAndRemovedOnceFree) {
    const Book book = WriteBook(dir, SmallRuntime(dir));
    // running keeps the folder's lock while the folder is damaged.
    Prepared running = Prepare(book); // a book runs from it
    fs::remove(running.folder + "/share/empty");
    const Prepared next = Prepare(book);
    EXPECT_TRUE(next.unpacked);
    ExpectIntact(dir, next.folder);
    const std::string digest = RuntimeDigest(book.file, book.offset, book.size);
    std::vector<std::string> names = CacheLeftovers(dir);
    ASSERT_EQ(names.size(), 2u);
    // The damaged folder is renamed with ".old-" after the digest, not removed, as it is still
    // held.
    EXPECT_EQ(names[1].rfind("runtime-" + digest + ".old-", 0), 0u) << names[1];
    // Resetting the Descriptor drops the lock, so the next Prepare removes the put-aside folder.
    running.hold = Descriptor(); // that book ends
    Prepare(book);
    EXPECT_EQ(CacheLeftovers(dir), std::vector<std::string>{"runtime-" + digest});
}

// Runtimes no book uses are removed at a start: those unused for 30 days, and all but the two
// most recently used; never one a book runs from.
TEST_F(PortableRuntime, UnusedRuntimesAreRemovedHeldOnesKept) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    struct Runtime {
        char name;
        hours unused;
        bool held;
        bool kept;
    };
    const Runtime runtimes[] = {
        {'a', hours(0), false, true},        // the most recent
        {'b', hours(24), false, true},       // the second most recent
        {'c', hours(48), true, true},        // a book runs from it
        {'d', hours(72), false, false},      // beyond the two most recent
        {'e', hours(40 * 24), true, true},   // old, but a book runs from it
        {'f', hours(40 * 24), false, false}, // unused for 40 days
    };
    std::vector<Descriptor> holds;
    std::vector<std::string> expected;
    for (const Runtime& r : runtimes) {
        const std::string name = "runtime-" + std::string(64, r.name);
        const std::string folder = dir / ("cache/paginor/" + name);
        dir.Write("cache/paginor/" + name + "/bin/browser", "viewer");
        dir.Write("cache/paginor/" + name + ".lock", "");
        // Sets both the access and the modification time of the folder to how long ago it was last
        // used.
        const timespec used = {system_clock::to_time_t(now - r.unused), 0};
        const timespec times[2] = {used, used};
        ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
        if (r.held) {
            // A shared lock on the folder marks it as held by a running book.
            holds.emplace_back(::open(folder.c_str(), O_RDONLY | O_DIRECTORY));
            ASSERT_EQ(::flock(holds.back().get(), LOCK_SH), 0);
        }
        if (r.kept)
            expected.push_back(name);
    }
    // A put-aside ".old-" folder is expected to be removed too.
    dir.Write("cache/paginor/runtime-" + std::string(64, 'a') + ".old-x1/lib/damaged", "");
    // now is passed in, so the ages counted are those set above.
    RemoveUnusedRuntimes(dir / "cache/paginor", now);
    EXPECT_EQ(CacheLeftovers(dir), expected);
    // The lock files of the removed ones go with them.
    EXPECT_FALSE(fs::exists(dir / ("cache/paginor/runtime-" + std::string(64, 'f') + ".lock")));
    EXPECT_TRUE(fs::exists(dir / ("cache/paginor/runtime-" + std::string(64, 'e') + ".lock")));
}

// Where the cache lies on a file system that runs no programs, the runtime goes to the session's
// runtime folder (in a mount namespace of the test's own).
TEST_F(PortableRuntime, NoexecCacheGivesWayToTheSessionsFolder) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can mount a file system";
    const Book book = WriteBook(dir, SmallRuntime(dir));
    fs::create_directories(dir / "cache");
    fs::create_directories(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    const pid_t child = ::fork();
    if (child == 0) {
        // In a new mount namespace, mounts are made private so the tmpfs stays in it, and a noexec
        // tmpfs covers the cache. Exit 3 on any failure lets the parent skip.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("t", (dir / "cache").c_str(), "tmpfs", MS_NOEXEC, "mode=0700") != 0)
            ::_exit(3);
        ::setenv("XDG_RUNTIME_DIR", (dir / "runtime").c_str(), 1);
        try {
            // Success needs the folder under the session's runtime folder and able to run
            // programs.
            const std::string folder = Prepare(book).folder;
            ::_exit(folder.rfind(dir / "runtime/paginor/runtime-", 0) == 0 &&
                            MayRunProgramsIn(folder)
                        ? 0
                        : 1);
        } catch (...) {
            ::_exit(2);
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Exit 3 means the namespace or the mount could not be made.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
        GTEST_SKIP() << "this machine gives no mount namespace";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
} // namespace paginor
