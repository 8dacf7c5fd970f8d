#include "search_window.h"

#include "book_scheme.h"
#include "dialogs.h"
#include "viewer_files.h"
#include "viewer_window.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QWebEngineFindTextResult>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace paginor {

namespace {

constexpr QSize kDesignSize(450, 121);
constexpr int kTop = 150;
// Wide enough for every caption the buttons take.
constexpr int kButtonWidth = 120;

// Every frame's selection goes, so that the next find starts at the top.
constexpr char kClearSelections[] =
    "(function clear(w) {"
    "  try { w.getSelection().removeAllRanges(); } catch (e) {}"
    "  for (var i = 0; i < w.frames.length; ++i) clear(w.frames[i]);"
    "})(window.top);";

} // namespace

SearchWindow::SearchWindow(ViewerWindow& viewer, Dialogs& dialogs)
    : QDialog(&viewer, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), viewer_(viewer),
      dialogs_(dialogs), textEdit_(new QLineEdit(this)), findButton_(new QPushButton("Find", this)),
      allPagesButton_(new QPushButton("Search All Pages", this)),
      closeButton_(new QPushButton("Close", this)), pageLabel_(new QLabel(this)) {
    setObjectName("Form2");
    setWindowTitle("Search For...");
    setFixedSize(kDesignSize);
    // While it is open, the main window takes no input.
    setWindowModality(Qt::ApplicationModal);
    textEdit_->setObjectName("Edit1");
    findButton_->setObjectName("Button1");
    allPagesButton_->setObjectName("Button2");
    closeButton_->setObjectName("Button3");
    pageLabel_->setObjectName("Label1");
    findButton_->setDefault(true);
    for (QPushButton* button : {findButton_, allPagesButton_, closeButton_})
        button->setFixedWidth(kButtonWidth);

    auto* layout = new QGridLayout(this);
    layout->addWidget(textEdit_, 0, 0);
    layout->addWidget(pageLabel_, 1, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(findButton_, 0, 1);
    layout->addWidget(allPagesButton_, 1, 1);
    layout->addWidget(closeButton_, 2, 1);
    layout->setColumnStretch(0, 1);

    connect(findButton_, &QPushButton::clicked, this, &SearchWindow::FindNext);
    connect(allPagesButton_, &QPushButton::clicked, this, &SearchWindow::SearchNextPage);
    connect(closeButton_, &QPushButton::clicked, this, &SearchWindow::CloseSearch);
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

void SearchWindow::StartOver() {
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
    // The find waits for the page; a text only in its markup selects nothing, and says nothing.
    // A page found before, whose load this one cuts short, is not searched.
    const std::string page = AbsolutePath(pageSearch_.searchFolder + *found);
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
    allPagesButton_->setText("Next File");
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
    const QString text = textEdit_->text();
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
