// The side panel beside the page (the book's contents, the reader's bookmarks and the search
// of the whole book) and the find bar below it.
#include "book_contents.h"
#include "book_page.h"
#include "book_scheme.h"
#include "book_search.h"
#include "book_unpacking.h"
#include "bookmarks_pane.h"
#include "contents_pane.h"
#include "files.h"
#include "find_bar.h"
#include "search_pane.h"
#include "start_page.h"
#include "text.h"
#include "viewer_files.h"
#include "viewer_window.h"

#include <QAction>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace paginor {

namespace {

constexpr int kPanelWidth = 280;
// The pages a contents page may have before it is read in full: larger ones are no table.
constexpr size_t kLargestContentsPage = 16 << 20;

} // namespace

QWidget* ViewerWindow::BuildPageArea() {
    auto* pageColumn = new QWidget(this);
    pageColumn_ = new QVBoxLayout(pageColumn);
    pageColumn_->setContentsMargins(0, 0, 0, 0);
    pageColumn_->setSpacing(0);
    pageColumn_->addWidget(pageView_, 1);
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName("PageSplitter");
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(pageColumn);

    panelToggle_ = new QToolButton(buttonPanel_);
    panelToggle_->setObjectName("SidePanelButton");
    panelToggle_->setText("Contents");
    panelToggle_->setToolTip("Show or hide the contents, bookmarks and search (F9)");
    panelToggle_->setCheckable(true);
    panelToggle_->setAutoRaise(true);
    connect(panelToggle_, &QToolButton::clicked, this, &ViewerWindow::ToggleSidePanel);

    const auto addKey = [this](const QKeySequence& key, const auto& run) {
        auto* action = new QAction(this);
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, run);
        addAction(action);
    };
    addKey(QKeySequence(Qt::Key_F9), [this] { ToggleSidePanel(); });
    addKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), [this] {
        BuildSidePanel();
        if (searchPane_ && SearchAllowed()) {
            ShowPanelPart(searchPane_);
            searchPane_->FocusQuery();
        }
    });
    addKey(QKeySequence(Qt::CTRL | Qt::Key_D), [this] {
        BuildSidePanel();
        if (bookmarksPane_) {
            ShowPanelPart(bookmarksPane_);
            bookmarksPane_->AddCurrentPage();
        }
    });
    addKey(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] {
        if (SearchAllowed())
            PageFinder().FindPrevious();
    });
    connect(bookPage_, &QWebEnginePage::urlChanged, this, &ViewerWindow::FollowShownPage);
    return splitter_;
}

// Hidden parts are made after the first page has loaded, so that they do not hold it up.
void ViewerWindow::BuildHiddenParts() {
    BuildSidePanel();
    FillContents();
    PageFinder();
}

// Made once the book's folders are known, which the search's locations name; a panel the reader
// left open is made before the window shows.
void ViewerWindow::BuildSidePanel() {
    if (sidePanel_ || bookFolder_.empty())
        return;
    sidePanel_ = new QTabWidget(this);
    sidePanel_->setObjectName("SidePanel");
    contentsPane_ = new ContentsPane(sidePanel_);
    bookmarksPane_ = new BookmarksPane([this] { return CurrentPlace(); }, sidePanel_);
    searchPane_ = new SearchPane(*bookSearch_, bookFolder_, extractionDir_, sidePanel_);
    sidePanel_->addTab(contentsPane_, "Contents");
    sidePanel_->addTab(bookmarksPane_, "Bookmarks");
    sidePanel_->addTab(searchPane_, "Search");
    if (!SearchAllowed())
        sidePanel_->setTabVisible(2, false);
    // Before it joins the splitter, which would show it otherwise.
    sidePanel_->hide();
    splitter_->insertWidget(0, sidePanel_);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);

    connect(contentsPane_, &ContentsPane::EntryChosen, this, [this](const std::string& target) {
        const size_t hash = target.find('#');
        QUrl url = BookUrl(target.substr(0, hash));
        if (hash != std::string::npos)
            url.setFragment(QString::fromStdString(target.substr(hash + 1)));
        pageView_->setUrl(url);
        EnableBackButton();
    });
    connect(bookmarksPane_, &BookmarksPane::Chosen, this, &ViewerWindow::ShowBookmark);
    connect(bookmarksPane_, &BookmarksPane::Changed, this, &ViewerWindow::KeepPlace);
    connect(searchPane_, &SearchPane::IndexWanted, this, &ViewerWindow::StartBookIndex);
    connect(searchPane_, &SearchPane::ResultChosen, this, &ViewerWindow::ShowSearchResult);
    // When the book has no table of its own, its pages are listed once they are indexed.
    connect(bookSearch_, &BookSearch::Ready, this, [this] {
        if (contentsPane_->Contents().entries.empty() ||
            contentsPane_->Contents().source == ContentsSource::BookPages)
            contentsPane_->SetContents(
                ContentsByFolder(bookSearch_->Index()->Pages(), bookFolder_));
    });

    bookmarksPane_->SetBookmarks(place_.bookmarks);
    // The page may have shown before the panel was made.
    if (!shownPage_.empty())
        contentsPane_->ShowPage(shownPage_);
    // Parts are kept by their object names.
    for (int part = 0; part < sidePanel_->count(); ++part)
        if (place_.panelPart == sidePanel_->widget(part)->objectName().toStdString() &&
            sidePanel_->isTabVisible(part))
            sidePanel_->setCurrentIndex(part);
    if (place_.panelShown) {
        sidePanel_->show();
        panelToggle_->setChecked(true);
    }
    const int panelWidth = place_.panelWidth > 0 ? place_.panelWidth : kPanelWidth;
    splitter_->setSizes({panelWidth, std::max(1, width() - panelWidth)});
}

void ViewerWindow::ToggleSidePanel() {
    BuildSidePanel();
    if (!sidePanel_)
        return;
    const bool show = sidePanel_->isHidden();
    sidePanel_->setVisible(show);
    panelToggle_->setChecked(show);
    if (show)
        sidePanel_->currentWidget()->setFocus();
    else
        pageView_->setFocus();
}

void ViewerWindow::ShowPanelPart(QWidget* part) {
    if (!sidePanel_)
        return;
    sidePanel_->setCurrentWidget(part);
    sidePanel_->show();
    panelToggle_->setChecked(true);
}

// Read without asking for page passwords: a table behind one lists only what is before it.
void ViewerWindow::FillContents() {
    const auto read = [this](const std::string& file) -> std::optional<ContentsPage> {
        if (file.empty())
            return std::nullopt;
        const std::optional<std::string> found = FindUnpacked(file);
        if (!found)
            return std::nullopt;
        try {
            const std::string path = AbsolutePath(*found);
            std::string html = ShownPage(path, PagesOpenToSearch());
            if (html.size() > kLargestContentsPage)
                return std::nullopt;
            return ContentsPage{path, std::move(html)};
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    std::optional<ContentsPage> authorPage;
    if (!config_.contentsPage.empty())
        authorPage = read(ChooseStartPage(unpacking_->Files(), config_.contentsPage));
    BookContents contents = ContentsFromPages(authorPage, read(homeFile_));
    if (!contents.entries.empty())
        contentsPane_->SetContents(std::move(contents));
    else if (bookSearch_->Index())
        contentsPane_->SetContents(ContentsByFolder(bookSearch_->Index()->Pages(), bookFolder_));
}

void ViewerWindow::FollowShownPage(const QUrl& url) {
    if (url.scheme() != BookScheme)
        return;
    shownPage_ = BookPath(url);
    pageScroll_ = QPoint();
    if (url.hasFragment())
        shownPage_ += "#" + url.fragment(QUrl::FullyDecoded).toStdString();
    if (contentsPane_)
        contentsPane_->ShowPage(shownPage_);
}

FindBar& ViewerWindow::PageFinder() {
    if (!findBar_) {
        findBar_ = new FindBar(bookPage_, this);
        pageColumn_->addWidget(findBar_);
        connect(findBar_, &FindBar::SearchWindowWanted, this, &ViewerWindow::ShowSearchWindow);
    }
    return *findBar_;
}

void ViewerWindow::ShowFindBar() {
    if (SearchAllowed())
        PageFinder().Open();
}

void ViewerWindow::ShowSearchResult(const std::string& page, const QString& firstHit) {
    if (!firstHit.isEmpty())
        connect(
            bookPage_, &QWebEnginePage::loadFinished, this,
            [this, firstHit] {
                PageFinder().show();
                PageFinder().FindText(firstHit);
            },
            Qt::SingleShotConnection);
    LoadPageFile(page);
    EnableBackButton();
}

void ViewerWindow::ShowBookmark(const Bookmark& bookmark) {
    const size_t hash = bookmark.page.find('#');
    const std::string file = extractionDir_ + bookmark.page.substr(0, hash);
    if (!FindUnpacked(file))
        return;
    QUrl url = BookUrl(AbsolutePath(file));
    if (hash != std::string::npos)
        url.setFragment(QString::fromStdString(bookmark.page.substr(hash + 1)));
    if (bookmark.scrollY > 0)
        connect(
            bookPage_, &QWebEnginePage::loadFinished, this,
            [this, y = bookmark.scrollY] {
                bookPage_->runJavaScript(QString("window.scrollTo(0, %1);").arg(y));
            },
            Qt::SingleShotConnection);
    pageView_->setUrl(url);
    EnableBackButton();
}

std::optional<Bookmark> ViewerWindow::CurrentPlace() const {
    const std::string page = InBook(shownPage_);
    if (page.empty())
        return std::nullopt;
    std::string name = TrimBlanks(bookPage_->title().toStdString());
    if (name.empty() || name == FilePart(page.substr(0, page.find('#'))))
        name = FilePart(page);
    return Bookmark{name, page, static_cast<int>(bookPage_->scrollPosition().y())};
}

} // namespace paginor
