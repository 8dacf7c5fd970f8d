// Open, Home and dropped files: how another file comes into view.
#include "file_kinds.h"
#include "viewer_files.h"
#include "viewer_window.h"

namespace paginor {

// A file that does not exist changes nothing in view, and says nothing.
bool ViewerWindow::ShowCurrentFile() {
    currentExtension_ = UpperExtension(currentFile_);
    const std::optional<std::string> file = FindUnpacked(currentFile_);
    if (!file)
        return false;
    ShowFileByType(*file);
    return true;
}

void ViewerWindow::OpenFile() {
    // The dialog shows the book's folders as they are.
    AwaitBookFiles();
    const std::optional<std::string> chosen = openDialog_();
    if (!chosen)
        return;
    currentFile_ = *chosen;
    homeFile_ = currentFile_;
    AllowFolderOf(currentFile_);
    if (ShowCurrentFile())
        rootDir_ = FolderOf(currentFile_);
}

void ViewerWindow::GoHome() {
    currentFile_ = homeFile_;
    ShowCurrentFile();
}

// The home file stays; a missing file ends the drop there.
void ViewerWindow::TakeDroppedFiles(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        currentFile_ = file;
        AllowFolderOf(currentFile_);
        if (!ShowCurrentFile())
            return;
    }
}

} // namespace paginor
