// What the viewer keeps of a reader's place in a book from one run to the next: the page and
// where it was scrolled to, the zoom, the window, the side panel and the bookmarks. One plain
// file per book, named by the book's content digest, in the state folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace paginor {

struct Bookmark {
    std::string name;
    // The page's path below the book's folder, with its fragment.
    std::string page;
    int scrollY = 0;
};

struct ReaderState {
    // Below the book's folder; empty when nothing was kept.
    std::string page;
    int scrollX = 0;
    int scrollY = 0;
    double zoom = 1.0;
    // The window's place and size; width 0: none kept.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool maximized = false;
    bool panelShown = false;
    // Which of the side panel's parts shows ("contents", "bookmarks", "search"), and its width.
    std::string panelPart;
    int panelWidth = 0;
    // Pages are shown dark.
    bool darkPages = false;
    std::vector<Bookmark> bookmarks;
};

// The state file of the book with this digest in `folder`.
std::string ReaderStateFile(const std::string& folder, const std::string& bookDigest);

// A missing file, or lines it does not know, give the defaults. FileError when it exists but
// cannot be read.
ReaderState LoadReaderState(const std::string& file);

// Written whole or not at all, readable by the user alone. FileError when it cannot be.
void SaveReaderState(const std::string& file, const ReaderState& state);

// Bookmarks as a plain file for the reader: one a line, "page<TAB>name", the page below the
// book's folder. Reading takes such lines (a line without a tab is a page named by itself),
// skips blank ones and those starting with '#'.
std::string ExportBookmarks(const std::vector<Bookmark>& bookmarks);
std::vector<Bookmark> ImportBookmarks(std::string_view text);

} // namespace paginor
