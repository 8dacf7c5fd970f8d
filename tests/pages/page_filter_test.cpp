/*
 * Tests FilterPage, which reads a page, deciphering it when it is enciphered, writes the lines
 * that may be shown to a work file with CRLF ends, and asks a callback about each password comment
 * it meets. The callback records each password and page name it is given and answers from the
 * case's list. An accepted comment's line becomes kAccepted, and a refused one ends the page,
 * putting "Invalid Password" in place of that line and all that follow. PagePrintAllowed is
 * checked against NOPRINT comments in plain and enciphered pages.
 */
#include "line_cipher.h"
#include "page_filter.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

namespace paginor {
namespace {

// The line that the line of an accepted password comment is replaced by.
const std::string kAccepted = "<!--PASSWORD= \"**********\" -->";

// An enciphered page built from its lines, so FilterPage and PagePrintAllowed can be given one.
std::string Enciphered(const std::vector<std::string>& lines) {
    std::string out = "THIS FILE IS {~ENCRYPTED~}\r\n";
    for (const std::string& line : lines)
        out += EncipherLine(line) + "\r\n";
    return out;
}

// A page, the callback's answers in order, the questions expected, and the work file's expected
// text.
struct FilterCase {
    const char* name;
    std::string page;
    std::vector<bool> answers; // one per comment the check is asked about
    std::vector<std::pair<std::string, std::string>> asked; // password, page name
    std::string shown;
};

void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

class FilterPageCases : public testing::TestWithParam<FilterCase> {};

TEST_P(FilterPageCases, WritesWhatMayBeShown) {
    const FilterCase& c = GetParam();
    test::ScratchDir dir;
    std::vector<std::pair<std::string, std::string>> asked;
    // Index into the answers. Once they run out the callback answers false, so an unexpected extra
    // question refuses the page instead of reading past the vector.
    size_t next = 0;
    FilterPage(dir.Write("page.html", c.page), dir / "work",
               [&](const std::string& password, const std::string& pageName) {
                   asked.emplace_back(password, pageName);
                   return next < c.answers.size() && c.answers[next++];
               });
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(dir.Read("work"), c.shown);
}

// A missing PAGE is asked as "Nopage", and text before the comment on its line goes with it.
// QuoteBeforeTheCommentGivesThePassword shows the first quoted value on the line is taken as the
// password. PasswordWithoutCommentIsShown shows the text counts only inside a comment. Each case
// shows the written lines ending in CRLF, whatever the page used.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterPageCases,
    testing::Values(
        FilterCase{"PlainPageIsCopiedWithCrLf",
                   "<p>a</p>\r\n<p>b</p>",
                   {},
                   {},
                   "<p>a</p>\r\n<p>b</p>\r\n"},
        FilterCase{"AcceptedCommentOnTheFirstLine",
                   "<!--PASSWORD=\"pw\" PAGE=\"log\" -->\r\n<p>text</p>\r\n",
                   {true},
                   {{"pw", "log"}},
                   kAccepted + "\r\n<p>text</p>\r\n"},
        FilterCase{"RefusedCommentCutsThePage",
                   "<p>before</p>\n<b>x</b><!--PASSWORD=\"pw\" -->\n<p>after</p>\n",
                   {false},
                   {{"pw", "Nopage"}},
                   "<p>before</p>\r\nInvalid Password\r\n"},
        FilterCase{"NamesInAnyLetterCase",
                   "<!-- password=\"a\" page=\"b\" -->\n",
                   {true},
                   {{"a", "b"}},
                   kAccepted + "\r\n"},
        FilterCase{"QuoteBeforeTheCommentGivesThePassword",
                   "<a href=\"x.htm\">x</a><!--PASSWORD=\"pw\" -->\n",
                   {true},
                   {{"x.htm", "Nopage"}},
                   kAccepted + "\r\n"},
        FilterCase{"PasswordWithoutCommentIsShown",
                   "<p>PASSWORD=\"pw\"</p>\n",
                   {},
                   {},
                   "<p>PASSWORD=\"pw\"</p>\r\n"},
        FilterCase{"EmptyPassword",
                   "<!--PASSWORD=\"\" -->\n<p>t</p>\n",
                   {true},
                   {{"", "Nopage"}},
                   kAccepted + "\r\n<p>t</p>\r\n"},
        FilterCase{
            "TwoCommentsAskTwice",
            "<!--PASSWORD=\"a\" -->\n<p>1</p>\n<!--PASSWORD=\"b\" PAGE=\"p\" -->\n<p>2</p>\n",
            {true, false},
            {{"a", "Nopage"}, {"b", "p"}},
            kAccepted + "\r\n<p>1</p>\r\nInvalid Password\r\n"},
        // LF-only pages keep their lines: only the comment line is replaced.
        FilterCase{"LfOnlyPageReplacesOnlyTheCommentLine",
                   "<html>\n<!--PASSWORD=\"pw\" -->\n<p>kept</p>\n",
                   {true},
                   {{"pw", "Nopage"}},
                   "<html>\r\n" + kAccepted + "\r\n<p>kept</p>\r\n"},
        FilterCase{"EncipheredPageIsDeciphered",
                   Enciphered({"<p>secret</p>", "<!--PASSWORD=\"pw\" PAGE=\"n\" -->", "<p>z</p>"}),
                   {true},
                   {{"pw", "n"}},
                   "<p>secret</p>\r\n" + kAccepted + "\r\n<p>z</p>\r\n"}),
    [](const testing::TestParamInfo<FilterCase>& p) { return p.param.name; });

// NOPRINT in any letter case inside a comment forbids printing, in enciphered pages too. The word
// in ordinary text, or a comment without it, does not, and an empty page may be printed.
TEST(PagePrintTest, NoPrintComments) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"<p>a</p>\n<!-- nOpRiNt -->\n", false},
        {"<p>Do not NOPRINT this.</p>\n", true},
        {"<!-- a comment -->\n<p>NOPRINT in text</p>\n", true},
        {Enciphered({"<p>a</p>", "<!--NOPRINT-->"}), false},
        {Enciphered({"<p>a</p>"}), true},
        {"", true}};
    test::ScratchDir dir;
    for (const auto& [page, allowed] : cases)
        EXPECT_EQ(PagePrintAllowed(dir.Write("p.html", page)), allowed) << page;
}

} // namespace
} // namespace paginor
