// The reader's bookmarks in the side panel: added at the page on display, named, removed,
// chosen, and exported to or imported from a plain file.
#pragma once

#include "reader_state.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace paginor {

class BookmarksPane : public QWidget {
    Q_OBJECT
public:
    // `currentPlace` tells the page on display as a bookmark (named by its title); nothing
    // when it is no page of the book.
    using CurrentPlace = std::function<std::optional<Bookmark>()>;
    BookmarksPane(CurrentPlace currentPlace, QWidget* parent);

    void SetBookmarks(std::vector<Bookmark> bookmarks);
    const std::vector<Bookmark>& Bookmarks() const { return bookmarks_; }

    // The buttons' work; the files are FileError's when they cannot be written or read.
    void AddCurrentPage();
    void RemoveSelected();
    void ExportTo(const std::string& file) const;
    // The file's bookmarks after those there are; how many were added.
    size_t ImportFrom(const std::string& file);

signals:
    void Chosen(const Bookmark& bookmark);
    // Added, renamed, removed or imported.
    void Changed();

private:
    void Fill();
    void Rename(QListWidgetItem* item);
    void Export();
    void Import();

    CurrentPlace currentPlace_;
    std::vector<Bookmark> bookmarks_;
    QListWidget* list_;
    QPushButton* addButton_;
    QPushButton* renameButton_;
    QPushButton* removeButton_;
    QPushButton* exportButton_;
    QPushButton* importButton_;
    bool filling_ = false;
};

} // namespace paginor
