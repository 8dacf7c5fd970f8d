// Chromium reads every file of a book through the "book:" scheme, so that each HTML document,
// top level or frame, can be changed on its way in, while links, pictures and history still
// resolve against the document's own path (book://book/chapters/one.html). The host says whose
// files an address reaches: the book's, or those of a folder the reader opened a file in, each
// an origin of its own that no page of another can read.
#pragma once

#include "page_origins.h"

#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlSchemeHandler>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace paginor {

inline constexpr char BookScheme[] = "book";

// Must run before the application object is made.
void RegisterBookScheme();

// The folders this process shows files of, each with the host of its addresses.
PageOrigins& BookOrigins();

// The address of a file in one of those folders; an empty address for a file in none.
QUrl BookUrl(const std::string& absolutePath);
// The file path a book address stands for; empty for an address of another kind or host.
std::string BookPath(const QUrl& url);

class BookSchemeHandler;

// Watches every request of the page display before it starts: file: addresses, which would reach
// all of the reader's disk past the book's own rules, are refused; the scheme handler learns
// which requests of its own are documents a frame navigates to.
class PageRequestWatch : public QWebEngineUrlRequestInterceptor {
public:
    PageRequestWatch(BookSchemeHandler* scheme, QObject* parent);
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    BookSchemeHandler* scheme_;
};

class BookSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    // What Chromium gets for the HTML document at a path (a file that exists). It may ask the
    // reader (a page password) in a modal prompt; an exception means it has told the reader why
    // there is nothing.
    using PageReader = std::function<std::string(const std::string& path)>;
    // Tells the reader that no file stands at the path of a document asked for.
    using MissingPage = std::function<void(const std::string& path)>;

    BookSchemeHandler(PageReader readPage, MissingPage missingPage, QObject* parent);

    // Folder (without a trailing '/') against which a path that names no file, such as the
    // target of a link written "/images/a.gif", is tried again.
    void SetServerRoot(const std::string& folder) { serverRoot_ = folder; }
    const std::string& ServerRoot() const { return serverRoot_; }

    // The book's own files.
    void SetBookFolder(const std::string& folder);
    // The folder of a file the reader opened: its pages may load the files in it and below it,
    // and nothing of the book's pages may read them.
    void AllowFolder(const std::string& folder);

    // Called with a path before the book's file there is looked for: it returns once that
    // file, when the book has one there, is complete.
    using AwaitFile = std::function<void(const std::string& path)>;
    void SetAwaitFile(AwaitFile awaitFile) { awaitFile_ = std::move(awaitFile); }

    // The file a book address names: as written, in another letter case, or under the server
    // root, inside the folder of the address's host. Nothing for any other address.
    std::optional<std::string> FindBookFile(const QUrl& url) const;

    // The viewer is ending: every later request fails without a word to the reader.
    void Close() { closed_ = true; }

    // The view steps through its history to the document at `url`: it gets the document as it
    // was last served, without reading it again (no password asked, no sound requested).
    void ExpectHistoryStep(const QUrl& url);
    // Any other navigation: every document is read afresh.
    void ExpectFreshLoads();
    // A frame is about to ask for the document at `url` (told by the request watch).
    void ExpectDocumentRequest(const QUrl& url);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    std::string DocumentBytes(const std::string& path, const std::string& key);
    bool TakeDocumentRequest(const QUrl& url);

    PageReader readPage_;
    MissingPage missingPage_;

    std::string serverRoot_;
    AwaitFile awaitFile_;
    bool closed_ = false;
    std::multiset<std::string> historySteps_;
    std::multiset<std::string> documentRequests_;
    // Each HTML document as it was last served, by its URL without the fragment.
    std::map<std::string, std::string> served_;
};

} // namespace paginor
