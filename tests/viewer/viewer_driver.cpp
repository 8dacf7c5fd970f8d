#include "viewer_driver.h"

#include "viewer_window.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace paginor::test {

QWebEngineView* PageView(ViewerWindow& form) {
    return form.findChild<QWebEngineView*>("FrameViewer1");
}

bool WaitForLoad(ViewerWindow& form) {
    QSignalSpy loaded(PageView(form), &QWebEngineView::loadFinished);
    return loaded.wait(kLoadMilliseconds) && loaded.first().first().toBool();
}

std::string RunJavaScript(ViewerWindow& form, const QString& script) {
    QString result;
    bool done = false;
    PageView(form)->page()->runJavaScript(script, [&](const QVariant& value) {
        result = value.toString();
        done = true;
    });
    WaitUntil([&] { return done; });
    return result.toStdString();
}

bool WaitUntil(const std::function<bool()>& done, int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void ClickElement(ViewerWindow& form, const QString& element) {
    // The middle of the element's first box (a link may wrap) in the view, through the frames
    // that hold it.
    const QStringList at =
        QString::fromStdString(
            RunJavaScript(form, "(function () { var e = " + element +
                                    "; e.scrollIntoView({block: 'center'});"
                                    " var r = e.getClientRects()[0];"
                                    " var x = r.left + r.width / 2, y = r.top + r.height / 2;"
                                    " for (var w = e.ownerDocument.defaultView; w.frameElement;"
                                    "      w = w.parent) {"
                                    "   var f = w.frameElement.getBoundingClientRect();"
                                    "   x += f.left + w.frameElement.clientLeft;"
                                    "   y += f.top + w.frameElement.clientTop; }"
                                    " return Math.round(x) + ',' + Math.round(y); })()"))
            .split(',');
    QWidget* surface = PageView(form)->focusProxy();
    QTest::mouseClick(surface, Qt::LeftButton, {},
                      QPoint(at.value(0).toInt(), at.value(1).toInt()));
}

QStringList FilesIn(const std::string& dir) {
    return QDir(QString::fromStdString(dir))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace paginor::test
