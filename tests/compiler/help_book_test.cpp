#include "compiler_desktop.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

namespace paginor {
namespace {

// The Help button has to find the help e-book in the build tree (beside bindwork) and in an
// installed tree (bindwork in PREFIX/bin, the book in PREFIX/lib/paginor).
TEST(HelpBookPath, FindsTheBookInTheBuildTreeAndWhenInstalled) {
    struct Case {
        std::vector<std::string> books;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{"bin/folivant"}, "bin/folivant"},
        {{"lib/paginor/folivant"}, "bin/../lib/paginor/folivant"},
        {{"bin/folivant", "lib/paginor/folivant"}, "bin/folivant"},
        // Neither: the message names the place beside the compiler.
        {{}, "bin/folivant"},
    };
    for (const Case& c : cases) {
        test::ScratchDir prefix;
        prefix.Write("bin/bindwork", "");
        for (const std::string& book : c.books)
            prefix.Write(book, "");
        EXPECT_EQ(HelpBookPath(prefix / "bin"), prefix / c.expected) << c.expected;
    }
}

} // namespace
} // namespace paginor
