#include "book_scheme.h"

#include "case_lookup.h"
#include "file_kinds.h"

#include <QBuffer>
#include <QFile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <climits>
#include <cstdlib>

namespace paginor {

namespace {

std::string DocumentKey(const QUrl& url) {
    return url.adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded).toStdString();
}

// Real paths, so that neither ".." nor a link leads out of an allowed folder.
std::optional<std::string> RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
        return std::nullopt;
    return std::string(resolved);
}

} // namespace

void RegisterBookScheme() {
    QWebEngineUrlScheme scheme(BookScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // Like file: only local pages may open a book's pages.
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl BookUrl(const std::string& absolutePath) {
    QUrl url;
    url.setScheme(BookScheme);
    url.setPath(QString::fromStdString(absolutePath));
    return url;
}

std::string BookPath(const QUrl& url) {
    return url.scheme() == BookScheme ? url.path(QUrl::FullyDecoded).toStdString() : std::string();
}

void FileUrlBlocker::interceptRequest(QWebEngineUrlRequestInfo& info) {
    if (info.requestUrl().isLocalFile())
        info.block(true);
}

BookSchemeHandler::BookSchemeHandler(PageReader readPage, MissingPage missingPage, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), readPage_(std::move(readPage)),
      missingPage_(std::move(missingPage)) {}

void BookSchemeHandler::AllowFolder(const std::string& folder) {
    if (const std::optional<std::string> real = RealPath(folder))
        allowedFolders_.insert(*real == "/" ? *real : *real + "/");
}

bool BookSchemeHandler::IsAllowed(const std::string& file) const {
    const std::optional<std::string> real = RealPath(file);
    if (!real)
        return false;
    for (const std::string& folder : allowedFolders_)
        if (real->compare(0, folder.size(), folder) == 0)
            return true;
    return false;
}

std::optional<std::string> BookSchemeHandler::FindBookFile(const std::string& path) const {
    const auto find = [this](const std::string& candidate) {
        if (awaitFile_)
            awaitFile_(candidate);
        return FindFileIgnoringCase(candidate);
    };
    std::optional<std::string> found = find(path);
    if (!found && !serverRoot_.empty())
        found = find(serverRoot_ + path);
    if (found && !IsAllowed(*found))
        return std::nullopt;
    return found;
}

void BookSchemeHandler::ExpectHistoryStep(const QUrl& url) {
    historySteps_.insert(DocumentKey(url));
}

void BookSchemeHandler::ExpectFreshLoads() {
    historySteps_.clear();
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
    const std::string asked = BookPath(job->requestUrl());
    const std::optional<std::string> path = FindBookFile(asked);
    if (!path) {
        // A missing picture or style is no news to the reader.
        if (MimeTypeOf(asked) != HtmlMimeType) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        missingPage_(asked);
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
        bytes = DocumentBytes(*path, DocumentKey(job->requestUrl()));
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
