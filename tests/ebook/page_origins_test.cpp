/*
 * Tests PageOrigins, which hands out web-style hosts for folders on disk. The book's folder gets
 * BookPagesHost, and each further folder added gets a host of its own. AddressOf maps an absolute
 * file to the host and path of the deepest added folder that holds it. FindFile goes the other
 * way, from a host and path to a file that must lie inside that host's folder. The fixture
 * registers the book folder and one opened folder before every test.
 */
#include "page_origins.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace paginor {
namespace {

// The book's folder and a folder the reader opened a file in, side by side, with the reader's
// secrets beside them.
class PageOriginsTest : public testing::Test {
protected:
    void SetUp() override {
        // Every file holds just "x", since only where files lie matters. "opened-other" begins
        // with the same letters as "opened", so the tests can check that a folder is matched by
        // whole path parts.
        for (const char* file : {"book/index.html", "book/lighthouse/chapters/One.html",
                                 "book/lighthouse/images/logo.gif", "opened/notes.html",
                                 "opened/inner/pic.gif", "opened-other/secret.txt", "secret.txt"})
            dir.Write(file, "x");
        // book/out.html is a link on disk to secret.txt, which lies outside the book. FindFile is
        // expected to refuse it even though its own name lies inside the folder.
        ASSERT_EQ(::symlink((dir / "secret.txt").c_str(), (dir / "book/out.html").c_str()), 0);
        origins.SetBookFolder(dir / "book");
        // The host given to "opened" is kept so the tests can compare other hosts against it.
        openedHost = origins.AddFolder(dir / "opened");
    }

    test::ScratchDir dir;
    PageOrigins origins;
    std::string openedHost;
};

TEST_F(PageOriginsTest, EachOpenedFolderIsAnOriginOfItsOwn) {
    EXPECT_NE(openedHost, BookPagesHost);
    // A trailing slash or a "../" part still names the same folder, so AddFolder returns the host
    // it already gave. A folder inside the book folder gets the book's host rather than a new one.
    EXPECT_EQ(origins.AddFolder(dir / "opened/"), openedHost);
    EXPECT_EQ(origins.AddFolder(dir / "opened/inner/.."), openedHost);
    EXPECT_EQ(origins.AddFolder(dir / "book/lighthouse"), BookPagesHost);
    const std::string other = origins.AddFolder(dir / "opened-other");
    EXPECT_NE(other, openedHost);
    EXPECT_NE(other, BookPagesHost);
}

TEST_F(PageOriginsTest, AFileIsAddressedByTheDeepestFolderThatHoldsIt) {
    // inner lies inside opened, so its files must take inner's host and a path measured from
    // inner.
    const std::string inner = origins.AddFolder(dir / "opened/inner");
    struct Case {
        std::string file;
        std::optional<std::string> host;
        std::string path;
    };
    // The book folder itself maps to "/". No address is given for three cases: a path that climbs
    // out of every folder through "..", a file in a folder never added, and a relative path.
    const std::vector<Case> cases = {
        {dir / "book/lighthouse/chapters/One.html", BookPagesHost, "/lighthouse/chapters/One.html"},
        {dir / "book", BookPagesHost, "/"},
        {dir / "opened/notes.html", openedHost, "/notes.html"},
        {dir / "opened/inner/pic.gif", inner, "/pic.gif"},
        {dir / "opened/../secret.txt", std::nullopt, ""},
        {dir / "opened-other/secret.txt", std::nullopt, ""},
        {"relative/notes.html", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const std::optional<PageAddress> address = origins.AddressOf(c.file);
        ASSERT_EQ(address.has_value(), c.host.has_value()) << c.file;
        // With no address there is no host or path to compare, and the has_value check above
        // already covered the case.
        if (!address)
            continue;
        EXPECT_EQ(address->host, *c.host) << c.file;
        EXPECT_EQ(address->path, c.path) << c.file;
    }
}

TEST_F(PageOriginsTest, AnAddressFindsOnlyFilesInsideItsHostsFolder) {
    struct Case {
        const char* name;
        std::string host;
        std::string path;
        std::string rootFallback;
        std::string found; // relative to the scratch folder; empty: nothing
    };
    // lighthouse serves as the root fallback. A path not found from the host's folder is tried
    // again from here, which is how "/images/logo.gif" is found.
    const std::string lighthouse = dir / "book/lighthouse";
    // Lookup ignores letter case and returns the file's name as it is on disk. Each of the
    // following must find nothing: climbing with "..", the link on disk, a fallback outside the
    // folder, a neighbour with a like name, an unknown host, and a zero byte cut into the path.
    const std::vector<Case> cases = {
        {"AsWritten", BookPagesHost, "/index.html", "", "book/index.html"},
        {"InAnotherLetterCase", BookPagesHost, "/LIGHTHOUSE/chapters/one.html", "",
         "book/lighthouse/chapters/One.html"},
        {"FromTheRootOfTheBooksPages", BookPagesHost, "/images/logo.gif", lighthouse,
         "book/lighthouse/images/logo.gif"},
        {"ClimbingStopsAtTheFolder", BookPagesHost, "/../../secret.txt", "", ""},
        {"ClimbingFromTheFallbackToo", BookPagesHost, "/../secret.txt", lighthouse, ""},
        {"ALinkOnDiskLeadingOut", BookPagesHost, "/out.html", "", ""},
        {"AFallbackOutsideTheFolder", BookPagesHost, "/secret.txt", dir.path(), ""},
        {"TheOpenedFolder", openedHost, "/inner/pic.gif", "", "opened/inner/pic.gif"},
        {"TheBookFromTheOpenedFolder", openedHost, "/../book/index.html", "", ""},
        {"ANeighbourWithALikeName", openedHost, "/../opened-other/secret.txt", "", ""},
        {"AnUnknownHost", "folder9", "/index.html", "", ""},
        {"AZeroByte", BookPagesHost, std::string("/index.html\0/x", 14), "", ""},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> found = origins.FindFile({c.host, c.path}, c.rootFallback);
        // An empty expectation stands for "no file", so value_or("") lets both outcomes be
        // compared as plain strings.
        EXPECT_EQ(found.value_or(""), c.found.empty() ? "" : dir / c.found) << c.name;
    }
}

} // namespace
} // namespace paginor
