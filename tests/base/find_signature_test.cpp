/*
 * Checks FindSignature, which looks in a file for a given occurrence of a byte pattern, starting
 * at an offset, and returns the match's offset or -1. Each parameterised case writes a file built
 * by Crafted into a fresh scratch folder and compares the result. The cases cover window
 * boundaries, how occurrences are counted, ASCII-only case folding, limits on pattern length and
 * start offsets. Two more tests check unreadable paths and the fixed signatures.
 */
#include "scratch_dir.h"
#include "signatures.h"

#include <gtest/gtest.h>

namespace paginor {
namespace {

// A file of filler bytes with the given texts placed at the given offsets.
std::string Crafted(size_t size, const std::vector<std::pair<size_t, std::string>>& placed) {
    // The filler is '.', so none of the patterns used here can match by accident, and texts are
    // written over it in list order. For example, Crafted(300, {{10, kTen}, {20, kTen}}) holds
    // kTen at offsets 10 and 20.
    std::string bytes(size, '.');
    for (const auto& [offset, text] : placed)
        bytes.replace(offset, text.size(), text);
    return bytes;
}

struct SearchCase {
    const char* name;
    std::string file;
    std::string pattern;
    int32_t occurrence;
    int32_t expected;
    // The offset the search starts at. A match that begins exactly there is found, and an offset
    // beyond the file's end gives -1.
    uint64_t from = 0;
};

// gtest uses this to print a failing parameter, so the report shows the case name rather than the
// file's bytes.
void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

class FindSignatureCases : public testing::TestWithParam<SearchCase> {};

TEST_P(FindSignatureCases, Finds) {
    const SearchCase& c = GetParam();
    test::ScratchDir dir;
    EXPECT_EQ(FindSignature(dir.Write("f.bin", c.file), c.pattern, c.occurrence, c.from),
              c.expected);
}

const std::string kTen = "0123456789";

// Two matches 10 bytes apart in a 300-byte file count as one occurrence, while matches at 10 and
// 2000 count as two. A 254-byte pattern is searched, but a 255-byte one and an empty one give -1.
// The final lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindSignatureCases,
    testing::Values(
        SearchCase{"AtTheStart", Crafted(100, {{0, kTen}}), kTen, 1, 0},
        SearchCase{"AcrossTheFirstWindowsEnd", Crafted(600, {{250, kTen}}), kTen, 1, 250},
        SearchCase{"TwoMatchesInOneWindowCountOnce", Crafted(300, {{10, kTen}, {20, kTen}}), kTen,
                   2, -1},
        SearchCase{"SecondOccurrenceInALaterWindow", Crafted(3000, {{10, kTen}, {2000, kTen}}),
                   kTen, 2, 2000},
        SearchCase{"TooFewOccurrences", Crafted(3000, {{10, kTen}}), kTen, 2, -1},
        SearchCase{"ZeroBytesAreOrdinary", Crafted(900, {{700, std::string("MZP\0\2\0", 6)}}),
                   std::string("MZP\0\2\0", 6), 1, 700},
        SearchCase{"LettersIgnoreCase", Crafted(400, {{300, "INDEX"}}), "Index", 1, 300},
        SearchCase{"LowerCasePatternFindsCapitals", Crafted(400, {{5, "MZP"}}), "mzp", 1, 5},
        SearchCase{"BytesAbove7FMatchOnlyThemselves", Crafted(400, {{5, "\xC9"}}), "\xE9", 1, -1},
        SearchCase{"OtherBytesMatchExactly", Crafted(400, {{5, "[a]"}}), "{A}", 1, -1},
        SearchCase{"EmptyPattern", Crafted(400, {}), "", 1, -1},
        SearchCase{"FileShorterThanPattern", "01234", kTen, 1, -1},
        SearchCase{"EmptyFile", "", kTen, 1, -1},
        SearchCase{"LongestPattern", Crafted(2000, {{1000, std::string(254, 'q')}}),
                   std::string(254, 'q'), 1, 1000},
        SearchCase{"PatternOf255BytesIsRefused", std::string(2000, 'q'), std::string(255, 'q'), 1,
                   -1},
        SearchCase{"OccurrenceZeroIsRefused", Crafted(100, {{0, kTen}}), kTen, 0, -1},
        SearchCase{"MatchInTheLastShortWindow", Crafted(1000, {{990, kTen}}), kTen, 1, 990},
        // Deep enough to cross the search's internal buffer.
        SearchCase{"FarIntoALargeFile", Crafted(200000, {{150001, kTen}}), kTen, 1, 150001},
        // An e-book's archive is looked for behind the programs at its front.
        SearchCase{"FromAnOffset", Crafted(90000, {{10, kTen}, {80000, kTen}}), kTen, 1, 80000, 11},
        SearchCase{"FromTheMatchItself", Crafted(900, {{500, kTen}}), kTen, 1, 500, 500},
        SearchCase{"FromBeyondTheEnd", Crafted(900, {{500, kTen}}), kTen, 1, -1, 5000}),
    [](const testing::TestParamInfo<SearchCase>& p) { return p.param.name; });

// A missing file and a folder both give -1 rather than throwing.
TEST(FindSignature, UnreadableFileGivesMinusOne) {
    test::ScratchDir dir;
    EXPECT_EQ(FindSignature(dir / "missing.bin", kTen, 1), -1);
    EXPECT_EQ(FindSignature(dir.path(), kTen, 1), -1); // a folder
}

TEST(Signatures, ArchiveSignatureIsADeflateLocalHeader) {
    // The length is given explicitly because the bytes contain zeros, which would end a C string
    // early.
    EXPECT_EQ(ArchiveSignature(), std::string("PK\3\4\x14\0\2\0\x08\0", 10));
    const std::string stub = StubSignature();
    // Asserted first so the substr below has four bytes to take.
    ASSERT_EQ(stub.size(), 10u);
    EXPECT_EQ(stub.substr(0, 4), "\x7F"
                                 "ELF");
}

} // namespace
} // namespace paginor
