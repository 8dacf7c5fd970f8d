/*
 * Checks ExtractArchive, which finds an archive stored behind a viewer stub in an e-book file,
 * writes its entries into an extraction folder and reports problems through a Dialogs object. It
 * returns an Extraction holding the paths written, damaged files, and the intact, configDamaged
 * and outOfSpace flags. The fixture writes stub plus archive to a scratch "book" and extracts into
 * ext/, where ScriptedDialogs records every message. Archives come from ZipWriter or from
 * HandMadeArchive, which can build damaged or odd entries. Results are checked against the
 * returned list, the tree on disk (TreeBelow) and the exact message texts.
 */
#include "book_marker.h"
#include "extraction.h"
#include "files.h"
#include "sample_bytes.h"
#include "scratch_dir.h"
#include "scripted_dialogs.h"
#include "text.h"
#include "zip_fixture.h"
#include "zip_writer.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace paginor {
namespace {

using test::RandomBytes;
using test::Text;

namespace fs = std::filesystem;
using test::FixtureEntry;
using test::HandMadeArchive;

// Stands in for the viewer image: it holds no archive signature.
const std::string kStub = std::string(3000, '\x7f') + "viewer image";

// Every file and folder below root, relative, folders ending in '/', sorted.
std::vector<std::string> TreeBelow(const std::string& root) {
    // Symlinks get no folder slash and the iterator does not descend through them, so a planted
    // link shows as itself; sorting makes the result independent of the order the file system
    // lists entries in.
    std::vector<std::string> tree;
    for (const auto& item : fs::recursive_directory_iterator(root))
        tree.push_back(fs::relative(item.path(), root).string() +
                       (item.is_directory() && !item.is_symlink() ? "/" : ""));
    std::sort(tree.begin(), tree.end());
    return tree;
}

// An e-book (stub and archive) in a scratch folder, extracted into its own folder there.
class Extraction : public testing::Test {
protected:
    // Each test starts with an empty extraction folder; ext_ is usable here because members are
    // initialised in declaration order, dir_ before ext_.
    Extraction() { fs::create_directory(ext_); }

    // The stub goes first so the extractor must find the archive behind bytes that are not part of
    // it; book_ keeps the path, which messages name.
    void Extract(const std::string& archive) {
        book_ = dir_.Write("book", kStub + archive);
        result_ = ExtractArchive(book_, ext_, dialogs_);
        files_ = result_.files;
    }

    // A fresh extraction folder for each of several books in one test.
    paginor::Extraction ExtractAfresh(const std::string& archive, Dialogs& dialogs) {
        // Clearing the folder between cases keeps one case's files out of the next case's
        // TreeBelow check; the caller's own dialogs let each case's messages be counted alone.
        fs::remove_all(ext_);
        fs::create_directory(ext_);
        return ExtractArchive(dir_.Write("book", kStub + archive), ext_, dialogs);
    }

    // Prefixes each name with ext_, which ends in '/', giving full paths in the form and order
    // ExtractArchive reports in files.
    std::vector<std::string> Extracted(const std::vector<std::string>& relative) const {
        std::vector<std::string> full;
        for (const std::string& path : relative)
            full.push_back(ext_ + path);
        return full;
    }

    test::ScratchDir dir_;
    // Ends in '/' so names can be appended directly, as Extracted and the tests do.
    const std::string ext_ = dir_ / "ext/";
    std::string book_;
    test::ScriptedDialogs dialogs_;
    // The whole result of the last Extract; files_ copies its list of written paths.
    paginor::Extraction result_;
    std::vector<std::string> files_;
};

TEST_F(Extraction, WrittenArchiveComesBackByteForByte) {
    const std::vector<std::pair<std::string, std::string>> book = {
        {"Books/Html/Index.HTML", "<html>start</html>"},
        {"Books/Html/Text.html", Text(200000)},
        {"Books/Pictures/Photo.jpg", RandomBytes(100000, 1)},
        {"Books/empty.txt", ""},
        {"Übersicht.html", "<p>Grüße</p>"},
        {"logo.gif", "GIF89a"},
    };
    // The writer puts the marker entry 0000AAAA.0AA ahead of the added files, which is why it
    // comes first in the extracted list below.
    ZipWriter writer(dir_ / "HelpData.Dat", 0);
    for (const auto& [name, content] : book)
        writer.AddFile(dir_.Write("src/" + name, content), name);
    // Finish returns the sources it could not add, so an empty list means every file went in.
    ASSERT_TRUE(writer.Finish().empty());

    Extract(ReadFileBytes(dir_ / "HelpData.Dat"));

    // The streamed text is only evaluated when the expectation fails, that is when a message
    // exists, so index 0 is then valid.
    EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.MessageTexts()[0];
    // Folders come back in lower case.
    EXPECT_EQ(files_, Extracted({"0000AAAA.0AA", "books/html/Index.HTML", "books/html/Text.html",
                                 "books/pictures/Photo.jpg", "books/empty.txt", "Übersicht.html",
                                 "logo.gif"}));
    // files_[0] is the marker; the book's files follow in the order written, so book[i] pairs with
    // files_[i + 1].
    EXPECT_EQ(ReadFileBytes(files_[0]), MarkerContent());
    for (size_t i = 0; i < book.size(); ++i)
        EXPECT_EQ(ReadFileBytes(files_[i + 1]), book[i].second) << files_[i + 1];

    // Clean-up removes every extracted file and the folders extraction made, yet keeps the
    // extraction folder itself.
    RemoveExtractedFiles(files_, ext_);
    EXPECT_TRUE(TreeBelow(ext_).empty());
    EXPECT_TRUE(DirectoryExists(ext_));
}

TEST_F(Extraction, StoredEntriesAndExtraFieldsAreRead) {
    const std::string big = RandomBytes(70000, 2);
    // The third and fourth fields give the compression method (0 is stored) and the flag word; the
    // extra field must be stepped over by its declared length to reach the entry's data.
    Extract(HandMadeArchive({
        {"first.html", "deflated"},
        {"stored/big.bin", big, 0, 0},
        {"stored/empty.txt", "", 0, 0},
        FixtureEntry("extra.html", "with an extra field")
            .WithExtra(std::string("UT\5\0\1\0\0\0\0", 9)),
    }));
    EXPECT_TRUE(dialogs_.messages.empty());
    EXPECT_EQ(files_,
              Extracted({"first.html", "stored/big.bin", "stored/empty.txt", "extra.html"}));
    EXPECT_EQ(ReadFileBytes(ext_ + "stored/big.bin"), big);
    EXPECT_EQ(ReadFileBytes(ext_ + "stored/empty.txt"), "");
    EXPECT_EQ(ReadFileBytes(ext_ + "extra.html"), "with an extra field");
}

TEST_F(Extraction, WithoutAnArchiveNothingHappensSilently) {
    // A file holding only the stub and a path with no file behind it both yield no files, no
    // message and an empty folder: a book without an archive is not an error.
    for (const std::string& file : {dir_.Write("plain", kStub), dir_ / "no-such-file"}) {
        EXPECT_TRUE(ExtractArchive(file, ext_, dialogs_).files.empty());
        EXPECT_TRUE(dialogs_.messages.empty());
        EXPECT_TRUE(TreeBelow(ext_).empty());
    }
}

TEST_F(Extraction, ConfigurationFileLandsAtTheRoot) {
    // Each name whose last part holds pagset.cfg in any case, even inside a longer name, loses its
    // folders and lands at the root; C:/WINDOWS/pagset.cfg is extracted, while C:/x in the Drive
    // case below is refused.
    Extract(HandMadeArchive({
        {"windows/PAGSET.CFG", "[Settings]"},
        {"notes/Old.pagset.cfg.txt", "old"},
        {"C:/WINDOWS/pagset.cfg", "[Again]"},
        {"PAGSET.CFG.d/", "", 0, 0}, // a folder entry: nothing to write
    }));
    EXPECT_TRUE(dialogs_.messages.empty());
    EXPECT_EQ(files_, Extracted({"PAGSET.CFG", "Old.pagset.cfg.txt", "pagset.cfg"}));
    // The folder entry creates no folder, and the flattened names leave no windows/, notes/ or C:/
    // folders behind.
    EXPECT_EQ(TreeBelow(ext_),
              (std::vector<std::string>{"Old.pagset.cfg.txt", "PAGSET.CFG", "pagset.cfg"}));
}

TEST_F(Extraction, NameEndsAtAZeroByte) {
    // The explicit length keeps the zero byte and what follows inside the name; the file is
    // written under the part before the zero.
    Extract(HandMadeArchive({{std::string("short\0junk-after-zero", 21), "text"}, {"next", "n"}}));
    EXPECT_EQ(files_, Extracted({"short", "next"}));
    EXPECT_EQ(ReadFileBytes(ext_ + "short"), "text");
}

TEST_F(Extraction, NameLongerThanTheOldBufferIsReadWhole) {
    // Twelve folders of 30 letters plus '/' and then page.html give 12 * 31 + 9 = 381 characters,
    // past the 258 the assertion checks.
    std::string name;
    for (int i = 0; i < 12; ++i)
        name += std::string(30, static_cast<char>('a' + i)) + "/";
    name += "page.html";
    ASSERT_GT(name.size(), 258u);
    Extract(HandMadeArchive({{name, "deep"}, {"next", "n"}}));
    EXPECT_TRUE(dialogs_.messages.empty());
    EXPECT_EQ(files_, Extracted({name, "next"}));
    EXPECT_EQ(ReadFileBytes(ext_ + name), "deep");
}

TEST_F(Extraction, ExistingFileOrLinkAtAnEntrysPathIsReplaced) {
    // The older file is longer than the new content, so a leftover tail would show if it were
    // written over in place; link.html points outside, so writing through it would change
    // outside.txt.
    dir_.Write("ext/page.html", "an older and longer page");
    const std::string outside = dir_.Write("outside.txt", "not to be touched");
    fs::create_symlink(outside, ext_ + "link.html");
    Extract(HandMadeArchive({{"page.html", "new"}, {"link.html", "replaced"}}));
    EXPECT_TRUE(dialogs_.messages.empty());
    EXPECT_EQ(ReadFileBytes(ext_ + "page.html"), "new");
    EXPECT_EQ(ReadFileBytes(ext_ + "link.html"), "replaced");
    EXPECT_FALSE(fs::is_symlink(ext_ + "link.html"));
    EXPECT_EQ(ReadFileBytes(outside), "not to be touched");
}

TEST_F(Extraction, FileThatCannotBeCreatedIsReportedAndTheWalkGoesOn) {
    // A folder at ext/taken.html makes creating the file taken.html fail with EEXIST, whose
    // strerror text ends the message; sub/taken.html is another path and still succeeds.
    dir_.Write("ext/taken.html/inside", "a folder holds the entry's name");
    Extract(HandMadeArchive({{"PAGSET.CFG", "[Window]"},
                             {"sub/taken.html", "x"},
                             {"taken.html", "x"},
                             {"after.html", "a"}}));
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].caption, "Error Closing...");
    EXPECT_EQ(dialogs_.messages[0].text,
              "The archive entry \"taken.html\" could not be written to " + ext_ +
                  "taken.html: File exists.");
    EXPECT_EQ(files_, Extracted({"PAGSET.CFG", "sub/taken.html", "after.html"}));
    // A failed write makes the extraction not intact, but the settings file was read whole, so
    // configDamaged stays false.
    EXPECT_FALSE(result_.intact);
    EXPECT_FALSE(result_.configDamaged);
}

TEST_F(Extraction, EmptyNameEndsTheWalkKeepingEarlierFiles) {
    // The empty name stops the walk there; after is then only met in the central directory,
    // without a local header found for it, which gives the second message.
    Extract(
        HandMadeArchive({{"PAGSET.CFG", "[Window]"}, {"before", "b"}, {"", "x"}, {"after", "a"}}));
    ASSERT_EQ(dialogs_.messages.size(), 2u);
    EXPECT_EQ(dialogs_.messages[0].caption, "Archive error..");
    EXPECT_EQ(dialogs_.messages[0].text, "Error retreiving filename.");
    EXPECT_EQ(dialogs_.messages[1].text,
              "The archive entry \"after\" was not extracted: it is in the archive's directory, "
              "but its header cannot be found.");
    EXPECT_EQ(files_, Extracted({"PAGSET.CFG", "before"}));
}

// Entries that are refused or damaged: each is reported by name, nothing lands outside the
// extraction folder, and the next entry is still extracted.
struct RefusedCase {
    const char* label;
    // The entry placed between first.html and after.html.
    FixtureEntry entry;
    // The one message expected, in full.
    std::string message;
    std::vector<std::string> files; // below the extraction folder, besides "after.html"
};

// Lets gtest print the case by its label rather than its bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.label;
}

// Runs each RefusedCase with the Extraction fixture.
class RefusedEntries : public Extraction, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedEntries, AreReportedAndSkipped) {
    const RefusedCase& c = GetParam();
    // An existing folder gives ClimbsUpFromInside a real inner/ to climb from, and shows that a
    // refused entry deletes nothing already there.
    dir_.Write("ext/inner/keep.txt", "");
    // PAGSET.CFG comes first and is intact, so each case's damage stays with its own entry, as the
    // configDamaged check expects.
    Extract(HandMadeArchive(
        {{"PAGSET.CFG", "[Window]"}, {"first.html", "first"}, c.entry, {"after.html", "after"}}));

    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].kind, MessageKind::Plain);
    EXPECT_EQ(dialogs_.messages[0].caption, "Archive error..");
    EXPECT_EQ(dialogs_.messages[0].text, c.message);
    EXPECT_FALSE(result_.intact);
    EXPECT_FALSE(result_.configDamaged);
    std::vector<std::string> expected = {"PAGSET.CFG", "after.html", "first.html", "inner/",
                                         "inner/keep.txt"};
    expected.insert(expected.end(), c.files.begin(), c.files.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(TreeBelow(ext_), expected);
    // Counting the whole scratch folder catches files written beside the extraction folder, which
    // the check on ext_ alone would miss.
    EXPECT_EQ(TreeBelow(dir_.path()).size(), expected.size() + 2); // the book and ext/ itself
    // The Absolute case names this path; it must never appear.
    EXPECT_FALSE(fs::exists("/etc/paginor-escape"));
}

const std::string kRefused = "\" was not extracted: its name leads outside the extraction folder.";
const std::string kTooLong = "\" was not extracted: its name is longer than the system allows.";
// Folders of 200 characters, 4000 in all: each may be made, the whole may not.
const std::string kLongPath = [] {
    std::string path;
    for (int i = 0; i < 20; ++i)
        path += std::string(199, static_cast<char>('a' + i)) + "/";
    // page.html adds 9 characters, 4009 in all before the extraction folder's own path is
    // prepended.
    return path + "page.html";
}();

// Cases refused by name or method leave no file; those with damaged data list page.html, which
// stays on disk. In ControlCharactersEscaped the escape byte and newline come back as \x1b and
// \x0a, so the message cannot steer a terminal. Encrypted sets flag bits 0 and 1; UnknownMethod
// uses method 12; MoreBytesThanItsHeaderSays stores 11 bytes under a header declaring the 5 of
// "short".
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedEntries,
    testing::Values(
        RefusedCase{"ClimbsUp", {"../x", "x"}, "The archive entry \"../x" + kRefused, {}},
        RefusedCase{
            "ClimbsUpWithBackslash", {"..\\x", "x"}, "The archive entry \"..\\x" + kRefused, {}},
        RefusedCase{"ClimbsUpFromInside",
                    {"inner/../../x", "x"},
                    "The archive entry \"inner/../../x" + kRefused,
                    {}},
        RefusedCase{"Absolute",
                    {"/etc/paginor-escape", "x"},
                    "The archive entry \"/etc/paginor-escape" + kRefused,
                    {}},
        RefusedCase{"Drive", {"C:/x", "x"}, "The archive entry \"C:/x" + kRefused, {}},
        RefusedCase{"DriveRelative", {"c:x", "x"}, "The archive entry \"c:x" + kRefused, {}},
        RefusedCase{"Dot", {".", "x"}, "The archive entry \"." + kRefused, {}},
        RefusedCase{"EndsInDot", {"a/.", "x"}, "The archive entry \"a/." + kRefused, {}},
        RefusedCase{"DotInside", {"a/./b", "x"}, "The archive entry \"a/./b" + kRefused, {}},
        RefusedCase{"ConfigClimbsUp",
                    {"PAGSET.CFG/..", "x"},
                    "The archive entry \"PAGSET.CFG/.." + kRefused,
                    {}},
        RefusedCase{"FileNameTooLong",
                    {"a/" + std::string(256, 'n'), "x"},
                    "The archive entry \"a/" + std::string(256, 'n') + kTooLong,
                    {}},
        RefusedCase{
            "PathTooLong", {kLongPath, "x"}, "The archive entry \"" + kLongPath + kTooLong, {}},
        RefusedCase{"ControlCharactersEscaped",
                    {"../\x1b[2J\nx", "x"},
                    "The archive entry \"../\\x1b[2J\\x0ax" + kRefused,
                    {}},
        RefusedCase{"Encrypted",
                    {"secret.html", "x", 8, 3},
                    "The archive entry \"secret.html\" was not extracted: it is encrypted.",
                    {}},
        RefusedCase{"UnknownMethod",
                    {"bzip2.html", "xxxx", 12, 2},
                    "The archive entry \"bzip2.html\" was not extracted: its compression method "
                    "is not supported.",
                    {}},
        RefusedCase{"BadCrc",
                    FixtureEntry("page.html", "some text").WithCrc(0x12345678),
                    "The archive entry \"page.html\" is damaged: its data does not match its "
                    "CRC-32 checksum.",
                    {"page.html"}},
        RefusedCase{"BadDeflateData",
                    FixtureEntry("page.html", "some text").WithData(std::string("\xff\xff", 2)),
                    "The archive entry \"page.html\" is damaged: its compressed data is damaged.",
                    {"page.html"}},
        RefusedCase{"DeflateStreamLongerThanTheEntry",
                    FixtureEntry("page.html", Text(5000))
                        .WithData(test::Deflated(Text(5000)).substr(0, 100)),
                    "The archive entry \"page.html\" is damaged: its compressed data is damaged.",
                    {"page.html"}},
        RefusedCase{"MoreBytesThanItsHeaderSays",
                    FixtureEntry("page.html", "short", 0, 0).WithData("longer data"),
                    "The archive entry \"page.html\" is damaged: its size differs from the size "
                    "in its header.",
                    {"page.html"}}));

// A book cut short anywhere, or with a damaged directory, is refused before anything is
// written: nothing tells what it holds, nor how much it would write (a zip bomb without its
// end record would otherwise fill the disk before the walk met its end).
TEST_F(Extraction, BookWithoutItsDirectoryIsRefusedBeforeAnythingIsWritten) {
    const std::string big = RandomBytes(50000, 3);
    // WithSize(~0u) makes bomb.bin declare 0xffffffff bytes for a single byte of content.
    const std::string deflated = HandMadeArchive(
        {{"a.html", "aaa"}, {"big.bin", big}, FixtureEntry("bomb.bin", "x").WithSize(~0u)});
    const std::string stored = HandMadeArchive({{"a.html", "aaa"}, {"big.bin", big, 0, 0}});
    // Offset of big.bin's local header: a.html's 30-byte fixed header, its 6-byte name, then its
    // deflated data; the cases add 30 + 7 for big.bin's own header and name to cut inside its
    // data.
    const size_t bigHeader = 30 + 6 + test::Deflated("aaa").size();
    // Start of the central directory, at its first file header signature.
    const size_t firstCentral = deflated.find(std::string("PK\x01\x02", 4));
    std::string damagedDirectory = deflated;
    // Changing the signature's last byte from 0x02 to 9 leaves the directory present but
    // unreadable, which gives the damaged message rather than the missing one.
    damagedDirectory[firstCentral + 3] = 9;
    // Messages name the book by its canonical path, so any link in the scratch folder's path is
    // resolved here too.
    const std::string missing = "The e-book " + fs::canonical(dir_.path()).string() +
                                "/book is damaged: its directory is missing, so it is not opened.";
    const std::string damaged = "The e-book " + fs::canonical(dir_.path()).string() +
                                "/book is damaged: its directory is damaged, so it is not opened.";
    // In order: cut 1000 bytes into big.bin's deflated data, 40000 bytes into its stored data, 20
    // bytes into its header, just before the directory, and one byte short of the end; the last
    // case keeps every byte but damages the directory.
    const struct {
        std::string archive;
        std::string message;
    } cases[] = {
        {deflated.substr(0, bigHeader + 30 + 7 + 1000), missing},
        {stored.substr(0, bigHeader + 30 + 7 + 40000), missing},
        {deflated.substr(0, bigHeader + 20), missing},
        {deflated.substr(0, firstCentral), missing},
        {deflated.substr(0, deflated.size() - 1), missing},
        {damagedDirectory, damaged},
    };
    for (const auto& c : cases) {
        test::ScriptedDialogs dialogs;
        const paginor::Extraction result = ExtractAfresh(c.archive, dialogs);
        EXPECT_EQ(dialogs.MessageTexts(), std::vector<std::string>{c.message}) << c.archive.size();
        EXPECT_TRUE(result.files.empty()) << c.archive.size();
        EXPECT_TRUE(TreeBelow(ext_).empty()) << c.archive.size();
        EXPECT_FALSE(result.intact);
        // Without a directory nothing shows whether the book has settings, so configDamaged is
        // set.
        EXPECT_TRUE(result.configDamaged);
    }
}

// An entry whose stream yields more than its size says writes no byte past that size, on the
// path that holds entries whole and on the one that streams larger ones.
TEST_F(Extraction, EntryStopsAtItsDeclaredSize) {
    // The streams yield 5000 bytes and 12 MiB while the headers declare 1000 and 9 MiB.
    const std::string small = Text(5000);
    const std::string large = std::string(12 << 20, 'z');
    Extract(HandMadeArchive({{"PAGSET.CFG", "[Window]"},
                             FixtureEntry("small.html", small).WithSize(1000),
                             FixtureEntry("large.bin", large).WithSize(9 << 20),
                             {"after.html", "after"}}));
    EXPECT_EQ(dialogs_.MessageTexts(),
              (std::vector<std::string>{
                  "The archive entry \"small.html\" is damaged: its size differs from the size "
                  "in its header.",
                  "The archive entry \"large.bin\" is damaged: its size differs from the size "
                  "in its header."}));
    // Only an upper bound is checked: nothing past the declared size may be written, however much
    // of the entry is kept.
    EXPECT_LE(fs::file_size(ext_ + "small.html"), 1000u);
    EXPECT_LE(fs::file_size(ext_ + "large.bin"), 9u << 20);
    // Both files stay on disk and are listed as damaged in extraction order; after.html shows the
    // walk goes on.
    EXPECT_EQ(result_.damagedFiles, Extracted({"small.html", "large.bin"}));
    EXPECT_EQ(ReadFileBytes(ext_ + "after.html"), "after");
}

TEST_F(Extraction, SizesAfterTheDataStopTheWalk) {
    // Encrypted as well, as such entries usually are: without its sizes it cannot be skipped.
    Extract(HandMadeArchive({{"PAGSET.CFG", "[Window]"},
                             {"a.html", "a"},
                             {"b.html", "b", 8, 1 | 2 | 8},
                             {"c.html", "c"}}));
    // Flag 8 puts the sizes after the data, so the next header cannot be found and the walk stops
    // with "\rExtraction stopped." appended; c.html is then reported by the directory check.
    EXPECT_EQ(dialogs_.MessageTexts(),
              (std::vector<std::string>{
                  "The archive entry \"b.html\" cannot be read: its sizes are not in its "
                  "header.\rExtraction stopped.",
                  "The archive entry \"c.html\" was not extracted: it is in the archive's "
                  "directory, but its header cannot be found."}));
    // The file extracted before the stop is kept.
    EXPECT_EQ(files_, Extracted({"PAGSET.CFG", "a.html"}));
}

TEST_F(Extraction, CleanUpKeepsOnlyWhatItDidNotWrite) {
    Extract(HandMadeArchive({
        {"top.html", "t"},
        {"books/html/index.html", "i"},
        {"books/html/deeper/page.html", "p"},
        {"books/pictures/a.gif", "g"},
        {"other/x.txt", "x"},
    }));
    ASSERT_EQ(files_.size(), 5u);
    // A file extraction did not write keeps its folder and that folder's parents; every other
    // extracted folder, down to books/html/deeper/, goes.
    dir_.Write("ext/books/pictures/mine.txt", "not extracted");
    RemoveExtractedFiles(files_, ext_);
    EXPECT_EQ(TreeBelow(ext_),
              (std::vector<std::string>{"books/", "books/pictures/", "books/pictures/mine.txt"}));
}

// A book opens with every setting at its default only when it surely has no settings of its
// own: damage anywhere near them refuses it.
TEST_F(Extraction, ConfigurationThatCannotBeReadWholeRefusesTheBook) {
    // The marker entry comes first, then the settings between two pages, so damage can be placed
    // before, inside and after the settings.
    const std::vector<FixtureEntry> book = {
        {"0000AAAA.0AA", std::string(1024, 'm')},
        {"index.html", "<html>start</html>"},
        {"PAGSET.CFG", "[Security]\r\nPrinting=0\r\n"},
        {"end.html", "<html>end</html>"},
    };
    const std::string archive = HandMadeArchive(book);
    // Offset of the settings' local header, whose name starts after its 30-byte fixed header; the
    // first match of the name lies in the local headers, which precede the directory.
    const size_t config = archive.find("PAGSET.CFG") - 30;
    const auto changed = [&](size_t at, char value) {
        std::string bytes = archive;
        bytes[at] = value;
        return bytes;
    };
    // config + 3 is the signature's last byte; config + 30 + 9 is the G of the local name, which
    // then differs from the directory; 31 bytes before end.html's name is the last byte of the
    // settings' data, as end.html's header starts 30 bytes before its name; end.html + 10 is 2
    // bytes into that entry's data. The cuts fall 10 bytes into the settings' header and 12 bytes
    // into end.html's data, and the last drops the 22-byte end record.
    const struct {
        const char* label;
        std::string archive;
        bool intact;
        bool configDamaged;
    } cases[] = {
        {"intact", archive, true, false},
        {"intact without settings", HandMadeArchive({book[0], book[1], book[3]}), true, false},
        {"settings header signature", changed(config + 3, 5), false, true},
        {"settings local name", changed(config + 30 + 9, 'X'), false, true},
        {"settings data", changed(archive.find("end.html") - 31, '\x55'), false, true},
        {"another entry damaged", changed(archive.find("end.html") + 10, '\x55'), false, false},
        {"cut before the settings", archive.substr(0, config + 10), false, true},
        {"cut after the settings", archive.substr(0, archive.find("end.html") + 20), false, true},
        {"end record missing", archive.substr(0, archive.size() - 22), false, true},
    };
    for (const auto& c : cases) {
        test::ScriptedDialogs dialogs;
        const paginor::Extraction result = ExtractAfresh(c.archive, dialogs);
        EXPECT_EQ(result.intact, c.intact) << c.label;
        EXPECT_EQ(result.configDamaged, c.configDamaged) << c.label;
        // A message appears exactly when the book is not intact.
        EXPECT_EQ(dialogs.messages.empty(), c.intact) << c.label;
        if (c.configDamaged) {
            // When the settings are in doubt the last message refuses the book; ", so it is not
            // opened." is 22 characters.
            const std::string last = dialogs.MessageTexts().back();
            EXPECT_NE(last.find(" is damaged: its "), std::string::npos) << c.label;
            EXPECT_EQ(last.substr(last.size() - 22), ", so it is not opened.") << c.label;
        }
    }
}

// Folders the test can fill: the declared sizes of a few entries pass any real disk.
TEST_F(Extraction, BookLargerThanTheFreeSpaceIsNotExtracted) {
    // Without a free-space figure the test cannot size its book, so it stops.
    const std::optional<uint64_t> free = FreeSpace(ext_);
    ASSERT_TRUE(free);
    // One entry more than the free space holds at 0xffffffff bytes each: with 10 GiB free,
    // 10737418240 / 4294967295 = 2, so 3 entries declare about 12 GiB.
    const uint64_t entries = *free / 0xffffffffu + 1;
    // More than 4000 entries would mean about 15.6 TiB free.
    if (entries > 4000)
        GTEST_SKIP() << "the file system has more room than a test book can declare";
    std::vector<FixtureEntry> book = {{"PAGSET.CFG", "[Window]"}};
    for (uint64_t i = 0; i < entries; ++i)
        book.push_back(FixtureEntry("big" + std::to_string(i), "x").WithSize(0xffffffffu));
    Extract(HandMadeArchive(book));
    EXPECT_TRUE(result_.outOfSpace);
    // The check comes before any entry is written: no file, not even PAGSET.CFG.
    EXPECT_TRUE(files_.empty());
    EXPECT_TRUE(TreeBelow(ext_).empty());
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    const std::string& text = dialogs_.messages[0].text;
    EXPECT_EQ(text.rfind("There is not enough free space to open the e-book " +
                             fs::canonical(book_).string() + ": it needs ",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find(" in " + ext_ + ", where "), std::string::npos) << text;
}

// The file system fills during the walk (a limit on the size of files stands in for a full
// disk): one message, and nothing after it is written.
TEST_F(Extraction, FullDiskStopsTheWalkWithOneMessage) {
    const std::string big = Text(1 << 20);
    // The book is whole; only what is extracted from it meets the full disk.
    book_ = dir_.Write(
        "book", kStub + HandMadeArchive(
                            {{"PAGSET.CFG", "[Window]"}, {"big.txt", big}, {"after.html", "a"}}));
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old;
    // 64 KiB lets PAGSET.CFG fit and is met inside the 1 MiB big.txt.
    limit.rlim_cur = 64 << 10;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    // Extraction runs directly between setting and restoring the limit, so the limit and signal
    // handling are back in place before any expectation runs.
    result_ = ExtractArchive(book_, ext_, dialogs_);
    files_ = result_.files;
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(result_.outOfSpace);
    ASSERT_EQ(dialogs_.messages.size(), 1u) << dialogs_.MessageTexts()[1];
    const std::string& text = dialogs_.messages[0].text;
    // The message gives the size of the entry that did not fit, 1 MiB shown as 1.0 MiB, and the
    // extraction folder.
    EXPECT_EQ(text.rfind("There is not enough free space to open the e-book " +
                             fs::canonical(book_).string() + ": it needs 1.0 MiB in " + ext_,
                         0),
              0u)
        << text;
    // "\rExtraction stopped." is 20 characters.
    EXPECT_EQ(text.substr(text.size() - 20), "\rExtraction stopped.");
    // big.txt stays listed though cut short; the walk stops there, so after.html is never written.
    EXPECT_EQ(files_, Extracted({"PAGSET.CFG", "big.txt"}));
    EXPECT_FALSE(fs::exists(ext_ + "after.html"));
}

} // namespace
} // namespace paginor
