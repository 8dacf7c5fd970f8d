/*
 * Tests ReadViewerConfig, which reads the book's PAGSET.CFG into a ViewerConfig. The file is made
 * of bracketed sections and "name=value" lines that set the viewer's security, window, buttons,
 * menu, start page, logo and click sound. A missing file yields every default. Each parameterised
 * RuleCase writes one small file and checks only the fields it touches. A last test fixes the
 * largest file size that is accepted.
 */
#include "files.h"
#include "line_cipher.h"
#include "scratch_dir.h"
#include "viewer_config.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace paginor {
namespace {

TEST(ViewerConfig, MissingFileGivesEveryDefault) {
    test::ScratchDir dir;
    // The scratch folder is empty, so nothing is read and every field must keep its default.
    const ViewerConfig c = ReadViewerConfig(dir / "PAGSET.CFG");
    EXPECT_TRUE(c.printingAllowed);
    EXPECT_TRUE(c.selectAllowed);
    EXPECT_FALSE(c.PasswordRequired());
    EXPECT_EQ(c.contactText, "");
    EXPECT_EQ(c.caption, "Compiled HTML Viewer");
    // A width and height of 2 are the values ChooseWindowSize turns into a screen-based size.
    EXPECT_EQ(c.width, 2);
    EXPECT_EQ(c.height, 2);
    EXPECT_TRUE(c.sizeable);
    EXPECT_TRUE(c.panelVisible);
    // The captions list the seven buttons in index order, so buttons[0] is Back and buttons[6] is
    // Exit; later cases rely on these indexes.
    const char* captions[] = {"Back", "Forward", "Open", "Home", "Search", "Print", "Exit"};
    for (size_t i = 0; i < ButtonCount; ++i) {
        EXPECT_TRUE(c.buttons[i].shown);
        EXPECT_EQ(c.buttons[i].caption, captions[i]);
        EXPECT_EQ(c.buttons[i].focusPicture, "");
        EXPECT_EQ(c.buttons[i].noFocusPicture, "");
    }
    EXPECT_TRUE(c.fullMenu);
    EXPECT_EQ(c.menuTexts[6], "Select All");
    EXPECT_EQ(c.menuTexts[7], "Copy to Clipboard");
    EXPECT_EQ(c.menuTexts[8], "Stop Sound");
    EXPECT_EQ(c.menuTexts[10], "Exit");
    EXPECT_EQ(c.logoName, "rhcorner.gif");
    EXPECT_EQ(c.startPage, "index.html");
    EXPECT_TRUE(c.underlineLinks);
    EXPECT_EQ(c.contentsPage, "");
    // A book made before the key existed keeps its reader's place.
    EXPECT_TRUE(c.keepReaderPlace);
    EXPECT_EQ(c.clickSoundName, "");
    EXPECT_TRUE(c.clickSoundEnabled);
}

// One rule case holds three things: the name, which also becomes the test's name; the text of
// PAGSET.CFG; and the checks to run on the config read from that text.
struct RuleCase {
    const char* name;
    std::string file;
    std::function<void(const ViewerConfig&)> check;
};

// Lets googletest print a failing parameter by its name instead of dumping the struct's bytes,
// since the std::function member cannot be printed.
void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}

class ViewerConfigRules : public testing::TestWithParam<RuleCase> {};

TEST_P(ViewerConfigRules, Apply) {
    test::ScratchDir dir;
    // Each case writes its own PAGSET.CFG in a fresh scratch folder, so no case sees another's
    // file.
    GetParam().check(ReadViewerConfig(dir.Write("PAGSET.CFG", GetParam().file)));
}

// At 1500 characters this is longer than both caps checked below: 1023 for values and 255 for
// captions.
const std::string kLong(1500, 'x');

// The lambda at the end turns each case's name into its test name. Names must therefore be
// distinct and made only of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerConfigRules,
    testing::Values(
        RuleCase{"OnlyOneAllowsPrinting", "[Security]\r\nPrinting=yes\r\n",
                 [](const ViewerConfig& c) {
                     // Even "yes" forbids printing here.
                     EXPECT_FALSE(c.printingAllowed);
                 }},
        RuleCase{"OnlyZeroFixesTheBorder", "[Window]\r\nSizeable=no\r\n",
                 [](const ViewerConfig& c) {
                     // For Sizeable, and for the menu's Visible, only 0 counts as off. Any other
                     // value, even "no", leaves the default.
                     EXPECT_TRUE(c.sizeable);
                 }},
        RuleCase{"ZeroFixesTheBorder", "[Window]\r\nSizeable=0\r\n",
                 [](const ViewerConfig& c) {
                     EXPECT_FALSE(c.sizeable);
                 }},
        RuleCase{"OnlyZeroReducesTheMenu", "[Menu]\r\nVisible=no\r\n",
                 [](const ViewerConfig& c) {
                     EXPECT_TRUE(c.fullMenu);
                 }},
        RuleCase{"ZeroReducesTheMenu", "[Menu]\r\nVisible=0\r\n",
                 [](const ViewerConfig& c) {
                     EXPECT_FALSE(c.fullMenu);
                 }},
        RuleCase{"NamesIgnoreCase", "[security]\r\nPRINTING=0\r\nselect=0\r\n",
                 [](const ViewerConfig& c) {
                     // Section names and key names match in any letter case.
                     EXPECT_FALSE(c.printingAllowed);
                     EXPECT_FALSE(c.selectAllowed);
                 }},
        RuleCase{"HexadecimalNumbers", "[Window]\r\nWidth=0x320\r\nHeight=$1E0\r\n",
                 [](const ViewerConfig& c) {
                     // Both "0x" and "$" mark a hexadecimal number: 0x320 is 800 and $1E0 is 480.
                     EXPECT_EQ(c.width, 800);
                     EXPECT_EQ(c.height, 480);
                 }},
        RuleCase{"NotANumberGivesTheDefault", "[Window]\r\nWidth=abc\r\nHeight=600px\r\n",
                 [](const ViewerConfig& c) {
                     // A number with letters after it is not read as a number, so "600px" gives
                     // the default 2 rather than 600.
                     EXPECT_EQ(c.width, 2);
                     EXPECT_EQ(c.height, 2);
                 }},
        RuleCase{"EmptyNumberGivesTheDefault", "[Window]\r\nWidth=\r\nHeight=-7\r\n",
                 [](const ViewerConfig& c) {
                     EXPECT_EQ(c.width, 2);
                     // An empty value keeps the default, while a negative number is taken as
                     // written.
                     EXPECT_EQ(c.height, -7);
                 }},
        RuleCase{"BlanksAroundAValueGo", "[Window]\r\nCaption = \t My Book \t\r\n",
                 [](const ViewerConfig& c) {
                     // Spaces and tabs around the value are trimmed away.
                     EXPECT_EQ(c.caption, "My Book");
                 }},
        RuleCase{"OnePairOfDoubleQuotesGoes", "[Window]\r\nCaption=\" My Book \"\r\n",
                 [](const ViewerConfig& c) {
                     // Quotes are removed after trimming, so the blanks inside them stay.
                     EXPECT_EQ(c.caption, " My Book ");
                 }},
        RuleCase{"OnePairOfSingleQuotesGoes", "[Window]\r\nCaption=''Book''\r\n",
                 [](const ViewerConfig& c) {
                     // Only the outer pair of quotes goes; the inner pair is kept.
                     EXPECT_EQ(c.caption, "'Book'");
                 }},
        RuleCase{"MismatchedQuotesStay", "[Window]\r\nCaption=\"Book'\r\n",
                 [](const ViewerConfig& c) {
                     // Quotes that do not match are left in place.
                     EXPECT_EQ(c.caption, "\"Book'");
                 }},
        RuleCase{"FirstSectionAndFirstKeyWin",
                 "[Window]\r\nCaption=one\r\nCaption=two\r\n[Window]\r\nWidth=5\r\n",
                 [](const ViewerConfig& c) {
                     // A repeated key keeps its first value. The second [Window] section is never
                     // read, so its Width=5 leaves the default 2.
                     EXPECT_EQ(c.caption, "one");
                     EXPECT_EQ(c.width, 2);
                 }},
        RuleCase{"KeysOfAnotherSectionAreNotRead", "[Window]\r\n[Menu]\r\nCaption=menu\r\n",
                 [](const ViewerConfig& c) {
                     // The Caption under [Menu] is not the window's caption, even though an empty
                     // [Window] section comes just before it.
                     EXPECT_EQ(c.caption, "Compiled HTML Viewer");
                 }},
        RuleCase{"ValuesStopAt1023Characters", "[HTML]\r\nFirst=" + kLong + "\r\n",
                 [](const ViewerConfig& c) {
                     // An over-long value is cut, not refused, so its first 1023 characters
                     // remain.
                     EXPECT_EQ(c.startPage, kLong.substr(0, 1023));
                 }},
        RuleCase{"CaptionsStopAt255Characters",
                 "[Buttons]\r\nBackText=" + kLong + "\r\n[Menu]\r\nAboutText=" + kLong + "\r\n",
                 [](const ViewerConfig& c) {
                     // Button and menu captions are cut shorter, at 255 characters. AboutText
                     // lands in menuTexts[9].
                     EXPECT_EQ(c.buttons[0].caption.size(), 255u);
                     EXPECT_EQ(c.menuTexts[9].size(), 255u);
                 }},
        RuleCase{"PicturesAreBareNames",
                 "[Buttons]\r\nBackFocus=C:\\Art\\b1.bmp\r\nExitNoFocus=/home/a/x/e.bmp\r\n",
                 [](const ViewerConfig& c) {
                     // Only the part after the last backslash or slash is kept, whichever kind of
                     // path is given.
                     EXPECT_EQ(c.buttons[0].focusPicture, "b1.bmp");
                     EXPECT_EQ(c.buttons[6].noFocusPicture, "e.bmp");
                 }},
        RuleCase{"EmptyLogoIsTheBuiltInName", "[Logo]\r\nGif=C:\\art\\  \r\n",
                 [](const ViewerConfig& c) {
                     // Nothing but blanks is left after the folder part, so the built-in logo name
                     // is used instead.
                     EXPECT_EQ(c.logoName, "rhcorner.gif");
                 }},
        RuleCase{"LogoNameIsTrimmed", "[Logo]\r\nGif=C:\\art\\ lamp.gif\r\n",
                 [](const ViewerConfig& c) {
                     // The name left after the folder part is trimmed as well, losing its leading
                     // space.
                     EXPECT_EQ(c.logoName, "lamp.gif");
                 }},
        RuleCase{"NamesThatAreNoPlainFileNamesAreRefused",
                 "[Logo]\r\nGif=..\r\n[Buttons]\r\nBackFocus=C:\\art\\.\r\n"
                 "HomeNoFocus=a\x1b[2Jb.bmp\r\n[Sound]\r\nMouseClickFile=/x/..\r\n",
                 [](const ViewerConfig& c) {
                     // Each refused name leaves its field at the default and adds one message to
                     // refusedNames. The messages write the byte 0x1b as the text "\x1b". Their
                     // order is not the order of the file's lines.
                     EXPECT_EQ(c.logoName, "rhcorner.gif");
                     EXPECT_EQ(c.buttons[0].focusPicture, "");
                     EXPECT_EQ(c.buttons[3].noFocusPicture, "");
                     EXPECT_EQ(c.clickSoundName, "");
                     EXPECT_EQ(c.refusedNames,
                               (std::vector<std::string>{
                                   "The book's settings give [Buttons] BackFocus=C:\\art\\., "
                                   "which is no plain file name: it is not used.",
                                   "The book's settings give [Buttons] HomeNoFocus=a\\x1b[2Jb.bmp, "
                                   "which is no plain file name: it is not used.",
                                   "The book's settings give [Logo] Gif=.., which is no plain "
                                   "file name: it is not used.",
                                   "The book's settings give [Sound] MouseClickFile=/x/.., which "
                                   "is no plain file name: it is not used."}));
                 }},
        RuleCase{"PlainNamesAreNotRefused", "[Logo]\r\nGif=C:\\art\\..lamp.gif\r\n",
                 [](const ViewerConfig& c) {
                     // Dots that only begin a longer name do not make it refused.
                     EXPECT_EQ(c.logoName, "..lamp.gif");
                     EXPECT_TRUE(c.refusedNames.empty());
                 }},
        RuleCase{"HiddenButtonsAndPanel",
                 "[Buttons]\r\nVisible=0\r\nBack=0\r\nPrint=1\r\nExit=x\r\n",
                 [](const ViewerConfig& c) {
                     // Visible under [Buttons] hides the side panel, not a button. A button's own
                     // key hides it with 0 and also with "x", while 1 shows it.
                     EXPECT_FALSE(c.panelVisible);
                     EXPECT_FALSE(c.buttons[0].shown);
                     EXPECT_TRUE(c.buttons[5].shown);
                     EXPECT_FALSE(c.buttons[6].shown);
                 }},
        RuleCase{"EmptyPasswordAsksForIt", "[Security]\r\nPassword=\r\n",
                 [](const ViewerConfig& c) {
                     // A Password key with an empty value still asks for a password, and that
                     // password deciphers to the empty text.
                     EXPECT_TRUE(c.PasswordRequired());
                     EXPECT_EQ(DecipherLine(c.password), "");
                 }},
        RuleCase{"EncipheredPassword",
                 "[Security]\r\nPassword=" + EncipherLine("Secret 1") + "\r\n",
                 [](const ViewerConfig& c) {
                     // The password is kept as written in the file, and DecipherLine gives back
                     // the text that EncipherLine was given.
                     EXPECT_TRUE(c.PasswordRequired());
                     EXPECT_EQ(DecipherLine(c.password), "Secret 1");
                 }},
        RuleCase{"NoPasswordWord", "[Security]\r\nPassword=" + EncipherLine("Quintar") + "\r\n",
                 [](const ViewerConfig& c) {
                     // A password that deciphers to this word counts as no password.
                     EXPECT_FALSE(c.PasswordRequired());
                 }},
        RuleCase{"OtherKeysAndSettings",
                 "[HTML]\r\nFirst=start.htm\r\nUnderlineLinks=0\r\n[Sound]\r\n"
                 "MouseClickFile=C:\\s\\tick.wav\r\nMouseClick=0\r\n",
                 [](const ViewerConfig& c) {
                     EXPECT_EQ(c.startPage, "start.htm");
                     EXPECT_FALSE(c.underlineLinks);
                     // The click sound's file is cut to its bare name, just as the pictures are.
                     EXPECT_EQ(c.clickSoundName, "tick.wav");
                     EXPECT_FALSE(c.clickSoundEnabled);
                 }}),
    [](const testing::TestParamInfo<RuleCase>& p) { return p.param.name; });

// A damaged file of one long line takes no longer to refuse than a small one takes to read,
// and the keys of a file of many lines are read in one pass.
TEST(ViewerConfig, FileLargerThanAnyConfigurationIsRefusedAsDamaged) {
    test::ScratchDir dir;
    const std::string bound =
        dir.Write("bound/PAGSET.CFG", "[Window]\r\nCaption=" + std::string((1 << 20) - 18, 'x'));
    ASSERT_EQ(std::filesystem::file_size(bound), 1u << 20);
    // At the bound the file is still read, with its caption cut to 1023 characters.
    EXPECT_EQ(ReadViewerConfig(bound).caption, std::string(1023, 'x'));
    const std::string large =
        dir.Write("large/PAGSET.CFG", "[Window]\r\nCaption=" + std::string(1 << 20, 'x'));
    try {
        ReadViewerConfig(large);
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        // The refusal is a FileError that names the file and states the bound in bytes.
        EXPECT_EQ(std::string(error.what()),
                  "The file " + large + " is damaged: it is larger than 1048576 bytes.");
    }
}

} // namespace
} // namespace paginor
