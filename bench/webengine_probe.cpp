// What a plain Qt WebEngine program takes to show a page from files already on disk, or to write
// it to a PDF: the measure the books' first page and export are held against.
//
//     webengine_probe PAGE.html
//     webengine_probe --export-pdf OUT.pdf PAGE.html

#include <QApplication>
#include <QFile>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <cstring>
#include <iostream>

namespace {

int Usage() {
    std::cerr << "Usage: webengine_probe [--export-pdf OUT.pdf] PAGE.html\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const bool exportPdf = argc == 4 && std::strcmp(argv[1], "--export-pdf") == 0;
    if (argc != 2 && !exportPdf)
        return Usage();
    if (exportPdf) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QUrl page = QUrl::fromLocalFile(QString::fromLocal8Bit(argv[argc - 1]));
    QWebEngineView view;
    // The bench's pages tell of their load by asking 127.0.0.1 for a picture.
    view.settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    if (!exportPdf) {
        view.resize(772, 546);
        view.show();
        view.load(page);
        return QApplication::exec();
    }
    const QString target = QString::fromLocal8Bit(argv[2]);
    int code = 1;
    QObject::connect(view.page(), &QWebEnginePage::loadFinished, [&](bool ok) {
        if (!ok) {
            std::cerr << "webengine_probe: cannot load " << argv[3] << "\n";
            QApplication::quit();
            return;
        }
        const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                 QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
        view.page()->printToPdf(
            [&](const QByteArray& pdf) {
                QFile file(target);
                if (!pdf.isEmpty() && file.open(QIODevice::WriteOnly) &&
                    file.write(pdf) == pdf.size())
                    code = 0;
                else
                    std::cerr << "webengine_probe: cannot write " << argv[2] << "\n";
                QApplication::quit();
            },
            layout);
    });
    view.load(page);
    QApplication::exec();
    return code;
}
