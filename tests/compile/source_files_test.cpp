#include "scratch_dir.h"
#include "source_files.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace paginor {

void PrintTo(const SourceFile& f, std::ostream* os) {
    *os << f.name << (f.archiveName.empty() ? "" : " as " + f.archiveName);
}

namespace {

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
    std::vector<std::string> special;
    EXPECT_EQ(GatherFiles(settings_, &special).size(), 6u);
    EXPECT_EQ(special, (std::vector<std::string>{Site("null.html"), Site("img/pipe")}));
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
