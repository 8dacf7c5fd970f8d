// The page in the book's display: every link the reader follows, in any frame, passes the
// viewer's link rules first, and so does a script's navigation that would take the display out
// of the book; links meant for a new window open in the same view, and no form's answer ever
// loads in it.
#pragma once

#include <QWebEnginePage>
#include <functional>

namespace paginor {

class BookSchemeHandler;

class BookPage : public QWebEnginePage {
    Q_OBJECT
public:
    // Given the link's address, resolved against its page, and whether a click (rather than a
    // script) followed it; true when the link was dealt with outside the view, which then stays
    // where it is.
    using LinkHandler = std::function<bool(const QUrl& url, bool clicked)>;

    BookPage(QWebEngineProfile* profile, BookSchemeHandler* scheme, LinkHandler linkClicked,
             QObject* parent);

signals:
    // A form sent without a submit event (by a page's own script) asked to go to `url`; the view
    // stays where it is.
    void FormSubmissionRefused(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    BookSchemeHandler* scheme_;
    LinkHandler linkClicked_;
};

} // namespace paginor
