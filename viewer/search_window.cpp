#include "search_window.h"

#include "book_results.h"
#include "book_scheme.h"
#include "book_search.h"
#include "dialogs.h"
#include "text.h"
#include "viewer_files.h"
#include "viewer_window.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QWebEngineFindTextResult>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <algorithm>

namespace paginor {

namespace {

constexpr QSize kDesignSize(450, 121);
// With the results of a search of the whole book.
constexpr QSize kBookSearchSize(700, 600);
constexpr int kTop = 150;
// Wide enough for every caption the buttons take, in the design's font.
constexpr int kButtonWidth = 120;
// Every caption a button of the window takes at some time.
constexpr const char* kButtonCaptions[] = {"Find",           "Find Next", "Search All Pages",
                                           "Find in Files",  "Next File", "Close",
                                           "Search the Book"};

// Every frame's selection goes, so that the next find starts at the top.
constexpr char kClearSelections[] =
    "(function clear(w) {"
    "  try { w.getSelection().removeAllRanges(); } catch (e) {}"
    "  for (var i = 0; i < w.frames.length; ++i) clear(w.frames[i]);"
    "})(window.top);";

QString BookStatus(const std::string& query, int found, size_t pages) {
    if (SearchWords(query).empty())
        return QString("Type words to list every page of the book that holds them (%1 pages).")
            .arg(pages);
    if (found == 0)
        return "No page holds every word typed.";
    if (found == 1)
        return "1 page holds every word typed.";
    return QString("%1 pages hold every word typed, the best matches first.").arg(found);
}

} // namespace

SearchWindow::SearchWindow(ViewerWindow& viewer, Dialogs& dialogs)
    : QDialog(&viewer, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), viewer_(viewer),
      dialogs_(dialogs), textEdit_(new QLineEdit(this)), findButton_(new QPushButton("Find", this)),
      allPagesButton_(new QPushButton("Search All Pages", this)),
      closeButton_(new QPushButton("Close", this)), pageLabel_(new QLabel(this)),
      bookButton_(new QPushButton("Search the Book", this)),
      results_(new BookResults(viewer.BookFolder(), viewer.ExtractionFolder(), this)),
      resultList_(new BookResultList(this)), bookStatus_(new QLabel(this)) {
    setObjectName("Form2");
    setWindowTitle("Search For...");
    // While it is open, the main window takes no input.
    setWindowModality(Qt::ApplicationModal);
    textEdit_->setObjectName("Edit1");
    findButton_->setObjectName("Button1");
    allPagesButton_->setObjectName("Button2");
    closeButton_->setObjectName("Button3");
    pageLabel_->setObjectName("Label1");
    bookButton_->setObjectName("Button4");
    resultList_->setObjectName("BookResults");
    bookStatus_->setObjectName("BookSearchStatus");
    findButton_->setDefault(true);
    // A larger font than the design's widens the buttons, and the window with them, rather than
    // clipping their captions.
    int buttonWidth = kButtonWidth;
    for (const char* caption : kButtonCaptions)
        buttonWidth = std::max(buttonWidth, QPushButton(caption).sizeHint().width());
    for (QPushButton* button : {findButton_, allPagesButton_, closeButton_, bookButton_})
        button->setFixedWidth(buttonWidth);
    resultList_->setModel(results_);
    bookStatus_->setWordWrap(true);

    auto* layout = new QGridLayout(this);
    layout->addWidget(textEdit_, 0, 0);
    layout->addWidget(pageLabel_, 1, 0, Qt::AlignTop);
    layout->addWidget(bookButton_, 2, 0, Qt::AlignLeft);
    layout->addWidget(findButton_, 0, 1);
    layout->addWidget(allPagesButton_, 1, 1);
    layout->addWidget(closeButton_, 2, 1);
    layout->addWidget(bookStatus_, 3, 0, 1, 2);
    layout->addWidget(resultList_, 4, 0, 1, 2);
    layout->setColumnStretch(0, 1);
    layout->setRowStretch(4, 1);
    bookStatus_->hide();
    resultList_->hide();
    setFixedSize(kDesignSize.expandedTo(layout->minimumSize()));

    connect(findButton_, &QPushButton::clicked, this, &SearchWindow::FindNext);
    connect(allPagesButton_, &QPushButton::clicked, this, &SearchWindow::SearchNextPage);
    connect(closeButton_, &QPushButton::clicked, this, &SearchWindow::CloseSearch);
    connect(bookButton_, &QPushButton::clicked, this, &SearchWindow::SearchTheBook);
    connect(resultList_, &BookResultList::Chosen, this, &SearchWindow::ChooseResult);
    connect(textEdit_, &QLineEdit::textChanged, this, [this] {
        resultHit_.clear();
        ShowBookResults();
    });
    // A text typed before the index was ready is answered once it is.
    connect(&viewer.WholeBookSearch(), &BookSearch::Ready, this, &SearchWindow::ShowBookResults);
    textEdit_->installEventFilter(this);
    // Over the page, the same key opens the search pane beside it.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), this),
            &QShortcut::activated, this, &SearchWindow::OpenForBookSearch);
    viewer.SetSearchWindow(this);
}

void SearchWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        StartOver();
}

void SearchWindow::reject() {
    CloseSearch();
}

bool SearchWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != textEdit_ || !searchingBook_ || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (resultList_->currentIndex().isValid())
            ChooseResult(resultList_->currentIndex().row());
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        QCoreApplication::sendEvent(resultList_, event);
        return true;
    default:
        return false;
    }
}

void SearchWindow::StartOver() {
    // Each showing opens as designed; the search of the whole book is asked for anew.
    searchingBook_ = false;
    resultHit_.clear();
    results_->Clear();
    bookStatus_->hide();
    resultList_->hide();
    setSizeGripEnabled(false);
    setFixedSize(kDesignSize.expandedTo(layout()->minimumSize()));
    pageLabel_->clear();
    const int screenWidth = viewer_.screen()->geometry().width();
    move(screenWidth / 2 - width() / 2, kTop);
    findButton_->setText("Find");
    ResetFindStart();
    pageSearch_ = StartPageSearch(viewer_.ServerRoot(), viewer_.CurrentDocument());
}

void SearchWindow::FindNext() {
    FindInDocument(true);
}

void SearchWindow::SearchNextPage() {
    resultHit_.clear();
    if (pageSearch_.searchFiles.empty()) {
        dialogs_.Message(MessageKind::Information, "Information", "No Files to Search");
        return;
    }
    const std::optional<std::string> found =
        NextPageWithText(pageSearch_, textEdit_->text().toStdString());
    if (!found) {
        dialogs_.Message(MessageKind::Information, "Information", "No more files to search");
        allPagesButton_->setText("Find in Files");
        return;
    }
    pageLabel_->setText(QString::fromStdString(*found));
    ShowPageAndFind(AbsolutePath(pageSearch_.searchFolder + *found));
    allPagesButton_->setText("Next File");
    viewer_.EnableBackButton();
}

// The find waits for the page; a text only in its markup selects nothing, and says nothing.
// A page found before, whose load this one cuts short, is not searched.
void SearchWindow::ShowPageAndFind(const std::string& page) {
    disconnect(findOnLoad_);
    findOnLoad_ = connect(viewer_.DisplayPage(), &QWebEnginePage::loadingChanged, this,
                          [this, page](const QWebEngineLoadingInfo& loading) {
                              if (loading.status() == QWebEngineLoadingInfo::LoadStartedStatus ||
                                  BookPath(loading.url()) != page)
                                  return;
                              disconnect(findOnLoad_);
                              lastMatch_ = 0;
                              FindInDocument(false);
                          });
    viewer_.LoadPageFile(page);
}

void SearchWindow::SearchTheBook() {
    if (!searchingBook_) {
        searchingBook_ = true;
        setMinimumSize(kDesignSize.expandedTo(layout()->minimumSize()));
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setSizeGripEnabled(true);
        resize(kBookSearchSize);
        move(viewer_.screen()->geometry().width() / 2 - width() / 2, kTop);
        bookStatus_->show();
        resultList_->show();
    }
    viewer_.StartBookIndex();
    ShowBookResults();
    textEdit_->setFocus();
    textEdit_->selectAll();
}

void SearchWindow::OpenForBookSearch() {
    if (!viewer_.SearchAllowed())
        return;
    if (!isVisible())
        show();
    SearchTheBook();
}

void SearchWindow::ShowBookResults() {
    if (!searchingBook_)
        return;
    const std::string query = textEdit_->text().toStdString();
    const std::shared_ptr<const BookIndex> index = viewer_.WholeBookSearch().Index();
    if (!index) {
        results_->Clear();
        bookStatus_->setText(SearchWords(query).empty()
                                 ? "Reading the pages of the book for the search\u2026"
                                 : "Reading the pages of the book for the search\u2026 The pages "
                                   "that hold the words follow as soon as it is done.");
        return;
    }
    results_->Show(index, query);
    if (results_->rowCount() > 0)
        resultList_->setCurrentIndex(results_->index(0));
    bookStatus_->setText(BookStatus(query, results_->rowCount(), index->Pages().size()));
}

void SearchWindow::ChooseResult(int row) {
    const std::string page = results_->Path(row);
    resultHit_ = results_->Snippet(row).firstHit;
    pageLabel_->setText(QString::fromStdString(FilePart(page)));
    ShowPageAndFind(page);
    viewer_.EnableBackButton();
}

void SearchWindow::CloseSearch() {
    pageLabel_->clear();
    pageSearch_ = PageSearch();
    // The match in view stays selected.
    viewer_.DisplayPage()->findText(QString());
    QDialog::reject();
}

void SearchWindow::FindInDocument(bool byFindButton) {
    const QString text = resultHit_.isEmpty() ? textEdit_->text() : resultHit_;
    // The answer may come after the window is gone.
    viewer_.DisplayPage()->findText(text, {},
                                    [self = QPointer<SearchWindow>(this), text,
                                     byFindButton](const QWebEngineFindTextResult& result) {
                                        if (self)
                                            self->FoundInDocument(result, text, byFindButton);
                                    });
}

void SearchWindow::FoundInDocument(const QWebEngineFindTextResult& result, const QString& text,
                                   bool byFindButton) {
    const int match = result.activeMatch();
    if (result.numberOfMatches() > 0 && match > lastMatch_) {
        lastMatch_ = match;
        if (byFindButton)
            findButton_->setText("Find Next");
        return;
    }
    if (!byFindButton)
        return;
    dialogs_.Message(MessageKind::Information, "Information",
                     text.toStdString() + " - Text not Found");
    findButton_->setText("Find");
    ResetFindStart();
}

void SearchWindow::ResetFindStart() {
    lastMatch_ = 0;
    QWebEnginePage* page = viewer_.DisplayPage();
    page->findText(QString());
    page->runJavaScript(kClearSelections, QWebEngineScript::ApplicationWorld);
}

} // namespace paginor
