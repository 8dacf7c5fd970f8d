#include "source_list_box.h"

#include "dropped_local_files.h"

#include <QDropEvent>

namespace paginor {

namespace {

constexpr int kArchiveNameRole = Qt::UserRole;
constexpr int kGatheredRole = Qt::UserRole + 1;

class SourceItem : public QListWidgetItem {
public:
    explicit SourceItem(const SourceFile& file)
        : QListWidgetItem(QString::fromStdString(file.name)) {
        setData(kArchiveNameRole, QString::fromStdString(file.archiveName));
        setData(kGatheredRole, file.gathered);
    }

    bool operator<(const QListWidgetItem& other) const override {
        return text().compare(other.text(), Qt::CaseInsensitive) < 0;
    }
};

} // namespace

SourceListBox::SourceListBox(const QString& name, QWidget* parent) : QListWidget(parent) {
    setObjectName(name);
    setSortingEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
}

void SourceListBox::AddSourceFiles(const std::vector<SourceFile>& files) {
    for (const SourceFile& file : files)
        addItem(new SourceItem(file));
}

std::vector<SourceFile> SourceListBox::SourceFiles() const {
    std::vector<SourceFile> files;
    for (int row = 0; row < count(); ++row)
        files.push_back({item(row)->text().toStdString(),
                         item(row)->data(kArchiveNameRole).toString().toStdString(),
                         item(row)->data(kGatheredRole).toBool()});
    return files;
}

void SourceListBox::ShowNames(const std::vector<std::string>& names) {
    clear();
    for (const std::string& name : names)
        addItem(new SourceItem({name, ""}));
}

void SourceListBox::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedLocalFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void SourceListBox::dragMoveEvent(QDragMoveEvent* event) {
    if (!DroppedLocalFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void SourceListBox::dropEvent(QDropEvent* event) {
    const std::vector<std::string> names = DroppedLocalFiles(event->mimeData());
    if (names.empty())
        return;
    event->acceptProposedAction();
    emit FilesDropped(names);
}

} // namespace paginor
