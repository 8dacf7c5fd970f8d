// Printing the page on display, as far as the book allows it.
#include "dialogs.h"
#include "files.h"
#include "page_filter.h"
#include "pdf_page_printer.h"
#include "print_layout.h"
#include "viewer_window.h"

#include <QPrinterInfo>
#include <QProgressDialog>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>

namespace paginor {

namespace {

// Short work passes without a box.
constexpr int kProgressDelayMilliseconds = 800;

// The page's title as a file name (the dialog drops whatever follows its last '.'), or nothing
// for a page that has none.
QString PrintedFileName(QString title) {
    title = title.simplified();
    if (title.isEmpty() || title.startsWith("book:"))
        return {};
    title.replace('/', '-');
    return title + ".pdf";
}

} // namespace

void ViewerWindow::Print() {
    if (PrintingDisabled())
        return;
    PrintView();
}

// Only the button looks into the pages for the author's no-print comment: into every page on
// display, since a frameset prints with all of its frames.
void ViewerWindow::PrintIfPagesAllow() {
    if (PrintingDisabled() || pagePrintTestRunning_)
        return;
    pagePrintTestRunning_ = true;
    DocumentsOnDisplay([this](const std::vector<std::string>& documents) {
        pagePrintTestRunning_ = false;
        try {
            if (FirstPageForbiddingPrint(documents)) {
                dialogs_.Message(MessageKind::Information, "Information",
                                 "Printing not allowed for this Page.");
                return;
            }
        } catch (const FileError& error) {
            dialogs_.Message(MessageKind::Error, "Error", error.what());
            return;
        }
        PrintView();
    });
}

bool ViewerWindow::PrintingDisabled() {
    if (config_.printingAllowed)
        return false;
    dialogs_.Message(MessageKind::Information, "Information",
                     "Printing has been disabled.\rFor more information contact your supplier.");
    return true;
}

// Chromium writes the page as a PDF with its text, laid out on the chosen paper. A PDF file
// gets it as it is, the way --export-pdf writes one; a printer gets pictures of its sheets.
void ViewerWindow::PrintView() {
    // Chromium prints one document at a time.
    if (printing_)
        return;
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setPageMargins(PrintMarginsMillimetres, QPageLayout::Millimeter);
    // The print dialog suggests a file named after the document, in the reader's home.
    printer->setDocName(PrintedFileName(pageView_->title()));
    if (!printDialog_(*printer))
        return;
    printing_ = true;
    const QString file =
        printer->outputFormat() == QPrinter::PdfFormat ? printer->outputFileName() : QString();
    QPointer<QProgressDialog> progress = new QProgressDialog(
        file.isEmpty() ? QStringLiteral("Preparing the pages for the printer...")
                       : QStringLiteral("Writing %1...").arg(file),
        "Cancel", 0, 0, this);
    progress->setWindowTitle(windowTitle());
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(kProgressDelayMilliseconds);

    // The whole document is printed, whatever pages the dialog asked for.
    pageView_->page()->printToPdf(
        [this, printer, file, progress](const QByteArray& pdf) {
            bool printed = false;
            // Nothing comes when the page goes away with the window.
            if (progress && !progress->wasCanceled() && !pdf.isEmpty()) {
                if (!file.isEmpty()) {
                    try {
                        ReplaceFileAtomically(file.toStdString(), pdf.toStdString());
                        printed = true;
                    } catch (const FileError& error) {
                        dialogs_.Message(MessageKind::Error, "Error", error.what());
                    }
                } else {
                    const QList<int> resolutions =
                        QPrinterInfo::printerInfo(printer->printerName()).supportedResolutions();
                    printed = PrintPdfSheets(pdf, *printer, PrintDotsPerInch(resolutions),
                                             [&progress](int done, int total) {
                                                 progress->setMaximum(total);
                                                 progress->setValue(done);
                                                 return !progress->wasCanceled();
                                             });
                }
            }
            delete progress;
            printing_ = false;
            emit Printed(printed);
        },
        printer->pageLayout());
}

} // namespace paginor
