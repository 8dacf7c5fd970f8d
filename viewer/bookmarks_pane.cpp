/*
 * Keeps the reader's bookmarks in `bookmarks_`, which is the only record of them, and rebuilds the
 * list widget from it through `Fill`, so that a row number is always the index of its bookmark.
 * Each button and list signal leads to one method; every method that alters the vector emits
 * `Changed`. `filling_` tells `Rename` that item changes come from a rebuild, not from the reader.
 * Export and Import pick a file in a dialog and show any thrown error in a warning box.
 */
#include "bookmarks_pane.h"

#include "files.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

namespace paginor {

namespace {

// Shared by the export and import dialogs.
constexpr char kFileFilter[] = "Bookmarks (*.txt);;All Files (*)";

QPushButton* PaneButton(const char* name, const char* text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

// Falls back to the home folder when the platform's documents folder does not exist.
QString DocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

BookmarksPane::BookmarksPane(CurrentPlace currentPlace, QWidget* parent)
    : QWidget(parent), currentPlace_(std::move(currentPlace)), list_(new QListWidget(this)),
      addButton_(PaneButton("AddBookmark", "Add", this)),
      renameButton_(PaneButton("RenameBookmark", "Rename", this)),
      removeButton_(PaneButton("RemoveBookmark", "Remove", this)),
      exportButton_(PaneButton("ExportBookmarks", "Export\u2026", this)),
      importButton_(PaneButton("ImportBookmarks", "Import\u2026", this)) {
    setObjectName("BookmarksPane");
    list_->setObjectName("BookmarkList");
    addButton_->setToolTip("Bookmark the page on display (Ctrl+D)");
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_, 0, 0, 1, 3);
    layout->addWidget(addButton_, 1, 0);
    layout->addWidget(renameButton_, 1, 1);
    layout->addWidget(removeButton_, 1, 2);
    layout->addWidget(exportButton_, 2, 0, 1, 2);
    layout->addWidget(importButton_, 2, 2);
    connect(addButton_, &QPushButton::clicked, this, &BookmarksPane::AddCurrentPage);
    connect(removeButton_, &QPushButton::clicked, this, &BookmarksPane::RemoveSelected);
    connect(renameButton_, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem* item = list_->currentItem())
            list_->editItem(item);
    });
    connect(exportButton_, &QPushButton::clicked, this, &BookmarksPane::Export);
    connect(importButton_, &QPushButton::clicked, this, &BookmarksPane::Import);
    connect(list_, &QListWidget::itemChanged, this, &BookmarksPane::Rename);
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // The row is a valid index because `Fill` adds one item per bookmark, in vector order.
        emit Chosen(bookmarks_[static_cast<size_t>(list_->row(item))]);
    });
}

void BookmarksPane::SetBookmarks(std::vector<Bookmark> bookmarks) {
    bookmarks_ = std::move(bookmarks);
    Fill();
}

void BookmarksPane::Fill() {
    // Creating items and setting their flags can raise `itemChanged`; the flag keeps `Rename` from
    // taking those as the reader's edits.
    filling_ = true;
    list_->clear();
    for (const Bookmark& bookmark : bookmarks_) {
        auto* item = new QListWidgetItem(QString::fromStdString(bookmark.name), list_);
        item->setToolTip(QString::fromStdString(bookmark.page));
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    filling_ = false;
}

void BookmarksPane::AddCurrentPage() {
    const std::optional<Bookmark> place = currentPlace_();
    if (!place)
        return;
    bookmarks_.push_back(*place);
    Fill();
    // The new bookmark is last, so its row is size - 1.
    list_->setCurrentRow(static_cast<int>(bookmarks_.size()) - 1);
    emit Changed();
}

void BookmarksPane::RemoveSelected() {
    const int row = list_->currentRow();
    if (row < 0)
        return;
    bookmarks_.erase(bookmarks_.begin() + row);
    Fill();
    // Keeps the selection at the same row, or the new last one: removing row 2 of 3 leaves 2 rows
    // and selects row 1; removing the only bookmark gives -1, which selects nothing.
    list_->setCurrentRow(std::min(row, list_->count() - 1));
    emit Changed();
}

void BookmarksPane::Rename(QListWidgetItem* item) {
    if (filling_)
        return;
    const std::string name = item->text().trimmed().toStdString();
    Bookmark& bookmark = bookmarks_[static_cast<size_t>(list_->row(item))];
    // An emptied or unchanged name puts back the stored names, so the edited text does not linger
    // in the list.
    if (name.empty() || name == bookmark.name) {
        Fill();
        return;
    }
    bookmark.name = name;
    emit Changed();
}

void BookmarksPane::ExportTo(const std::string& file) const {
    ReplaceFileAtomically(file, ExportBookmarks(bookmarks_));
}

size_t BookmarksPane::ImportFrom(const std::string& file) {
    // The bytes read are capped at 1 << 20. Imported bookmarks go after the existing ones, and
    // `Changed` is emitted only when at least one was added.
    const std::vector<Bookmark> imported = ImportBookmarks(ReadFileBytes(file, 1 << 20));
    bookmarks_.insert(bookmarks_.end(), imported.begin(), imported.end());
    Fill();
    if (!imported.empty())
        emit Changed();
    return imported.size();
}

void BookmarksPane::Export() {
    const QString file = QFileDialog::getSaveFileName(
        this, "Export Bookmarks", DocumentsFolder() + "/bookmarks.txt", kFileFilter);
    if (file.isEmpty())
        return;
    try {
        // `ExportTo` and `ImportFrom` throw when the file cannot be written or read; the reader
        // sees the error's text.
        ExportTo(file.toStdString());
    } catch (const std::exception& error) {
        QMessageBox::warning(this, "Export Bookmarks", QString::fromStdString(error.what()));
    }
}

void BookmarksPane::Import() {
    const QString file =
        QFileDialog::getOpenFileName(this, "Import Bookmarks", DocumentsFolder(), kFileFilter);
    if (file.isEmpty())
        return;
    try {
        ImportFrom(file.toStdString());
    } catch (const std::exception& error) {
        QMessageBox::warning(this, "Import Bookmarks", QString::fromStdString(error.what()));
    }
}

} // namespace paginor
