/*
 * Checks ListCommand, which reads an e-book file and prints one line per archive entry with its
 * size, status and name, then any archive-wide damage and a count, returning 0 or 1. Each case
 * builds an archive with the hand-made fixture, and Listed places it behind a short prefix in a
 * scratch file; the whole output and the exit code are compared.
 */
#include "list_command.h"
#include "scratch_dir.h"
#include "zip_fixture.h"

#include <gtest/gtest.h>
#include <sstream>

namespace paginor {
namespace {

// Drops the last 22 bytes, the size of an end-of-central-directory record with no comment.
std::string WithoutEndRecord(const std::string& archive) {
    return archive.substr(0, archive.size() - 22);
}

struct ListCase {
    const char* label;
    std::string archive;
    int exitCode;
    std::string output;
};

// Each call uses its own scratch folder; the exit code comes back through the reference.
std::string Listed(const std::string& archive, int& exitCode) {
    test::ScratchDir dir;
    std::ostringstream out;
    exitCode = ListCommand(dir.Write("book", "viewer image" + archive), out);
    return out.str();
}

TEST(ListCommand, SaysWhatIsDamagedAndNamesNoEntryRaw) {
    const std::string config = "[Security]\r\nPrinting=0\r\n";
    std::string lostConfig = test::HandMadeArchive({{"index.html", "i"}, {"PAGSET.CFG", config}});
    // Byte 2 of the settings' local header signature changes, so its header is not found where the
    // directory points.
    lostConfig[lostConfig.find("PAGSET.CFG") - 30 + 2] = 'X';
    // Control and non-ASCII bytes in names show as \xNN, so no entry can forge a line or reorder
    // the text; unusable names count as damaged and give exit code 1, as does a missing end record
    // with no entry damaged.
    const ListCase cases[] = {
        {"intact", test::HandMadeArchive({{"index.html", "i"}, {"PAGSET.CFG", config}}), 0,
         "      Size  Status   Name\n"
         "         1  ok       index.html\n"
         "        24  ok       PAGSET.CFG\n"
         "2 entries, 0 damaged.\n"},
        {"header of the settings changed", lostConfig, 1,
         "      Size  Status   Name\n"
         "         1  ok       index.html\n"
         "        24  DAMAGED  PAGSET.CFG (it is in the archive's directory, but its header "
         "cannot be found)\n"
         "The archive is damaged: its entries do not end where its directory begins.\n"
         "2 entries, 1 damaged.\n"},
        {"names that could steer the terminal",
         test::HandMadeArchive({{"a\n        1  ok       forged", "x"},
                                {"\x1b[2Jb.html", "y"},
                                {"report\xe2\x80\xaelmth.exe", "z"}}),
         0,
         "      Size  Status   Name\n"
         "         1  ok       a\\x0a        1  ok       forged\n"
         "         1  ok       \\x1b[2Jb.html\n"
         "         1  ok       report\\xe2\\x80\\xaelmth.exe\n"
         "3 entries, 0 damaged.\n"},
        {"unusable names",
         test::HandMadeArchive({{".", "x"}, {"a/.", "x"}, {"PAGSET.CFG/..", "x"}}), 1,
         "      Size  Status   Name\n"
         "         1  DAMAGED  . (its name leads outside the extraction folder)\n"
         "         1  DAMAGED  a/. (its name leads outside the extraction folder)\n"
         "         1  DAMAGED  PAGSET.CFG/.. (its name leads outside the extraction folder)\n"
         "3 entries, 3 damaged.\n"},
        {"end record missing", WithoutEndRecord(test::HandMadeArchive({{"index.html", "i"}})), 1,
         "      Size  Status   Name\n"
         "         1  ok       index.html\n"
         "The archive is damaged: its directory is missing.\n"
         "1 entries, 0 damaged.\n"},
    };
    for (const ListCase& c : cases) {
        int exitCode = -1;
        EXPECT_EQ(Listed(c.archive, exitCode), c.output) << c.label;
        EXPECT_EQ(exitCode, c.exitCode) << c.label;
    }
}

} // namespace
} // namespace paginor
