#include "scratch_dir.h"
#include "source_files.h"
#include "text.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace paginor {

void PrintTo(const SourceFile& f, std::ostream* os) {
    *os << f.name << (f.archiveName.empty() ? "" : " as " + f.archiveName);
}

namespace {

namespace fs = std::filesystem;

// A small site with hidden files and folders, a nested folder, and a link back to its own
// top that a careless scan would follow for ever.
class GatherFilesTest : public testing::Test {
protected:
    GatherFilesTest() {
        for (const char* name : {"index.html", ".hidden.html", "img/a.gif", "img/deep/c.png",
                                 ".secret/b.html", "empty/.keep"})
            site_.Write(std::string("site/") + name, "x");
        std::filesystem::create_directory_symlink(site_ / "site", site_ / "site/img/loop");
        settings_.sourceDir = site_ / "site";
    }

    std::string Site(const std::string& name) const { return site_ / ("site/" + name); }

    test::ScratchDir site_;
    CompilerSettings settings_;
};

TEST_F(GatherFilesTest, WithoutRecursionOnlyTheTopFolder) {
    settings_.recurse = false;
    EXPECT_EQ(GatherFiles(settings_), (std::vector<SourceFile>{{Site(".hidden.html"), "", true},
                                                               {Site("index.html"), "", true}}));
}

TEST_F(GatherFilesTest, WithRecursionEveryFolderAtAnyDepthHiddenOnesIncluded) {
    settings_.recurse = true;
    EXPECT_EQ(GatherFiles(settings_),
              (std::vector<SourceFile>{{Site(".hidden.html"), "", true},
                                       {Site("index.html"), "", true},
                                       {Site(".secret/b.html"), "", true},
                                       {Site("empty/.keep"), "", true},
                                       {Site("img/a.gif"), "", true},
                                       {Site("img/deep/c.png"), "", true}}));
}

// A pipe could hold the compile up for good: never listed, but told.
TEST_F(GatherFilesTest, PipesAndDevicesAreToldNotListed) {
    ASSERT_EQ(::mkfifo(Site("img/pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/null", Site("null.html"));
    GatherNotes notes;
    EXPECT_EQ(GatherFiles(settings_, &notes).size(), 6u);
    EXPECT_EQ(notes.specialFiles, (std::vector<std::string>{Site("img/pipe"), Site("null.html")}));
    EXPECT_TRUE(notes.outsideLinks.empty());
}

// A large folder's entries are looked at on two threads: it is listed as a small one is, each
// file with what the look found.
TEST_F(GatherFilesTest, LargeFolderIsListedAsASmallOne) {
    settings_.recurse = true;
    std::vector<std::string> expected;
    for (int i = 0; i < 300; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "p%03d.html", i);
        site_.Write(std::string("site/many/") + name, std::string(static_cast<size_t>(i), 'x'));
        expected.push_back(Site(std::string("many/") + name));
    }
    ASSERT_EQ(::mkfifo(Site("many/pipe").c_str(), 0600), 0);
    fs::create_symlink("nowhere", Site("many/dangling.html"));
    fs::create_symlink("p007.html", Site("many/same.html"));
    expected.push_back(Site("many/same.html"));

    GatherNotes notes;
    std::vector<std::string> names;
    for (const SourceFile& file : GatherFiles(settings_, &notes)) {
        if (file.name.rfind(Site("many/"), 0) != 0)
            continue;
        names.push_back(file.name);
        ASSERT_TRUE(file.facts);
        const std::string part = FilePart(file.name);
        EXPECT_EQ(file.facts->size, part == "same.html" ? 7u : std::stoul(part.substr(1, 3)))
            << file.name;
    }
    EXPECT_EQ(names, expected);
    EXPECT_EQ(notes.specialFiles, (std::vector<std::string>{Site("many/pipe")}));
}

// Links beside the site: one to a private file, one to a shared folder with a link back up to
// the folder above the site (a loop once followed), and one to a file of the site itself.
class GatherLinksTest : public GatherFilesTest {
protected:
    GatherLinksTest() {
        site_.Write("private/secret.txt", "key");
        site_.Write("shared/lib.js", "x");
        fs::create_directory_symlink(site_.path(), site_ / "shared/up");
        fs::create_symlink(site_ / "private/secret.txt", Site("key.txt"));
        fs::create_directory_symlink(site_ / "shared", Site("shared"));
        fs::create_symlink("a.gif", Site("img/same.gif"));
    }

    std::vector<std::string> Names(const std::vector<SourceFile>& files) const {
        std::vector<std::string> names;
        for (const SourceFile& file : files)
            names.push_back(file.name.substr(Site("").size()));
        return names;
    }
};

TEST_F(GatherLinksTest, LinksLeadingOutAreLeftOutAndToldUnlessFollowed) {
    const std::string real = fs::canonical(site_.path()).string();
    const struct {
        const char* name;
        bool recurse, followLinks;
        std::vector<std::string> gathered;
        std::vector<std::string> told; // link, then where it leads
    } cases[] = {
        {"LeftOut",
         true,
         false,
         {".hidden.html", "index.html", ".secret/b.html", "empty/.keep", "img/a.gif",
          "img/same.gif", "img/deep/c.png"},
         {"key.txt", real + "/private/secret.txt", "shared", real + "/shared"}},
        // A folder link is not a folder to gather without recursion.
        {"LeftOutWithoutRecursion",
         false,
         false,
         {".hidden.html", "index.html"},
         {"key.txt", real + "/private/secret.txt"}},
        // The folder above is entered once, through the link, and the site not again.
        {"Followed",
         true,
         true,
         {".hidden.html", "index.html", "key.txt", ".secret/b.html", "empty/.keep", "img/a.gif",
          "img/same.gif", "img/deep/c.png", "shared/lib.js", "shared/up/private/secret.txt"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings_.recurse = c.recurse;
        settings_.followLinks = c.followLinks;
        GatherNotes notes;
        const std::vector<SourceFile> gathered = GatherFiles(settings_, &notes);
        EXPECT_EQ(Names(gathered), c.gathered);
        std::vector<std::string> told;
        for (const OutsideLink& link : notes.outsideLinks) {
            told.push_back(link.link.substr(Site("").size()));
            told.push_back(link.target);
        }
        EXPECT_EQ(told, c.told);
        EXPECT_TRUE(notes.specialFiles.empty());
        for (const SourceFile& file : gathered) {
            if (FilePart(file.name) == "key.txt") {
                EXPECT_EQ(file.facts->size, 3u); // the file the link leads to
            }
        }
    }
}

TEST_F(GatherLinksTest, OutsideTargetIsWhereALinkLeadsOutOfAFolder) {
    const std::string real = fs::canonical(site_.path()).string();
    EXPECT_EQ(OutsideTarget(Site("key.txt"), Site("")), real + "/private/secret.txt");
    EXPECT_EQ(OutsideTarget(Site("shared/lib.js"), Site("")), real + "/shared/lib.js");
    EXPECT_EQ(OutsideTarget(Site("key.txt"), site_.path()), std::nullopt);
    EXPECT_EQ(OutsideTarget(Site("img/same.gif"), Site("img")), std::nullopt);
    EXPECT_EQ(OutsideTarget(Site("index.html"), Site("")), std::nullopt);
    EXPECT_EQ(OutsideTarget(Site("gone.html"), Site("")), std::nullopt);
}

// A work folder inside the compile folder (TMPDIR there) is told by what it is, whatever its
// name.
TEST_F(GatherFilesTest, TheCompilesOwnFolderIsNeverGathered) {
    site_.Write("site/paginor-compile-1/PAGSET.CFG", "x");
    fs::create_directory_symlink(Site("paginor-compile-1"), site_ / "work-link");
    GatherNotes notes;
    const std::vector<SourceFile> gathered = GatherFiles(settings_, &notes, site_ / "work-link/");
    EXPECT_EQ(gathered.size(), 6u);
    for (const SourceFile& file : gathered)
        EXPECT_EQ(file.name.find("/paginor-compile-1/"), std::string::npos) << file.name;
}

TEST_F(GatherFilesTest, TrailingSlashOfTheFolderIsNotDoubled) {
    settings_.recurse = false;
    settings_.sourceDir += "/";
    EXPECT_EQ(GatherFiles(settings_)[1].name, Site("index.html"));
}

TEST_F(GatherFilesTest, SettingsNameFilesBesideTheFolder) {
    settings_.sourceDir = "";
    settings_.focusPictures[0] = "\"/art/back.bmp\"";
    settings_.noFocusPictures[6] = "C:\\Pics\\exit.bmp";
    settings_.focusPictures[3] = "home.bmp";
    settings_.noFocusPictures[2] = " \t ";
    settings_.logoFile = "\"/art/my logo.gif\"";
    settings_.clickSoundFile = "/art/tick.wav";
    EXPECT_EQ(GatherFiles(settings_), (std::vector<SourceFile>{
                                          {"back.bmp", "", true},
                                          {"home.bmp", "", true},
                                          {"exit.bmp", "", true},
                                          {"/art/my logo.gif", "my logo.gif", true},
                                          {"/art/tick.wav", "tick.wav", true},
                                      }));
}

TEST_F(GatherFilesTest, NothingToGather) {
    struct Case {
        const char* name;
        std::string sourceDir;
    };
    // An empty folder field must not scan the current folder.
    for (const Case& c : {Case{"EmptyField", ""}, Case{"MissingFolder", Site("gone")},
                          Case{"AFileNotAFolder", Site("index.html")}}) {
        SCOPED_TRACE(c.name);
        settings_.sourceDir = c.sourceDir;
        settings_.logoFile = "   ";
        settings_.clickSoundFile = "\"\"";
        settings_.focusPictures[1] = "/art/";
        EXPECT_EQ(GatherFiles(settings_), std::vector<SourceFile>{});
    }
}

} // namespace
} // namespace paginor
