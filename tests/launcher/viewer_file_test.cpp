// Where the kernel refuses to run programs from memory (vm.memfd_noexec=2, in a PID namespace of
// the test's own), an ordinary book's viewer runs from a private file, in the session's runtime
// folder, else in the cache, and the book says why only when neither may run programs.
#include "files.h"
#include "run_command.h"
#include "scratch_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace paginor {
namespace {

namespace fs = std::filesystem;
using test::RunCommand;
using test::ShellQuoted;

// Lists the entries directly in folder whose names begin with "viewer-" (rfind with position 0 is
// a starts-with test); a folder that does not exist gives an empty list.
std::vector<std::string> ViewerFiles(const std::string& folder) {
    std::vector<std::string> files;
    if (fs::is_directory(folder))
        for (const auto& item : fs::directory_iterator(folder))
            if (item.path().filename().string().rfind("viewer-", 0) == 0)
                files.push_back(item.path().string());
    return files;
}

TEST(ViewerFile, RunsFromAPrivateFileWhereMemoryRunsNoPrograms) {
    // Skips unless the test runs as root, unshare can make the namespaces and the kernel offers
    // the memfd_noexec setting.
    if (::geteuid() != 0 || RunCommand("unshare --pid --fork --mount true").exitCode != 0 ||
        !FileExists("/proc/sys/vm/memfd_noexec"))
        GTEST_SKIP() << "needs root for PID and mount namespaces, and Linux 6.3's memfd_noexec";
    test::ScratchDir dir;
    const struct {
        const char* what;
        std::vector<const char*> noexec; // folders mounted noexec
        const char* folder;              // where the viewer runs from; null when nowhere
    } cases[] = {
        {"the session's runtime folder", {}, "runtime/paginor"},
        {"the cache, the runtime folder being noexec", {"runtime"}, "cache/paginor"},
        {"nowhere", {"runtime", "cache"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from empty runtime and cache folders, and the runtime folder gets
        // owner-only permissions, as a session's runtime folder has.
        fs::remove_all(dir / "runtime");
        fs::remove_all(dir / "cache");
        fs::create_directories(dir / "runtime");
        fs::create_directories(dir / "cache");
        fs::permissions(dir / "runtime", fs::perms::owner_all);
        std::string mounts;
        // Each folder named noexec is covered by a fresh noexec tmpfs inside the private mount
        // namespace, so the host's mounts stay as they are; the && chain stops the run if a mount
        // fails.
        for (const char* folder : c.noexec)
            mounts += "mount -t tmpfs -o noexec,mode=0700 t " + ShellQuoted(dir / folder) + " && ";
        // The stub's path goes to sh -c as $0, so it is quoted once and can be started twice; the
        // setting is written before either start.
        const std::string run = "XDG_RUNTIME_DIR=" + ShellQuoted(dir / "runtime") +
                                " XDG_CACHE_HOME=" + ShellQuoted(dir / "cache") +
                                " unshare --pid --fork --mount --propagation private sh -c " +
                                ShellQuoted("echo 2 > /proc/sys/vm/memfd_noexec && " + mounts +
                                            "\"$0\" --help && \"$0\" --help") +
                                " " + ShellQuoted(PAGINOR_VIEWER_STUB);
        const test::CommandResult result = RunCommand(run);
        // With both folders noexec the start must fail, and its message must name runtime/paginor
        // and cache/paginor, the two places it tried.
        if (!c.folder) {
            EXPECT_NE(result.exitCode, 0);
            EXPECT_NE(result.output.find("the system runs no programs from memory"),
                      std::string::npos)
                << result.output;
            EXPECT_NE(result.output.find(dir / "runtime/paginor"), std::string::npos)
                << result.output;
            EXPECT_NE(result.output.find(dir / "cache/paginor"), std::string::npos)
                << result.output;
            continue;
        }
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_NE(result.output.find("Usage:"), std::string::npos) << result.output;
        // Written once, the second start reusing it.
        const std::vector<std::string> files = ViewerFiles(dir / c.folder);
        ASSERT_EQ(files.size(), 1u);
        struct stat info {};
        ASSERT_EQ(::stat(files[0].c_str(), &info), 0);
        // The mask 07777 keeps the setuid, setgid and sticky bits too, so the file must be exactly
        // 0700 with none of them set.
        EXPECT_EQ(info.st_mode & 07777, 0700u);
    }
}

TEST(ViewerFile, AChangedFileIsWrittenAnew) {
    // Nothing is mounted here, so a PID namespace is enough; the cache folder is never created
    // because the runtime folder is usable.
    if (::geteuid() != 0 || RunCommand("unshare --pid --fork true").exitCode != 0 ||
        !FileExists("/proc/sys/vm/memfd_noexec"))
        GTEST_SKIP() << "needs root for a PID namespace, and Linux 6.3's memfd_noexec";
    test::ScratchDir dir;
    fs::create_directories(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    const std::string run = "XDG_RUNTIME_DIR=" + ShellQuoted(dir / "runtime") +
                            " XDG_CACHE_HOME=" + ShellQuoted(dir / "cache") +
                            " unshare --pid --fork sh -c " +
                            ShellQuoted("echo 2 > /proc/sys/vm/memfd_noexec && \"$0\" --help") +
                            " " + ShellQuoted(PAGINOR_VIEWER_STUB);
    ASSERT_EQ(RunCommand(run).exitCode, 0);
    const std::vector<std::string> files = ViewerFiles(dir / "runtime/paginor");
    ASSERT_EQ(files.size(), 1u);
    std::string bytes = ReadFileBytes(files[0]);
    // XOR with 0x55 changes the middle byte whatever its value; after the next start the file must
    // differ from these altered bytes, which shows it was written again.
    bytes[bytes.size() / 2] ^= 0x55;
    ReplaceFileAtomically(files[0], bytes);
    const test::CommandResult again = RunCommand(run);
    EXPECT_EQ(again.exitCode, 0) << again.output;
    EXPECT_NE(ReadFileBytes(files[0]), bytes);
}

} // namespace
} // namespace paginor
