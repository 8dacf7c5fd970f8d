// Printing the page on display, as far as the book allows it.
#include "dialogs.h"
#include "files.h"
#include "page_filter.h"
#include "print_layout.h"
#include "viewer_window.h"

#include <QWebEngineView>

namespace paginor {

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
            for (const std::string& document : documents) {
                if (!PagePrintAllowed(document)) {
                    dialogs_.Message(MessageKind::Information, "Information",
                                     "Printing not allowed for this Page.");
                    return;
                }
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

void ViewerWindow::PrintView() {
    // Chromium prints one document at a time.
    if (printer_)
        return;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageMargins(PrintMarginsMillimetres, QPageLayout::Millimeter);
    if (!printDialog_(*printer))
        return;
    printer->setPrintRange(QPrinter::AllPages);
    printer->setPageRanges(QPageRanges());
    printer_ = std::move(printer);
    pageView_->print(printer_.get());
}

} // namespace paginor
