/*
 * Moves a CompilerSettings value between a settings file and memory through the single shared
 * store of settings_store. LoadSettings opens the file, reads each key over a copy of the current
 * value with a fallback for each, and closes it. The two save routines check the password and
 * contact text first, then open the store for writing, so that every write collects in its lines
 * and the file is replaced once at IniClose. Password and contact travel enciphered, and their
 * fallbacks come from built-in enciphered texts that a [Defaults] section may replace. The
 * compiler copy and the book copy differ only in bare file names and the [Compiler] section.
 */
#include "compiler_settings.h"

#include "line_cipher.h"
#include "settings_store.h"
#include "text.h"

namespace paginor {

namespace {

// The built-in fallback texts, enciphered with EncipherLine so that the program image does
// not carry them readable.
constexpr char kEncipheredPassword[] = "\xBC\xB9\xC7\xBC\xC5\xBC\xB9\xC1";
constexpr char kEncipheredContact[] = "\xB6\x9B\x99\x9A\xA2\xA8\x9F\xA6\xA0\xA5\xA7";
constexpr char kEncipheredBlankContact[] = "\xBD\x9A\x98\xEA\x94\x96\x98\x9C\x9D\xA1\xA6\xA4";

constexpr char kContactKey[] = "Compileremail";
constexpr char kPasswordKey[] = "Password";

// Only the compiler's own settings file holds this section; it is read, never written. Its
// key names differ from those of [Security] because the store looks for a key missing from
// its own section in the sections after it.
constexpr char kDefaultsSection[] = "Defaults";
constexpr char kDefaultPasswordKey[] = "DefaultPassword";
constexpr char kDefaultContactKey[] = "DefaultContact";
constexpr char kBlankContactKey[] = "BlankContact";

// Flags are stored as "1" and "0". ReadFlag treats any other stored text, "true" or "yes"
// included, as off, while a missing key gives the default through its Flag text.
std::string Flag(bool on) {
    return on ? "1" : "0";
}

bool ReadFlag(const char* section, std::string_view key, bool byDefault) {
    return IniReadString(section, std::string(key), Flag(byDefault)) == "1";
}

void WriteFlag(const char* section, std::string_view key, bool on) {
    IniWriteString(section, std::string(key), Flag(on));
}

std::string ReadText(const char* section, std::string_view key, std::string_view byDefault) {
    return IniReadString(section, std::string(key), std::string(byDefault));
}

void WriteText(const char* section, std::string_view key, const std::string& text) {
    IniWriteString(section, std::string(key), text);
}

// Quotes come off in both copies; only the book copy keeps just what FilePart gives of the name.
void WriteFileName(const char* section, std::string_view key, const std::string& name,
                   bool bareName) {
    const std::string unquoted = StripQuotes(name);
    IniWriteString(section, std::string(key), bareName ? FilePart(unquoted) : unquoted);
}

// The default is enciphered before the lookup because whatever comes back, stored value or default
// alike, is deciphered afterwards.
std::string ReadEnciphered(const char* section, const char* key, const std::string& byDefault) {
    return DecipherLine(IniReadString(section, key, EncipherLine(byDefault)));
}

// Nothing in this file writes [Defaults]; in a file without that section, each of the three falls
// back to its built-in text.
SettingsDefaults ReadDefaults() {
    const SettingsDefaults builtIn = BuiltInDefaults();
    return {ReadEnciphered(kDefaultsSection, kDefaultPasswordKey, builtIn.password),
            ReadEnciphered(kDefaultsSection, kDefaultContactKey, builtIn.contactText),
            ReadEnciphered(kDefaultsSection, kBlankContactKey, builtIn.blankContactText)};
}

// EncipheredValueProblem gives an empty text for a value that can be stored; otherwise the message
// names the field and that reason.
void RefuseUnstorable(const std::string& field, const std::string& plain) {
    const std::string problem = EncipheredValueProblem(plain);
    if (!problem.empty())
        throw SettingsValueError("The " + field + " cannot be saved: " + problem +
                                 ". Please change it.");
}

} // namespace

// The three texts are deciphered on each call; CompilerSettings' member initialiser calls this, so
// each default-constructed value does so once.
SettingsDefaults BuiltInDefaults() {
    return {DecipherLine(kEncipheredPassword), DecipherLine(kEncipheredContact),
            DecipherLine(kEncipheredBlankContact)};
}

// Index i of the result matches BookButtons[i] and the per-button arrays of CompilerSettings.
std::array<std::string, ButtonCount> DefaultButtonTexts() {
    std::array<std::string, ButtonCount> texts;
    for (size_t i = 0; i < ButtonCount; ++i)
        texts[i] = BookButtons[i].defaultText;
    return texts;
}

std::array<std::string, MenuCommandCount> DefaultMenuTexts() {
    std::array<std::string, MenuCommandCount> texts;
    for (size_t i = 0; i < MenuCommandCount; ++i)
        texts[i] = MenuCommands[i].defaultText;
    return texts;
}

// Starting from a copy of `current` matters for the fields read only in some cases: the password
// when none is required, and the pixel width and height when the size is not Pixels keep their
// values from `current`.
CompilerSettings LoadSettings(const std::string& fileName, const CompilerSettings& current) {
    using namespace section;
    CompilerSettings s = current;
    IniOpen(fileName);
    // Read first, because the contact fallback just below is s.defaults.contactText from this same
    // file.
    s.defaults = ReadDefaults();

    s.contactText = ReadEnciphered(Security, kContactKey, s.defaults.contactText);
    // The no-password word, enciphered, is both the default and the marker, so a missing key and a
    // stored no-password value alike leave passwordRequired false.
    const std::string noPassword = EncipherLine(NoPasswordWord);
    const std::string password = IniReadString(Security, kPasswordKey, noPassword);
    s.passwordRequired = password != noPassword;
    if (s.passwordRequired)
        s.password = DecipherLine(password);
    s.printing = ReadFlag(Security, "Printing", true);
    s.copying = ReadFlag(Security, "Select", true);

    s.caption = ReadText(Window, "Caption", "Paginor Viewer");
    // Width 1 means full screen, 2 two-thirds, anything else a pixel size; Width=800 and
    // Height=600 give Pixels with "800" and "600". A width of "abc" reads as 0 through
    // TextToInteger and so also gives Pixels.
    const int32_t width = IniReadInteger(Window, "Width", 2);
    const int32_t height = IniReadInteger(Window, "Height", 2);
    if (width == 1) {
        s.size = ViewerSize::FullScreen;
    } else if (width == 2) {
        s.size = ViewerSize::TwoThirds;
    } else {
        s.size = ViewerSize::Pixels;
        s.pixelWidth = std::to_string(width);
        s.pixelHeight = std::to_string(height);
    }
    s.sizeable = ReadFlag(Window, "Sizeable", true);

    s.panelVisible = ReadFlag(Buttons, "Visible", true);
    // buttonsShown has one entry fewer than BookButtons, so Exit's name is never read as a flag.
    for (size_t i = 0; i < s.buttonsShown.size(); ++i)
        s.buttonsShown[i] = ReadFlag(Buttons, BookButtons[i].name, true);
    for (size_t i = 0; i < ButtonCount; ++i) {
        s.focusPictures[i] = ReadText(Buttons, BookButtons[i].focusKey, "");
        s.noFocusPictures[i] = ReadText(Buttons, BookButtons[i].noFocusKey, "");
        s.buttonTexts[i] = ReadText(Buttons, BookButtons[i].textKey, BookButtons[i].defaultText);
    }

    s.fullMenu = ReadFlag(Menu, "Visible", true);
    for (size_t i = 0; i < MenuCommandCount; ++i)
        s.menuTexts[i] = ReadText(Menu, MenuCommands[i].key, MenuCommands[i].defaultText);

    s.logoFile = ReadText(Logo, "Gif", "");
    // A missing First key gives DefaultStartPage, but a key present with an empty value gives the
    // empty text; saving writes that back as DefaultStartPage.
    s.startPage = ReadText(Html, "First", DefaultStartPage);
    s.underlineLinks = ReadFlag(Html, "UnderlineLinks", true);
    s.contentsPage = ReadText(Html, "Contents", "");
    s.keepReaderPlace = ReadFlag(Security, "KeepPlace", true);
    s.clickSoundFile = ReadText(Sound, "MouseClickFile", "");
    s.clickSound = ReadFlag(Sound, "MouseClick", true);

    // A file written by SaveBookConfiguration has no [Compiler] section, so loading one gives
    // these their defaults.
    s.sourceDir = ReadText(Compiler, "Source", "");
    s.targetFile = ReadText(Compiler, "Exe", "");
    s.recurse = ReadFlag(Compiler, "Recurse", true);
    s.followLinks = ReadFlag(Compiler, "FollowLinks", false);
    s.encrypt = ReadFlag(Compiler, "Encrypt", false);
    s.portable = ReadFlag(Compiler, "Portable", false);
    // Nothing was written since IniOpen, so closing saves nothing.
    IniClose();
    return s;
}

namespace {

// The book's copy names each file by its file-name part only, which is where the viewer looks
// for it, and leaves out the compiler's own section, so that no folder of the build machine
// goes into the book.
enum class Copy { Compiler, Book };

// `s` is not const because a required but blank password is replaced by the default one in the
// caller's value; the contact text is substituted only in what is written.
void WriteSettings(const std::string& fileName, CompilerSettings& s, Copy copy) {
    using namespace section;
    const std::string contact =
        TrimBlanks(s.contactText).empty() ? s.defaults.blankContactText : s.contactText;
    // The no-password word is written when none is required, so LoadSettings recognises it; a
    // required but blank password writes, and adopts, the default one; otherwise the typed
    // password is written.
    const bool fillPassword = s.passwordRequired && TrimBlanks(s.password).empty();
    const std::string password = !s.passwordRequired ? std::string(NoPasswordWord)
                                 : fillPassword      ? s.defaults.password
                                                     : s.password;
    // Refused before the first write, so that the file is never left half written.
    RefuseUnstorable("Email or Website Address", contact);
    RefuseUnstorable("Password", password);
    if (fillPassword)
        s.password = s.defaults.password;

    // The existing lines are read in, so other keys stay; the writes below only change memory
    // until IniClose.
    IniOpenForWriting(fileName);
    WriteText(Security, kContactKey, EncipherLine(contact));
    WriteText(Security, kPasswordKey, EncipherLine(password));
    WriteFlag(Security, "Printing", s.printing);
    WriteFlag(Security, "Select", s.copying);
    WriteFlag(Security, "KeepPlace", s.keepReaderPlace);

    WriteText(Window, "Caption", s.caption);
    // The reverse of LoadSettings: FullScreen writes 1 and 1, TwoThirds 2 and 2, Pixels the typed
    // texts through TextToInteger, where "600px" gives 600. A typed width of 1 or 2 reads back as
    // FullScreen or TwoThirds.
    int32_t width = 2;
    int32_t height = 2;
    if (s.size == ViewerSize::FullScreen) {
        width = height = 1;
    } else if (s.size == ViewerSize::Pixels) {
        width = TextToInteger(s.pixelWidth);
        height = TextToInteger(s.pixelHeight);
    }
    IniWriteInteger(Window, "Width", width);
    IniWriteInteger(Window, "Height", height);
    WriteFlag(Window, "Sizeable", s.sizeable);

    WriteFlag(Buttons, "Visible", s.panelVisible);
    for (size_t i = 0; i < s.buttonsShown.size(); ++i)
        WriteFlag(Buttons, BookButtons[i].name, s.buttonsShown[i]);
    for (size_t i = 0; i < ButtonCount; ++i)
        WriteFileName(Buttons, BookButtons[i].focusKey, s.focusPictures[i], copy == Copy::Book);
    for (size_t i = 0; i < ButtonCount; ++i)
        WriteFileName(Buttons, BookButtons[i].noFocusKey, s.noFocusPictures[i], copy == Copy::Book);
    for (size_t i = 0; i < ButtonCount; ++i)
        WriteText(Buttons, BookButtons[i].textKey, s.buttonTexts[i]);

    WriteFlag(Menu, "Visible", s.fullMenu);
    for (size_t i = 0; i < MenuCommandCount; ++i)
        WriteText(Menu, MenuCommands[i].key, s.menuTexts[i]);

    // In the book copy the logo, the button pictures and the click sound keep only their file-name
    // part.
    WriteFileName(Logo, "Gif", s.logoFile, copy == Copy::Book);

    WriteText(Html, "First",
              TrimBlanks(s.startPage).empty() ? std::string(DefaultStartPage) : s.startPage);
    WriteFlag(Html, "UnderlineLinks", s.underlineLinks);
    // Trimmed, so a contents page of blanks only is written empty.
    WriteText(Html, "Contents", TrimBlanks(s.contentsPage));

    WriteFileName(Sound, "MouseClickFile", s.clickSoundFile, copy == Copy::Book);
    WriteFlag(Sound, "MouseClick", s.clickSound);

    // Only the compiler copy writes [Compiler]; Exe keeps its full path since bareName is false
    // here.
    if (copy == Copy::Compiler) {
        WriteText(Compiler, "Source", s.sourceDir);
        WriteFileName(Compiler, "Exe", s.targetFile, false);
        WriteFlag(Compiler, "Recurse", s.recurse);
        WriteFlag(Compiler, "FollowLinks", s.followLinks);
        WriteFlag(Compiler, "Encrypt", s.encrypt);
        WriteFlag(Compiler, "Portable", s.portable);
    }
    // The collected lines are written in one replacement, and only when some write changed a line.
    IniClose();
}

} // namespace

void SaveSettings(const std::string& fileName, CompilerSettings& settings) {
    WriteSettings(fileName, settings, Copy::Compiler);
}

// Takes the same settings, so a blank required password is filled in by this call too.
void SaveBookConfiguration(const std::string& fileName, CompilerSettings& settings) {
    WriteSettings(fileName, settings, Copy::Book);
}

} // namespace paginor
