// The result list of a search of the whole book: for each page found its title (or file name),
// where it lies in the book, and the text around its first hit with the hits marked.
#pragma once

#include "book_index.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace paginor {

class BookResults : public QAbstractListModel {
    Q_OBJECT
public:
    struct Shown {
        QString text;
        // Start and length of each hit in `text`.
        QList<QPair<int, int>> marks;
        // The first hit as the page writes it.
        QString firstHit;
    };

    // Locations are given below `bookFolder`, the folder of the book's start page; a page
    // outside it below `extractionFolder`.
    BookResults(std::string bookFolder, std::string extractionFolder, QObject* parent);

    // The pages of `index` that hold the words of `query`, best first.
    void Show(std::shared_ptr<const BookIndex> index, const std::string& query);
    void Clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    // The title (or file name) for display, the path as a tool tip.
    QVariant data(const QModelIndex& index, int role) const override;

    QString Title(int row) const;
    QString Location(int row) const;
    std::string Path(int row) const;
    // Made when the row is first shown: a long list costs only the rows on screen.
    const Shown& Snippet(int row) const;

private:
    std::string bookFolder_;
    std::string extractionFolder_;
    std::shared_ptr<const BookIndex> index_;
    std::string query_;
    std::vector<SearchHit> hits_;
    mutable std::vector<std::optional<Shown>> snippets_;
};

// Paints a result in three parts: title, location, and two lines of its snippet.
class BookResultDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Return and Enter choose the current result here instead of pressing the window's default
// button.
class BookResultList : public QListView {
    Q_OBJECT
public:
    explicit BookResultList(QWidget* parent);

signals:
    void Chosen(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace paginor
