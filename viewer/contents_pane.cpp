/*
 * Shows a flat list of contents entries, each with a depth, as a tree. Every item stores its
 * entry's index under `kEntryRole`, and `items_` holds the items in entry order, so an entry index
 * leads straight to its item. `ShowPage` remembers the page it was given, so that `SetContents`
 * can highlight it again in a new table. Choosing an entry emits its target, or opens and closes
 * it when it has none.
 */
#include "contents_pane.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace paginor {

namespace {

// Holds the item's index into `contents_.entries`.
constexpr int kEntryRole = Qt::UserRole;
// Tables this long open only their first level.
constexpr size_t kOpenAllUpTo = 200;

} // namespace

ContentsPane::ContentsPane(QWidget* parent) : QTreeWidget(parent) {
    setObjectName("ContentsPane");
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setExpandsOnDoubleClick(false);
    header()->setStretchLastSection(true);
    connect(this, &QTreeWidget::itemClicked, this, &ContentsPane::Choose);
}

void ContentsPane::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        Choose(currentItem());
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void ContentsPane::Choose(QTreeWidgetItem* item) {
    const int entry = item->data(0, kEntryRole).toInt();
    const std::string& target = contents_.entries[static_cast<size_t>(entry)].target;
    // An entry without a target is a heading: choosing it toggles it open or shut.
    if (target.empty())
        item->setExpanded(!item->isExpanded());
    else
        emit EntryChosen(target);
}

void ContentsPane::SetContents(BookContents contents) {
    contents_ = std::move(contents);
    clear();
    items_.clear();
    highlighted_ = -1;
    // The last item at each depth, under which deeper entries go.
    std::vector<QTreeWidgetItem*> parents;
    for (size_t i = 0; i < contents_.entries.size(); ++i) {
        const ContentsEntry& entry = contents_.entries[i];
        const auto depth = static_cast<size_t>(std::max(0, entry.depth));
        // Trims the stack to the entry's depth, so its parent is the last entry one level up.
        // Depths 0, 2, 1 give: the depth-2 entry sits under the depth-0 one (stack size 1), and
        // the depth-1 entry also does. Negative depths count as 0.
        parents.resize(std::min(parents.size(), depth));
        QTreeWidgetItem* item =
            parents.empty() ? new QTreeWidgetItem(this) : new QTreeWidgetItem(parents.back());
        item->setText(0, QString::fromStdString(entry.title));
        item->setToolTip(0, QString::fromStdString(entry.title));
        item->setData(0, kEntryRole, static_cast<int>(i));
        // Headings are shown in bold.
        if (entry.target.empty()) {
            QFont font = item->font(0);
            font.setBold(true);
            item->setFont(0, font);
        }
        parents.push_back(item);
        items_.push_back(item);
    }
    if (items_.size() <= kOpenAllUpTo)
        expandAll();
    // Highlights the remembered page against the new table.
    if (!shownPage_.empty())
        ShowPage(shownPage_);
}

void ContentsPane::ShowPage(const std::string& page) {
    shownPage_ = page;
    const std::optional<size_t> entry = EntryOfPage(contents_.entries, page);
    highlighted_ = entry ? static_cast<int>(*entry) : -1;
    if (!entry) {
        clearSelection();
        setCurrentItem(nullptr);
        return;
    }
    QTreeWidgetItem* item = items_[*entry];
    // Opens every ancestor so the highlighted item can be seen.
    for (QTreeWidgetItem* above = item->parent(); above; above = above->parent())
        above->setExpanded(true);
    setCurrentItem(item);
    scrollToItem(item);
}

} // namespace paginor
