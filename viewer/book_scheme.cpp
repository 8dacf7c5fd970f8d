#include "book_scheme.h"

#include "file_kinds.h"

#include <QBuffer>
#include <QFile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace paginor {

namespace {

std::string DocumentKey(const QUrl& url) {
    return url.adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded).toStdString();
}

PageAddress AddressOf(const QUrl& url) {
    return {url.host().toStdString(), url.path(QUrl::FullyDecoded).toStdString()};
}

bool SameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port() == b.port();
}

} // namespace

void RegisterBookScheme() {
    QWebEngineUrlScheme scheme(BookScheme);
    // Hosts make origins: a script reads only files of its own page's host.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

PageOrigins& BookOrigins() {
    static PageOrigins origins;
    return origins;
}

QUrl BookUrl(const std::string& absolutePath) {
    const std::optional<PageAddress> address = BookOrigins().AddressOf(absolutePath);
    if (!address)
        return {};
    QUrl url;
    url.setScheme(BookScheme);
    url.setHost(QString::fromStdString(address->host));
    url.setPath(QString::fromStdString(address->path));
    return url;
}

std::string BookPath(const QUrl& url) {
    if (url.scheme() != BookScheme)
        return {};
    return BookOrigins().PathOf(AddressOf(url)).value_or("");
}

PageRequestWatch::PageRequestWatch(BookSchemeHandler* scheme, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent), scheme_(scheme) {}

void PageRequestWatch::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const QUrl url = info.requestUrl();
    if (url.isLocalFile()) {
        info.block(true);
        return;
    }
    const QWebEngineUrlRequestInfo::ResourceType type = info.resourceType();
    if (url.scheme() == BookScheme && (type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame ||
                                       type == QWebEngineUrlRequestInfo::ResourceTypeSubFrame))
        scheme_->ExpectDocumentRequest(url);
}

BookSchemeHandler::BookSchemeHandler(PageReader readPage, MissingPage missingPage, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), readPage_(std::move(readPage)),
      missingPage_(std::move(missingPage)) {}

void BookSchemeHandler::SetBookFolder(const std::string& folder) {
    BookOrigins().SetBookFolder(folder);
}

void BookSchemeHandler::AllowFolder(const std::string& folder) {
    BookOrigins().AddFolder(folder);
}

std::optional<std::string> BookSchemeHandler::FindBookFile(const QUrl& url) const {
    if (url.scheme() != BookScheme)
        return std::nullopt;
    return BookOrigins().FindFile(AddressOf(url), serverRoot_, awaitFile_);
}

void BookSchemeHandler::ExpectHistoryStep(const QUrl& url) {
    historySteps_.insert(DocumentKey(url));
}

void BookSchemeHandler::ExpectFreshLoads() {
    historySteps_.clear();
}

void BookSchemeHandler::ExpectDocumentRequest(const QUrl& url) {
    documentRequests_.insert(DocumentKey(url));
}

bool BookSchemeHandler::TakeDocumentRequest(const QUrl& url) {
    const auto request = documentRequests_.find(DocumentKey(url));
    if (request == documentRequests_.end())
        return false;
    documentRequests_.erase(request);
    return true;
}

// The reader may show a modal prompt. Chromium runs none of its own work inside that prompt's
// event loop, so no other request comes in before this one is answered.
// A document that cannot be shown is told to the reader, and its load is given up as if
// stopped: the view keeps the page it had instead of showing an error page of its own.
void BookSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    if (closed_) {
        job->fail(QWebEngineUrlRequestJob::RequestAborted);
        return;
    }
    const QUrl url = job->requestUrl();
    const bool document = TakeDocumentRequest(url);
    // The files of a folder the reader opened go to its own pages, and to the frames the reader
    // is shown; never to what a page of another origin reads or embeds.
    if (url.host() != BookPagesHost && !document && !SameOrigin(job->initiator(), url)) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const std::optional<std::string> path = FindBookFile(url);
    if (!path) {
        // A missing picture, style or script, or whatever a script reads, is no news to the
        // reader.
        if (!document) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        const std::string asked = BookPath(url);
        missingPage_(asked.empty() ? url.toString().toStdString() : asked);
        job->fail(QWebEngineUrlRequestJob::RequestAborted);
        return;
    }
    const std::string type = MimeTypeOf(*path);
    if (type != HtmlMimeType) {
        // Pictures, sounds and the like go as they lie, read while Chromium takes them in.
        auto* file = new QFile(QString::fromStdString(*path), job);
        if (!file->open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::RequestFailed);
            return;
        }
        job->reply(QByteArray::fromStdString(type), file);
        return;
    }
    std::string bytes;
    try {
        bytes = DocumentBytes(*path, DocumentKey(url));
    } catch (const std::exception&) {
        job->fail(QWebEngineUrlRequestJob::RequestAborted);
        return;
    }
    auto* body = new QBuffer(job);
    body->setData(QByteArray::fromStdString(bytes));
    job->reply(QByteArray::fromStdString(type), body);
}

std::string BookSchemeHandler::DocumentBytes(const std::string& path, const std::string& key) {
    const auto step = historySteps_.find(key);
    if (step != historySteps_.end()) {
        historySteps_.erase(step);
        const auto served = served_.find(key);
        if (served != served_.end())
            return served->second;
    }
    std::string bytes = readPage_(path);
    served_[key] = bytes;
    return bytes;
}

} // namespace paginor
