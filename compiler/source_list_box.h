// The source file list: kept in ascending order without regard to letter case, fed by files
// dropped from the desktop. Each entry may carry the name the archive stores it under. Files
// inside the compile folder show by their paths inside it; the full name is the entry's.
#pragma once

#include "source_files.h"

#include <QListWidget>
#include <string>
#include <vector>

namespace paginor {

class SourceListBox : public QListWidget {
    Q_OBJECT
public:
    SourceListBox(const QString& name, QWidget* parent);

    void AddSourceFiles(const std::vector<SourceFile>& files);
    // Every entry, in the order shown.
    std::vector<SourceFile> SourceFiles() const;
    // Replaces every entry by the names (the list sorts them).
    void ShowNames(const std::vector<std::string>& names);
    // The folder whose files show by their paths inside it.
    void SetCompileFolder(const std::string& folder);

signals:
    // The local files of a drop, as full names, in the order the desktop gave them.
    void FilesDropped(const std::vector<std::string>& names);

protected:
    QString ShownName(const std::string& name) const;

    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::string folder_; // ends in '/'; empty for none
};

} // namespace paginor
