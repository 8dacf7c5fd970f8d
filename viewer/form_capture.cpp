#include "form_capture.h"

#include "book_page.h"
#include "viewer_files.h"

#include <QUrl>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace paginor {

namespace {

// One result as it travels in the address: name and value percent-encoded, so that a value
// holding '&', '#', '=' or a line break arrives whole.
std::string FormResult(const QString& name, const QString& value) {
    return (QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value)).toStdString();
}

// The document an address names, whatever query a form gives it.
QUrl DocumentOf(const QUrl& url) {
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
}

} // namespace

FormCapture::FormCapture(BookPage* page, Handler handler)
    : QObject(page), page_(page), handler_(std::move(handler)), channel_(new QWebChannel(this)) {
    channel_->registerObject("paginorForms", this);
    // Apart from the page's own scripts, which can neither see nor call the channel.
    page->setWebChannel(channel_, QWebEngineScript::ApplicationWorld);
    QWebEngineScript script;
    script.setName("form-capture");
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(QString::fromStdString(ResourceBytes(":/qtwebchannel/qwebchannel.js") +
                                                ResourceBytes(":/viewer/form_capture.js")));
    page->scripts().insert(script);
    // After the page has dealt with the navigation it refused.
    connect(page, &BookPage::FormSubmissionRefused, this, &FormCapture::SubmittedByScript,
            Qt::QueuedConnection);
}

// The script gathered the form's results just before the page asked to navigate; a form whose
// address is not the one refused is not the form sent.
void FormCapture::SubmittedByScript(const QUrl& address) {
    page_->runJavaScript("paginorTakeGatheredForm()", QWebEngineScript::ApplicationWorld,
                         [this, address](const QVariant& result) {
                             const QVariantMap form = result.toMap();
                             if (form.isEmpty() || DocumentOf(QUrl(form["address"].toString())) !=
                                                       DocumentOf(address))
                                 return;
                             Submitted(form["action"].toString(), form["address"].toString(),
                                       form["names"].toStringList(), form["values"].toStringList());
                         });
}

void FormCapture::Submitted(const QString& action, const QString& address, const QStringList& names,
                            const QStringList& values) {
    std::vector<std::string> results;
    for (qsizetype i = 0; i < names.size() && i < values.size(); ++i)
        results.push_back(FormResult(names[i], values[i]));
    handler_(action.toStdString(), address.toStdString(), results);
}

} // namespace paginor
