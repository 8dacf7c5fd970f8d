// "bindwork compile" as a script runs it: its options, the e-book it writes from the sample book,
// and that e-book read back by itself as a PDF.
#include "archive_listing.h"
#include "book_entries.h"
#include "compile_command.h"
#include "files.h"
#include "line_cipher.h"
#include "page_files.h"
#include "run_command.h"
#include "scratch_dir.h"
#include "text.h"
#include "viewer_config.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace paginor {
namespace {

namespace fs = std::filesystem;

const std::string kCompiler = PAGINOR_BINDWORK;
const std::string kViewerImage = PAGINOR_VIEWER_IMAGE;
const std::string kSampleBook = PAGINOR_SAMPLE_BOOK;

// The sample book copied into a scratch folder; bindwork runs there with settings and temporary
// folders of its own and without a display.
class CompileCommandTest : public testing::Test {
protected:
    // Each test copies the sample book into its own scratch folder, so kSampleBook itself is never
    // compiled in place. before_ is taken only after the copy, which lets ExpectCleanUp tell
    // whether bindwork changed any file of that copy.
    CompileCommandTest() {
        fs::copy(kSampleBook, dir_ / "book", fs::copy_options::recursive);
        fs::create_directories(dir_ / "out");
        fs::create_directories(dir_ / "config");
        fs::create_directories(dir_ / "tmp");
        before_ = test::FolderTree(dir_ / "book");
    }

    // Runs from the scratch folder, so relative options such as --source book resolve there.
    // printf %s passes `input` to bindwork's standard input with no added line end, and an empty
    // `input` gives an empty stream. timeout 300 ends a hung compile. Unsetting the three display
    // variables forces the windowless path. XDG_CONFIG_HOME and TMPDIR point at folders that
    // ExpectCleanUp then checks are left untouched.
    test::CommandResult Run(const std::string& arguments, const std::string& input = "") {
        return test::RunCommand(
            "cd " + test::ShellQuoted(dir_.path()) + " && printf %s " + test::ShellQuoted(input) +
            " | timeout 300 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_CONFIG_HOME=" +
            test::ShellQuoted(dir_ / "config") + " TMPDIR=" + test::ShellQuoted(dir_ / "tmp") +
            " " + test::ShellQuoted(kCompiler) + " compile " + arguments);
    }

    // The book's folder as it was, nothing of the compile left in the settings folder or
    // beside the e-book.
    void ExpectCleanUp(const std::vector<std::string>& out) {
        EXPECT_EQ(test::FolderTree(dir_ / "book"), before_);
        std::vector<std::string> names;
        // directory_iterator gives no fixed order, so the names are sorted before the comparison;
        // callers pass `out` already sorted, and {} when no e-book may exist.
        for (const auto& entry : fs::directory_iterator(dir_ / "out"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, out);
        // An empty FolderTree means not even a subfolder was made under config; tmp must have no
        // entries at all.
        EXPECT_TRUE(test::FolderTree(dir_ / "config").empty());
        EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
    }

    // Maps each entry name in the e-book's archive to its bytes; if a name were stored twice, the
    // later entry would replace the earlier one in the map.
    std::map<std::string, std::string> Stored(const std::string& ebook) {
        std::map<std::string, std::string> stored;
        for (const test::BookEntry& entry : test::ReadBookEntries(ebook))
            stored[entry.name] = entry.bytes;
        return stored;
    }

    ViewerConfig StoredConfig(const std::string& ebook) {
        // PAGSET.CFG is matched by its file part, whatever folder it is stored under. Its bytes
        // are written into the scratch folder and parsed with ReadViewerConfig. If no such entry
        // exists, the test fails and gets a default ViewerConfig.
        for (const auto& [name, bytes] : Stored(ebook))
            if (FilePart(name) == "PAGSET.CFG")
                return ReadViewerConfig(dir_.Write("PAGSET.CFG", bytes));
        ADD_FAILURE() << "no PAGSET.CFG in " << ebook;
        return {};
    }

    // Compiles the sample book as the demo does; the e-book's path.
    std::string Compile(const std::string& encrypt) {
        // An empty `encrypt` adds no option at all. The two messages show that the archive step
        // ran and that the end message names the target as it was entered.
        const test::CommandResult compiled = Run(kBookOptions + " " + encrypt);
        EXPECT_EQ(compiled.exitCode, 0) << compiled.output;
        EXPECT_NE(compiled.output.find("Archiving the files"), std::string::npos);
        EXPECT_NE(compiled.output.find("HTML files compiled - out/lantern-keeper.exe"),
                  std::string::npos)
            << compiled.output;
        // Only the e-book may lie in out; any leftover work file beside it fails here.
        ExpectCleanUp({"lantern-keeper.exe"});
        return dir_ / "out/lantern-keeper.exe";
    }

    // The e-book's own PDF of its start page (or of `page`), as text.
    std::string StartPageInPdf(const std::string& ebook, const std::string& page = "") {
        const std::string pdf = dir_ / "book.pdf";
        // The PDF is made by the compiled e-book itself through --export-pdf, not by bindwork.
        // `page` is added as a further argument only when it is given. pdftotext with - prints the
        // PDF's text to standard output, and that output is returned.
        const test::CommandResult exported =
            test::RunCommand(test::ShellQuoted(ebook) + " --export-pdf " + test::ShellQuoted(pdf) +
                             (page.empty() ? "" : " " + test::ShellQuoted(page)));
        EXPECT_EQ(exported.exitCode, 0) << exported.output;
        EXPECT_TRUE(FileExists(pdf)) << exported.output;
        return test::RunCommand("pdftotext " + test::ShellQuoted(pdf) + " -").output;
    }

    test::ScratchDir dir_;
    std::map<std::string, std::string> before_;
    // Shared by most tests. The target is the name Compile returns and ExpectCleanUp expects, and
    // the logo and click sound lie inside the copied book.
    const std::string kBookOptions =
        "--source book --target out/lantern-keeper.exe --start index.html "
        "--caption 'The Lantern Keeper' --logo book/images/book-logo.gif "
        "--click-sound-file book/sounds/click.wav";
};

TEST_F(CompileCommandTest, CompilesTheSampleBookPlainAndEnciphered) {
    // Both passes write the same target, so the enciphered e-book replaces the plain one.
    for (const char* encrypt : {"--no-encrypt", "--encrypt"}) {
        SCOPED_TRACE(encrypt);
        const std::string ebook = Compile(encrypt);
        const std::string viewer = ReadFileBytes(kViewerImage);
        // The e-book is the viewer image followed by its archive, so its first viewer.size() bytes
        // must equal the image byte for byte.
        EXPECT_TRUE(ReadFileBytes(ebook).compare(0, viewer.size(), viewer) == 0);
        EXPECT_TRUE(ListArchive(ebook).Intact());
        const std::string index = Stored(ebook)["book/index.html"];
        // An enciphered page starts with EncipheredHeaderLine and a plain one does not. The
        // comparison's result must therefore be true exactly when --encrypt was given.
        EXPECT_EQ(SplitPageLines(index, LineEnds::CrOrCrLf).at(0) == EncipheredHeaderLine,
                  std::string(encrypt) == "--encrypt");
    }
}

// On Linux an e-book is a program of any name.
TEST_F(CompileCommandTest, TargetOfAnyNameIsAWorkingBook) {
    // The quoted target has a space in its name and no extension, and it is still compiled into
    // out.
    const test::CommandResult compiled =
        Run("--source book --target 'out/The Lantern Keeper' --start index.html");
    ASSERT_EQ(compiled.exitCode, 0) << compiled.output;
    ExpectCleanUp({"The Lantern Keeper"});
    const test::CommandResult listed =
        test::RunCommand(test::ShellQuoted(dir_ / "out/The Lantern Keeper") + " --list");
    EXPECT_EQ(listed.exitCode, 0) << listed.output;
    EXPECT_NE(listed.output.find("index.html"), std::string::npos) << listed.output;
}

TEST_F(CompileCommandTest, BookShowsItsStartPageInAPdf) {
    const std::string text = StartPageInPdf(Compile("--no-encrypt"));
    EXPECT_NE(text.find("Lantern Keeper"), std::string::npos) << text;
    EXPECT_NE(text.find("The First Lights"), std::string::npos) << text;
}

TEST_F(CompileCommandTest, EncipheredBookShowsItsStartPageInAPdf) {
    // The same text as from the plain book shows that the viewer deciphers pages when it exports
    // them.
    const std::string text = StartPageInPdf(Compile("--encrypt"));
    EXPECT_NE(text.find("Lantern Keeper"), std::string::npos) << text;
    EXPECT_NE(text.find("The First Lights"), std::string::npos) << text;
}

// The frameset page is stored plain, its frames enciphered: both frames show their text.
TEST_F(CompileCommandTest, EncipheredBookShowsBothFramesOfItsFramesPage) {
    // The second argument exports a page other than the start page; the two phrases come from
    // different frames, so each frame must have been drawn.
    const std::string text = StartPageInPdf(Compile("--encrypt"), "extras/frames.html");
    EXPECT_NE(text.find("Picture gallery"), std::string::npos) << text;
    EXPECT_NE(text.find("In which a bonfire"), std::string::npos) << text;
}

TEST_F(CompileCommandTest, MissingFilesStopItUnlessTold) {
    // The leading space lets `gone` be appended to kBookOptions as it stands.
    const std::string gone = " --add book/gone.html";
    // Standard input is empty here, so the yes/no question is answered No. The compile then exits
    // 1 and writes nothing into out.
    const test::CommandResult stopped = Run(kBookOptions + gone);
    EXPECT_EQ(stopped.exitCode, 1);
    for (const std::string& text :
         {dir_.path() + "/book/gone.html: missing: file not found",
          std::string("Files were missing. Do you want to contunue Yes/No -> No"),
          std::string("Add --yes")})
        EXPECT_NE(stopped.output.find(text), std::string::npos) << stopped.output;
    ExpectCleanUp({});

    // With --yes the missing file is passed over and the e-book is written.
    const test::CommandResult goneOn = Run(kBookOptions + gone + " --yes");
    EXPECT_EQ(goneOn.exitCode, 0) << goneOn.output;
    ExpectCleanUp({"lantern-keeper.exe"});
}

TEST_F(CompileCommandTest, StartsFromTheSettingsFileWithoutChangingItAndTakesThePasswordFromInput) {
    // The file sets the caption and turns printing off. The command line then overrides only the
    // caption, so printing must still be off in the stored config.
    CompilerSettings saved;
    saved.caption = "From the file";
    saved.printing = false;
    SaveSettings(dir_ / "lantern.ini", saved);
    // Kept to show afterwards that reading the settings file did not rewrite it.
    const std::string savedBytes = ReadFileBytes(dir_ / "lantern.ini");

    const test::CommandResult compiled =
        Run(kBookOptions + " --settings lantern.ini --caption Lamplight --password-stdin",
            "keeper's secret\n");
    ASSERT_EQ(compiled.exitCode, 0) << compiled.output;
    // The password read from input must never be echoed in the output.
    EXPECT_EQ(compiled.output.find("keeper's secret"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(dir_ / "lantern.ini"), savedBytes);
    ExpectCleanUp({"lantern-keeper.exe"});

    const ViewerConfig config = StoredConfig(dir_ / "out/lantern-keeper.exe");
    EXPECT_EQ(config.caption, "Lamplight");
    EXPECT_FALSE(config.printingAllowed);
    EXPECT_TRUE(config.PasswordRequired());
    // The stored password is kept in enciphered form, and DecipherLine must give back the input
    // without its line end.
    EXPECT_EQ(DecipherLine(config.password), "keeper's secret");
}

// A file written by hand, with LF line ends and no line end after its last line, is read as it
// stands and not written back in the store's own form.
TEST_F(CompileCommandTest, LeavesAHandWrittenSettingsFileByteForByte) {
    const std::string handWritten =
        "; my book\n[Window]\nCaption = By hand\n[Security]\nPrinting=0";
    dir_.Write("hand.ini", handWritten);

    const test::CommandResult compiled = Run(kBookOptions + " --settings hand.ini");
    ASSERT_EQ(compiled.exitCode, 0) << compiled.output;
    EXPECT_EQ(ReadFileBytes(dir_ / "hand.ini"), handWritten);
    ExpectCleanUp({"lantern-keeper.exe"});
    // Printing=0, read from the hand-written file, still reaches the e-book's config.
    EXPECT_FALSE(StoredConfig(dir_ / "out/lantern-keeper.exe").printingAllowed);
}

TEST_F(CompileCommandTest, FailuresExitNonZeroWithTheReason) {
    struct Case {
        std::string arguments;
        std::string input;
        // 1 is a failed compile and 2 a misused command line, as for the unknown option.
        int exitCode;
        std::string says;
    };
    // Every case must leave out empty and config and tmp unused, including the case whose target
    // is the out folder itself. A password input of only blanks and a line end counts as no
    // password.
    for (const Case& c : std::vector<Case>{
             {"--source book --target book/index.html", "", 1,
              "error: Target file to create is one of the book's files - book/index.html"},
             {"--source book --target out", "", 1,
              "error: Target file to create is a folder - out"},
             {"--source book --target ''", "", 1,
              "error: Please specify the e-book file to create"},
             {kBookOptions + " --settings none.ini", "", 1, "none.ini: it does not exist"},
             {kBookOptions + " --source nowhere", "", 1, "nowhere: it does not exist"},
             {kBookOptions + " --password-stdin", "", 1, "found no password"},
             {kBookOptions + " --password-stdin", " \t \n", 1, "found no password"},
             {"--source book --target nowhere/book.exe", "", 1, "there is no folder nowhere/"},
             {kBookOptions + " --colour red", "", 2, "unknown option --colour"},
         }) {
        const test::CommandResult result = Run(c.arguments, c.input);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments << "\n" << result.output;
        EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
        ExpectCleanUp({});
    }
}

// A pipe, a device or a socket under the target's name is refused by name, never opened (a
// pipe would hold the program up for good) and never replaced; the same for the PDF a book
// exports. A link to /dev/null stands in for a device any user may name.
TEST_F(CompileCommandTest, TargetsThatAreNoRegularFileAreRefusedAndStay) {
    const std::string pipe = dir_ / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_symlink("/dev/null", dir_ / "null");
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir_ / "socket";
    // sun_path needs room for the terminating zero that address{} left in place, so the path must
    // be strictly shorter than the field.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    // bind creates the socket file at socketPath; the socket stays open until the end of the test.
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // fs::status follows the symlink, so "null" reports the character device /dev/null and not the
    // link.
    const auto kinds = [&] {
        return std::vector<fs::file_type>{fs::status(pipe).type(), fs::status(dir_ / "null").type(),
                                          fs::status(socketPath).type()};
    };
    const std::vector<fs::file_type> before = kinds();
    ASSERT_EQ(before, (std::vector<fs::file_type>{fs::file_type::fifo, fs::file_type::character,
                                                  fs::file_type::socket}));
    // An e-book built with no encrypt option, whose --export-pdf is tried against the same three
    // names.
    const std::string ebook = Compile("");
    const struct {
        std::string target;
        std::string kind;
    } cases[] = {{"pipe", "a named pipe"}, {"null", "a device"}, {"socket", "a socket"}};
    for (const auto& c : cases) {
        const test::CommandResult compiled =
            Run("--source book --target " + c.target + " --start index.html");
        EXPECT_EQ(compiled.exitCode, 1) << compiled.output;
        EXPECT_NE(compiled.output.find("Target file to create is " + c.kind + " - " + c.target),
                  std::string::npos)
            << compiled.output;
        // The refusal alone: no advice that fits another ending.
        EXPECT_EQ(compiled.output.find("No e-book written"), std::string::npos) << compiled.output;
        const test::CommandResult exported =
            test::RunCommand("timeout 120 " + test::ShellQuoted(ebook) + " --export-pdf " +
                             test::ShellQuoted(dir_ / c.target));
        EXPECT_EQ(exported.exitCode, 1) << exported.output;
        EXPECT_NE(exported.output.find("Nothing exported: " + (dir_ / c.target) + " is " + c.kind +
                                       ", not a regular file."),
                  std::string::npos)
            << exported.output;
    }
    // Neither bindwork nor the e-book replaced or removed any of the three.
    EXPECT_EQ(kinds(), before);
    ::close(listening);
}

TEST(BindworkProgram, TellsItsVersionAndOptions) {
    const test::CommandResult version =
        test::RunCommand(test::ShellQuoted(kCompiler) + " --version");
    // Version and help exit 0, and an unknown option exits 2, the same code as a misused compile
    // option.
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, "bindwork (Paginor) 2.12\n");
    const test::CommandResult help = test::RunCommand(test::ShellQuoted(kCompiler) + " --help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("bindwork compile [OPTIONS]"), std::string::npos);
    EXPECT_NE(help.output.find("--password-stdin, --no-password"), std::string::npos);
    const test::CommandResult wrong = test::RunCommand(test::ShellQuoted(kCompiler) + " --frob");
    EXPECT_EQ(wrong.exitCode, 2);
}

// Qt would end it with advice to reinstall the program.
TEST(BindworkProgram, WithoutADisplayPointsToTheCommandLine) {
    // bindwork with no arguments and no display exits 1 and prints exactly these two lines.
    const test::CommandResult result = test::RunCommand(
        "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + test::ShellQuoted(kCompiler));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output,
              "bindwork: there is no display for the compiler's window (DISPLAY is not set).\n"
              "\"bindwork compile\" writes e-books without a window; \"bindwork --help\" tells "
              "how.\n");
}

TEST(HelpBook, LiesBesideTheCompilerWithItsPages) {
    // The help e-book, folivant, must lie in the compiler's folder and have an intact archive.
    const std::string helpBook = fs::path(kCompiler).parent_path() / "folivant";
    ASSERT_TRUE(FileExists(helpBook));
    EXPECT_TRUE(ListArchive(helpBook).Intact());
    // Reads PAGSET.CFG as StoredConfig does, through a scratch folder of its own. If no entry has
    // that file part, it falls back to a default ViewerConfig, so the expectations below fail.
    const ViewerConfig config = [&] {
        for (const test::BookEntry& entry : test::ReadBookEntries(helpBook))
            if (FilePart(entry.name) == "PAGSET.CFG") {
                test::ScratchDir dir;
                return ReadViewerConfig(dir.Write("PAGSET.CFG", entry.bytes));
            }
        return ViewerConfig();
    }();
    EXPECT_EQ(config.caption, "Paginor Help");
    EXPECT_EQ(config.startPage, "index.html");
    EXPECT_EQ(config.logoName, "help-logo.gif");
}

} // namespace
} // namespace paginor
