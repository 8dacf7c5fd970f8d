/*
 * Tests the INI store behind settings files. A file is opened with IniOpen or IniOpenForWriting,
 * read and written by section and key, and closed with IniClose. In these tests, a write under
 * IniOpen saves at once, while IniOpenForWriting saves only at IniClose. The placement table runs
 * each case through both and checks the exact bytes. Read cases pin down how names, headers and
 * values match. Further tests cover integers, missing files, failed saves, read-only files, a
 * second open, and writing only on change.
 */
#include "files.h"
#include "other_user.h"
#include "scratch_dir.h"
#include "settings_store.h"

#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace paginor {
namespace {

struct Write {
    std::string section, key, value;
};

struct PlacementCase {
    const char* name;
    std::optional<std::string> before; // nothing: no file
    std::vector<Write> writes;
    std::string after;
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsStorePlacement : public testing::TestWithParam<PlacementCase> {};

// Saving once at IniClose places every line as saving after each write does.
TEST_P(SettingsStorePlacement, WritesTheExactBytes) {
    const PlacementCase& c = GetParam();
    // Each case runs once per open function, each time in a fresh folder, and both runs must give
    // the same bytes.
    for (void (*open)(const std::string&) : {&IniOpen, &IniOpenForWriting}) {
        test::ScratchDir dir;
        const std::string file = dir / "settings.ini";
        if (c.before)
            dir.Write("settings.ini", *c.before);
        open(file);
        for (const Write& w : c.writes)
            IniWriteString(w.section, w.key, w.value);
        IniClose();
        EXPECT_EQ(dir.Read("settings.ini"), c.after)
            << (open == &IniOpen ? "IniOpen" : "IniOpenForWriting");
    }
}

// Saved files get CRLF line ends, and a new section is added after an empty line. A new key goes
// after its section's key lines, before the empty line leading the next header. Names match
// ignoring case and blanks, and a replaced line keeps the file's spelling of the key. Any line
// holding '[' ends the walk over a section, so Width lands before the Caption whose value has
// brackets.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsStorePlacement,
    testing::Values(
        PlacementCase{"NewFileStartsWithEmptyLine",
                      std::nullopt,
                      {{"Window", "Width", "2"}},
                      "\r\n[Window]\r\nWidth=2\r\n"},
        PlacementCase{"NewKeyGoesBeforeTheEmptyLineOfTheNextSection",
                      "\r\n[Window]\r\nWidth=2\r\n\r\n[Menu]\r\nVisible=1\r\n",
                      {{"Window", "Height", "3"}},
                      "\r\n[Window]\r\nWidth=2\r\nHeight=3\r\n\r\n[Menu]\r\nVisible=1\r\n"},
        PlacementCase{"NewKeyInLastSectionIsAppended",
                      "\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n",
                      {{"B", "z", "3"}},
                      "\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\nz=3\r\n"},
        PlacementCase{"ReplacedLineKeepsTheFilesKeyAndLosesTheSpaces",
                      "[ window ]\r\nwidth = 600\r\n",
                      {{"Window", "Width", "640"}},
                      "[ window ]\r\nwidth=640\r\n"},
        PlacementCase{"KeyOfALaterSectionIsAddedToItsOwn",
                      "\r\n[A]\r\nx=1\r\n\r\n[B]\r\nk=old\r\n",
                      {{"A", "k", "new"}},
                      "\r\n[A]\r\nx=1\r\nk=new\r\n\r\n[B]\r\nk=old\r\n"},
        PlacementCase{"OnlyTheFirstOfTwoSameSectionsIsWritten",
                      "\r\n[A]\r\nk=1\r\n\r\n[a]\r\nk=2\r\n",
                      {{"A", "k", "9"}},
                      "\r\n[A]\r\nk=9\r\n\r\n[a]\r\nk=2\r\n"},
        PlacementCase{"ValueKeepsItsSpacesAndIsNotQuoted",
                      std::nullopt,
                      {{"S", "k", " a b "}},
                      "\r\n[S]\r\nk= a b \r\n"},
        PlacementCase{"LoneLfAndCrFilesAreSavedWithCrLf",
                      "[S]\na=1\rb=2",
                      {{"S", "b", "3"}},
                      "[S]\r\na=1\r\nb=3\r\n"},
        // Files the store did not write: the pair never lands in the section before.
        PlacementCase{"HeaderWithoutEmptyLineBeforeIt",
                      "[A]\r\nx=1\r\n[B]\r\ny=2\r\n",
                      {{"A", "k", "v"}},
                      "[A]\r\nx=1\r\nk=v\r\n[B]\r\ny=2\r\n"},
        PlacementCase{"ValueHoldingABracketStopsTheWalkInsideTheSection",
                      "\r\n[Window]\r\nCaption=My [draft] book\r\n",
                      {{"Window", "Width", "2"}},
                      "\r\n[Window]\r\nWidth=2\r\nCaption=My [draft] book\r\n"},
        PlacementCase{
            "SeveralWritesInTableOrder",
            std::nullopt,
            {{"Security", "Printing", "1"},
             {"Window", "Caption", "Book"},
             {"Security", "Select", "0"}},
            "\r\n[Security]\r\nPrinting=1\r\nSelect=0\r\n\r\n[Window]\r\nCaption=Book\r\n"}),
    [](const testing::TestParamInfo<PlacementCase>& p) { return p.param.name; });

struct ReadCase {
    const char* name;
    std::string file;
    std::string section, key;
    std::string expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsStoreRead : public testing::TestWithParam<ReadCase> {};

// The "<default>" fallback shows when a lookup finds nothing, as distinct from an empty value.
TEST_P(SettingsStoreRead, FindsTheValue) {
    const ReadCase& c = GetParam();
    test::ScratchDir dir;
    IniOpen(dir.Write("s.ini", c.file));
    EXPECT_EQ(IniReadString(c.section, c.key, "<default>"), c.expected);
    IniClose();
}

// A header is any line holding both brackets, and a tab before a key stops it matching. A key
// missing from its section is also looked for in later sections, so the first match after the
// first matching header wins, even under another header.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsStoreRead,
    testing::Values(ReadCase{"NamesIgnoreCaseAndSpaces", "[ window ]\r\nwidth = 600\r\n", "Window",
                             "WIDTH", "600"},
                    ReadCase{"ReadRunsIntoLaterSections", "[A]\r\nx=1\r\n[B]\r\nk=later\r\n", "A",
                             "k", "later"},
                    ReadCase{"FirstOfTwoSameSections", "[A]\r\nx=1\r\n[A]\r\nk=2\r\n[A]\r\nk=3\r\n",
                             "a", "k", "2"},
                    ReadCase{"KeyEndsAtTheFirstEquals", "[S]\r\na=b=c\r\n", "S", "a", "b=c"},
                    ReadCase{"ValueLosesItsSpaces", "[S]\r\nk=  v w  \r\n", "S", "k", "v w"},
                    ReadCase{"TabBeforeKeyDoesNotMatch", "[S]\r\n\tk=1\r\n", "S", "k", "<default>"},
                    ReadCase{"MissingSection", "[S]\r\nk=1\r\n", "T", "k", "<default>"},
                    ReadCase{"HeaderIsAnyLineWithBothBrackets", "x [S] y\r\nk=1\r\n", "S", "k",
                             "1"},
                    ReadCase{"EmptyValueIsNotTheDefault", "[S]\r\nk=\r\n", "S", "k", ""}),
    [](const testing::TestParamInfo<ReadCase>& p) { return p.param.name; });

TEST(SettingsStore, MissingFileReadsDefaultsAndIsNotCreated) {
    test::ScratchDir dir;
    IniOpen(dir / "none.ini");
    // Reads give their defaults, and closing after reads alone creates no file.
    EXPECT_EQ(IniReadString("S", "k", "d"), "d");
    EXPECT_EQ(IniReadInteger("S", "k", 7), 7);
    IniClose();
    EXPECT_FALSE(FileExists(dir / "none.ini"));
}

TEST(SettingsStore, ReadIntegerTakesLeadingDigits) {
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"600", 600}, {"600px", 600}, {"", 0},     {"  42", 42}, {"-5", -5},
        {"+5", 5},    {"-5px", 5},    {"$1F", 31}, {"abc", 0},   {"2147483647", 2147483647}};
    test::ScratchDir dir;
    for (const auto& [text, expected] : cases) {
        IniOpen(dir.Write("n.ini", "[S]\r\nk=" + text + "\r\n"));
        EXPECT_EQ(IniReadInteger("S", "k", 99), expected) << text;
        // An absent key gives the default 99, unlike an empty value, which gives 0.
        EXPECT_EQ(IniReadInteger("S", "absent", 99), 99);
        IniClose();
    }
}

TEST(SettingsStore, WriteIntegerWritesDecimal) {
    test::ScratchDir dir;
    IniOpen(dir / "i.ini");
    IniWriteInteger("Window", "Width", -640);
    IniClose();
    // A missing file gets the same leading empty line as a string write, and the negative number
    // is written in plain decimal.
    EXPECT_EQ(dir.Read("i.ini"), "\r\n[Window]\r\nWidth=-640\r\n");
}

// Under IniOpen the write itself saves and throws. The message starts with "Cannot create file"
// and the path, and the value can still be read from memory afterwards.
TEST(SettingsStore, FailedSaveNamesTheFileAndKeepsTheChangeInMemory) {
    test::ScratchDir dir;
    const std::string file = dir / "missing-folder/s.ini";
    IniOpen(file);
    try {
        IniWriteString("S", "k", "v");
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot create file " + file, 0), 0u) << e.what();
    }
    EXPECT_EQ(IniReadString("S", "k", ""), "v");
    IniClose();
}

// The atomic save would rename over it: the author's read-only file would become writable.
TEST(SettingsStore, FileTheAuthorMadeReadOnlyIsNotReplaced) {
    if (!test::ModesCanBeChecked())
        GTEST_SKIP() << "running as root without setpriv: file modes cannot be checked";
    test::OpenScratchDir dir;
    const std::string file = dir.Folder("settings") + "/FOLIVANT.INI";
    // The block runs where file modes are enforced. The write must fail with "Permission denied",
    // and the file keeps its bytes.
    const std::string said = test::RunWhereModesCount([&] {
        ReplaceFileAtomically(file, "[Window]\r\nCaption=Mine\r\n");
        ::chmod(file.c_str(), 0444);
        std::string error = "<saved>";
        try {
            IniOpen(file);
            IniWriteString("Window", "Caption", "Other");
        } catch (const FileError& e) {
            error = e.what();
        }
        IniClose();
        return error + "|" + ReadFileBytes(file);
    });
    EXPECT_EQ(said,
              "Cannot create file " + file + ": Permission denied|[Window]\r\nCaption=Mine\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mode is still 0444, so the file was neither replaced nor made writable.
    EXPECT_EQ(info.st_mode & 0777, 0444u);
}

TEST(SettingsStore, WriterOfManyKeysSavesOnceAtClose) {
    test::ScratchDir dir;
    const std::string file = dir.Write("s.ini", "[S]\r\nk=1\r\n");
    // Until IniClose the disk holds the old bytes; close then saves both writes in one pass.
    IniOpenForWriting(file);
    IniWriteString("S", "k", "2");
    IniWriteString("T", "m", "3");
    EXPECT_EQ(dir.Read("s.ini"), "[S]\r\nk=1\r\n");
    IniClose();
    EXPECT_EQ(dir.Read("s.ini"), "[S]\r\nk=2\r\n\r\n[T]\r\nm=3\r\n");

    const std::string missing = dir / "missing-folder/s.ini";
    IniOpenForWriting(missing);
    IniWriteString("S", "k", "v");
    try {
        // Under IniOpenForWriting the failure surfaces at IniClose, with the same message as a
        // failed IniOpen write.
        IniClose();
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot create file " + missing, 0), 0u) << e.what();
    }
}

TEST(SettingsStore, SecondOpenDropsUnsavedLines) {
    test::ScratchDir dir;
    IniOpen(dir.Write("a.ini", "[S]\r\nk=1\r\n"));
    // The second open replaces the first file's state, so reads come from the second file only.
    IniOpen(dir.Write("b.ini", "[S]\r\nk=2\r\n"));
    EXPECT_EQ(IniReadString("S", "k", ""), "2");
    IniClose();
}

// A store that is only read, or given the value it holds, is never written: its bytes, line
// ends and file stay as they are.
TEST(SettingsStore, FileIsWrittenOnlyWhenAnEntryChanges) {
    test::ScratchDir dir;
    const std::string file = dir.Write("s.pwf", "[page.html]\nPW=digest\ngarbage line\n");
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    IniOpen(file);
    EXPECT_EQ(IniReadString("page.html", "PW", ""), "digest");
    IniWriteString("page.html", "PW", "digest");
    IniClose();
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    // The same inode shows the file was neither rewritten nor renamed over.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(dir.Read("s.pwf"), "[page.html]\nPW=digest\ngarbage line\n");

    IniOpen(file);
    IniWriteString("page.html", "PW", "other");
    IniClose();
    // Once a value changes, the whole file is written with CRLF line ends, and the line that is no
    // key=value pair stays in place.
    EXPECT_EQ(dir.Read("s.pwf"), "[page.html]\r\nPW=other\r\ngarbage line\r\n");
}

} // namespace
} // namespace paginor
