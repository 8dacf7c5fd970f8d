#include "source_list_box.h"

#include "dropped_local_files.h"

#include <QDropEvent>

namespace paginor {

namespace {

constexpr int kArchiveNameRole = Qt::UserRole;
constexpr int kGatheredRole = Qt::UserRole + 1;
constexpr int kNameRole = Qt::UserRole + 2;

class SourceItem : public QListWidgetItem {
public:
    SourceItem(const SourceFile& file, const QString& shown) : QListWidgetItem(shown) {
        setData(kNameRole, QString::fromStdString(file.name));
        setData(kArchiveNameRole, QString::fromStdString(file.archiveName));
        setData(kGatheredRole, file.gathered);
        setToolTip(QString::fromStdString(file.name));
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

QString SourceListBox::ShownName(const std::string& name) const {
    if (!folder_.empty() && name.size() > folder_.size() &&
        name.compare(0, folder_.size(), folder_) == 0)
        return QString::fromStdString(name.substr(folder_.size()));
    return QString::fromStdString(name);
}

void SourceListBox::AddSourceFiles(const std::vector<SourceFile>& files) {
    for (const SourceFile& file : files)
        addItem(new SourceItem(file, ShownName(file.name)));
}

std::vector<SourceFile> SourceListBox::SourceFiles() const {
    std::vector<SourceFile> files;
    for (int row = 0; row < count(); ++row)
        files.push_back({item(row)->data(kNameRole).toString().toStdString(),
                         item(row)->data(kArchiveNameRole).toString().toStdString(),
                         item(row)->data(kGatheredRole).toBool()});
    return files;
}

void SourceListBox::ShowNames(const std::vector<std::string>& names) {
    clear();
    for (const std::string& name : names)
        addItem(new SourceItem({name, ""}, ShownName(name)));
}

void SourceListBox::SetCompileFolder(const std::string& folder) {
    folder_ = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    if (folder_ == "/")
        folder_.clear(); // every path would lose its first slash and say nothing more
    const std::vector<SourceFile> files = SourceFiles();
    clear();
    AddSourceFiles(files);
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
