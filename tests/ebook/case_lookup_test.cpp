/*
 * Checks FindFileIgnoringCase, which matches each component of a path against a folder's entries
 * without regard to case and returns the path as spelled on disk, or nothing. Only a file can end
 * the path: a folder, even one named like a file, gives nothing, as do a wrong extension, a
 * missing folder or an empty string. A doubled slash is accepted and comes back single.
 */
#include "case_lookup.h"
#include "scratch_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace paginor {
namespace {

TEST(FindFileIgnoringCase, FindsEachComponentWithoutRegardToCase) {
    test::ScratchDir dir;
    const std::string page = dir.Write("books/html/Index.HTML", "x");
    dir.Write("books/images/logo.gif", "x");
    dir.Write("books/folder.gif/inside", "x");
    const std::string root = dir.path() + "/";
    const struct {
        std::string asked;
        std::optional<std::string> found;
    } cases[] = {
        {page, page},
        {root + "BOOKS/Html/index.html", page},
        {root + "books//html/INDEX.html", page},
        {root + "Books/Images/Logo.GIF", root + "books/images/logo.gif"},
        {root + "books/html/index.htm", std::nullopt},
        {root + "books/html", std::nullopt},
        {root + "books/Folder.GIF", std::nullopt},
        {root + "nothing/index.html", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindFileIgnoringCase(c.asked), c.found) << c.asked;
}

TEST(FindFileIgnoringCase, PrefersTheExactNameThenTheFirstInByteOrder) {
    test::ScratchDir dir;
    const std::string root = dir.path() + "/";
    dir.Write("b/readme.txt", "lower");
    dir.Write("b/README.txt", "upper");
    dir.Write("b/ReadMe.txt", "mixed");
    EXPECT_EQ(FindFileIgnoringCase(root + "b/ReadMe.txt"), root + "b/ReadMe.txt");
    EXPECT_EQ(FindFileIgnoringCase(root + "b/README.TXT"), root + "b/README.txt");
}

TEST(FindFileIgnoringCase, RelativePathsStartAtTheCurrentDirectory) {
    test::ScratchDir dir;
    dir.Write("Chapters/One.htm", "x");
    const std::filesystem::path before = std::filesystem::current_path();
    // Changes the process's working directory; EXPECT_EQ does not return on failure, so the
    // restore below still runs. The answer keeps the relative form and a leading ./ as asked.
    std::filesystem::current_path(dir.path());
    EXPECT_EQ(FindFileIgnoringCase("chapters/one.HTM"), "Chapters/One.htm");
    EXPECT_EQ(FindFileIgnoringCase("./CHAPTERS/one.htm"), "./Chapters/One.htm");
    std::filesystem::current_path(before);
}

} // namespace
} // namespace paginor
