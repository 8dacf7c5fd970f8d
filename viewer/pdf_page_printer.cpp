#include "pdf_page_printer.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>
#include <algorithm>
#include <vector>

namespace paginor {

namespace {

constexpr int kFinestDotsPerInch = 600;
constexpr int kUnnamedDotsPerInch = 300;
constexpr double kPointsPerInch = 72;

// A rendered sheet waits packed: a sheet of text packs to a few per cent of its pixels.
struct PackedSheet {
    QSize size;
    qsizetype bytesPerLine = 0;
    QByteArray pixels;
};

PackedSheet Pack(const QImage& sheet) {
    const QImage rgb = sheet.convertToFormat(QImage::Format_RGB888);
    return {rgb.size(), rgb.bytesPerLine(),
            qCompress(rgb.constBits(), static_cast<qsizetype>(rgb.sizeInBytes()), 1)};
}

} // namespace

int PrintDotsPerInch(const QList<int>& printerResolutions) {
    if (printerResolutions.isEmpty())
        return kUnnamedDotsPerInch;
    return std::min(*std::max_element(printerResolutions.begin(), printerResolutions.end()),
                    kFinestDotsPerInch);
}

bool PrintPdfSheets(const QByteArray& pdf, QPrinter& printer, int dotsPerInch,
                    const PrintProgress& progress) {
    QBuffer bytes;
    bytes.setData(pdf);
    bytes.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&bytes);
    const int sheets = document.pageCount();
    if (document.status() != QPdfDocument::Status::Ready || sheets == 0)
        return false;

    std::vector<PackedSheet> rendered;
    for (int i = 0; i < sheets; ++i) {
        if (!progress(i, 2 * sheets))
            return false;
        const QSizeF points = document.pagePointSize(i);
        rendered.push_back(Pack(document.render(i, (points * dotsPerInch / kPointsPerInch).toSize(),
                                                QPdfDocumentRenderOptions())));
    }

    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (int i = 0; i < sheets; ++i) {
        // Everything is rendered: what is left is quick, and half a job is worse than a whole.
        progress(sheets + i, 2 * sheets);
        if (i > 0)
            printer.newPage();
        PackedSheet& sheet = rendered[i];
        const QByteArray pixels = qUncompress(sheet.pixels);
        sheet.pixels.clear();
        const QImage image(reinterpret_cast<const uchar*>(pixels.constData()), sheet.size.width(),
                           sheet.size.height(), sheet.bytesPerLine, QImage::Format_RGB888);
        painter.drawImage(QRectF(painter.window()), image);
    }
    return painter.end();
}

} // namespace paginor
