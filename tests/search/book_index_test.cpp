/*
 * Tests BookIndex, which is built from a list of file paths, a password check for protected pages
 * and a flag, and is then queried with Search, SnippetOf and Suggestions. A fixture writes a small
 * book with plain, enciphered, protected and entity-laden pages, plus files that are not pages.
 * The tests check which words are indexed and that building changes no file. They also check how
 * hits are ordered, how snippets mark hits, and what Suggestions offers for a typo. Found turns
 * hits into paths below the scratch folder, so expectations read as file names.
 */
#include "book_entries.h"
#include "book_index.h"
#include "page_files.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace paginor {
namespace {

// Passed to every build; the expectations show each build indexing all its pages with it at false.
const std::atomic<bool> kGoOn{false};

// Refuses every password, so a protected page's text after its password comment stays unindexed
// ("treasure" finds nothing).
const PagePasswordCheck kLocked = [](const std::string&, const std::string&) {
    return false;
};

// Every file below the folder, pages and others, in the order given.
std::vector<std::string> Files(const test::ScratchDir& dir, const std::vector<std::string>& names) {
    // The index is handed every file, and it chooses what to read: notes.txt and lamp.png hold
    // "lamp" yet are never found.
    std::vector<std::string> files;
    for (const std::string& name : names)
        files.push_back(dir / name);
    return files;
}

// The pages found, by their names below the folder, best first.
std::vector<std::string> Found(const BookIndex& index, const test::ScratchDir& dir,
                               const std::string& query) {
    std::vector<std::string> names;
    for (const SearchHit& hit : index.Search(query))
        names.push_back(index.Pages()[hit.page].path.substr(dir.path().size() + 1));
    return names;
}

class LighthouseBook : public testing::Test {
protected:
    LighthouseBook() {
        dir.Write("index.html", "<html><head><title>The Lighthouse</title></head>\n"
                                "<body><p>The keeper trims the lamp.</p></body></html>\n");
        dir.Write("chapters/storm/night.html",
                  "<title>Night</title><p>A storm at night; the lamp burns.</p>");
        // The later test finds "telescope" in no file's bytes, so the index can only find it by
        // deciphering chapters/log.html.
        std::string enciphered;
        EXPECT_EQ(
            EncipherPage("<title>Ciphered log</title>\r\n<p>The brass telescope lens.</p>\r\n",
                         enciphered),
            EncipherResult::Enciphered);
        dir.Write("chapters/log.html", enciphered);
        // Class names, script, style and comment text are not text a reader sees; the cases expect
        // none of them found.
        dir.Write("markup.html", "<p class=\"hiddenclass\">visible words</p>\n"
                                 "<script>var scriptword = 1;</script><style>.styleword{}</style>\n"
                                 "<!-- commentword -->\n");
        // Text before the PASSWORD comment is indexed always, and text after it only when the
        // check returns true; the lines end in CRLF.
        dir.Write("protected.html", "<p>Open harbour text</p>\r\n"
                                    "<!--PASSWORD=\"pw\" PAGE=\"vault\" -->\r\n"
                                    "<p>Secret treasure map</p>\r\n");
        // "Caf&eacute;" is decoded to "Café", and both "cafe" and "CAFÉ LAIT" match it, so case
        // and the accent are folded; a .htm file counts as a page.
        dir.Write("menu.htm", "<title>Caf&eacute; menu</title><p>Caf&eacute; au lait</p>");
        dir.Write("notes.txt", "lamp keeper");
        dir.Write("lamp.png", "lamp");
    }

    BookIndex Build(const PagePasswordCheck& unlocked = kLocked) const {
        return BookIndex::Build(
            Files(dir, {"index.html", "chapters/storm/night.html", "chapters/log.html",
                        "markup.html", "protected.html", "menu.htm", "notes.txt", "lamp.png"}),
            unlocked, kGoOn);
    }

    test::ScratchDir dir;
};

TEST_F(LighthouseBook, FindsPagesByTheTextTheReaderSees) {
    const BookIndex index = Build();
    // A word matches the start of a longer one ("keep"), every query word must be on the same
    // page, and an empty or punctuation-only query finds nothing.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        {"night", {"chapters/storm/night.html"}},
        {"telescope", {"chapters/log.html"}}, // enciphered
        {"Ciphered", {"chapters/log.html"}},  // its title
        {"visible", {"markup.html"}},
        {"hiddenclass", {}},
        {"scriptword", {}},
        {"styleword", {}},
        {"commentword", {}},
        {"harbour", {"protected.html"}},
        {"treasure", {}}, // after the page's password comment
        {"cafe", {"menu.htm"}},
        {"CAF\u00c9 LAIT", {"menu.htm"}},
        {"keep", {"index.html"}}, // the start of "keeper"
        {"keeper lamp", {"index.html"}},
        {"keeper storm", {}}, // every word, on one page
        {"", {}},
        {" -- ", {}},
    };
    for (const auto& [query, pages] : cases)
        EXPECT_EQ(Found(index, dir, query), pages) << query;
}

TEST_F(LighthouseBook, AProtectedPageCountsWholeOnceUnlocked) {
    std::vector<std::pair<std::string, std::string>> asked;
    // Records each call and unlocks; exactly one call is expected, with the PASSWORD and PAGE
    // values of the protected page's comment.
    const BookIndex index = Build([&](const std::string& password, const std::string& pageName) {
        asked.emplace_back(password, pageName);
        return true;
    });
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::string>>{{"pw", "vault"}}));
    EXPECT_EQ(Found(index, dir, "treasure"), std::vector<std::string>{"protected.html"});
}

TEST_F(LighthouseBook, LeavesTheBookFolderAsItWas) {
    // A map of each file's name to its bytes, taken before and after the build; the loop below
    // also checks no file now holds the deciphered word.
    const std::map<std::string, std::string> before = test::FolderTree(dir.path());
    const BookIndex index = Build();
    ASSERT_EQ(Found(index, dir, "telescope").size(), 1u);
    const std::map<std::string, std::string> after = test::FolderTree(dir.path());
    EXPECT_EQ(after, before);
    for (const auto& [name, bytes] : after)
        EXPECT_EQ(bytes.find("telescope"), std::string::npos) << name;
}

// A book's entry may call itself a page and declare up to 4 GiB: the index never reads one
// larger than any page (the file is sparse, so it costs no disk).
TEST(BookIndexPages, AFileTooLargeForAPageIsLeftOutUnread) {
    test::ScratchDir dir;
    dir.Write("small.html", "<title>Small</title>lamp");
    // (64 << 20) + 1 is 67,108,865 bytes, one past 64 MiB; huge.html still starts with a title and
    // "lamp", yet only small.html is found.
    ASSERT_EQ(::truncate(dir.Write("huge.html", "<title>Huge</title>lamp").c_str(), (64 << 20) + 1),
              0);
    const BookIndex index =
        BookIndex::Build(Files(dir, {"huge.html", "small.html"}), kLocked, kGoOn);
    EXPECT_EQ(Found(index, dir, "lamp"), std::vector<std::string>{"small.html"});
}

// Pages with more query words in the title come first. Then a page whose rarest query word occurs
// most, then the most occurrences in all. Then book order: thrice.html and also-thrice.html both
// hold lamp 3 (lamps and lamplight count) and oil 1, so thrice.html goes first by book order.
TEST(BookIndexOrder, TitleHitsFirstThenTheMostOccurrencesThenBookOrder) {
    test::ScratchDir dir;
    dir.Write("once.html", "<p>oil lamp</p>");
    dir.Write("thrice.html", "<p>lamp oil lamp lamp</p>");
    dir.Write("title.html", "<title>Lamp care</title><p>oil</p>");
    dir.Write("also-thrice.html", "<p>lamp lamps lamplight oil</p>");
    dir.Write("both-in-title.html", "<title>Oil lamp</title><p>x</p>");
    dir.Write("both-twice.html", "<p>lamp oil lamp oil</p>");
    const BookIndex index =
        BookIndex::Build(Files(dir, {"once.html", "thrice.html", "title.html", "also-thrice.html",
                                     "both-in-title.html", "both-twice.html"}),
                         kLocked, kGoOn);
    // Holding both words twice beats holding one of them three times.
    EXPECT_EQ(Found(index, dir, "lamp oil"),
              (std::vector<std::string>{"both-in-title.html", "title.html", "both-twice.html",
                                        "thrice.html", "also-thrice.html", "once.html"}));
    // hits[3] is thrice.html: its fewest, oil, is 1, and its total is 3 + 1 = 4.
    const std::vector<SearchHit> hits = index.Search("lamp oil");
    ASSERT_EQ(hits.size(), 6u);
    EXPECT_EQ(hits[0].titleWords, 2u);
    EXPECT_EQ(hits[3].fewestOccurrences, 1u);
    EXPECT_EQ(hits[3].occurrences, 4u);
}

// The hit sits after 30 words and before 60, so the snippet is cut at both ends with an ellipsis
// and stays under 260 bytes.
TEST(BookIndexSnippet, ShowsTheTextAroundTheFirstHitWithEveryHitMarked) {
    test::ScratchDir dir;
    std::string before;
    for (int i = 0; i < 30; ++i)
        before += "word" + std::to_string(i) + " ";
    std::string after;
    for (int i = 0; i < 60; ++i)
        after += " tail" + std::to_string(i);
    dir.Write("page.html",
              "<title>Menu</title><p>" + before + "<b>Caf&eacute;</b> and cafes," + after + "</p>");
    const BookIndex index = BookIndex::Build(Files(dir, {"page.html"}), kLocked, kGoOn);

    // The snippet is taken from page 0, the only page. Marks are byte offset and length into the
    // snippet text. The first mark covers the decoded "Café", 5 bytes in UTF-8. The second covers
    // only the "cafe" of "cafes".
    const Snippet snippet = index.SnippetOf(0, "cafe");
    EXPECT_EQ(snippet.firstHit, "Caf\u00e9");
    EXPECT_EQ(snippet.text.rfind("\u2026word", 0), 0u) << snippet.text;
    EXPECT_EQ(snippet.text.substr(snippet.text.size() - 3), "\u2026");
    EXPECT_LT(snippet.text.size(), 260u);
    ASSERT_EQ(snippet.marks.size(), 2u);
    EXPECT_EQ(snippet.text.substr(snippet.marks[0].first, snippet.marks[0].second), "Caf\u00e9");
    EXPECT_EQ(snippet.text.substr(snippet.marks[1].first, snippet.marks[1].second), "cafe");

    // Words only in the title: the snippet is the start of the text, with nothing marked.
    const Snippet titleOnly = index.SnippetOf(0, "menu");
    EXPECT_EQ(titleOnly.text.rfind("word0 word1", 0), 0u);
    EXPECT_TRUE(titleOnly.marks.empty());
    EXPECT_EQ(titleOnly.firstHit, "");
}

// How a reader of documentation searches: joined words as written, the pages about a word
// before the indexes that list it, a typo answered with the word meant.
TEST(BookIndexRanking, JoinedWordsIndexesAndTypos) {
    test::ScratchDir dir;
    std::string indexLinks;
    // Five words with eight links each make 40 list items, so genindex holds "asyncio" 8 times
    // against asyncio.html's 2, yet ranks after it.
    for (const char* word : {"asyncio", "f-string", "json.loads", "walrus", "tasks"})
        for (int i = 0; i < 8; ++i)
            indexLinks += std::string("<li><a href=\"p.html\">") + word + " " + std::to_string(i) +
                          "</a></li>";
    dir.Write("genindex.html", "<title>Index</title><ul>" + indexLinks + "</ul>");
    dir.Write("strings.html", "<title>Strings</title><p>An f-string formats; f-strings are "
                              "literals. A string is text.</p>");
    dir.Write("letters.html", "<title>Letters</title><p>The letter f, and a string of "
                              "letters; a string, a string.</p>");
    dir.Write("json.html", "<title>JSON</title><p>Call json.loads on a string.</p>");
    dir.Write("loads.html", "<title>Loads</title><p>It loads json. It loads more json.</p>");
    dir.Write("asyncio.html", "<title>Coroutines</title><p>asyncio runs tasks. asyncio "
                              "gathers tasks.</p>");
    dir.Write("quoted.html", "<p>a dict comprehension builds a dict</p>");
    dir.Write("apart.html", "<p>comprehension of a dict</p>");
    const BookIndex index =
        BookIndex::Build(Files(dir, {"genindex.html", "strings.html", "letters.html", "json.html",
                                     "loads.html", "asyncio.html", "quoted.html", "apart.html"}),
                         kLocked, kGoOn);

    // "f-string" skips letters.html, which holds "f" and "string" apart. "json.lo" reaches
    // json.loads by its start. loads.html, with "loads json" unjoined, is not found.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        // Joined by '-', '.' or '_': the words so joined, and their longer forms.
        {"f-string", {"strings.html", "genindex.html"}},
        {"json.loads", {"json.html", "genindex.html"}},
        {"json.lo", {"json.html", "genindex.html"}},
        // A page that is a list of links comes after the page about the word, though it holds
        // the word more often.
        {"asyncio", {"asyncio.html", "genindex.html"}},
        {"asyncio task", {"asyncio.html", "genindex.html"}},
        // Words in quotes are found one after the other only.
        {"\"dict comprehension\"", {"quoted.html"}},
        {"dict comprehension", {"quoted.html", "apart.html"}},
        {"asynico", {}},
    };
    for (const auto& [query, expected] : cases)
        EXPECT_EQ(Found(index, dir, query), expected) << query;

    // A misspelled word is replaced by a close indexed word, and correct words are kept. A correct
    // query, or one with no close word, gives no suggestion.
    EXPECT_EQ(index.Suggestions("asynico"), std::vector<std::string>{"asyncio"});
    EXPECT_EQ(index.Suggestions("asynico tasks"), std::vector<std::string>{"asyncio tasks"});
    EXPECT_TRUE(index.Suggestions("asyncio").empty());
    EXPECT_TRUE(index.Suggestions("zzzzzzzz").empty());

    // Page 1 is strings.html in book order; the second mark covers "f-string" inside "f-strings".
    const Snippet joined = index.SnippetOf(1, "f-string");
    ASSERT_EQ(joined.marks.size(), 2u);
    EXPECT_EQ(joined.firstHit, "f-string");
    EXPECT_EQ(joined.text.substr(joined.marks[1].first, joined.marks[1].second), "f-string");
}

} // namespace
} // namespace paginor
