// A printer takes the page as pictures of its sheets: Chromium's PDF of the page is rendered
// sheet by sheet, never finer than the printer can print.
#pragma once

#include <QByteArray>
#include <QList>
#include <functional>

class QPrinter;

namespace paginor {

// The dots per inch to render at: the finest the printer names, but never above 600 (finer
// only costs time and memory), and 300 when it names none.
int PrintDotsPerInch(const QList<int>& printerResolutions);

// Asked with the sheets done and the sheets in all; false stops the work.
using PrintProgress = std::function<bool(int done, int total)>;

// Renders every sheet of `pdf` first, then hands them all to `printer`, so that a stop while
// rendering sends nothing. The sheets fill the paper whole: the PDF carries the margins.
// False when stopped or when the PDF cannot be read.
bool PrintPdfSheets(const QByteArray& pdf, QPrinter& printer, int dotsPerInch,
                    const PrintProgress& progress);

} // namespace paginor
