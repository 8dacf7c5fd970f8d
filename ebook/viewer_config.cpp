/*
 * Reads the e-book's settings through ProfileFile into a ViewerConfig, one section after another,
 * each key with its default. An oversized file is refused by size before any parsing. Flags follow
 * two rules: most are on only for "1", a few are off only for "0". File names are cut to their
 * file part and checked; a refused name becomes a sentence in refusedNames, not an exception.
 * Captions are cut to a fixed length. The password stays enciphered, and PasswordRequired
 * deciphers it at each call.
 */
#include "viewer_config.h"

#include "files.h"
#include "line_cipher.h"
#include "profile_file.h"
#include "text.h"

#include <sys/stat.h>

namespace paginor {

namespace {

// Counted in bytes of the stored text, since substr counts chars.
constexpr size_t kLongestCaption = 255;
// A configuration the compiler writes takes a few kilobytes.
constexpr uint64_t kLargestConfig = 1 << 20;

std::string Key(std::string_view key) {
    return std::string(key);
}

std::string Caption(const std::string& text) {
    return text.substr(0, kLongestCaption);
}

// A name that stands for a file at the root of the extraction folder, and nothing else.
bool IsPlainFileName(const std::string& name) {
    // "." and ".." name folders. An empty name passes, meaning none, with no refusal. Slashes are
    // not tested here, as the callers pass names already cut by FilePart.
    if (name == "." || name == "..")
        return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return true;
}

} // namespace

bool ViewerConfig::PasswordRequired() const {
    // A missing Password key defaults to the enciphered no-password word, so it deciphers back to
    // that word and no password is asked.
    return DecipherLine(password) != NoPasswordWord;
}

ViewerConfig ReadViewerConfig(const std::string& fileName) {
    struct stat st {};
    // If stat fails, as for a missing file, the size test is skipped; only an existing file over
    // 1048576 bytes throws.
    if (::stat(fileName.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) > kLargestConfig)
        throw FileError("The file " + fileName + " is damaged: it is larger than " +
                        std::to_string(kLargestConfig) + " bytes.");
    const ProfileFile file(fileName);
    ViewerConfig config;
    // Flags are on only when exactly "1", except those that only "0" turns off.
    const auto isOne = [&](const char* section, std::string_view key) {
        // A missing key reads as "1": isOne is then on, and "yes" is off. isNotZero is off only
        // for exactly "0".
        return file.ReadString(section, Key(key), "1") == "1";
    };
    const auto isNotZero = [&](const char* section, std::string_view key) {
        return file.ReadString(section, Key(key), "1") != "0";
    };
    // The directory part of a file name is the author's; an unusable name counts as none.
    const auto usable = [&](const char* section, std::string_view key, std::string name) {
        if (IsPlainFileName(name))
            return name;
        // The message quotes the raw stored value, with controls escaped, not the cut name, so the
        // reader sees what the file says.
        config.refusedNames.push_back("The book's settings give [" + std::string(section) + "] " +
                                      Key(key) + "=" +
                                      EscapeControls(file.ReadString(section, Key(key), "")) +
                                      ", which is no plain file name: it is not used.");
        return std::string();
    };
    const auto bareName = [&](const char* section, std::string_view key) {
        return usable(section, key, FilePart(file.ReadString(section, Key(key), "")));
    };

    config.contactText = file.ReadString(section::Security, "Compileremail", "");
    config.password = file.ReadString(section::Security, "Password", EncipherLine(NoPasswordWord));
    config.printingAllowed = isOne(section::Security, "Printing");
    config.selectAllowed = isOne(section::Security, "Select");

    config.caption = file.ReadString(section::Window, "Caption", "Compiled HTML Viewer");
    config.width = file.ReadInteger(section::Window, "Width", 2);
    config.height = file.ReadInteger(section::Window, "Height", 2);
    config.sizeable = isNotZero(section::Window, "Sizeable");

    config.panelVisible = isOne(section::Buttons, "Visible");
    // Index i pairs each config.buttons entry with the keys of BookButtons[i].
    for (size_t i = 0; i < ButtonCount; ++i) {
        const ButtonKeys& keys = BookButtons[i];
        ViewerButtonConfig& button = config.buttons[i];
        button.shown = isOne(section::Buttons, keys.name);
        button.focusPicture = bareName(section::Buttons, keys.focusKey);
        button.noFocusPicture = bareName(section::Buttons, keys.noFocusKey);
        button.caption =
            Caption(file.ReadString(section::Buttons, Key(keys.textKey), Key(keys.defaultText)));
    }

    config.fullMenu = isNotZero(section::Menu, "Visible");
    for (size_t i = 0; i < MenuCommandCount; ++i)
        config.menuTexts[i] = Caption(file.ReadString(section::Menu, Key(MenuCommands[i].key),
                                                      Key(MenuCommands[i].defaultText)));

    // The logo name is also trimmed. A refused or empty name falls back to DefaultLogoName, so
    // logoName is never empty.
    config.logoName = usable(section::Logo, "Gif",
                             TrimBlanks(FilePart(file.ReadString(section::Logo, "Gif", ""))));
    if (config.logoName.empty())
        config.logoName = DefaultLogoName;
    // Unlike Contents, the start page is not trimmed of blanks.
    config.startPage = file.ReadString(section::Html, "First", Key(DefaultStartPage));
    config.underlineLinks = isOne(section::Html, "UnderlineLinks");
    config.contentsPage = TrimBlanks(file.ReadString(section::Html, "Contents", ""));
    config.keepReaderPlace = isNotZero(section::Security, "KeepPlace");

    config.clickSoundName = bareName(section::Sound, "MouseClickFile");
    config.clickSoundEnabled = isOne(section::Sound, "MouseClick");
    return config;
}

} // namespace paginor
