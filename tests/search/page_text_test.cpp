/*
 * Checks that ExtractPageText turns HTML into the title and body a reader would see. Each TextCase
 * pairs markup with the expected title and body, and the parameterized test runs the markup
 * through the extractor and compares both fields. The cases cover tags, hidden elements, character
 * references, stray non-UTF-8 bytes, unclosed markup and navigation blocks. A separate test checks
 * linkedBytes, the count of body bytes that came from link text.
 */
#include "page_text.h"

#include <gtest/gtest.h>

namespace paginor {
namespace {

// One row of the table. The expected title and body have runs of white space collapsed to single
// blanks and no blank at either end.
struct TextCase {
    const char* name;
    std::string html;
    std::string title;
    std::string body;
};

// Lets gtest label a case by its name in test output instead of printing the raw HTML.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class PageTextCases : public testing::TestWithParam<TextCase> {};

// Both fields are compared in every case, so a case without a title element must expect an empty
// title.
TEST_P(PageTextCases, KeepsWhatTheReaderSees) {
    const TextCase& c = GetParam();
    const PageText text = ExtractPageText(c.html);
    EXPECT_EQ(text.title, c.title);
    EXPECT_EQ(text.body, c.body);
}

// In the first case the title text " The\n Lamp  " collapses to "The Lamp", and the h1 and p
// blocks are joined by one blank into "One Two three". Meta and img elements give no text.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageTextCases,
    testing::Values(
        TextCase{"TitleApartFromTheBody",
                 "<html><head><title> The\n Lamp  </title><meta name=x></head>"
                 "<body><h1>One</h1><p>Two three</p></body></html>",
                 "The Lamp", "One Two three"},
        TextCase{"TagsAndAttributesAreNoText",
                 "<p class=\"secretclass\" title='a > b'>shown</p><img alt=\"alttext\">", "",
                 "shown"},
        // A comment splits no word, as in a browser.
        TextCase{"ScriptsStylesAndCommentsAreNoText",
                 "a<script>var x = '</p>hidden';</script>b<STYLE>p{}</Style>c"
                 "<!-- note <p>x</p> -->d<noscript>n</noscript>e<![CDATA[x]]>f",
                 "", "a b cd ef"},
        TextCase{"InlineTagsSplitNoWord", "<p>Light<b>house</b> <i>keep</i>er</p>", "",
                 "Lighthouse keeper"},
        TextCase{"BlocksAndLineBreaksSplitWords", "<td>one</td><td>two</td>three<br>four\n\t  five",
                 "", "one two three four five"},
        TextCase{"CharacterReferences",
                 "caf&eacute; &amp; &#233;t&#xE9; &lt;tag&gt; &#150; &copy2024 &nosuch; a&b", "",
                 "caf\u00e9 & \u00e9t\u00e9 <tag> \u2013 \u00a92024 &nosuch; a&b"},
        TextCase{"UnicodeTextStaysAndStrayBytesReadAsWindows1252",
                 "<title>\u00c9t\u00e9</title>na\u00efve \xe9t\xe9 \x93q\x94", "\u00c9t\u00e9",
                 "na\u00efve \u00e9t\u00e9 \u201cq\u201d"},
        TextCase{"TextareaKeepsItsTextAsWritten", "<textarea><b>&amp;</b></textarea>", "",
                 "<b>&</b>"},
        TextCase{"LoneAngleBracketIsText", "a < b <3", "", "a < b <3"},
        TextCase{"UnclosedScriptHidesTheRest", "shown<script>if (a < b)", "", "shown"},
        // Menus, side bars and footers are no text of the page; nested elements of their kind
        // end where they do.
        TextCase{"NavigationIsLeftOut",
                 "<nav>Home | Next</nav><div class=\"sphinxsidebar\"><div>Table of "
                 "Contents</div><p>x</p></div><div class=\"body\" role=\"main\">The page "
                 "tells a long story about lamps and lenses.</div><div role=navigation>Prev"
                 "</div><div class='footer'>Copyright</div>",
                 "", "The page tells a long story about lamps and lenses."},
        // A page that is little but its table of contents keeps it.
        TextCase{"APageThatIsNavigationKeepsItAll",
                 "<div class=\"toctree-wrapper\"><ul><li><a href=a.html>Lamps</a></li>"
                 "<li><a href=b.html>Lenses</a></li><li><a href=c.html>Lighthouses</a></li>"
                 "</ul></div><p>x</p>",
                 "", "Lamps Lenses Lighthouses x"}));

// Link text is counted even when it sits in a nested inline tag. "the lamp" (8) plus "lens" (4)
// gives 12; "See", "and" and the final period are not counted.
TEST(PageText, CountsTheTextOfLinks) {
    const PageText text = ExtractPageText("<p>See <a href=\"a.html\">the lamp</a> and "
                                          "<a href=b.html><b>lens</b></a>.</p>");
    EXPECT_EQ(text.body, "See the lamp and lens.");
    EXPECT_EQ(text.linkedBytes, std::string("the lamp").size() + std::string("lens").size());
    // A page that is one link, its blank at the end gone from the text.
    const PageText link = ExtractPageText("<a href=a.html>lamp </a>");
    EXPECT_EQ(link.body, "lamp");
    // The count follows the trimmed body: the anchor holds "lamp ", but the dropped blank is no
    // longer text, so 4 bytes are counted, not 5.
    EXPECT_EQ(link.linkedBytes, 4u);
}

} // namespace
} // namespace paginor
