/*
 * Tests a page search over one folder. StartPageSearch lists the folder's names in upper case,
 * leaving empty entries for those it will not search, and keeps the shown page's name to skip it.
 * NextPageWithText then returns the next page holding the text, in any letter case, and after the
 * last gives no value and sets searchIndex back to -1, so the next call starts over.
 */
#include "page_search.h"
#include "scratch_dir.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace paginor {
namespace {

class PageSearchTest : public testing::Test {
protected:
    test::ScratchDir dir;

    // The expected matches are only Intro.html, notes.txt.bak and tags.html: the shown page is
    // skipped, the entity is not decoded, and picture.gif, the folder named sub.htm and the page
    // in sub give none.
    void SetUp() override {
        dir.Write("Intro.html", "<p>The lantern is lit.</p>");
        dir.Write("shown.htm", "<p>lantern on display</p>");
        dir.Write("notes.txt.bak", "LANTERN notes");
        dir.Write("tags.html", "<lantern-tag>x</lantern-tag>");
        dir.Write("entity.html", "<p>l&#97;ntern</p>");
        dir.Write("picture.gif", "lantern");
        dir.Write("sub.htm/inner.html", "lantern");
        dir.Write("sub/deep.html", "lantern");
    }

    // Every match from the start to "No more files", in search order.
    std::vector<std::string> AllMatches(PageSearch& search, const std::string& text) {
        std::vector<std::string> found;
        // Stops at the first call that gives no value; names come back in their own letter case.
        while (const std::optional<std::string> next = NextPageWithText(search, text))
            found.push_back(*next);
        return found;
    }
};

TEST_F(PageSearchTest, ListsPagesOfTheFolderOnlyInUpperCase) {
    const PageSearch search = StartPageSearch(dir.path(), dir / "shown.htm");
    // searchFolder gets a trailing slash, and skipName holds the shown file's name alone, in upper
    // case.
    EXPECT_EQ(search.searchFolder, dir.path() + "/");
    EXPECT_EQ(search.skipName, "SHOWN.HTM");
    EXPECT_EQ(search.searchIndex, -1);
    std::vector<std::string> pages;
    for (const std::string& name : search.searchFiles)
        if (!name.empty())
            pages.push_back(name);
    std::sort(pages.begin(), pages.end());
    EXPECT_EQ(pages, (std::vector<std::string>{"ENTITY.HTML", "INTRO.HTML", "NOTES.TXT.BAK",
                                               "SHOWN.HTM", "SUB.HTM", "TAGS.HTML"}));
    EXPECT_EQ(search.searchFiles.size(), 8u); // picture.gif and sub/ stand as empty entries
}

TEST_F(PageSearchTest, FindsEachPageHoldingTheTextOnceThenStartsOver) {
    PageSearch search = StartPageSearch(dir.path(), dir / "shown.htm");
    std::vector<std::string> found = AllMatches(search, "Lantern");
    EXPECT_EQ(search.searchIndex, -1);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"Intro.html", "notes.txt.bak", "tags.html"}));
    // A second pass finds the same three, so the search restarts after its end.
    EXPECT_EQ(AllMatches(search, "Lantern").size(), 3u);
}

TEST_F(PageSearchTest, EmptyAndLongTexts) {
    PageSearch search = StartPageSearch(dir.path(), "");
    // An empty text matches no page, not every page.
    EXPECT_TRUE(AllMatches(search, "").empty());
    const std::string longText = "The lantern is lit." + std::string(300, 'x');
    dir.Write("long.html", longText);
    // Started again so that the listing includes long.html, written after the last start.
    search = StartPageSearch(dir.path(), "");
    EXPECT_EQ(AllMatches(search, longText), (std::vector<std::string>{"long.html"}));
}

} // namespace
} // namespace paginor
