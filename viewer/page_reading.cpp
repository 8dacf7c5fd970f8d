// Every HTML document the display loads, top level or frame, comes through here: deciphered,
// its page passwords asked for, and its background sound started while it loads. The search of
// the whole book reads the same pages, and what of protected ones the reader has opened.
#include "background_sound.h"
#include "book_search.h"
#include "book_unpacking.h"
#include "dialogs.h"
#include "files.h"
#include "page_filter.h"
#include "page_password.h"
#include "system_dirs.h"
#include "viewer_window.h"

#include <map>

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
            if (open)
                NotePageOpened(password, pageName);
            else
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

void ViewerWindow::StartBookIndex() {
    if (bookIndexStarted_ || passwordFailed_ || isSecondInstance_ || !unpacking_)
        return;
    if (!unpacking_->Done()) {
        bookIndexWanted_ = true;
        unpacking_->StartUnpacking();
        return;
    }
    bookIndexStarted_ = true;
    bookSearch_->Build(unpacking_->Result().files, PagesOpenToSearch());
}

PagePasswordCheck ViewerWindow::PagesOpenToSearch() const {
    std::string store;
    try {
        store = WindowsDirectory() + kPagePasswordStore;
    } catch (const FileError&) {
        // Without the settings folder no password is saved.
    }
    // A saved password costs a slow digest to check: each page name is checked once.
    std::map<std::pair<std::string, std::string>, bool> known;
    for (const auto& opened : openedPages_)
        known.emplace(opened, true);
    return [known, store](const std::string& password, const std::string& pageName) mutable {
        const auto page = std::make_pair(pageName, password);
        auto found = known.find(page);
        if (found == known.end())
            found =
                known.emplace(page, !store.empty() && PagePasswordSaved(password, pageName, store))
                    .first;
        return found->second;
    };
}

void ViewerWindow::NotePageOpened(const std::string& password, const std::string& pageName) {
    if (openedPages_.emplace(pageName, password).second && bookIndexStarted_)
        bookSearch_->Build(unpacking_->Result().files, PagesOpenToSearch());
}

} // namespace paginor
