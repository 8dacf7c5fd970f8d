#include "book_page.h"

#include "book_scheme.h"
#include "fetch_fallback.h"

#include <QWebEngineNewWindowRequest>
#include <QWebEngineScriptCollection>

namespace paginor {

namespace {

// Addresses the display makes of what it already holds stay in it.
bool LeavesTheBook(const QUrl& url) {
    const QString scheme = url.scheme();
    return scheme != BookScheme && scheme != "data" && scheme != "about" && scheme != "blob";
}

} // namespace

BookPage::BookPage(QWebEngineProfile* profile, BookSchemeHandler* scheme, LinkHandler linkClicked,
                   QObject* parent)
    : QWebEnginePage(profile, parent), scheme_(scheme), linkClicked_(std::move(linkClicked)) {
    scripts().insert(FetchFallbackScript());
    // The book has one window: target="_blank" and window.open show their page here.
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) {
                const QUrl url = request.requestedUrl();
                if (!linkClicked_(url, request.isUserInitiated()))
                    load(url);
            });
}

bool BookPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // Forms the reader sends are stopped before they leave; this catches the rest.
    if (type == NavigationTypeFormSubmitted) {
        emit FormSubmissionRefused(url);
        return false;
    }
    if (type == NavigationTypeBackForward)
        scheme_->ExpectHistoryStep(url);
    else
        scheme_->ExpectFreshLoads();
    if (type == NavigationTypeLinkClicked)
        return !linkClicked_(url, true);
    if ((type == NavigationTypeRedirect || type == NavigationTypeOther) && isMainFrame &&
        LeavesTheBook(url))
        return !linkClicked_(url, false);
    return true;
}

} // namespace paginor
