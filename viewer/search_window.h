// The search window: finds a text in the page on display, match after match, and looks
// through the pages of the book's folder for the next one that holds it.
#pragma once

#include "page_search.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QWebEngineFindTextResult;

namespace paginor {

class Dialogs;
class ViewerWindow;

class SearchWindow : public QDialog {
    Q_OBJECT
public:
    // Shown over `viewer` by its Search command, which the window sets up.
    SearchWindow(ViewerWindow& viewer, Dialogs& dialogs);

protected:
    void showEvent(QShowEvent* event) override;
    // Escape closes the window as the Close button does.
    void reject() override;

private:
    // Each showing starts from the top of the page on display, with the book's folder to search.
    void StartOver();
    // The buttons: Find, Search All Pages and Close.
    void FindNext();
    void SearchNextPage();
    void CloseSearch();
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

    PageSearch pageSearch_;
    // The number of the match the last find reached in the document on display; 0 before the
    // first. Chromium's find starts over at the top by itself: a match at or before this one
    // means the end was passed.
    int lastMatch_ = 0;
    // The find that waits for the page Search All Pages asked for last.
    QMetaObject::Connection findOnLoad_;
};

} // namespace paginor
