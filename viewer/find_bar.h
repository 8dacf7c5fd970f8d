// The find in the page on display, as a bar below it that leaves the page usable: the text,
// the previous and next match, how many there are, and the way to the search window's
// searches through the book's pages.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;
class QWebEnginePage;
class QWebEngineFindTextResult;

namespace paginor {

class FindBar : public QWidget {
    Q_OBJECT
public:
    FindBar(QWebEnginePage* page, QWidget* parent);

    // Shows the bar with its text selected for typing.
    void Open();
    // Hides it; the match in view stays selected.
    void Close();
    // The next or previous match; opens the bar when it has no text yet.
    void FindNext();
    void FindPrevious();
    // Looks for `text` from the top of the page, as typed into the bar.
    void FindText(const QString& text);

signals:
    // The reader wants the search window (its searches through the book's pages).
    void SearchWindowWanted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Find(bool backward);
    void ShowCount(const QWebEngineFindTextResult& result);

    QWebEnginePage* page_;
    QLineEdit* text_;
    QToolButton* previousButton_;
    QToolButton* nextButton_;
    QLabel* count_;
    QToolButton* searchWindowButton_;
    QToolButton* closeButton_;
};

} // namespace paginor
