// Every HTML document the display loads, top level or frame, comes through here: deciphered,
// its page passwords asked for, and its background sound started while it loads.
#include "background_sound.h"
#include "dialogs.h"
#include "files.h"
#include "page_filter.h"
#include "page_password.h"
#include "system_dirs.h"
#include "viewer_window.h"

namespace paginor {

namespace {

constexpr char kPagePasswordStore[] = "/folivant.pwf";

} // namespace

// A frameset document passes the filter too: the page file cannot tell a frameset from a page
// that only mentions the word, and such a page would lose its password. For a frameset without
// a password comment the filter changes nothing.
std::string ViewerWindow::ReadPage(const std::string& path) {
    Dialogs& askReader = start_.pagePasswordDialogs ? *start_.pagePasswordDialogs : dialogs_;
    std::string bytes;
    try {
        const std::string workFile = PageWorkFile();
        FilterPage(path, workFile, [&](const std::string& password, const std::string& pageName) {
            const bool open = CheckPagePassword(password, pageName, askReader,
                                                WindowsDirectory() + kPagePasswordStore);
            if (!open)
                pagesCutAtPassword_.push_back(path);
            return open;
        });
        bytes = ReadFileBytes(workFile);
    } catch (const std::exception& error) {
        dialogs_.Message(MessageKind::Error, "Error", error.what());
        throw;
    }
    if (const std::optional<std::string> sound = BackgroundSoundSource(bytes))
        PlayPageSound(*sound, path);
    return bytes;
}

} // namespace paginor
