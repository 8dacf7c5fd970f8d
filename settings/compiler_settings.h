// Every choice the author makes in the compiler window and in the buttons and menu editor, and
// the two routines that move them between a settings file (FOLIVANT.INI, or an e-book's
// PAGSET.CFG) and this value. The window shows the value in its controls; the command line
// fills it from a file and options.
#pragma once

#include "config_format.h"

#include <array>
#include <stdexcept>
#include <string>

namespace paginor {

// The texts the settings fall back on. Built into the program only in enciphered form; the
// [Defaults] section of the compiler's settings file may replace them (enciphered as well).
// They never travel into an e-book's configuration file.
struct SettingsDefaults {
    std::string password;         // written when a password is required but none was typed
    std::string contactText;      // shown when the settings file holds no contact text
    std::string blankContactText; // written when the contact field is blank
};

SettingsDefaults BuiltInDefaults();

// The captions of the seven buttons and the texts of the menu commands as the viewer has them.
std::array<std::string, ButtonCount> DefaultButtonTexts();
std::array<std::string, MenuCommandCount> DefaultMenuTexts();

enum class ViewerSize { FullScreen, TwoThirds, Pixels };

// Initial values are those of the window's controls before any settings are read.
struct CompilerSettings {
    SettingsDefaults defaults = BuiltInDefaults();

    // SECURITY panel
    std::string contactText;                  // Edit6
    bool passwordRequired = false;            // CheckBox3
    std::string password = defaults.password; // Edit5
    bool printing = true;                     // CheckBox4
    bool copying = true;                      // CheckBox5

    // VIEWER panel
    std::string caption = "Compiled HTML Viewer"; // Edit4
    ViewerSize size = ViewerSize::TwoThirds;      // RadioButton1 to RadioButton3
    std::string pixelWidth = "600";               // Edit2
    std::string pixelHeight = "400";              // Edit3
    bool sizeable = true;                         // CheckBox8
    bool panelVisible = true;                     // CheckBox1
    // CheckBox9 to CheckBox14; the Exit button has no flag of its own.
    std::array<bool, ButtonCount - 1> buttonsShown{true, true, true, true, true, true};
    bool fullMenu = true;       // CheckBox2
    std::string logoFile;       // FilenameEdit2
    bool underlineLinks = true; // CheckBox18
    std::string clickSoundFile; // FilenameEdit3
    bool clickSound = true;     // CheckBox17

    // FILES panel
    std::string sourceDir; // DirectoryEdit1
    bool recurse = true;   // CheckBox7
    // Links in the folder that lead out of it are packed too; without it they are left out,
    // so that a link to a private file never goes into a book unnoticed.
    bool followLinks = false;
    bool encrypt = false;                    // CheckBox16
    bool portable = false;                   // the book carries the viewer's libraries
    std::string targetFile;                  // FilenameEdit1
    std::string startPage{DefaultStartPage}; // Edit7
    // The book's own table of contents for the viewer's contents panel; empty: the viewer
    // finds one.
    std::string contentsPage;
    // The viewer keeps the reader's place, zoom, window and bookmarks in this book.
    bool keepReaderPlace = true;

    // The buttons and menu editor, in the order of BookButtons and MenuCommands.
    std::array<std::string, ButtonCount> noFocusPictures;
    std::array<std::string, ButtonCount> focusPictures;
    std::array<std::string, ButtonCount> buttonTexts = DefaultButtonTexts();
    std::array<std::string, MenuCommandCount> menuTexts = DefaultMenuTexts();
};

// A setting that cannot be written as it stands; the text names the field and the reason.
class SettingsValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads every key of the file over `current`; a missing key gives its default, and a missing
// file gives every default without being created. A missing password (or the no-password
// value) clears passwordRequired and keeps current.password. FileError when the file exists
// but cannot be read.
CompilerSettings LoadSettings(const std::string& fileName,
                              const CompilerSettings& current = CompilerSettings());

// Writes every key, section by section in a fixed order; keys the file holds besides them
// stay. A required but blank password is first replaced in `settings` by the default one.
// SettingsValueError, before anything is written, when the password or the contact text
// would not come back intact from the file; FileError when the file cannot be written.
void SaveSettings(const std::string& fileName, CompilerSettings& settings);

// What goes into the book as its PAGSET.CFG: the keys SaveSettings writes, but without the
// compiler's own section and with every picture and sound named by its file-name part only,
// where the viewer looks for it, so that nothing of the build machine goes into the book.
void SaveBookConfiguration(const std::string& fileName, CompilerSettings& settings);

} // namespace paginor
