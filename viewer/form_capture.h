// Forms submitted in the page display, on any page or frame, reach the viewer instead of
// leaving through Chromium: a script in every document stops the submission and reports the
// form's action and results over a web channel. A form sent by a page's own script, which the
// script cannot stop, is refused by the page and its results taken from the script afterwards.
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

class QUrl;
class QWebChannel;

namespace paginor {

class BookPage;

class FormCapture : public QObject {
    Q_OBJECT
public:
    // The action as the form gave it, the address it resolves to in its page, and the results
    // as "name=value" (each percent-encoded) in document order.
    using Handler = std::function<void(const std::string& action, const std::string& address,
                                       const std::vector<std::string>& results)>;

    FormCapture(BookPage* page, Handler handler);

    // Called by the script with the names and values of the controls a browser would send.
    Q_INVOKABLE void Submitted(const QString& action, const QString& address,
                               const QStringList& names, const QStringList& values);

private:
    void SubmittedByScript(const QUrl& address);

    BookPage* page_;
    Handler handler_;
    QWebChannel* channel_;
};

} // namespace paginor
