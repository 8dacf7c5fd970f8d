// The window's commands on the page on display and its search and about windows, and the way
// submitted forms leave the viewer.
#include "book_scheme.h"
#include "dialogs.h"
#include "explorer_button.h"
#include "form_capture.h"
#include "form_submission.h"
#include "line_cipher.h"
#include "page_guard.h"
#include "viewer_files.h"
#include "viewer_window.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QPrintDialog>
#include <QStandardPaths>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace paginor {

namespace {

constexpr char kOpenFilter[] = "HTML,HTM,TXT Files (*.html *.htm *.txt);;Text Files (*.txt);;"
                               "Image Files (*.gif *.jpg *.jpeg *.bmp);;All Files (*)";

// The about box's heading, kept enciphered like the author's contact text beneath it.
constexpr std::string_view kAboutHeading =
    "\xbb\xa8\xa5\xa1\x99\x9c\x96\xec\xa4\xdd\xa9\x99\x9d\x9d\xe9\x95\x9e\xa2\x95\xa4\x98\xec\xd6"
    "\xdc\xdb\xd7";

// The addresses of the top document and of every frame within it, at any depth.
constexpr char kDocumentsScript[] =
    "(function addresses(w) {"
    "  var list = [w.location.href];"
    "  for (var i = 0; i < w.frames.length; ++i) {"
    "    try { list = list.concat(addresses(w.frames[i])); } catch (e) {}"
    "  }"
    "  return list;"
    "})(window)";

QString ReadersFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

void ViewerWindow::ConnectCommands() {
    connect(menuCommands_[OpenCommand], &QAction::triggered, this, &ViewerWindow::OpenFile);
    connect(menuCommands_[HomeCommand], &QAction::triggered, this, &ViewerWindow::GoHome);
    connect(menuCommands_[SearchCommand], &QAction::triggered, this, &ViewerWindow::ShowFindBar);
    connect(menuCommands_[PrintCommand], &QAction::triggered, this, &ViewerWindow::Print);
    connect(menuCommands_[SelectAllCommand], &QAction::triggered, this, &ViewerWindow::SelectAll);
    connect(menuCommands_[CopyCommand], &QAction::triggered, this, &ViewerWindow::CopyToClipboard);
    connect(menuCommands_[AboutCommand], &QAction::triggered, this, &ViewerWindow::ShowAbout);
    connect(aboutMenu_->actions().constFirst(), &QAction::triggered, this,
            &ViewerWindow::ShowAbout);
    connect(panelButtons_[OpenButton], &QAbstractButton::clicked, this, &ViewerWindow::OpenFile);
    connect(panelButtons_[HomeButton], &QAbstractButton::clicked, this, &ViewerWindow::GoHome);
    connect(panelButtons_[SearchButton], &QAbstractButton::clicked, this,
            &ViewerWindow::ShowFindBar);
    connect(panelButtons_[PrintButton], &QAbstractButton::clicked, this,
            &ViewerWindow::PrintIfPagesAllow);

    pageGuard_ =
        new PageGuard([this](const std::vector<std::string>& files) { TakeDroppedFiles(files); },
                      // Chromium's own keys too keep to the book's menu.
                      [this] { return config_.selectAllowed && pageMenu_ == fullMenu_; }, this);
    pageGuard_->WatchWindow(this);
    pageGuard_->WatchPageDisplay(pageView_);
    // Lives with the page.
    new FormCapture(bookPage_, [this](const std::string& action, const std::string& address,
                                      const std::vector<std::string>& results) {
        SubmitForm(action, address, results);
    });

    openDialog_ = [this]() -> std::optional<std::string> {
        // The reader's files, not the book's private folder.
        const QString chosen =
            QFileDialog::getOpenFileName(this, "Open", ReadersFolder(), kOpenFilter);
        if (chosen.isEmpty())
            return std::nullopt;
        return chosen.toStdString();
    };
    printDialog_ = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        // The whole document is printed, whatever pages are asked for.
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        return dialog.exec() == QDialog::Accepted;
    };
}

const std::string& ViewerWindow::ServerRoot() const {
    return bookScheme_->ServerRoot();
}

std::string ViewerWindow::CurrentDocument() const {
    const QUrl url = pageView_->url();
    const std::string path = BookPath(url);
    if (path.empty())
        return path;
    // The file the page display was given for it.
    return bookScheme_->FindBookFile(url).value_or(path);
}

void ViewerWindow::DocumentsOnDisplay(
    std::function<void(const std::vector<std::string>&)> then) const {
    const auto told = [this, then = std::move(then)](const QVariant& addresses) {
        std::vector<std::string> documents;
        for (const QVariant& address : addresses.toList()) {
            const QUrl url(address.toString());
            const std::string path = BookPath(url);
            if (!path.empty())
                documents.push_back(bookScheme_->FindBookFile(url).value_or(path));
        }
        if (documents.empty())
            documents.push_back(CurrentDocument());
        then(documents);
    };
    pageView_->page()->runJavaScript(kDocumentsScript, QWebEngineScript::ApplicationWorld, told);
}

QWebEnginePage* ViewerWindow::DisplayPage() const {
    return pageView_->page();
}

void ViewerWindow::LoadPageFile(const std::string& path) {
    pageView_->setUrl(BookUrl(AbsolutePath(path)));
}

// The pop-up menu's Back follows the button, as the history does it.
void ViewerWindow::EnableBackButton() {
    panelButtons_[BackButton]->setEnabled(true);
    menuCommands_[BackCommand]->setEnabled(config_.buttons[BackButton].shown);
}

bool ViewerWindow::SearchAllowed() const {
    return menuCommands_[SearchCommand]->isEnabled();
}

void ViewerWindow::ShowSearchWindow() {
    if (searchWindow_)
        searchWindow_->show();
}

void ViewerWindow::SelectAll() {
    if (config_.selectAllowed)
        pageView_->page()->triggerAction(QWebEnginePage::SelectAll);
}

void ViewerWindow::CopyToClipboard() {
    if (config_.selectAllowed)
        pageView_->page()->triggerAction(QWebEnginePage::Copy);
}

void ViewerWindow::ShowAbout() {
    dialogs_.Message(MessageKind::Information, "Information",
                     DecipherLine(kAboutHeading) + "\r\r" + DecipherLine(config_.contactText));
}

// A form for a page of the book shows that page with the results as its query, whatever the
// form's method; the page reads them as it would on a web server. The page's own script brings
// such forms here only when it sends one itself (the reader's go straight to their frame).
void ViewerWindow::SubmitForm(const std::string& action, const std::string& address,
                              const std::vector<std::string>& results) {
    QUrl page(QString::fromStdString(address));
    if (page.scheme() == BookScheme) {
        std::string query;
        for (const std::string& result : results)
            query += (query.empty() ? "" : "&") + result;
        page.setQuery(QString::fromStdString(query));
        pageView_->setUrl(page);
        return;
    }
    // Tolerant: the spaces that join a mail body's results travel as %20.
    const QUrl url(QString::fromStdString(FormSubmissionUrl(action, results)), QUrl::TolerantMode);
    if (ReaderAskedToLeave(url))
        OpenOnDesktop(url);
}

} // namespace paginor
