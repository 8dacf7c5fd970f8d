// The search window: finds a text in the page on display, match after match, looks through the
// pages of the book's folder for the next one that holds it, and searches the whole book at
// once, listing every page that holds the words typed.
#pragma once

#include "page_search.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QWebEngineFindTextResult;

namespace paginor {

class BookResultList;
class BookResults;
class Dialogs;
class ViewerWindow;

class SearchWindow : public QDialog {
    Q_OBJECT
public:
    // Shown over `viewer` from its find bar, which the window sets up; Ctrl+Shift+F in it
    // searches the whole book.
    SearchWindow(ViewerWindow& viewer, Dialogs& dialogs);

protected:
    void showEvent(QShowEvent* event) override;
    // Escape closes the window as the Close button does.
    void reject() override;
    // In the search of the whole book, Return in the text chooses the current result and the
    // arrow keys move through the results.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Each showing starts from the top of the page on display, with the book's folder to search.
    void StartOver();
    // The buttons: Find, Search All Pages and Close.
    void FindNext();
    void SearchNextPage();
    void CloseSearch();
    // The search of the whole book: the window grows a result list that follows the text.
    void SearchTheBook();
    void OpenForBookSearch();
    void ShowBookResults();
    // Shows the page of a result and selects its first hit, which the Find button then goes on
    // from.
    void ChooseResult(int row);
    // Loads the page and runs the find on it once it has loaded.
    void ShowPageAndFind(const std::string& page);
    // Only the Find button changes its caption and reports a text not found.
    void FindInDocument(bool byFindButton);
    void FoundInDocument(const QWebEngineFindTextResult& result, const QString& text,
                         bool byFindButton);
    void ResetFindStart();

    ViewerWindow& viewer_;
    Dialogs& dialogs_;
    QLineEdit* textEdit_;
    QPushButton* findButton_;
    QPushButton* allPagesButton_;
    QPushButton* closeButton_;
    QLabel* pageLabel_;
    QPushButton* bookButton_;
    BookResults* results_;
    BookResultList* resultList_;
    QLabel* bookStatus_;

    PageSearch pageSearch_;
    // The number of the match the last find reached in the document on display; 0 before the
    // first. Chromium's find starts over at the top by itself: a match at or before this one
    // means the end was passed.
    int lastMatch_ = 0;
    // The find that waits for the page Search All Pages, or a result, asked for last.
    QMetaObject::Connection findOnLoad_;
    bool searchingBook_ = false;
    // The first hit of the result chosen last, which the page's find looks for until the text
    // changes; empty: the find looks for the text.
    QString resultHit_;
};

} // namespace paginor
