// The programs as the build assembles them: the compiler file carries the viewer image, and an
// e-book is that image with an archive appended, which the viewer and other ZIP readers read.
#include "book_stub.h"
#include "ebook_layout.h"
#include "extraction.h"
#include "files.h"
#include "run_command.h"
#include "sample_bytes.h"
#include "scratch_dir.h"
#include "scripted_dialogs.h"
#include "signatures.h"
#include "text.h"
#include "zip_writer.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace paginor {
namespace {

using test::RandomBytes;
using test::Text;

namespace fs = std::filesystem;

// Paths to the built artifacts, fixed by the build: the compiler file, the compiler's own image,
// the viewer image it carries, and the viewer program alone.
const std::string kCompiler = PAGINOR_BINDWORK;
const std::string kCompilerImage = PAGINOR_COMPILER_IMAGE;
const std::string kViewerImage = PAGINOR_VIEWER_IMAGE;
const std::string kViewerAlone = PAGINOR_VIEWER_ALONE;

// The stub signature occurs first at offset 0 and second exactly at the compiler image's size, and
// the sizes add up, so the compiler file is its own image directly followed by the viewer image
// with nothing after it.
TEST(BuiltPrograms, CompilerFileCarriesTheViewerImageAfterItsOwn) {
    const int32_t compilerSize = static_cast<int32_t>(fs::file_size(kCompilerImage));
    EXPECT_EQ(FindSignature(kCompiler, StubSignature(), 1), 0);
    EXPECT_EQ(FindSignature(kCompiler, StubSignature(), 2), compilerSize);
    EXPECT_EQ(fs::file_size(kCompiler),
              fs::file_size(kCompilerImage) + fs::file_size(kViewerImage));
    // The stub: the launcher, the header, the viewer's image, and nothing an archive search
    // could take for an entry.
    const std::optional<BookStub> stub = ReadBookStub(kViewerImage);
    ASSERT_TRUE(stub);
    // The embedded viewer is the whole standalone viewer, no runtime is carried, and End() reaches
    // the image's last byte, so no bytes trail the viewer.
    EXPECT_EQ(stub->viewerSize, fs::file_size(kViewerAlone));
    EXPECT_EQ(stub->runtimeSize, 0U);
    EXPECT_EQ(stub->End(), fs::file_size(kViewerImage));
    EXPECT_EQ(FindSignature(kViewerImage, StubSignature(), 2),
              static_cast<int32_t>(stub->ViewerOffset()));
    // -1 means no archive signature anywhere in the image, so a search in a finished e-book can
    // only land in the appended archive.
    EXPECT_EQ(FindSignature(kViewerImage, ArchiveSignature(), 1), -1);
}

class WrittenEbook : public testing::Test {
protected:
    // Each entry is written under src/ and added to out/HelpData.Dat in book_ order; Finish
    // returning an empty string is taken as success. WriteEbook then writes the e-book through a
    // FileReplacement from the compiler file and that archive.
    void SetUp() override {
        fs::create_directory(dir_ / "out");
        ZipWriter writer(archive_, 0);
        for (const auto& [name, content] : book_)
            writer.AddFile(dir_.Write("src/" + name, content), name);
        ASSERT_TRUE(writer.Finish().empty());
        FileReplacement ebook(ebook_);
        WriteEbook(kCompiler, archive_, ebook);
    }

    test::ScratchDir dir_;
    // Covers an entry in a subfolder, 120000 bytes of text, 60000 random bytes that do not
    // compress, an empty file, a non-ASCII name and a PAGSET.CFG.
    const std::vector<std::pair<std::string, std::string>> book_ = {
        {"Index.html", "<html>start</html>"},
        {"Chapters/One.html", Text(120000)},
        {"Pictures/photo.jpg", RandomBytes(60000, 7)},
        {"empty.txt", ""},
        {"Grüße.html", "ü"},
        {"PAGSET.CFG", "[Settings]\n"},
    };
    const std::string archive_ = dir_ / "out/HelpData.Dat";
    const std::string ebook_ = dir_ / "out/book";
};

TEST_F(WrittenEbook, IsTheViewerImageFollowedByTheArchive) {
    const std::string viewer = ReadFileBytes(kViewerImage);
    const std::string ebook = ReadFileBytes(ebook_);
    EXPECT_TRUE(ebook.compare(0, viewer.size(), viewer) == 0);
    EXPECT_TRUE(ebook.compare(viewer.size(), std::string::npos, ReadFileBytes(archive_)) == 0);
    // The e-book is written executable, rwxr-xr-x.
    EXPECT_EQ(fs::status(ebook_).permissions(), static_cast<fs::perms>(0755));
}

TEST_F(WrittenEbook, ArchivePartPassesInfoZipAndPython) {
    const std::string part = dir_ / "part.zip";
    // tail -c +N starts at the Nth byte counting from 1, so for a viewer image of 1000 bytes +1001
    // begins at the archive's first byte.
    const std::string cut = "tail -c +" + std::to_string(fs::file_size(kViewerImage) + 1) + " " +
                            test::ShellQuoted(ebook_) + " > " + test::ShellQuoted(part);
    ASSERT_EQ(test::RunCommand(cut).exitCode, 0);
    const test::CommandResult unzip = test::RunCommand("unzip -t " + test::ShellQuoted(part));
    EXPECT_EQ(unzip.exitCode, 0) << unzip.output;
    // Python must find no bad entry and seven names: the six book files and one more, which
    // ExtractsItsOwnArchive shows to be the marker file.
    const test::CommandResult python =
        test::RunCommand("python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                         "sys.exit(z.testzip() is not None or len(z.namelist()) != 7)' " +
                         test::ShellQuoted(part));
    EXPECT_EQ(python.exitCode, 0) << python.output;
}

TEST_F(WrittenEbook, ExtractsItsOwnArchive) {
    test::ScriptedDialogs dialogs;
    const std::string ext = dir_ / "ext/";
    fs::create_directory(ext);
    // The marker file comes first, then the book in the order it was added; files[2] shows the
    // folder part lowercased while the file name keeps its case.
    const std::vector<std::string> files = ExtractArchive(ebook_, ext, dialogs).files;
    EXPECT_TRUE(dialogs.messages.empty());
    ASSERT_EQ(files.size(), book_.size() + 1);
    EXPECT_EQ(FilePart(files[0]), kMarkerFileName);
    EXPECT_EQ(files[2], ext + "chapters/One.html");
    for (size_t i = 0; i < book_.size(); ++i)
        EXPECT_EQ(ReadFileBytes(files[i + 1]), book_[i].second);
}

TEST_F(WrittenEbook, ListsItsEntriesAndFindsDamage) {
    // Run with --list, the e-book itself lists each entry with its size and a state, then a count
    // of entries and damaged ones.
    const test::CommandResult sound = test::RunCommand(test::ShellQuoted(ebook_) + " --list");
    EXPECT_EQ(sound.exitCode, 0) << sound.output;
    EXPECT_NE(sound.output.find("    120000  ok       Chapters/One.html\n"), std::string::npos)
        << sound.output;
    EXPECT_NE(sound.output.find("7 entries, 0 damaged."), std::string::npos) << sound.output;

    // One byte changed in the middle of the photo's data.
    std::string bytes = ReadFileBytes(ebook_);
    // Searching from the end of the viewer image skips any match inside the viewer, so the name
    // found belongs to the photo's entry in the archive; 18 is that name's length, and 30000 more
    // bytes go halfway into its 60000 bytes of data.
    const size_t photo = bytes.find("Pictures/photo.jpg", fs::file_size(kViewerImage));
    bytes[photo + 18 + 30000] ^= 0x55;
    ReplaceFileAtomically(ebook_, bytes);
    const test::CommandResult damaged = test::RunCommand(test::ShellQuoted(ebook_) + " --list");
    EXPECT_NE(damaged.exitCode, 0);
    EXPECT_NE(damaged.output.find("DAMAGED  Pictures/photo.jpg"), std::string::npos)
        << damaged.output;

    // The viewer image alone has nothing appended, so listing it fails.
    const test::CommandResult none = test::RunCommand(test::ShellQuoted(kViewerImage) + " --list");
    EXPECT_NE(none.exitCode, 0);
    EXPECT_NE(none.output.find("No archive"), std::string::npos) << none.output;
}

// A book cut short inside the viewer it carries neither lists nor starts, and says why.
TEST_F(WrittenEbook, CutInsideItsViewerSaysSo) {
    const std::optional<BookStub> stub = ReadBookStub(ebook_);
    ASSERT_TRUE(stub);
    // Keeps only 1000 bytes of the viewer, fewer than the header names, so the file ends inside
    // the viewer.
    const std::string cut =
        dir_.Write("cut", ReadFileBytes(ebook_).substr(0, stub->ViewerOffset() + 1000));
    fs::permissions(cut, static_cast<fs::perms>(0755));
    const test::CommandResult list = test::RunCommand(test::ShellQuoted(cut) + " --list");
    EXPECT_NE(list.exitCode, 0);
    EXPECT_NE(list.output.find("No archive is appended"), std::string::npos) << list.output;
    const test::CommandResult start =
        test::RunCommand(test::ShellQuoted(cut) + " --export-pdf " + (dir_ / "out.pdf"));
    EXPECT_EQ(start.exitCode, 1);
    EXPECT_NE(start.output.find("cut: Cannot start the viewer of " + cut +
                                ": the book's program part is damaged: the file ends before the "
                                "end of the viewer or runtime its header names"),
              std::string::npos)
        << start.output;
}

// One byte changed in the launcher, the header's digest or the viewer: the book lists as damaged,
// and the launcher refuses to run the viewer rather than let it crash or run changed.
TEST_F(WrittenEbook, AChangedByteInItsProgramPartIsFoundBeforeTheViewerRuns) {
    const std::optional<BookStub> stub = ReadBookStub(ebook_);
    ASSERT_TRUE(stub);
    const std::string book = ReadFileBytes(ebook_);
    // Each case flips one bit in a copy of the book: launcherSize - 10 lies in the launcher's last
    // ten bytes, launcherSize + kStubHeaderSize - 1 is the header's last byte, which holds the
    // digest, then the viewer's middle and last byte.
    const struct {
        const char* label;
        uint64_t at;
    } cases[] = {
        // What the system does not load of it: a change in its code could stop it anywhere.
        {"launcher's section headers", stub->launcherSize - 10},
        {"digest", stub->launcherSize + kStubHeaderSize - 1},
        {"viewer", stub->ViewerOffset() + stub->viewerSize / 2},
        {"viewer's last byte", stub->End() - 1},
    };
    for (const auto& c : cases) {
        std::string bytes = book;
        bytes[c.at] ^= 0x01;
        const std::string changed = dir_.Write("changed", bytes);
        fs::permissions(changed, static_cast<fs::perms>(0755));
        const test::CommandResult list = test::RunCommand(test::ShellQuoted(changed) + " --list");
        EXPECT_EQ(list.exitCode, 1) << c.label;
        // rfind with position 0 only matches at the start, so this checks that the output begins
        // with the message.
        EXPECT_EQ(list.output.rfind("The book's program part is damaged: its bytes do not match "
                                    "the digest the compiler recorded.\n",
                                    0),
                  0u)
            << c.label << "\n"
            << list.output;
        // timeout bounds a run that hangs; the exit must be 1 and no PDF may be written.
        const test::CommandResult start = test::RunCommand(
            "timeout 120 " + test::ShellQuoted(changed) + " --export-pdf " + (dir_ / "out.pdf"));
        EXPECT_EQ(start.exitCode, 1) << c.label;
        EXPECT_NE(start.output.find("Cannot start the viewer of " + changed +
                                    ": the book's program part is damaged"),
                  std::string::npos)
            << c.label << "\n"
            << start.output;
        EXPECT_FALSE(fs::exists(dir_ / "out.pdf")) << c.label;
    }
}

TEST(WriteEbook, CompilerFileWithoutTheViewerWritesNothing) {
    test::ScratchDir dir;
    const std::string archive = dir.Write("HelpData.Dat", "PK");
    const std::string target = dir.Write("book", "an earlier e-book");
    // Both the compiler image, which carries no viewer, and a missing file must throw a FileError
    // naming the compiler.
    for (const std::string& compiler : {kCompilerImage, dir / "missing"}) {
        try {
            FileReplacement ebook(target);
            WriteEbook(compiler, archive, ebook);
            ADD_FAILURE() << "no error for " << compiler;
        } catch (const FileError& error) {
            EXPECT_NE(std::string(error.what()).find(compiler), std::string::npos) << error.what();
        }
    }
    // The earlier e-book is untouched and the folder still holds just its two files, so the failed
    // writes left nothing behind.
    EXPECT_EQ(ReadFileBytes(target), "an earlier e-book");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// Info-ZIP stores small or incompressible files, adds extra fields and folder entries; the
// entries before its first deflated one are not reached, so that one comes first.
TEST(ForeignArchive, ZipNineArchiveAppendedToTheViewerExtracts) {
    test::ScratchDir dir;
    const std::vector<std::pair<std::string, std::string>> book = {
        {"index.html", Text(5000)},
        {"Pics/photo.jpg", RandomBytes(40000, 7)},
        {"Docs/Read me.txt", "tiny"},
        {"Docs/Deep/notes.html", Text(70000)},
    };
    for (const auto& [name, content] : book)
        dir.Write("src/" + name, content);
    // zip -9 -r archives the folders recursively with maximum compression, quietly; the e-book is
    // then simply the viewer image followed by that ZIP.
    const test::CommandResult zip =
        test::RunCommand("cd " + test::ShellQuoted(dir / "src") +
                         " && zip -9 -r -q ../book.zip index.html Pics Docs");
    ASSERT_EQ(zip.exitCode, 0) << zip.output;
    const std::string ebook =
        dir.Write("book", ReadFileBytes(kViewerImage) + ReadFileBytes(dir / "book.zip"));

    test::ScriptedDialogs dialogs;
    const std::string ext = dir / "ext/";
    fs::create_directory(ext);
    const std::vector<std::string> files = ExtractArchive(ebook, ext, dialogs).files;
    // The message after << is evaluated only when the expectation fails, so messages is not empty
    // when [0] is read.
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.MessageTexts()[0];
    // Folder parts come out lowercased while file names such as Read me.txt keep their case and
    // spaces.
    EXPECT_EQ(files,
              (std::vector<std::string>{ext + "index.html", ext + "pics/photo.jpg",
                                        ext + "docs/Read me.txt", ext + "docs/deep/notes.html"}));
    for (size_t i = 0; i < book.size(); ++i)
        EXPECT_EQ(ReadFileBytes(files[i]), book[i].second) << files[i];
}

} // namespace
} // namespace paginor
