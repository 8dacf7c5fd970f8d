// The search of the whole book in the side panel, beside the page: a query field and the
// pages that hold its words, best first, each answered as it is typed. A query that finds
// nothing offers the closest words of the book.
#pragma once

#include <QWidget>
#include <string>

class QLabel;
class QLineEdit;

namespace paginor {

class BookResultList;
class BookResults;
class BookSearch;

class SearchPane : public QWidget {
    Q_OBJECT
public:
    // Locations are shown below `bookFolder`, or `extractionFolder` for pages outside it.
    SearchPane(BookSearch& search, const std::string& bookFolder,
               const std::string& extractionFolder, QWidget* parent);

    // Puts the cursor into the query, its text selected.
    void FocusQuery();
    void SetQuery(const QString& query);
    BookResults& Results() const { return *results_; }
    QString Status() const;

signals:
    // Asked for the index before it is built.
    void IndexWanted();
    // The page of a result, and its first hit as the page writes it.
    void ResultChosen(const std::string& page, const QString& firstHit);

protected:
    // Return in the query chooses the current result; the arrow keys move through them.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowResults();
    void Choose(int row);

    BookSearch& search_;
    QLineEdit* query_;
    QLabel* status_;
    BookResults* results_;
    BookResultList* list_;
};

} // namespace paginor
