/*
 * Tests how pages are split into lines, enciphered line by line under a fixed header, recognised
 * as enciphered or as framesets, and read back. Enciphered builds the expected bytes independently
 * from EncipherLine, so each test compares EncipherPage or PageEncipherer against a header
 * followed by CRLF-ended enciphered lines. Pages are written into a ScratchDir and read back by
 * ReadPageLines, which must give the same lines for a plain source and for its enciphered copy.
 * PageEncipherer's piece-wise Look/Verdict and Encipher/Finish calls are checked against the
 * whole-page EncipherPage, so splitting a page anywhere must change neither the verdict nor the
 * bytes.
 */
#include "files.h"
#include "line_cipher.h"
#include "page_files.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

namespace paginor {
namespace {

// The exact header line, CRLF included; HeaderMustBeTheWholeFirstLine shows that a trailing space
// or another letter case makes it an ordinary line.
const std::string kHeader = "THIS FILE IS {~ENCRYPTED~}\r\n";

// Expected bytes of an enciphered page: the header, then each line enciphered on its own and ended
// with CRLF. An empty vector gives the header alone.
std::string Enciphered(const std::vector<std::string>& lines) {
    std::string out = kHeader;
    for (const std::string& line : lines)
        out += EncipherLine(line) + "\r\n";
    return out;
}

// With Any, each of CR, LF and CRLF ends a line, a final line end adds no empty line, a blank line
// in the middle is kept and empty input gives no lines. With CrOrCrLf a lone LF stays inside its
// line, so "a\r\n\nb\r" gives "a" and "\nb". Ctrl-Z is kept as an ordinary byte.
TEST(PageLines, LineRules) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(SplitPageLines("", LineEnds::Any), Lines{});
    EXPECT_EQ(SplitPageLines("a\r\nb", LineEnds::Any), (Lines{"a", "b"}));
    EXPECT_EQ(SplitPageLines("a\rb\r\n", LineEnds::Any), (Lines{"a", "b"}));
    EXPECT_EQ(SplitPageLines("a\nb\n\nc", LineEnds::Any), (Lines{"a", "b", "", "c"}));
    EXPECT_EQ(SplitPageLines("a\nb\r\nc", LineEnds::CrOrCrLf), (Lines{"a\nb", "c"}));
    EXPECT_EQ(SplitPageLines("a\r\n\nb\r", LineEnds::CrOrCrLf), (Lines{"a", "\nb"}));
    EXPECT_EQ(SplitPageLines("a\x1A"
                             "b",
                             LineEnds::Any),
              (Lines{"a\x1A"
                     "b"}));
}

// One parameter: a source page and the lines that both it and its enciphered form must read back
// as; name becomes the test's suffix and is what PrintTo shows.
struct EncipherCase {
    const char* name;
    std::string source;
    std::vector<std::string> lines;
};

// Lets gtest name a failing case instead of dumping its bytes.
void PrintTo(const EncipherCase& c, std::ostream* os) {
    *os << c.name;
}

class EncipheredPage : public testing::TestWithParam<EncipherCase> {};

// Checks in turn the enciphered bytes, that the written copy is detected as enciphered, and that
// the copy deciphers to the very lines the plain source gives.
TEST_P(EncipheredPage, HoldsHeaderAndEncipheredLinesAndReadsBack) {
    const EncipherCase& c = GetParam();
    test::ScratchDir dir;
    const std::string source = dir.Write("page.html", c.source);
    std::string enciphered;
    // ASSERT so that the later checks never run on an output left empty.
    ASSERT_EQ(EncipherPage(c.source, enciphered), EncipherResult::Enciphered);
    EXPECT_EQ(enciphered, Enciphered(c.lines));
    dir.Write("out.html", enciphered);
    EXPECT_TRUE(IsEncipheredPage(dir / "out.html"));
    EXPECT_EQ(ReadPageLines(dir / "out.html"), c.lines);
    EXPECT_EQ(ReadPageLines(source), c.lines);
}

// The last argument uses each case's name as its test name, so names must stay unique and be valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncipheredPage,
    testing::Values(
        EncipherCase{"Empty", "", {}},
        EncipherCase{"CrLf", "<p>a</p>\r\n<p>b</p>\r\n", {"<p>a</p>", "<p>b</p>"}},
        EncipherCase{"LastLineWithoutEnd", "a\r\nb", {"a", "b"}},
        EncipherCase{"LoneCr", "a\rb\r", {"a", "b"}},
        EncipherCase{"LfOnlyKeepsItsLines", "a\nb\n\nc\n", {"a", "b", "", "c"}},
        EncipherCase{"Utf8AndTabs", "\tCaf\xC3\xA9 \xE2\x82\xAC\n", {"\tCaf\xC3\xA9 \xE2\x82\xAC"}},
        EncipherCase{"CtrlZIsAnOrdinaryByte",
                     "a\x1A"
                     "b\r\nc",
                     {"a\x1A"
                      "b",
                      "c"}}),
    [](const testing::TestParamInfo<EncipherCase>& p) { return p.param.name; });

// A marker anywhere on the first line is enough for EncipherPage to refuse and for
// IsEncipheredPage to answer yes.
TEST(EncipherPage, RefusesAPageWhoseFirstLineHoldsTheMarker) {
    test::ScratchDir dir;
    const std::string source = dir.Write("p.html", "<!-- ~ENCRYPTED~ -->\nplain text\n");
    // Seeding the output shows it is left as it was when the page is refused.
    std::string enciphered = "untouched";
    EXPECT_EQ(EncipherPage(dir.Read("p.html"), enciphered), EncipherResult::AlreadyEnciphered);
    EXPECT_EQ(enciphered, "untouched");
    EXPECT_TRUE(IsEncipheredPage(source));
    // ...yet the viewer shows it as plain: its first line is not the header line.
    EXPECT_EQ(ReadPageLines(source),
              (std::vector<std::string>{"<!-- ~ENCRYPTED~ -->", "plain text"}));
}

// The second line is built with DecipherLine from text holding a CR, so the page is expected to be
// refused as WouldBeDamaged, and the whole page is refused, not just that line.
TEST(EncipherPage, RefusesAPageThatWouldEncipherToACarriageReturn) {
    std::string enciphered = "untouched";
    EXPECT_EQ(EncipherPage("ok\n" + DecipherLine("x\ry") + "\n", enciphered),
              EncipherResult::WouldBeDamaged);
    EXPECT_EQ(enciphered, "untouched");
}

// Plain text moves the look on without a look at each byte: the column where a later piece's
// byte lands must be the one it has in the whole page. 0xFE enciphers to a CR in the first
// column of a line, not in the third or the fourth.
TEST(PageEncipherer, PiecesGiveTheWholePagesVerdict) {
    // A page split into pieces, and the verdict expected both from a PageEncipherer fed piece by
    // piece and from EncipherPage on the joined page.
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        EncipherResult verdict;
    };
    for (const Case& c : {
             // "ab" makes the 0xFE third on its line, so it passes. After "ab\r\n", after a CR and
             // LF split over two pieces, or after a lone LF followed by an empty piece it is first
             // again. "x\nab" then "c" makes it fourth. In KeyWrapsAround the 'a' run plus "b"
             // fill exactly the key's length, so the next byte takes the key from its start, as
             // the first column does.
             Case{"FirstColumn", {"\xFE"}, EncipherResult::WouldBeDamaged},
             Case{"ThirdColumn", {"ab", "\xFE"}, EncipherResult::Enciphered},
             Case{"AfterCrLf", {"ab\r\n", "\xFE"}, EncipherResult::WouldBeDamaged},
             Case{"AfterCrLfSplit", {"ab\r", "\n\xFE"}, EncipherResult::WouldBeDamaged},
             Case{"AfterLoneLf", {"ab\n", "", "\xFE"}, EncipherResult::WouldBeDamaged},
             Case{"LineGoesOn", {"x\nab", "c", "\xFE"}, EncipherResult::Enciphered},
             Case{"KeyWrapsAround",
                  {std::string(CipherKeyText.size() - 1, 'a'), "b", "\xFE"},
                  EncipherResult::WouldBeDamaged},
         }) {
        SCOPED_TRACE(c.name);
        // A fresh encipherer for each case, as it carries the column and line-end state from one
        // Look to the next.
        PageEncipherer encipherer;
        std::string whole;
        for (const std::string& piece : c.pieces) {
            encipherer.Look(piece);
            whole += piece;
        }
        EXPECT_EQ(encipherer.Verdict(), c.verdict);
        std::string enciphered;
        EXPECT_EQ(EncipherPage(whole, enciphered), c.verdict);
    }
}

// The compile enciphers a page in the pieces it reads it in: lines and line ends split
// anywhere, and lines longer than the key or than what is enciphered at a time, encipher as
// the whole page's lines.
TEST(PageEncipherer, PiecesEncipherAsTheWholePage) {
    // 40000 printable bytes with no CR or LF, one line longer than the key and than a buffer; ' '
    // + i * 7 % 90 cycles through 90 characters.
    std::string longLine;
    for (size_t i = 0; i < 40000; ++i)
        longLine += static_cast<char>(' ' + i * 7 % 90);
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
    };
    for (const Case& c : {
             // LongLine is cut at 17001, inside the line, and ends with a "z" that has no line
             // end. "a\r" then "\r\n" must not pair the two CRs, giving lines "a", "", "b", "".
             Case{"LongLine", {longLine.substr(0, 17001), longLine.substr(17001) + "\n", "z"}},
             Case{"CrLfSplit", {"ab\r", "\ncd\r", "\n"}},
             Case{"LoneCrThenCrLf", {"a\r", "\r\n", "b\n\n"}},
             Case{"EmptyPieces", {"", "x", "", "y\r"}},
             Case{"LineGoesOnAcrossPieces", {"<p>one ", "two</p>\n<p>", "three"}},
         }) {
        SCOPED_TRACE(c.name);
        PageEncipherer encipherer;
        std::string whole;
        std::string enciphered;
        for (const std::string& piece : c.pieces) {
            // Encipher appends to the output piece by piece; Finish then writes what is still
            // pending, such as a last line with no end.
            encipherer.Encipher(piece, enciphered);
            whole += piece;
        }
        encipherer.Finish(enciphered);
        // The expectation comes from the whole page split with the Any rules, so pieces may not
        // add or lose a line.
        EXPECT_EQ(enciphered, Enciphered(SplitPageLines(whole, LineEnds::Any)));
    }
}

TEST(PageFiles, HeaderMustBeTheWholeFirstLine) {
    test::ScratchDir dir;
    // Each literal becomes a std::string copy, so header + "\r\nline\r\n" is string concatenation.
    for (const std::string header : {"THIS FILE IS {~ENCRYPTED~} ", "this file is {~encrypted~}"}) {
        const std::string file = dir.Write("p.html", header + "\r\nline\r\n");
        EXPECT_EQ(ReadPageLines(file), (std::vector<std::string>{header, "line"}));
    }
}

TEST(PageFiles, EncipheredTests) {
    // A page counts as enciphered when "~ENCRYPTED~" in upper case stands anywhere on its first
    // line; on the second line or in lower case it does not, and an empty file is not.
    const std::vector<std::pair<std::string, bool>> cases = {{kHeader + "x\r\n", true},
                                                             {"<html> ~ENCRYPTED~\n", true},
                                                             {"<html>\n~ENCRYPTED~\n", false},
                                                             {"<html> ~encrypted~\n", false},
                                                             {"", false}};
    test::ScratchDir dir;
    for (const auto& [content, enciphered] : cases)
        EXPECT_EQ(IsEncipheredPage(dir.Write("p.html", content)), enciphered) << content;
}

TEST(PageFiles, FramesetTest) {
    // IsFramesetPage takes the text, not a path. "frameset" in any letter case counts, even inside
    // a comment, while a frame tag alone does not.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"<html>\n<FrameSet cols=\"1,2\">\n", true},
        {"<p>no frames</p>\r\n<!-- frameset -->", true},
        {"<p>a frame</p>\n<frame src=x>", false},
        {"", false}};
    for (const auto& [content, frameset] : cases)
        EXPECT_EQ(IsFramesetPage(content), frameset) << content;
}

} // namespace
} // namespace paginor
