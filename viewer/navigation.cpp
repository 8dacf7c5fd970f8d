// Moving through the book: Back, Forward, Exit and Stop Sound, the buttons that follow the
// history, clicked links, page sounds and the click sound.
#include "book_page.h"
#include "book_scheme.h"
#include "explorer_button.h"
#include "hovered_link.h"
#include "link_rules.h"
#include "page_guard.h"
#include "sound_player.h"
#include "viewer_files.h"
#include "viewer_window.h"

#include <QAction>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <iostream>

namespace paginor {

namespace {

// The view keeps this many steps; older ones are out of reach.
constexpr int kHistoryMaxCount = 15;

bool IsBookUrl(const QUrl& url) {
    return url.scheme() == BookScheme;
}

// The desktop knows nothing of the book's own scheme: a book file goes as a file.
QUrl DesktopUrl(const QUrl& url) {
    if (!IsBookUrl(url))
        return url;
    QUrl file = QUrl::fromLocalFile(QString::fromStdString(BookPath(url)));
    file.setQuery(url.query());
    file.setFragment(url.fragment());
    return file;
}

// A page of the book is known by its path, whatever query it is given; any other address by all
// of it.
std::string LinkRuleText(const QUrl& url) {
    if (!IsBookUrl(url))
        return url.toString().toStdString();
    return url.path(QUrl::FullyDecoded).toStdString() + (url.hasFragment() ? "#" : "");
}

} // namespace

bool ViewerWindow::ReaderAskedToLeave(const QUrl& url) {
    if (pageGuard_->TakeReaderAct())
        return true;
    std::cerr << "Not opened without a click or key of the reader's: "
              << url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
                     .toString(QUrl::FullyEncoded)
                     .toStdString()
              << "\n";
    return false;
}

void ViewerWindow::ConnectNavigation() {
    connect(menuCommands_[BackCommand], &QAction::triggered, this, &ViewerWindow::GoBack);
    connect(menuCommands_[ForwardCommand], &QAction::triggered, this, &ViewerWindow::GoForward);
    connect(menuCommands_[StopSoundCommand], &QAction::triggered, this, &ViewerWindow::StopSound);
    connect(panelButtons_[BackButton], &QAbstractButton::clicked, this, &ViewerWindow::GoBack);
    connect(panelButtons_[ForwardButton], &QAbstractButton::clicked, this,
            &ViewerWindow::GoForward);

    // Chromium tells of history changes through its own Back and Forward actions and of new
    // pages through their loads; a step inside a frame changes no load.
    QWebEnginePage* page = pageView_->page();
    connect(page->action(QWebEnginePage::Back), &QAction::changed, this,
            &ViewerWindow::UpdateHistoryButtons);
    connect(page->action(QWebEnginePage::Forward), &QAction::changed, this,
            &ViewerWindow::UpdateHistoryButtons);
    connect(page, &QWebEnginePage::loadFinished, this, &ViewerWindow::UpdateHistoryButtons);
    // Nothing to go back or forward to yet.
    UpdateHistoryButtons();

    connect(page, &QWebEnginePage::titleChanged, this, &ViewerWindow::ShowPageTitle);
    auto* hovered = new HoveredLink(pageView_);
    connect(page, &QWebEnginePage::linkHovered, this,
            [this, hovered](const QString& link) { hovered->Show(LinkTarget(QUrl(link))); });
}

// The page's own title before the book's caption; a page without one shows its address as
// its title, which says nothing the caption does not.
void ViewerWindow::ShowPageTitle(const QString& title) {
    const QString caption = QString::fromStdString(config_.caption);
    const QUrl shown = pageView_->url();
    if (title.isEmpty() || title == shown.toString() || title == shown.toDisplayString() ||
        title == caption)
        setWindowTitle(caption);
    else
        setWindowTitle(title + " \u2013 " + caption);
}

// A page of the book by its path in the book; a file the reader opened by its path on disk;
// anything else by its address.
QString ViewerWindow::LinkTarget(const QUrl& link) const {
    if (!IsBookUrl(link))
        return link.toDisplayString();
    const std::string path = BookPath(link);
    QString shown = QString::fromStdString(
        link.host() == BookPagesHost ? link.path(QUrl::FullyDecoded).toStdString() : path);
    if (link.hasQuery())
        shown += "?" + link.query(QUrl::FullyDecoded);
    if (link.hasFragment())
        shown += "#" + link.fragment(QUrl::FullyDecoded);
    return shown;
}

// The sound system takes a while to open (SDL tries one output after another): on the player's
// own thread, begun once the first page is on screen so as not to compete with it, or at once
// when something is to be heard first.
void ViewerWindow::StartSounds() {
    if (start_.sounds)
        connect(bookPage_, &QWebEnginePage::loadFinished, this, &ViewerWindow::Sounds,
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

SoundPlayer* ViewerWindow::Sounds() {
    if (soundPlayer_ || !start_.sounds || shuttingDown_)
        return soundPlayer_.get();
    soundPlayer_ = std::make_unique<SoundPlayer>();
    soundPlayer_->SetClick(clickSound_);
    return soundPlayer_.get();
}

bool ViewerWindow::PageSoundPlaying() const {
    return soundPlayer_ && soundPlayer_->Playing();
}

void ViewerWindow::GoBack() {
    if (!CanGoBack())
        return;
    pageView_->history()->back();
    UpdateHistoryButtons();
    pageView_->setFocus();
}

void ViewerWindow::GoForward() {
    if (!CanGoForward())
        return;
    pageView_->history()->forward();
    UpdateHistoryButtons();
    pageView_->setFocus();
}

void ViewerWindow::StopSound() {
    if (soundPlayer_)
        soundPlayer_->Close();
}

// Chromium keeps more than the view's own history; the steps beyond the newest ones are not
// offered.
bool ViewerWindow::CanGoBack() const {
    const QWebEngineHistory* history = pageView_->history();
    return history->canGoBack() &&
           history->currentItemIndex() > history->count() - kHistoryMaxCount;
}

bool ViewerWindow::CanGoForward() const {
    return pageView_->history()->canGoForward();
}

// The pop-up menu follows the buttons, unless the book hides a button and so turns its
// command off.
void ViewerWindow::UpdateHistoryButtons() {
    panelButtons_[ForwardButton]->setEnabled(CanGoForward());
    panelButtons_[BackButton]->setEnabled(CanGoBack());
    menuCommands_[ForwardCommand]->setEnabled(config_.buttons[ForwardButton].shown &&
                                              CanGoForward());
    menuCommands_[BackCommand]->setEnabled(config_.buttons[BackButton].shown && CanGoBack());
}

// Chromium hands over the link resolved against its own page: a relative link to a file is
// found beside the page that holds it, in whatever folder that page lies.
bool ViewerWindow::FollowLink(const QUrl& url, bool clicked) {
    if (clicked)
        PlayClickSound();
    switch (ClassifyLink(LinkRuleText(url))) {
    case LinkAction::Follow:
        return false;
    case LinkAction::OpenAddress:
        if (ReaderAskedToLeave(url))
            OpenOnDesktop(DesktopUrl(url));
        break;
    case LinkAction::OpenFile:
        if (!ReaderAskedToLeave(url))
            break;
        if (soundPlayer_)
            soundPlayer_->Close();
        if (IsBookUrl(url)) {
            QUrl written = url;
            written.setPath(
                QString::fromStdString(LinkToPath(url.path(QUrl::FullyDecoded).toStdString())),
                QUrl::DecodedMode);
            const std::string file = bookScheme_->FindBookFile(written).value_or(BookPath(written));
            OpenOnDesktop(QUrl::fromLocalFile(QString::fromStdString(file)));
        } else {
            OpenOnDesktop(url);
        }
        break;
    }
    SetCurrentDirectory(rootDir_);
    bookScheme_->SetServerRoot(rootDir_);
    return true;
}

void ViewerWindow::PlayPageSound(const std::string& source, const std::string& document) {
    SoundPlayer* player = IsSoundSource(source) ? Sounds() : nullptr;
    if (!player)
        return;
    player->Close();
    // Written on systems that take '\' for '/'; a sound on the web is not played.
    const QUrl asked(QString::fromStdString(source).replace('\\', '/'));
    const QUrl url = BookUrl(document).resolved(asked);
    if (!IsBookUrl(url))
        return;
    if (const std::optional<std::string> file = bookScheme_->FindBookFile(url))
        player->Play(*file);
}

void ViewerWindow::PanelButtonClickSound(size_t button) {
    if (button != PrintButton || config_.printingAllowed)
        PlayClickSound();
}

void ViewerWindow::PlayClickSound() {
    if (!config_.clickSoundEnabled)
        return;
    if (SoundPlayer* player = Sounds())
        player->PlayClick();
}

} // namespace paginor
