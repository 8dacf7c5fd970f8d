/*
 * Tests ParseCompileOptions without running bindwork. The parser returns a list of override
 * functions, and Parsed applies them in order to a copy of a starting CompilerSettings, so later
 * options win over earlier ones. Relative source and logo paths come back absolute against the
 * current folder, while the target stays as entered. Wrong arguments throw UsageError.
 */
#include "compile_options.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace paginor {
namespace {

namespace fs = std::filesystem;

// `from` defaults to a fresh CompilerSettings. Passing an earlier result shows whether options
// turn flags back on or off.
CompilerSettings Parsed(const std::vector<std::string>& args,
                        const CompilerSettings& from = CompilerSettings()) {
    CompilerSettings settings = from;
    for (const auto& change : ParseCompileOptions(args).overrides)
        change(settings);
    return settings;
}

TEST(CompileOptions, OverrideTheSettingsTheyName) {
    const std::string here = fs::current_path().string();
    CompilerSettings s =
        Parsed({"--source", "book/", "--target=out/b.exe", "--start", "home.htm", "--caption",
                "A Book", "--contact", "me@example.org", "--logo", "pics/../logo.gif",
                "--click-sound-file", "/s/click.wav", "--contents", "contents.html"});
    // "book/" becomes here + "/book/" with its trailing slash kept. "pics/../logo.gif" collapses
    // to here + "/logo.gif", while the absolute sound path is left as given.
    EXPECT_EQ(s.sourceDir, here + "/book/");
    EXPECT_EQ(s.targetFile, "out/b.exe"); // shown as entered when the compile is done
    EXPECT_EQ(s.startPage, "home.htm");
    EXPECT_EQ(s.caption, "A Book");
    EXPECT_EQ(s.contactText, "me@example.org");
    EXPECT_EQ(s.logoFile, here + "/logo.gif");
    EXPECT_EQ(s.clickSoundFile, "/s/click.wav");
    EXPECT_EQ(s.contentsPage, "contents.html");

    s = Parsed({"--portable", "--no-recurse", "--encrypt", "--no-printing", "--no-copy",
                "--no-sizeable", "--no-buttons", "--no-menu", "--no-underline-links",
                "--no-click-sound", "--no-keep-place"});
    for (bool flag : {s.recurse, s.printing, s.copying, s.sizeable, s.panelVisible, s.fullMenu,
                      s.underlineLinks, s.clickSound, s.keepReaderPlace})
        EXPECT_FALSE(flag);
    EXPECT_TRUE(s.encrypt && s.portable);
    EXPECT_FALSE(s.followLinks);
    s = Parsed(
        {"--recurse", "--no-encrypt", "--printing", "--menu", "--no-portable", "--follow-links"},
        s);
    EXPECT_TRUE(s.recurse && !s.encrypt && s.printing && s.fullMenu && !s.portable &&
                s.followLinks);
    EXPECT_FALSE(Parsed({"--no-follow-links"}, s).followLinks);

    struct SizeCase {
        const char* value;
        ViewerSize size;
        const char* width;
        const char* height;
    };
    // "full" and "two-thirds" leave the pixel fields at "600" by "400". A WxH value selects Pixels
    // and splits at the x, e.g. "1024x700" gives "1024" and "700".
    for (const SizeCase& c : {SizeCase{"full", ViewerSize::FullScreen, "600", "400"},
                              SizeCase{"two-thirds", ViewerSize::TwoThirds, "600", "400"},
                              SizeCase{"1024x700", ViewerSize::Pixels, "1024", "700"}}) {
        s = Parsed({"--size", c.value});
        EXPECT_EQ(s.size, c.size) << c.value;
        EXPECT_EQ(s.pixelWidth, c.width) << c.value;
        EXPECT_EQ(s.pixelHeight, c.height) << c.value;
    }

    CompilerSettings withPassword;
    withPassword.passwordRequired = true;
    // Of --password-stdin and --no-password the later one wins, both for passwordRequired and for
    // passwordFromInput.
    EXPECT_FALSE(Parsed({"--password-stdin", "--no-password"}, withPassword).passwordRequired);
    EXPECT_FALSE(ParseCompileOptions({"--password-stdin", "--no-password"}).passwordFromInput);
    EXPECT_TRUE(ParseCompileOptions({"--no-password", "--password-stdin"}).passwordFromInput);

    const CompileOptions options =
        ParseCompileOptions({"--yes", "--add", "a.html", "--add", here + "/A.HTML"});
    EXPECT_TRUE(options.yes);
    EXPECT_EQ(options.addedFiles, std::vector<std::string>{here + "/a.html"});
}

TEST(CompileOptions, MistakesAreRefused) {
    // Each must throw: an unknown option, a missing value, a size that is neither a name nor WxH,
    // a bare word, a value given to a flag, and --no- before an option that takes a value. args[0]
    // names the failing case.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--colour", "red"},
                                                 {"--target"},
                                                 {"--size", "big"},
                                                 {"--size", "800x"},
                                                 {"book"},
                                                 {"--yes=1"},
                                                 {"--no-caption"}}) {
        EXPECT_THROW(ParseCompileOptions(args), UsageError) << args[0];
    }
}

} // namespace
} // namespace paginor
