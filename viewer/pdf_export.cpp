#include "pdf_export.h"

#include "console_dialogs.h"
#include "files.h"
#include "page_filter.h"
#include "print_layout.h"
#include "system_dirs.h"
#include "viewer_files.h"
#include "viewer_window.h"

#include <QEventLoop>
#include <QPageLayout>
#include <QPageSize>
#include <QTimer>
#include <QWebEnginePage>
#include <ostream>

namespace paginor {

namespace {

// Long enough for a large page with many pictures on a slow machine.
constexpr int kLoadMilliseconds = 120000;

QPageLayout PrintLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, PrintMarginsMillimetres,
                       QPageLayout::Millimeter);
}

// Nobody is there to answer a page's password: the prompt counts as cancelled, so the page is
// cut where its password comment stands, nothing is saved, and the export refuses it.
class NoReader : public Dialogs {
public:
    explicit NoReader(std::ostream& err) : err_(err) {}

    void Message(MessageKind, const std::string&, const std::string& text) override {
        err_ << text << std::endl;
    }
    bool Question(MessageKind, const std::string&, const std::string&) override { return false; }
    std::optional<std::string> Input(const std::string&, const std::string&, const std::string&,
                                     Echo) override {
        return std::nullopt;
    }

private:
    std::ostream& err_;
};

// A page of the book by its name in the book; any other file by its path.
std::string BookName(const std::string& path) {
    const std::string book = TempDirectory();
    return path.rfind(book, 0) == 0 ? path.substr(book.size()) : path;
}

// Runs the loop until something quits it, or the time is up.
void Run(QEventLoop& loop) {
    QTimer::singleShot(kLoadMilliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int ExportPdf(const std::string& archiveFile, const std::string& pdfFile,
              const std::optional<std::string>& file, std::istream& in, std::ostream& err) {
    // Named from where the command was given, before start-up moves to the book's folder.
    const std::string target = AbsolutePath(pdfFile);
    // Refused before the book is unpacked, as writing the PDF would refuse it at the end.
    if (const std::optional<std::string> kind = SpecialFileKind(target)) {
        err << "Nothing exported: " << target << " is " << *kind << ", not a regular file."
            << std::endl;
        return 1;
    }
    ConsoleDialogs dialogs(in, err, false);
    NoReader noReader(err);
    ViewerStart start{archiveFile, file};
    start.pagePasswordDialogs = &noReader;
    start.sounds = false;
    start.onePage = true;
    ViewerWindow window(dialogs, std::move(start));
    if (window.BookRefused()) {
        err << "Nothing exported: the book cannot be opened." << std::endl;
        return 1;
    }
    if (window.PasswordFailed()) {
        err << "Nothing exported: the password is wrong." << std::endl;
        return 1;
    }
    if (!window.PrintingAllowed()) {
        err << "Nothing exported: this book does not allow printing." << std::endl;
        return 1;
    }
    if (!window.FileShown()) {
        err << "Nothing exported: there is no page to show." << std::endl;
        return 1;
    }

    QWebEnginePage* page = window.DisplayPage();
    QEventLoop loading;
    bool loaded = false;
    QObject::connect(page, &QWebEnginePage::loadFinished, &loading, [&](bool ok) {
        loaded = ok;
        loading.quit();
    });
    Run(loading);
    if (!loaded) {
        err << "Nothing exported: the page " << window.CurrentFile() << " could not be shown."
            << std::endl;
        return 1;
    }
    if (!window.CurrentFileIntact()) {
        err << "Nothing exported: the page " << window.CurrentFile() << " is damaged." << std::endl;
        return 1;
    }
    if (!window.PagesCutAtPassword().empty()) {
        err << "Nothing exported: the page " << BookName(window.PagesCutAtPassword().front())
            << " stops at its password, and no one is there to type it." << std::endl;
        return 1;
    }
    // As the Print button does: no page on display, whole or as a frame, may forbid printing.
    std::optional<std::string> forbidding;
    bool asked = false;
    bool unreadable = false;
    QEventLoop asking;
    window.DocumentsOnDisplay([&](const std::vector<std::string>& documents) {
        try {
            forbidding = FirstPageForbiddingPrint(documents);
        } catch (const FileError& error) {
            err << error.what() << std::endl;
            unreadable = true;
        }
        asked = true;
        asking.quit();
    });
    if (!asked)
        Run(asking);
    if (!asked || unreadable)
        return 1;
    if (forbidding) {
        err << "Nothing exported: printing is not allowed for the page " << BookName(*forbidding)
            << "." << std::endl;
        return 1;
    }
    // Written here rather than by Chromium, which would make the file readable by its owner
    // alone.
    QEventLoop printing;
    QByteArray pdf;
    page->printToPdf(
        [&](const QByteArray& result) {
            pdf = result;
            printing.quit();
        },
        PrintLayout());
    Run(printing);
    if (pdf.isEmpty()) {
        err << "Nothing exported: the page " << window.CurrentFile() << " could not be printed."
            << std::endl;
        return 1;
    }
    try {
        ReplaceFileAtomically(target, pdf.toStdString());
    } catch (const FileError& error) {
        err << error.what() << std::endl;
        return 1;
    }
    // The page came out whole, but whoever runs the export learns that what it loaded of the
    // book did not; the rest of the book is not waited for.
    if (!window.BookIntact()) {
        err << "The page was exported, but the book is damaged." << std::endl;
        return 1;
    }
    return 0;
}

} // namespace paginor
