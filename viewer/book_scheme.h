// Chromium reads every file of a book through the "book:" scheme, so that each HTML document,
// top level or frame, can be changed on its way in, while links, pictures and history still
// resolve against the document's own path (book:/tmp/paginor-x/chapters/one.html).
#pragma once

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

QUrl BookUrl(const std::string& absolutePath);
// The file path a book URL stands for (its path, fully decoded); empty for an address of
// another kind.
std::string BookPath(const QUrl& url);

// The book's scheme is a local one, which Chromium lets load file: addresses: they would
// reach all of the reader's disk past the book's own rules. Every such request is refused.
class FileUrlBlocker : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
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

    // Pages may load the files in this folder and below it: the book's extraction folder, and
    // the folder of each file the reader opened. Nothing else of the reader's disk.
    void AllowFolder(const std::string& folder);

    // Called with a path before the book's file there is looked for: it returns once that
    // file, when the book has one there, is complete.
    using AwaitFile = std::function<void(const std::string& path)>;
    void SetAwaitFile(AwaitFile awaitFile) { awaitFile_ = std::move(awaitFile); }

    // The book's file a path names: as written, in another letter case, or under the server
    // root. Nothing for a file outside the allowed folders, as for one that does not exist.
    std::optional<std::string> FindBookFile(const std::string& path) const;

    // The viewer is ending: every later request fails without a word to the reader.
    void Close() { closed_ = true; }

    // The view steps through its history to the document at `url`: it gets the document as it
    // was last served, without reading it again (no password asked, no sound requested).
    void ExpectHistoryStep(const QUrl& url);
    // Any other navigation: every document is read afresh.
    void ExpectFreshLoads();

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    std::string DocumentBytes(const std::string& path, const std::string& key);

    PageReader readPage_;
    MissingPage missingPage_;
    bool IsAllowed(const std::string& file) const;

    std::string serverRoot_;
    AwaitFile awaitFile_;
    // Real paths, each ending in '/'.
    std::set<std::string> allowedFolders_;
    bool closed_ = false;
    std::multiset<std::string> historySteps_;
    // Each HTML document as it was last served, by its URL without the fragment.
    std::map<std::string, std::string> served_;
};

} // namespace paginor
