// The sections and keys through which an author's choices travel from the compiler into every
// e-book (PAGSET.CFG) and into the compiler's own settings file (FOLIVANT.INI).
#pragma once

#include <array>
#include <string_view>

namespace paginor {

// The enciphered password stands for this word when no password is wanted.
inline constexpr std::string_view NoPasswordWord = "Quintar";

inline constexpr std::string_view ConfigFileBaseName = "PAGSET.CFG";
inline constexpr std::string_view DefaultStartPage = "index.html";
inline constexpr std::string_view DefaultLogoName = "rhcorner.gif";

namespace section {
inline constexpr char Security[] = "Security";
inline constexpr char Window[] = "Window";
inline constexpr char Buttons[] = "Buttons";
inline constexpr char Menu[] = "Menu";
inline constexpr char Logo[] = "Logo";
inline constexpr char Html[] = "HTML";
inline constexpr char Sound[] = "Sound";
inline constexpr char Compiler[] = "Compiler";
} // namespace section

// The seven buttons of the viewer's panel, in panel order. In [Buttons], `name` is the
// visibility flag, the others the two pictures and the caption.
struct ButtonKeys {
    std::string_view name;
    std::string_view focusKey;
    std::string_view noFocusKey;
    std::string_view textKey;
    std::string_view defaultText;
};

inline constexpr size_t ButtonCount = 7;
inline constexpr std::array<ButtonKeys, ButtonCount> BookButtons{{
    {"Back", "BackFocus", "BackNoFocus", "BackText", "Back"},
    {"Forward", "ForwardFocus", "ForwardNoFocus", "ForwardText", "Forward"},
    {"Open", "OpenFocus", "OpenNoFocus", "OpenText", "Open"},
    {"Home", "HomeFocus", "HomeNoFocus", "HomeText", "Home"},
    {"Search", "SearchFocus", "SearchNoFocus", "SearchText", "Search"},
    {"Print", "PrintFocus", "PrintNoFocus", "PrintText", "Print"},
    {"Exit", "ExitFocus", "ExitNoFocus", "ExitText", "Exit"},
}};

// Positions in BookButtons. The compiler writes no flag for Exit: its button shows whenever the
// panel shows.
inline constexpr size_t BackButton = 0;
inline constexpr size_t ForwardButton = 1;
inline constexpr size_t OpenButton = 2;
inline constexpr size_t HomeButton = 3;
inline constexpr size_t SearchButton = 4;
inline constexpr size_t PrintButton = 5;
inline constexpr size_t ExitButton = 6;

// The full pop-up menu's commands, in [Menu], in menu order.
struct MenuTextKey {
    std::string_view key;
    std::string_view defaultText;
};

inline constexpr size_t MenuCommandCount = 11;
inline constexpr std::array<MenuTextKey, MenuCommandCount> MenuCommands{{
    {"BackText", "Back"},
    {"ForwardText", "Forward"},
    {"OpenText", "Open"},
    {"HomeText", "Home"},
    {"SearchText", "Search"},
    {"PrintText", "Print"},
    {"SelectText", "Select All"},
    {"CopyText", "Copy to Clipboard"},
    {"StopText", "Stop Sound"},
    {"AboutText", "About"},
    {"ExitText", "Exit"},
}};

// Positions in MenuCommands.
inline constexpr size_t BackCommand = 0;
inline constexpr size_t ForwardCommand = 1;
inline constexpr size_t OpenCommand = 2;
inline constexpr size_t HomeCommand = 3;
inline constexpr size_t SearchCommand = 4;
inline constexpr size_t PrintCommand = 5;
inline constexpr size_t SelectAllCommand = 6;
inline constexpr size_t CopyCommand = 7;
inline constexpr size_t StopSoundCommand = 8;
inline constexpr size_t AboutCommand = 9;
inline constexpr size_t ExitCommand = 10;

} // namespace paginor
