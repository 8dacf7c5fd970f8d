// The book's table of contents in the side panel, with the entry of the page on display
// highlighted as the reader moves.
#pragma once

#include "book_contents.h"

#include <QTreeWidget>
#include <string>
#include <vector>

namespace paginor {

class ContentsPane : public QTreeWidget {
    Q_OBJECT
public:
    explicit ContentsPane(QWidget* parent);

    void SetContents(BookContents contents);
    const BookContents& Contents() const { return contents_; }
    // Highlights the entry of `page` (a path with its "#fragment", if any), opening the
    // entries above it; none when the table has none.
    void ShowPage(const std::string& page);
    // The entry highlighted, or -1.
    int HighlightedEntry() const { return highlighted_; }

signals:
    void EntryChosen(const std::string& target);

protected:
    // Return chooses the current entry, as a click does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Choose(QTreeWidgetItem* item);

    BookContents contents_;
    std::vector<QTreeWidgetItem*> items_;
    int highlighted_ = -1;
    std::string shownPage_;
};

} // namespace paginor
