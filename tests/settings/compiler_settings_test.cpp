/*
 * Tests how compiler settings are saved to and loaded from an INI-style file, and how the viewer
 * reads the same file. Defaults loads from a path that cannot exist to get the built-in values.
 * EveryFieldChanged moves every field away from those values. Round-trip cases save, load and
 * compare the Describe text. Special cases read the stored value of one key raw and then check
 * what loading gives back. Further tests pin the byte layout of a fresh file, the [Defaults]
 * section, values the cipher cannot store, and the error raised when the file cannot be created.
 */
#include "compiler_settings.h"
#include "files.h"
#include "line_cipher.h"
#include "scratch_dir.h"
#include "settings_store.h"
#include "viewer_config.h"

#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace paginor {
namespace {

// Every field, one per line, so that a failed comparison shows which one differs.
std::string Describe(const CompilerSettings& s) {
    std::ostringstream out;
    out << "contact=" << s.contactText << "\npasswordRequired=" << s.passwordRequired
        << "\npassword=" << s.password << "\nprinting=" << s.printing << "\ncopying=" << s.copying
        << "\ncaption=" << s.caption << "\nsize=" << static_cast<int>(s.size)
        << "\npixels=" << s.pixelWidth << "x" << s.pixelHeight << "\nsizeable=" << s.sizeable
        << "\npanel=" << s.panelVisible << "\nfullMenu=" << s.fullMenu << "\nlogo=" << s.logoFile
        << "\nunderline=" << s.underlineLinks << "\nsound=" << s.clickSoundFile
        << "\nclick=" << s.clickSound << "\nsource=" << s.sourceDir << "\nrecurse=" << s.recurse
        << "\nfollowLinks=" << s.followLinks << "\nencrypt=" << s.encrypt
        << "\nportable=" << s.portable << "\ntarget=" << s.targetFile << "\nfirst=" << s.startPage
        << "\ncontents=" << s.contentsPage << "\nkeepPlace=" << s.keepReaderPlace;
    // Bools stream as 1 or 0, one line per button flag, so the position of a mismatch shows by its
    // order.
    for (bool shown : s.buttonsShown)
        out << "\nshown=" << shown;
    // The three per-button arrays are printed side by side, joined by '|', for each index below
    // ButtonCount.
    for (size_t i = 0; i < ButtonCount; ++i)
        out << "\nbutton " << i << "=" << s.noFocusPictures[i] << "|" << s.focusPictures[i] << "|"
            << s.buttonTexts[i];
    for (const std::string& text : s.menuTexts)
        out << "\nmenu=" << text;
    // The defaults struct is part of the comparison, so a round trip also fails if loading changes
    // the default texts.
    out << "\ndefaults=" << s.defaults.password << "|" << s.defaults.contactText << "|"
        << s.defaults.blankContactText;
    return out.str();
}

// A file in a folder that does not exist yields the built-in values; the missing-file test below
// checks those values for the fields it names.
CompilerSettings Defaults() {
    return LoadSettings("/nonexistent/FOLIVANT.INI");
}

// Every value differs from its default, so a field dropped on save or on load shows up in the
// round trip. The contact text starts with blanks to check that they survive.
CompilerSettings EveryFieldChanged() {
    CompilerSettings s = Defaults();
    s.contactText = "  books@example.org";
    s.passwordRequired = true;
    s.password = "Open Sesame";
    s.printing = false;
    s.copying = false;
    s.caption = "The Lighthouse Keeper";
    // Only with Pixels do the width and height texts reach the file; with other sizes the Width
    // and Height keys hold a size code, as the special cases show.
    s.size = ViewerSize::Pixels;
    s.pixelWidth = "800";
    s.pixelHeight = "640";
    s.sizeable = false;
    s.panelVisible = false;
    // Alternating flags, so two neighbouring buttons swapped on save or load would show.
    s.buttonsShown = {false, true, false, true, false, true};
    s.fullMenu = false;
    s.logoFile = "/art/globe.gif";
    s.underlineLinks = false;
    s.clickSoundFile = "/art/tick.wav";
    s.clickSound = false;
    s.sourceDir = "/home/author/site";
    s.recurse = false;
    s.followLinks = true;
    s.encrypt = true;
    s.targetFile = "/home/author/book.exe";
    s.startPage = "start.htm";
    s.contentsPage = "toc.html";
    s.keepReaderPlace = false;
    for (size_t i = 0; i < ButtonCount; ++i) {
        s.noFocusPictures[i] = "/art/n" + std::to_string(i) + ".bmp";
        s.focusPictures[i] = "/art/f" + std::to_string(i) + ".bmp";
        s.buttonTexts[i] = "Button " + std::to_string(i);
    }
    // Each menu command gets its own text, so a shifted index is caught.
    for (size_t i = 0; i < MenuCommandCount; ++i)
        s.menuTexts[i] = "Command " + std::to_string(i);
    return s;
}

struct RoundTripCase {
    const char* name;
    // A factory rather than a value, so each run builds a fresh CompilerSettings.
    std::function<CompilerSettings()> settings;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

class CompilerSettingsRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(CompilerSettingsRoundTrip, LoadGivesBackWhatWasSaved) {
    test::ScratchDir dir;
    const std::string file = dir / "FOLIVANT.INI";
    CompilerSettings saved = GetParam().settings();
    SaveSettings(file, saved);
    // Comparing descriptions rather than structs makes the failure output name the field that was
    // lost or changed.
    EXPECT_EQ(Describe(LoadSettings(file)), Describe(saved));
}

INSTANTIATE_TEST_SUITE_P(Cases, CompilerSettingsRoundTrip,
                         testing::Values(RoundTripCase{"Defaults", Defaults},
                                         RoundTripCase{"EveryFieldChanged", EveryFieldChanged},
                                         RoundTripCase{"FullScreen",
                                                       [] {
                                                           CompilerSettings s = Defaults();
                                                           s.size = ViewerSize::FullScreen;
                                                           return s;
                                                       }},
                                         RoundTripCase{"NonAsciiTexts",
                                                       [] {
                                                           // Non-ASCII caption, contact and password must come
                                                           // back byte for byte, including the two that are
                                                           // stored enciphered.
                                                           CompilerSettings s = Defaults();
                                                           s.caption = "Bücher für Ärzte";
                                                           s.contactText = "Grüße aus Köln";
                                                           s.passwordRequired = true;
                                                           s.password = "Zürich";
                                                           return s;
                                                       }}),
                         [](const testing::TestParamInfo<RoundTripCase>& p) {
                             // Names each instantiated case after its row, so output reads
                             // Cases/.../NonAsciiTexts and so on.
                             return p.param.name;
                         });

// Loading a missing file and saving it gives a fresh file. Every section and key appears in a
// fixed order with CRLF line ends and an empty line before each header. Contact and password are
// enciphered. With no password wanted, the password key holds the enciphered no-password word.
TEST(CompilerSettings, FileWrittenFromNothingHoldsEveryKeyInOrder) {
    test::ScratchDir dir;
    CompilerSettings s = LoadSettings(dir / "FOLIVANT.INI");
    SaveSettings(dir / "FOLIVANT.INI", s);
    // Width=2 and Height=2 are the size code of the default two-thirds size, not pixels; the
    // default pixel texts 600 and 400 are not written.
    const std::string expected =
        "\r\n[Security]\r\n"
        "Compileremail=" +
        EncipherLine("Unspecified") + "\r\nPassword=" + EncipherLine("Quintar") +
        "\r\nPrinting=1\r\nSelect=1\r\nKeepPlace=1\r\n"
        "\r\n[Window]\r\nCaption=Paginor Viewer\r\nWidth=2\r\nHeight=2\r\nSizeable=1\r\n"
        "\r\n[Buttons]\r\nVisible=1\r\nBack=1\r\nForward=1\r\nOpen=1\r\nHome=1\r\nSearch=1\r\n"
        "Print=1\r\n"
        "BackFocus=\r\nForwardFocus=\r\nOpenFocus=\r\nHomeFocus=\r\nSearchFocus=\r\n"
        "PrintFocus=\r\nExitFocus=\r\n"
        "BackNoFocus=\r\nForwardNoFocus=\r\nOpenNoFocus=\r\nHomeNoFocus=\r\nSearchNoFocus=\r\n"
        "PrintNoFocus=\r\nExitNoFocus=\r\n"
        "BackText=Back\r\nForwardText=Forward\r\nOpenText=Open\r\nHomeText=Home\r\n"
        "SearchText=Search\r\nPrintText=Print\r\nExitText=Exit\r\n"
        "\r\n[Menu]\r\nVisible=1\r\nBackText=Back\r\nForwardText=Forward\r\nOpenText=Open\r\n"
        "HomeText=Home\r\nSearchText=Search\r\nPrintText=Print\r\nSelectText=Select All\r\n"
        "CopyText=Copy to Clipboard\r\nStopText=Stop Sound\r\nAboutText=About\r\n"
        "ExitText=Exit\r\n"
        "\r\n[Logo]\r\nGif=\r\n"
        "\r\n[HTML]\r\nFirst=index.html\r\nUnderlineLinks=1\r\nContents=\r\n"
        "\r\n[Sound]\r\nMouseClickFile=\r\nMouseClick=1\r\n"
        "\r\n[Compiler]\r\nSource=\r\nExe=\r\nRecurse=1\r\nFollowLinks=0\r\nEncrypt=0\r\nPortable="
        "0\r\n";
    EXPECT_EQ(dir.Read("FOLIVANT.INI"), expected);
}

TEST(CompilerSettings, MissingFileGivesDefaultsAndIsNotCreated) {
    test::ScratchDir dir;
    CompilerSettings before;
    before.caption = "changed";
    before.password = "kept as it was";
    before.followLinks = true; // a file of an older compiler has no key for it: off
    // LoadSettings fills the given settings from the file. Fields with no key take their defaults,
    // so followLinks goes back to false, but the password field keeps what it held when no
    // password is required.
    const CompilerSettings s = LoadSettings(dir / "FOLIVANT.INI", before);
    EXPECT_FALSE(FileExists(dir / "FOLIVANT.INI"));
    EXPECT_EQ(s.contactText, "Unspecified");
    EXPECT_FALSE(s.passwordRequired);
    EXPECT_EQ(s.password, "kept as it was");
    EXPECT_EQ(s.caption, "Paginor Viewer");
    EXPECT_EQ(s.size, ViewerSize::TwoThirds);
    // The pixel texts hold their defaults even though the size is two thirds.
    EXPECT_EQ(s.pixelWidth, "600");
    EXPECT_EQ(s.pixelHeight, "400");
    EXPECT_TRUE(s.printing && s.copying && s.sizeable && s.panelVisible && s.fullMenu &&
                s.underlineLinks && s.clickSound && s.recurse);
    for (bool shown : s.buttonsShown)
        EXPECT_TRUE(shown);
    EXPECT_FALSE(s.encrypt);
    EXPECT_FALSE(s.followLinks);
    EXPECT_EQ(s.startPage, "index.html");
    // Index 7 is "Copy to Clipboard" in menu order: Back, Forward, Open, Home, Search, Print,
    // Select All, Copy. Index 6 of the buttons is Exit, after the six above it.
    EXPECT_EQ(s.menuTexts[7], "Copy to Clipboard");
    EXPECT_EQ(s.buttonTexts[6], "Exit");
}

// Only the lengths of the built-in texts are pinned here. A default-constructed CompilerSettings
// starts with the built-in password.
TEST(CompilerSettings, BuiltInTextsHaveTheirLengths) {
    const SettingsDefaults d = BuiltInDefaults();
    EXPECT_EQ(d.password.size(), 8u);
    EXPECT_EQ(d.contactText.size(), 11u);
    EXPECT_EQ(d.blankContactText.size(), 12u);
    EXPECT_EQ(CompilerSettings().password, d.password);
}

// What a single field becomes in the file and after loading it again.
struct SpecialCase {
    const char* name;
    std::function<void(CompilerSettings&)> change;
    std::string section, key, written; // the value written, as the file holds it
    // check receives the settings as SaveSettings left them, which it may alter (the
    // blank-password case sees the default filled in), and the settings loaded from the file.
    std::function<void(const CompilerSettings& saved, const CompilerSettings& loaded)> check;
};

void PrintTo(const SpecialCase& c, std::ostream* os) {
    *os << c.name;
}

class CompilerSettingsSpecialCases : public testing::TestWithParam<SpecialCase> {};

TEST_P(CompilerSettingsSpecialCases, WrittenAndLoaded) {
    const SpecialCase& c = GetParam();
    test::ScratchDir dir;
    const std::string file = dir / "FOLIVANT.INI";
    CompilerSettings saved;
    c.change(saved);
    SaveSettings(file, saved);
    IniOpen(file);
    // The raw value is read through the store with a "<missing>" default, so an absent key fails
    // differently from an empty one.
    EXPECT_EQ(IniReadString(c.section, c.key, "<missing>"), c.written);
    IniClose();
    CompilerSettings other;
    // The settings loaded into start with a marked password, so a case can tell whether loading
    // kept that field or replaced it.
    other.password = "field before loading";
    c.check(saved, LoadSettings(file, other));
}

// Taken from BuiltInDefaults, so the cases follow whatever the built-in password is.
const std::string kDefaultPassword = BuiltInDefaults().password;

INSTANTIATE_TEST_SUITE_P(
    Cases, CompilerSettingsSpecialCases,
    testing::Values(
        SpecialCase{"PixelsWidthOneComesBackAsFullScreen",
                    [](CompilerSettings& s) {
                        s.size = ViewerSize::Pixels;
                        // Width 1 is written as typed, but loading reads Width=1 as the
                        // full-screen code. The pixel texts then keep the 600 of the settings
                        // loaded into.
                        s.pixelWidth = "1";
                        s.pixelHeight = "300";
                    },
                    "Window", "Width", "1",
                    [](const CompilerSettings&, const CompilerSettings& l) {
                        EXPECT_EQ(l.size, ViewerSize::FullScreen);
                        EXPECT_EQ(l.pixelWidth, "600"); // the pixel fields keep their texts
                    }},
        SpecialCase{"LettersOnlyWidthIsSavedAsZero",
                    [](CompilerSettings& s) {
                        s.size = ViewerSize::Pixels;
                        // Pixel texts are saved from their leading digits: "wide" has none and is
                        // written 0, and "480px" is written 480.
                        s.pixelWidth = "wide";
                        s.pixelHeight = "480px";
                    },
                    "Window", "Width", "0",
                    [](const CompilerSettings&, const CompilerSettings& l) {
                        EXPECT_EQ(l.size, ViewerSize::Pixels);
                        EXPECT_EQ(l.pixelWidth, "0");
                        EXPECT_EQ(l.pixelHeight, "480");
                    }},
        SpecialCase{"TwoThirdsWritesTwoWhateverThePixelFieldsHold",
                    [](CompilerSettings& s) { s.pixelHeight = "999"; }, "Window", "Height", "2",
                    [](const CompilerSettings&, const CompilerSettings& l) {
                        EXPECT_EQ(l.size, ViewerSize::TwoThirds);
                    }},
        SpecialCase{"BlankPasswordWithTheBoxCheckedGetsTheDefault",
                    [](CompilerSettings& s) {
                        s.passwordRequired = true;
                        // White space alone counts as blank. SaveSettings writes the default
                        // password and also puts it into the saved settings.
                        s.password = " \t ";
                    },
                    "Security", "Password", EncipherLine(kDefaultPassword),
                    [](const CompilerSettings& s, const CompilerSettings& l) {
                        EXPECT_EQ(s.password, kDefaultPassword); // shown in the field
                        EXPECT_TRUE(l.passwordRequired);
                        EXPECT_EQ(l.password, kDefaultPassword);
                    }},
        SpecialCase{"PasswordIsWrittenUntrimmed",
                    [](CompilerSettings& s) {
                        s.passwordRequired = true;
                        // Only the blank check trims; a password that has other characters is
                        // stored with its trailing blank.
                        s.password = "a b ";
                    },
                    "Security", "Password", EncipherLine("a b "),
                    [](const CompilerSettings&, const CompilerSettings& l) {
                        EXPECT_EQ(l.password, "a b ");
                    }},
        SpecialCase{"ClearBoxWritesTheNoPasswordWordAndKeepsTheField",
                    [](CompilerSettings& s) { s.password = "typed but not wanted"; }, "Security",
                    "Password", EncipherLine("Quintar"),
                    [](const CompilerSettings& s, const CompilerSettings& l) {
                        EXPECT_EQ(s.password, "typed but not wanted");
                        EXPECT_FALSE(l.passwordRequired);
                        EXPECT_EQ(l.password, "field before loading");
                    }},
        SpecialCase{"BlankContactGetsTheBlankContactText",
                    [](CompilerSettings& s) { s.contactText = "   "; }, "Security", "Compileremail",
                    EncipherLine("Not supplied"),
                    [](const CompilerSettings& s, const CompilerSettings& l) {
                        EXPECT_EQ(s.contactText, "   ");
                        EXPECT_EQ(l.contactText, "Not supplied");
                    }},
        SpecialCase{"StartPageOfSpacesIsSavedAsIndexHtml",
                    [](CompilerSettings& s) { s.startPage = "    "; }, "HTML", "First",
                    "index.html",
                    [](const CompilerSettings&, const CompilerSettings& l) {
                        EXPECT_EQ(l.startPage, "index.html");
                    }},
        SpecialCase{"TargetIsSavedWithoutDoubleQuotes",
                    [](CompilerSettings& s) { s.targetFile = "\"/home/a/my book.exe\""; },
                    "Compiler", "Exe", "/home/a/my book.exe",
                    [](const CompilerSettings&, const CompilerSettings& l) {
                        EXPECT_EQ(l.targetFile, "/home/a/my book.exe");
                    }},
        SpecialCase{"PictureIsSavedWithoutDoubleQuotes",
                    [](CompilerSettings& s) { s.focusPictures[0] = "\"/art/b\"ack.bmp"; },
                    "Buttons", "BackFocus", "/art/back.bmp",
                    [](const CompilerSettings&, const CompilerSettings& l) {
                        EXPECT_EQ(l.focusPictures[0], "/art/back.bmp");
                    }},
        SpecialCase{"LogoAndSoundAreSavedWithoutDoubleQuotes",
                    [](CompilerSettings& s) {
                        s.logoFile = "\"/art/globe.gif\"";
                        s.clickSoundFile = "\"/art/tick.wav\"";
                    },
                    "Sound", "MouseClickFile", "/art/tick.wav",
                    [](const CompilerSettings&, const CompilerSettings& l) {
                        EXPECT_EQ(l.logoFile, "/art/globe.gif");
                    }},
        SpecialCase{"SourceFolderIsTheTextAsTyped",
                    [](CompilerSettings& s) { s.sourceDir = "\"/site\""; }, "Compiler", "Source",
                    "\"/site\"",
                    [](const CompilerSettings&, const CompilerSettings&) {
                    }}),
    [](const testing::TestParamInfo<SpecialCase>& p) { return p.param.name; });

TEST(CompilerSettings, DefaultsSectionReplacesTheBuiltInTexts) {
    test::ScratchDir dir;
    // The [Defaults] section holds enciphered replacements for the built-in default password,
    // default contact and blank-contact texts.
    const std::string file =
        dir.Write("FOLIVANT.INI", "[Defaults]\r\nDefaultPassword=" + EncipherLine("LETMEIN1") +
                                      "\r\nDefaultContact=" + EncipherLine("ask the author") +
                                      "\r\nBlankContact=" + EncipherLine("no address") + "\r\n");
    CompilerSettings s = LoadSettings(file);
    // With no contact key in the file, the loaded contact is the section's default contact text.
    EXPECT_EQ(s.contactText, "ask the author");
    s.contactText = "";
    s.passwordRequired = true;
    s.password = "";
    // On save, a blank contact and a blank required password take the section's texts, and the
    // password is also set in the settings.
    SaveSettings(file, s);
    EXPECT_EQ(s.password, "LETMEIN1");

    // The e-book's configuration gets the values, never the section.
    SaveSettings(dir / "PAGSET.CFG", s);
    const std::string config = dir.Read("PAGSET.CFG");
    EXPECT_EQ(config.find("Defaults"), std::string::npos);
    const ViewerConfig viewer = ReadViewerConfig(dir / "PAGSET.CFG");
    EXPECT_EQ(DecipherLine(viewer.password), "LETMEIN1");
    // The blank contact text is the one written to the viewer file, not the default contact text.
    EXPECT_EQ(DecipherLine(viewer.contactText), "no address");
    // The compiler's own file keeps its section.
    EXPECT_NE(dir.Read("FOLIVANT.INI").find("[Defaults]"), std::string::npos);
}

// Saving to PAGSET.CFG writes a viewer file. The viewer reader keeps picture, logo and sound as
// bare file names without their folders, and the double quotes on the first picture are gone as
// well.
TEST(CompilerSettings, TheViewerReadsWhatTheCompilerWrites) {
    test::ScratchDir dir;
    CompilerSettings s = EveryFieldChanged();
    s.noFocusPictures[0] = "\"/art/back.bmp\"";
    SaveSettings(dir / "PAGSET.CFG", s);
    const ViewerConfig c = ReadViewerConfig(dir / "PAGSET.CFG");
    // Contact and password reach the viewer still enciphered; deciphering gives back the exact
    // texts, leading blanks included.
    EXPECT_EQ(DecipherLine(c.contactText), "  books@example.org");
    EXPECT_TRUE(c.PasswordRequired());
    EXPECT_EQ(DecipherLine(c.password), "Open Sesame");
    EXPECT_FALSE(c.printingAllowed);
    EXPECT_FALSE(c.selectAllowed);
    EXPECT_EQ(c.caption, "The Lighthouse Keeper");
    // The pixel texts "800" and "640" arrive as numbers, because the size is Pixels.
    EXPECT_EQ(c.width, 800);
    EXPECT_EQ(c.height, 640);
    EXPECT_FALSE(c.sizeable);
    EXPECT_FALSE(c.panelVisible);
    EXPECT_FALSE(c.buttons[0].shown);
    EXPECT_TRUE(c.buttons[1].shown);
    // No shown flag is saved for the exit button, and the viewer reads it as shown.
    EXPECT_TRUE(c.buttons[ExitButton].shown);
    EXPECT_EQ(c.buttons[0].noFocusPicture, "back.bmp");
    EXPECT_EQ(c.buttons[0].focusPicture, "f0.bmp");
    EXPECT_EQ(c.buttons[3].caption, "Button 3");
    EXPECT_FALSE(c.fullMenu);
    EXPECT_EQ(c.menuTexts[9], "Command 9");
    EXPECT_EQ(c.logoName, "globe.gif");
    EXPECT_EQ(c.startPage, "start.htm");
    EXPECT_FALSE(c.underlineLinks);
    EXPECT_EQ(c.contentsPage, "toc.html");
    EXPECT_FALSE(c.keepReaderPlace);
    EXPECT_EQ(c.clickSoundName, "tick.wav");
    EXPECT_FALSE(c.clickSoundEnabled);
}

// Values whose enciphered forms a settings file cannot carry back: one holds '[', which the
// file takes for a section header; one begins with a double quote, which its readers strip.
const std::string kUnstorable = "xñ";
const std::string kQuoted = DecipherLine("\"abc");

// For each case SaveSettings throws SettingsValueError before anything reaches the disk: the old
// file keeps its bytes and no viewer file appears. The message names the field by its label.
TEST(CompilerSettings, UnstorableValuesAreRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* field;
        std::function<void(CompilerSettings&)> change;
    };
    const Case cases[] = {
        {"Password",
         [](CompilerSettings& s) {
             s.passwordRequired = true;
             s.password = kUnstorable;
         }},
        {"Email or Website Address",
         [](CompilerSettings& s) {
             s.contactText = kQuoted;
         }},
        {"Password",
         [](CompilerSettings& s) {
             s.passwordRequired = true;
             // A password of 1024 characters is refused as well, under the Password label.
             s.password = std::string(1024, 'x');
         }},
    };
    // These checks make sure the checker itself rejects both values, so the loop below tests
    // SaveSettings and not the choice of texts.
    ASSERT_FALSE(EncipheredValueProblem(kUnstorable).empty());
    ASSERT_FALSE(EncipheredValueProblem(kQuoted).empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        test::ScratchDir dir;
        const std::string before = "\r\n[Window]\r\nCaption=old\r\n";
        const std::string file = dir.Write("FOLIVANT.INI", before);
        CompilerSettings s;
        s.caption = "new";
        c.change(s);
        try {
            SaveSettings(file, s);
            ADD_FAILURE() << "saved an unstorable value";
        } catch (const SettingsValueError& e) {
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
        }
        EXPECT_EQ(dir.Read("FOLIVANT.INI"), before);
        EXPECT_FALSE(FileExists(dir / "PAGSET.CFG"));
    }
}

// The password is checked only when one is required. With the box clear the no-password word is
// written instead, and the save succeeds.
TEST(CompilerSettings, UnstorablePasswordIsFineWhenNoPasswordIsWanted) {
    test::ScratchDir dir;
    CompilerSettings s;
    s.password = kUnstorable;
    SaveSettings(dir / "FOLIVANT.INI", s);
    EXPECT_FALSE(LoadSettings(dir / "FOLIVANT.INI").passwordRequired);
}

// A save into a folder that does not exist throws FileError, whose message holds "Cannot create
// file" and the full path.
TEST(CompilerSettings, UnwritableFileNamesTheFile) {
    test::ScratchDir dir;
    CompilerSettings s;
    const std::string file = dir / "missing-folder/FOLIVANT.INI";
    try {
        SaveSettings(file, s);
        ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot create file " + file), std::string::npos)
            << e.what();
    }
}

} // namespace
} // namespace paginor
