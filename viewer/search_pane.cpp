#include "search_pane.h"

#include "book_results.h"
#include "book_search.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace paginor {

namespace {

QString StatusText(const BookIndex& index, const std::string& query, int found) {
    if (SearchWords(query).empty())
        return QString("Type words to list every page of the book that holds them (%1 pages).")
            .arg(index.Pages().size());
    if (found > 0)
        return found == 1 ? QString("1 page") : QString("%1 pages, the best first").arg(found);
    const std::vector<std::string> suggestions = index.Suggestions(query);
    if (suggestions.empty())
        return "No page holds every word typed.";
    QStringList links;
    for (const std::string& suggestion : suggestions) {
        const QString text = QString::fromStdString(suggestion).toHtmlEscaped();
        links << QString("<a href=\"%1\">%1</a>").arg(text);
    }
    return "No page holds every word typed. Did you mean " + links.join(", ") + "?";
}

} // namespace

SearchPane::SearchPane(BookSearch& search, const std::string& bookFolder,
                       const std::string& extractionFolder, QWidget* parent)
    : QWidget(parent), search_(search), query_(new QLineEdit(this)), status_(new QLabel(this)),
      results_(new BookResults(bookFolder, extractionFolder, this)),
      list_(new BookResultList(this)) {
    setObjectName("SearchPane");
    query_->setObjectName("SearchQuery");
    query_->setPlaceholderText("Search the book");
    query_->setClearButtonEnabled(true);
    status_->setObjectName("SearchStatus");
    status_->setWordWrap(true);
    status_->setTextFormat(Qt::RichText);
    list_->setObjectName("SearchResults");
    list_->setModel(results_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(query_);
    layout->addWidget(status_);
    layout->addWidget(list_, 1);
    query_->installEventFilter(this);
    connect(query_, &QLineEdit::textChanged, this, &SearchPane::ShowResults);
    connect(&search_, &BookSearch::Ready, this, &SearchPane::ShowResults);
    connect(list_, &BookResultList::Chosen, this, &SearchPane::Choose);
    connect(status_, &QLabel::linkActivated, this, &SearchPane::SetQuery);
}

void SearchPane::FocusQuery() {
    emit IndexWanted();
    ShowResults();
    query_->setFocus();
    query_->selectAll();
}

void SearchPane::SetQuery(const QString& query) {
    query_->setText(query);
    query_->setFocus();
}

QString SearchPane::Status() const {
    return status_->text();
}

bool SearchPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched != query_ || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (list_->currentIndex().isValid())
            Choose(list_->currentIndex().row());
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        QCoreApplication::sendEvent(list_, event);
        return true;
    default:
        return false;
    }
}

void SearchPane::ShowResults() {
    const std::string query = query_->text().toStdString();
    const std::shared_ptr<const BookIndex> index = search_.Index();
    if (!index) {
        results_->Clear();
        status_->setText("Reading the pages of the book for the search\u2026");
        if (!SearchWords(query).empty())
            emit IndexWanted();
        return;
    }
    results_->Show(index, query);
    if (results_->rowCount() > 0)
        list_->setCurrentIndex(results_->index(0));
    status_->setText(StatusText(*index, query, results_->rowCount()));
}

void SearchPane::Choose(int row) {
    emit ResultChosen(results_->Path(row), results_->Snippet(row).firstHit);
}

} // namespace paginor
