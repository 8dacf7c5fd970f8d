/*
 * Checks that AddDroppedFiles, fed drop after drop into one list, keeps each path once when
 * compared without regard to letter case, keeps the spelling seen first, and keeps the order in
 * which the paths arrived.
 */
#include "dropped_files.h"

#include <gtest/gtest.h>

namespace paginor {
namespace {

TEST(DroppedFiles, EachNameOnceWhateverItsCaseInDropOrder) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> drops;
        std::vector<std::string> remembered;
    };
    const Case cases[] = {
        {"TwiceInOneDrop",
         {{"/site/a.htm", "/site/b.htm", "/site/a.htm"}},
         {"/site/a.htm", "/site/b.htm"}},
        {"OtherCaseInALaterDrop",
         {{"/Site/A.HTM"}, {"/site/a.htm", "/site/c.gif"}},
         {"/Site/A.HTM", "/site/c.gif"}},
        {"DropOrderNotNameOrder",
         {{"/z.htm"}, {"/b.htm", "/a.htm"}},
         {"/z.htm", "/b.htm", "/a.htm"}},
        {"NamesDifferingOnlyBeyondCaseStay", {{"/a.htm", "/a.html"}}, {"/a.htm", "/a.html"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> dropped;
        // All drops go into the same list one after another, so a name from an earlier drop counts
        // against the names of later drops.
        for (const auto& drop : c.drops)
            AddDroppedFiles(dropped, drop);
        EXPECT_EQ(dropped, c.remembered);
    }
}

} // namespace
} // namespace paginor
