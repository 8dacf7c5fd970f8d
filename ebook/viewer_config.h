// An e-book's configuration as the viewer reads it from PAGSET.CFG: every key with its
// default and its test, read once at start-up.
#pragma once

#include "config_format.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace paginor {

struct ViewerButtonConfig {
    bool shown = true;
    // Bare file names (the directory the author's machine wrote is never used); empty when none.
    std::string focusPicture;
    std::string noFocusPicture;
    std::string caption; // at most 255 characters
};

struct ViewerConfig {
    std::string contactText; // enciphered, as stored
    std::string password;    // enciphered, as stored
    bool printingAllowed = true;
    bool selectAllowed = true;

    std::string caption;
    int32_t width = 2;  // 1: maximised, 2: two-thirds of the screen, otherwise pixels
    int32_t height = 2; // pixels, used only when width is neither 1 nor 2
    bool sizeable = true;

    bool panelVisible = true;
    std::array<ViewerButtonConfig, ButtonCount> buttons;

    bool fullMenu = true;
    std::array<std::string, MenuCommandCount> menuTexts; // each at most 255 characters

    std::string logoName;  // bare file name, never empty
    std::string startPage; // looked for as a substring of the extracted paths
    // The author's table of contents, looked for as the start page is; empty when none.
    std::string contentsPage;
    // The reader's place, zoom, window and bookmarks are kept from one run to the next.
    bool keepReaderPlace = true;
    bool underlineLinks = true;

    std::string clickSoundName; // bare file name, empty when none
    bool clickSoundEnabled = true;

    // What the configuration names but the viewer does not use, one sentence each for the
    // reader: picture and sound names that are no plain file names.
    std::vector<std::string> refusedNames;

    // True unless the deciphered password is the no-password word.
    bool PasswordRequired() const;
};

// A missing file gives every default. FileError when the file is larger than any
// configuration the compiler writes (1 MiB): such a file is damaged.
ViewerConfig ReadViewerConfig(const std::string& fileName);

} // namespace paginor
