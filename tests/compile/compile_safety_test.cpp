// What "bindwork compile" leaves of the author's files and of the build machine: sources never
// written, whatever stops the compile; books that carry no folder of the machine and come out
// byte for byte the same from the same inputs; inputs that could hold it up refused by name.
#include "archive_listing.h"
#include "book_entries.h"
#include "files.h"
#include "other_user.h"
#include "page_files.h"
#include "run_command.h"
#include "scratch_dir.h"
#include "text.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace paginor {
namespace {

namespace fs = std::filesystem;

const std::string kCompiler = PAGINOR_BINDWORK;
const std::string kViewerImage = PAGINOR_VIEWER_IMAGE;
const std::string kSampleBook = PAGINOR_SAMPLE_BOOK;

// Every file and folder below `root` with its bytes (files), mode and modification time, so
// that a rename, a rewrite or a touch shows.
std::map<std::string, std::string> Snapshot(const std::string& root) {
    std::map<std::string, std::string> snapshot;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // lstat describes a link itself rather than its target. The nanoseconds of st_mtim catch a
        // touch within the same second.
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        std::string state = std::to_string(info.st_mode) + " " +
                            std::to_string(info.st_mtim.tv_sec) + "." +
                            std::to_string(info.st_mtim.tv_nsec);
        if (entry.is_regular_file())
            state += " " + ReadFileBytes(entry.path());
        // Keys are relative to `root`, so two snapshots of the same tree compare equal.
        snapshot[fs::relative(entry.path(), root).string()] = state;
    }
    return snapshot;
}

// The sample book with a few hundred more pages, so that a compile takes long enough to be
// stopped at many points.
class CompileSafetyTest : public testing::Test {
protected:
    CompileSafetyTest() {
        fs::copy(kSampleBook, book_, fs::copy_options::recursive);
        std::string text;
        for (int line = 0; line < 60; ++line)
            text += "<p>Line " + std::to_string(line * 7919 % 1009) + " of the keeper's log</p>\n";
        for (int page = 0; page < 300; ++page)
            dir_.Write("book/log/day" + std::to_string(page) + ".html",
                       "<html><body>\n" + text + "</body></html>\n");
        for (const char* folder : {"out", "config", "tmp"})
            fs::create_directories(dir_ / folder);
    }

    // bindwork compile in `cwd` (the scratch folder unless given) with the tests' settings and
    // temporary folders, without a display, under `environment` ("NAME=value ...").
    std::string CommandLine(const std::string& arguments, const std::string& environment = "",
                            const std::string& cwd = "") const {
        // exec turns the shell into env, which in turn runs bindwork, so a signal sent to the
        // shell's pid reaches the compiler itself. `environment` is placed before the program, as
        // NAME=value words for env.
        return "cd " + test::ShellQuoted(cwd.empty() ? dir_.path() : cwd) +
               " && exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_CONFIG_HOME=" +
               test::ShellQuoted(dir_ / "config") + " TMPDIR=" + test::ShellQuoted(dir_ / "tmp") +
               " " + environment + " " + test::ShellQuoted(kCompiler) + " compile " + arguments;
    }

    test::CommandResult Run(const std::string& arguments, const std::string& environment = "",
                            const std::string& cwd = "") const {
        // Standard input comes from /dev/null, so a read of it sees its end at once.
        return test::RunCommand(CommandLine(arguments, environment, cwd) + " </dev/null");
    }

    test::ScratchDir dir_;
    const std::string book_ = dir_ / "book";
    const std::string kOptions = "--source book --target out/book.exe --start index.html "
                                 "--logo book/images/book-logo.gif --encrypt";
};

TEST_F(CompileSafetyTest, KilledAnywhereItLeavesTheSourcesAsTheyWereAndTheNextCompileClearsUp) {
    const auto before = Snapshot(book_);
    const auto started = std::chrono::steady_clock::now();
    // The first, unkilled compile measures how long a whole compile takes; its e-book is then
    // removed, so each kill starts without a target.
    ASSERT_EQ(Run(kOptions).exitCode, 0);
    const auto took = std::chrono::steady_clock::now() - started;
    fs::remove(dir_ / "out/book.exe");

    constexpr int kPoints = 16;
    for (int point = 0; point < kPoints; ++point) {
        SCOPED_TRACE("killed after " + std::to_string(point) + "/" + std::to_string(kPoints));
        const pid_t child = ::fork();
        if (child == 0) {
            ::execl("/bin/sh", "sh", "-c", (CommandLine(kOptions) + " </dev/null").c_str(),
                    nullptr);
            ::_exit(127);
        }
        // Point 0 kills at once and point 15 at 15/16 of the measured time, e.g. a 3.2 s compile
        // is killed after 3.0 s.
        std::this_thread::sleep_for(took * point / kPoints);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        EXPECT_EQ(Snapshot(book_), before);
        // Nothing beside the target but, once it was written whole, the e-book itself.
        const std::vector<std::string> out = test::NamesIn(dir_ / "out");
        // Either nothing is in out or a complete e-book is; a partial file under the target name
        // fails the check on its archive.
        EXPECT_TRUE(out.empty() || out == std::vector<std::string>{"book.exe"});
        if (!out.empty()) {
            EXPECT_TRUE(ListArchive(dir_ / "out/book.exe").Intact());
        }
        fs::remove(dir_ / "out/book.exe");
    }
    // The work folders of the killed compiles go with the next one, and its own with it.
    ASSERT_EQ(Run(kOptions).exitCode, 0);
    // tmp must be empty after this compile, so the work folders of all 16 killed runs must have
    // been removed by it.
    EXPECT_EQ(test::NamesIn(dir_ / "tmp"), std::vector<std::string>{});
    EXPECT_EQ(Snapshot(book_), before);
}

TEST_F(CompileSafetyTest, ReadOnlySourceFolderCompilesWithEncipheredPages) {
    if (!test::ModesCanBeChecked())
        GTEST_SKIP() << "running as root without setpriv: file modes cannot be checked";
    test::OpenScratchDir open;
    const std::string book = open / "book";
    fs::copy(book_, book, fs::copy_options::recursive);
    // Write bits are removed from every entry, and the folder itself becomes 0555, so any write
    // into the sources would fail.
    for (const auto& entry : fs::recursive_directory_iterator(book))
        fs::permissions(entry.path(),
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    fs::permissions(book, fs::perms(0555));
    const std::string out = open.Folder("out");
    const std::string tmp = open.Folder("tmp");
    const auto before = Snapshot(book);

    const test::CommandResult result = test::RunCommand(
        "cd " + test::ShellQuoted(open.path()) + " && env -u DISPLAY XDG_CONFIG_HOME=" +
        test::ShellQuoted(open / "config") + " TMPDIR=" + test::ShellQuoted(tmp) + " " +
        test::WhereModesCount() + test::ShellQuoted(kCompiler) +
        " compile --source book --target out/book.exe --encrypt </dev/null");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(Snapshot(book), before);
    const std::vector<test::BookEntry> entries = test::ReadBookEntries(out + "/book.exe");
    const auto index = std::find_if(entries.begin(), entries.end(), [](const auto& entry) {
        return entry.name == "book/index.html";
    });
    ASSERT_NE(index, entries.end());
    // The first page line still carries the cipher header, so enciphered pages were made without
    // writing into the read-only sources.
    EXPECT_EQ(SplitPageLines(index->bytes, LineEnds::CrOrCrLf).at(0), EncipheredHeaderLine);
    fs::permissions(book, fs::perms(0755)); // so that the folder can be removed
}

TEST_F(CompileSafetyTest, BookCarriesNoFolderOfTheBuildMachine) {
    dir_.Write("elsewhere/art/corner.gif", dir_.Read("book/images/book-logo.gif"));
    dir_.Write("elsewhere/notes/extra.html", "<p>an extra page</p>");
    const test::CommandResult result =
        Run("--source book --target out/book.exe --logo elsewhere/art/corner.gif "
            "--click-sound-file book/sounds/click.wav --add elsewhere/notes/extra.html "
            "--encrypt");
    ASSERT_EQ(result.exitCode, 0) << result.output;

    const passwd* user = ::getpwuid(::geteuid());
    // Strings that would reveal the build machine: the scratch, book, out, tmp and config paths,
    // the home folder (or /home), "/" followed by the user's name (or /root), and
    // "paginor-compile".
    const std::vector<std::string> machine = {dir_.path(),
                                              fs::absolute(book_).string(),
                                              dir_ / "out",
                                              dir_ / "tmp",
                                              dir_ / "config",
                                              std::getenv("HOME") ? std::getenv("HOME") : "/home",
                                              user ? std::string("/") + user->pw_name : "/root",
                                              "paginor-compile"};
    const std::string ebook = ReadFileBytes(dir_ / "out/book.exe");
    // Only the bytes after the viewer image, that is the archive, are searched here.
    const std::string archive = ebook.substr(fs::file_size(kViewerImage));
    std::string names;
    for (const test::BookEntry& entry : test::ReadBookEntries(dir_ / "out/book.exe")) {
        names += entry.name + "\n";
        for (const std::string& folder : machine)
            EXPECT_EQ(entry.bytes.find(folder), std::string::npos)
                << folder << " in " << entry.name;
    }
    for (const std::string& folder : machine) {
        EXPECT_EQ(archive.find(folder), std::string::npos) << folder;
        // Entry names hold no leading slash, so each folder is searched for without its first
        // character.
        EXPECT_EQ(names.find(folder.substr(1)), std::string::npos) << folder << " in\n" << names;
    }
    if (user) {
        EXPECT_EQ(archive.find(user->pw_name), std::string::npos) << user->pw_name;
    }
    // Pages under the compile folder's own name, the rest under their own names.
    for (const char* entry : {"book/index.html\n", "book/images/lighthouse.gif\n", "\ncorner.gif\n",
                              "\nclick.wav\n", "\nextra.html\n", "\nPAGSET.CFG\n"})
        EXPECT_NE(("\n" + names).find(entry), std::string::npos) << entry << " in\n" << names;
    // The entry list must begin with the name shown here.
    EXPECT_EQ(names.substr(0, 13), "0000AAAA.0AA\n");
}

TEST_F(CompileSafetyTest, SameInputsGiveTheSameBytesWhereverAndWheneverTheyAreCompiled) {
    fs::create_directories(dir_ / "elsewhere/deeper");
    fs::create_directories(dir_ / "tmp2");
    ASSERT_EQ(Run(kOptions, "TZ=UTC").exitCode, 0);
    // Two seconds on, the finest step of an entry's time.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    // This run differs in its working folder (two levels down, hence ../../), time zone, TMPDIR,
    // absolute target and time. cmp exits 0 only when the two e-books are identical.
    const test::CommandResult other = Run(
        "--source ../../book --target " + test::ShellQuoted(dir_ / "out/other.exe") +
            " --start index.html --logo ../../book/images/book-logo.gif --encrypt",
        "TZ=Asia/Kathmandu TMPDIR=" + test::ShellQuoted(dir_ / "tmp2"), dir_ / "elsewhere/deeper");
    ASSERT_EQ(other.exitCode, 0) << other.output;
    const test::CommandResult cmp =
        test::RunCommand("cmp " + test::ShellQuoted(dir_ / "out/book.exe") + " " +
                         test::ShellQuoted(dir_ / "out/other.exe"));
    EXPECT_EQ(cmp.exitCode, 0) << cmp.output;
}

TEST_F(CompileSafetyTest, InputsThatAreNoRegularFilesAreRefusedByName) {
    const std::string pipe = dir_ / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // 2 << 20 is 2097152 bytes of ';', twice the 1048576-byte limit named in the expected message.
    dir_.Write("big.ini", "[Window]\r\n" + std::string(2 << 20, ';'));
    const std::string options = "--source book --target out/book.exe";
    struct Case {
        const char* what;
        std::string arguments;
        std::string says;
        bool settingsPipe = false; // FOLIVANT.INI is the pipe
    };
    for (const Case& c : {
             Case{"AddedPipe", options + " --add pipe", pipe + ": unreadable: not a regular file"},
             Case{"AddedDevice", options + " --add /dev/null",
                  "/dev/null: unreadable: not a regular file"},
             Case{"LogoPipe", options + " --logo pipe", pipe + ": unreadable: not a regular file"},
             Case{"SettingsPipe", options + " --settings pipe",
                  "Cannot open file pipe: it is not a regular file"},
             Case{"EndlessSettings", options + " --settings /dev/zero",
                  "Cannot open file /dev/zero: it is not a regular file"},
             Case{"HugeSettings", options + " --settings big.ini",
                  "Cannot read file big.ini: it holds more than 1048576 bytes"},
             Case{"SettingsFileOfTheWindowIsAPipe", options,
                  "Cannot open file " + (dir_ / "config/paginor/FOLIVANT.INI") +
                      ": it is not a regular file",
                  true},
         }) {
        SCOPED_TRACE(c.what);
        // Each case starts without a window settings file; only the last case puts a pipe in its
        // place.
        fs::remove_all(dir_ / "config/paginor");
        if (c.settingsPipe) {
            fs::create_directories(dir_ / "config/paginor");
            ASSERT_EQ(::mkfifo((dir_ / "config/paginor/FOLIVANT.INI").c_str(), 0600), 0);
        }
        // Without the refusal a pipe holds the compile up for good.
        const test::CommandResult result =
            test::RunCommand("timeout -s KILL 60 sh -c " +
                             test::ShellQuoted(CommandLine(c.arguments) + " </dev/null"));
        EXPECT_EQ(result.exitCode, 1) << result.output;
        EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
        EXPECT_EQ(test::NamesIn(dir_ / "out"), std::vector<std::string>{});
    }
}

TEST_F(CompileSafetyTest, SaysWhatItReadAndWhatTheBookGetsAndNeedsNoSettingsFolder) {
    // A settings folder that cannot be made, even by root.
    dir_.Write("blocked", "a file where the settings folder would go");
    dir_.Write("book/extras/index.html", "<p>a second start page</p>");
    // Points XDG_CONFIG_HOME at a regular file, so bindwork must find no settings and still
    // compile.
    const std::string noSettings = "XDG_CONFIG_HOME=" + test::ShellQuoted(dir_ / "blocked");
    const test::CommandResult plain = Run("--source book --target out/book.exe", noSettings);
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    for (const std::string& line :
         {"Settings: none in " + (dir_ / "blocked/paginor/FOLIVANT.INI") + ", the defaults apply\n",
          std::string("The book does not ask for a password; its HTML pages are stored as they "
                      "are.\n")})
        EXPECT_NE(plain.output.find(line), std::string::npos) << line << "\n" << plain.output;
    // index.html is the top-level page of the compile folder, whatever else holds the name.
    EXPECT_EQ(plain.output.find("start page: "), std::string::npos) << plain.output;

    // This file, with CRLF line ends, turns encryption on, and the password comes from the printf
    // piped in.
    dir_.Write("protected.ini", "[Compiler]\r\nEncrypt=1\r\n");
    const test::CommandResult guarded =
        test::RunCommand("printf 'secret\\n' | (" +
                         CommandLine("--source book --target out/book.exe --start book/index.html "
                                     "--settings protected.ini --password-stdin",
                                     noSettings) +
                         ")");
    ASSERT_EQ(guarded.exitCode, 0) << guarded.output;
    for (const char* line : {"Settings read from protected.ini\n",
                             "The book asks for a password; its HTML pages are enciphered.\n"})
        EXPECT_NE(guarded.output.find(line), std::string::npos) << line << "\n" << guarded.output;
    // With --start given as book/index.html, the output must not contain "is part of".
    EXPECT_EQ(guarded.output.find("is part of"), std::string::npos) << guarded.output;
}

} // namespace
} // namespace paginor
