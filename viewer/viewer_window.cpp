#include "viewer_window.h"

#include "book_page.h"
#include "book_scheme.h"
#include "book_search.h"
#include "book_unpacking.h"
#include "case_lookup.h"
#include "contents_pane.h"
#include "dialogs.h"
#include "explorer_button.h"
#include "extraction.h"
#include "file_kinds.h"
#include "files.h"
#include "handover.h"
#include "single_instance.h"
#include "sound_player.h"
#include "start_page.h"
#include "system_dirs.h"
#include "text.h"
#include "viewer_files.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMetaObject>
#include <QPalette>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <algorithm>
#include <iostream>
#include <unistd.h>

namespace paginor {

namespace {

constexpr char kDesignCaption[] = "Compiled HTML Viewer 2.0";
constexpr QSize kDesignSize(772, 546);
constexpr QPoint kDesignPosition(228, 148);
constexpr int kPanelHeight = 49;
constexpr QSize kLogoSize(67, 47);
constexpr int kButtonTop = 4;
constexpr int kButtonLeft = 4;
constexpr int kButtonStep = 52;
// Pages without a background of their own show this.
const QColor kDefaultBackground(192, 192, 192);

struct MenuCommandDesign {
    const char* name;
    const char* shortcut;
    bool separatorAfter;
};

// In the order of the configuration's menu texts.
constexpr std::array<MenuCommandDesign, MenuCommandCount> kMenuDesign{{
    {"Back1", "Ctrl+B", false},
    {"Forward1", "Ctrl+F", false},
    {"Open1", "Ctrl+O", false},
    {"Home1", "Ctrl+H", false},
    {"Search1", "", false},
    {"Print1", "", true},
    {"SelectAll1", "Ctrl+A", false},
    {"CopytoClipboard1", "Ctrl+C", true},
    {"StopSound1", "Ctrl+S", true},
    {"About1", "", false},
    {"Exit1", "", false},
}};

QString Shown(const std::string& text) {
    return QString::fromStdString(text);
}

// A picture shown as a page of its own, the way the display shows any lone image.
QString LoneImagePage(const QUrl& image) {
    return QStringLiteral("<html><body><img src=\"%1\"></body></html>")
        .arg(image.toString(QUrl::FullyEncoded).toHtmlEscaped());
}

} // namespace

ViewerWindow::ViewerWindow(Dialogs& dialogs, ViewerStart start, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), start_(std::move(start)),
      clickSound_(ResourceBytes(":/viewer/click.wav")), bookSearch_(new BookSearch(this)) {
    BuildWindow();
    BuildMenus();
    if (start_.instance) {
        int count = 1;
        try {
            count = start_.instance->CountInstances();
        } catch (const FileError& error) {
            // Without the meeting folder the book still runs, on its own.
            qWarning("%s", error.what());
        }
        if (count > 1)
            HandOverToRunningCopy(count);
        else
            connect(start_.instance, &SingleInstance::HandoverReceived, this,
                    &ViewerWindow::ShowHandedOverFile);
    }
    // The main loop ends before the window goes; a page may still be loading then.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &ViewerWindow::BeginShutdown);
    RunStartUp();
}

ViewerWindow::~ViewerWindow() {
    CleanUp();
    // The page goes before the profile it was made in.
    delete pageView_;
}

void ViewerWindow::BuildWindow() {
    setObjectName("Form1");
    setWindowTitle(kDesignCaption);
    resize(kDesignSize);
    move(kDesignPosition);

    buttonPanel_ = new QFrame(this);
    buttonPanel_->setObjectName("Panel1");
    buttonPanel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    buttonPanel_->setFixedHeight(kPanelHeight);
    buttonPanel_->installEventFilter(this);
    panelBevel_ = new QFrame(buttonPanel_);
    panelBevel_->setObjectName("Bevel1");
    panelBevel_->setFrameStyle(QFrame::Box | QFrame::Sunken);
    for (size_t i = 0; i < ButtonCount; ++i) {
        auto* button = new ExplorerButton(buttonPanel_);
        button->setObjectName(QStringLiteral("ExplorerButton%1").arg(i + 1));
        button->move(kButtonLeft + kButtonStep * static_cast<int>(i), kButtonTop);
        button->setText(Shown(std::string(BookButtons[i].defaultText)));
        button->SetBuiltInBitmaps(BookButtons[i].name);
        // First, so that the click sounds before whatever the button does.
        connect(button, &QAbstractButton::clicked, this, [this, i] { PanelButtonClickSound(i); });
        panelButtons_[i] = button;
    }
    logo_ = new QLabel(buttonPanel_);
    logo_->setObjectName("HTMLViewer1");
    logo_->setFixedSize(kLogoSize);
    logo_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    logo_->setAlignment(Qt::AlignCenter);

    profile_ = new QWebEngineProfile(this);
    bookScheme_ = new BookSchemeHandler([this](const std::string& path) { return ReadPage(path); },
                                        [this](const std::string& path) {
                                            dialogs_.Message(MessageKind::Error, "Error",
                                                             "Can't locate file: " + path);
                                        },
                                        this);
    profile_->installUrlSchemeHandler(BookScheme, bookScheme_);
    profile_->setUrlRequestInterceptor(new PageRequestWatch(bookScheme_, profile_));
    pageView_ = new QWebEngineView(this);
    pageView_->setObjectName("FrameViewer1");
    bookPage_ = new BookPage(
        profile_, bookScheme_,
        [this](const QUrl& url, bool clicked) { return FollowLink(url, clicked); }, pageView_);
    // The silver is the view's own, behind a transparent page: a page coloured silver came out
    // the window's grey now and then on a busy machine after a load that changed the renderer,
    // and stayed so. Transparent is also what Chromium falls back to whenever it has not caught
    // up, so that it can only end right.
    QPalette silver = pageView_->palette();
    silver.setColor(QPalette::Window, kDefaultBackground);
    pageView_->setPalette(silver);
    pageView_->setAutoFillBackground(true);
    bookPage_->setBackgroundColor(Qt::transparent);
    // Chromium makes the page a new view for some loads (Home, Open, a drop...), which paints
    // white until it is told again (the page tells it only of a change): as soon as a new
    // renderer takes over, and at the end of each load. The load also gives the view the
    // keyboard, so that Page Down, Space and the arrows move the page at once.
    const auto transparentAgain = [this] {
        bookPage_->setBackgroundColor(kDefaultBackground);
        bookPage_->setBackgroundColor(Qt::transparent);
    };
    connect(bookPage_, &QWebEnginePage::renderProcessPidChanged, this, transparentAgain);
    connect(bookPage_, &QWebEnginePage::loadFinished, this, [this, transparentAgain] {
        transparentAgain();
        pageView_->setFocus();
    });
    bookPage_->settings()->setFontFamily(QWebEngineSettings::StandardFont, "Times New Roman");
    bookPage_->settings()->setFontFamily(QWebEngineSettings::FixedFont, "Courier New");
    // The system's own texts are UTF-8; a page that names its character set keeps it.
    bookPage_->settings()->setDefaultTextEncoding("UTF-8");
    pageView_->setPage(bookPage_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buttonPanel_);
    layout->addWidget(BuildPageArea(), 1);
}

void ViewerWindow::BuildMenus() {
    fullMenu_ = new QMenu(this);
    fullMenu_->setObjectName("PopupMenu1");
    for (size_t i = 0; i < MenuCommandCount; ++i) {
        QAction* command = fullMenu_->addAction(Shown(std::string(MenuCommands[i].defaultText)));
        command->setObjectName(kMenuDesign[i].name);
        command->setShortcut(QKeySequence(kMenuDesign[i].shortcut));
        if (kMenuDesign[i].separatorAfter)
            fullMenu_->addSeparator();
        menuCommands_[i] = command;
        // The shortcut keys work only while this menu is the page's menu.
        addAction(command);
    }
    aboutMenu_ = new QMenu(this);
    aboutMenu_->setObjectName("PopupMenu2");
    aboutMenu_->addAction("About")->setObjectName("About2");
    pageMenu_ = fullMenu_;

    pageView_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pageView_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pageMenu_->popup(pageView_->mapToGlobal(at)); });
    connect(menuCommands_[ExitCommand], &QAction::triggered, this, &ViewerWindow::RequestQuit);
    connect(panelButtons_[ExitButton], &QAbstractButton::clicked, this, &ViewerWindow::RequestQuit);
    ConnectNavigation();
    ConnectCommands();
    ConnectDarkPages();
    ConnectBrowserKeys();
}

bool ViewerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == buttonPanel_ && event->type() == QEvent::Resize)
        PlacePanelParts();
    return QWidget::eventFilter(watched, event);
}

void ViewerWindow::PlacePanelParts() {
    const QRect inside = buttonPanel_->contentsRect();
    panelBevel_->setGeometry(inside);
    panelBevel_->lower();
    logo_->move(inside.right() + 1 - kLogoSize.width(), inside.top());
    panelToggle_->adjustSize();
    panelToggle_->move(logo_->x() - panelToggle_->width() - kButtonLeft,
                       inside.top() + (inside.height() - panelToggle_->height()) / 2);
}

void ViewerWindow::HandOverToRunningCopy(int) {
    if (start_.commandLineFile)
        start_.instance->Broadcast(*start_.commandLineFile);
    isSecondInstance_ = true;
    RequestQuit();
}

void ViewerWindow::ShowHandedOverFile(const std::string& text, int tag) {
    if (tag != HandoverTag)
        return;
    // Home stays the book's own.
    currentFile_ = text;
    currentExtension_ = UpperExtension(currentFile_);
    AwaitBookFiles();
    const std::optional<std::string> file = FindFileIgnoringCase(currentFile_);
    if (!file)
        return;
    rootDir_ = FolderOf(currentFile_);
    AllowFolderOf(*file);
    ShowFileByType(*file);
    // The reader asked for this file and looks for it in front.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void ViewerWindow::RunStartUp() {
    if (isSecondInstance_)
        return;
    startDir_ = CurrentDirectory();
    try {
        extractionDir_ = TempDirectory();
        bookScheme_->SetBookFolder(extractionDir_);
        unpacking_ = std::make_unique<BookUnpacking>(
            start_.headers ? start_.headers() : ReadBookHeaders(start_.archiveFile), extractionDir_,
            [this](const std::string& caption, const std::string& text) {
                TellUnpackingProblem(caption, text);
            },
            [this] {
                QMetaObject::invokeMethod(this, &ViewerWindow::BookUnpacked, Qt::QueuedConnection);
            });
        bookScheme_->SetAwaitFile([this](const std::string& path) { unpacking_->Await(path); });
        // The rest is unpacked while the first page shows only when the book's own settings
        // came out whole: otherwise the whole book tells whether it may open at all.
        if (!unpacking_->UnpackSettings())
            unpacking_->UnpackAll();
        const Extraction extraction = unpacking_->Result();
        // Without its own settings a book would open with everything permitted; without room
        // for its files it cannot be shown. The extraction has said why.
        if (extraction.configDamaged || extraction.outOfSpace) {
            bookRefused_ = true;
            RequestQuit();
            return;
        }
        ApplyConfiguration(extractionDir_ + std::string(ConfigFileBaseName));
        // Nothing of a book whose password was refused is shown, not even behind the scenes.
        if (passwordFailed_ || bookRefused_)
            return;
        LoadPlace();
        // Kept at each page as well as at the end, which a killed run never reaches.
        connect(bookPage_, &QWebEnginePage::loadFinished, this, &ViewerWindow::KeepPlace);
        StartSounds();
        LoadButtonPictures();

        rootDir_ = startDir_;
        currentFile_ = ChooseStartPage(unpacking_->Files(), config_.startPage, extractionDir_);
        if (!currentFile_.empty()) {
            // Its folder becomes the current one, so it must be there.
            unpacking_->Await(currentFile_);
            rootDir_ = FolderOf(currentFile_);
        }
        SetCurrentDirectory(rootDir_);
        bookScheme_->SetServerRoot(rootDir_);
        bookFolder_ = rootDir_;
        ShowLogo();
        if (place_.panelShown)
            BuildSidePanel();

        const bool commandLineFileFound =
            start_.commandLineFile && FindUnpacked(*start_.commandLineFile);
        // A page the book does not hold leaves the reader at its start page, told why.
        if (start_.commandLineFile && !commandLineFileFound)
            std::cerr << "File not found - " << EscapeControls(*start_.commandLineFile)
                      << ": the book's start page is shown instead\n";
        if (commandLineFileFound) {
            currentFile_ = *start_.commandLineFile;
            rootDir_ = FolderOf(currentFile_);
            bookScheme_->SetServerRoot(rootDir_);
            AllowFolderOf(currentFile_);
        } else if (currentFile_.empty()) {
            // index.html wins when both lie there.
            for (const char* name : {"index.htm", "index.html"})
                if (const std::optional<std::string> index = FindUnpacked(name))
                    currentFile_ = AbsolutePath(*index);
        }
        homeFile_ = currentFile_;
        currentExtension_ = UpperExtension(currentFile_);
        TakeUpKeptPage();
        if (!start_.onePage)
            connect(bookPage_, &QWebEnginePage::loadFinished, this, &ViewerWindow::BuildHiddenParts,
                    Qt::SingleShotConnection);

        if (const std::optional<std::string> file = FindUnpacked(currentFile_)) {
            // The index reads every page, and the rest of the book is unpacked for it: both
            // wait until the first one is on screen.
            if (!start_.onePage)
                connect(bookPage_, &QWebEnginePage::loadFinished, this,
                        &ViewerWindow::StartBookIndex, Qt::SingleShotConnection);
            ShowFileByType(*file);
            SizeWindow();
            PlaceKeptWindow();
        } else {
            dialogs_.Message(MessageKind::Error, "Error", "File not found - " + currentFile_);
            if (!start_.onePage)
                unpacking_->StartUnpacking();
        }
    } catch (const std::exception& error) {
        dialogs_.Message(MessageKind::Error, "Error", error.what());
    }
}

void ViewerWindow::BeginShutdown() {
    if (shuttingDown_)
        return;
    KeepPlace();
    shuttingDown_ = true;
    if (start_.instance)
        start_.instance->StopListening();
    bookScheme_->Close();
    pageView_->stop();
}

void ViewerWindow::CleanUp() {
    // Before the files go: a page still loading would ask for them.
    BeginShutdown();
    if (soundPlayer_)
        soundPlayer_->Close();
    if (isSecondInstance_ || extractionDir_.empty())
        return;
    bookSearch_->Stop();
    // Everything below is this instance's own; whatever cannot be removed stays.
    try {
        if (unpacking_)
            RemoveExtractedFiles(unpacking_->Stop(), extractionDir_);
        SetCurrentDirectory(startDir_);
        ::unlink(PageWorkFile().c_str());
        if (!logoPath_.empty())
            ::unlink(logoPath_.c_str());
        ::rmdir(extractionDir_.c_str());
    } catch (const std::exception&) {
    }
}

void ViewerWindow::AllowFolderOf(const std::string& file) {
    bookScheme_->AllowFolder(FolderOf(AbsolutePath(file)));
}

bool ViewerWindow::BookIntact() const {
    if (!start_.onePage)
        AwaitBookFiles();
    return !unpacking_ || unpacking_->Result().intact;
}

bool ViewerWindow::CurrentFileIntact() const {
    const std::optional<std::string> file = FindUnpacked(currentFile_);
    if (!file)
        return false;
    const std::vector<std::string> damaged =
        unpacking_ ? unpacking_->Result().damagedFiles : std::vector<std::string>();
    return std::find(damaged.begin(), damaged.end(), AbsolutePath(*file)) == damaged.end();
}

std::optional<std::string> ViewerWindow::FindUnpacked(const std::string& path) const {
    if (unpacking_)
        unpacking_->Await(path);
    return FindFileIgnoringCase(path);
}

void ViewerWindow::AwaitBookFiles() const {
    if (!unpacking_)
        return;
    unpacking_->AwaitAll();
    // What the unpacking thread found is told before whatever waited goes on.
    QCoreApplication::sendPostedEvents(const_cast<ViewerWindow*>(this), QEvent::MetaCall);
}

void ViewerWindow::TellUnpackingProblem(const std::string& caption, const std::string& text) {
    if (QThread::currentThread() == thread()) {
        dialogs_.Message(MessageKind::Plain, caption, text);
        return;
    }
    // Found by the unpacking thread while the book shows: told by the window's thread.
    QMetaObject::invokeMethod(
        this,
        [this, caption, text] {
            if (!shuttingDown_)
                dialogs_.Message(MessageKind::Plain, caption, text);
        },
        Qt::QueuedConnection);
}

void ViewerWindow::BookUnpacked() {
    if (shuttingDown_)
        return;
    // The disk filled up while the book showed: it cannot go on, as it could not have begun.
    if (unpacking_->Result().outOfSpace) {
        bookRefused_ = true;
        RequestQuit();
        return;
    }
    if (bookIndexWanted_)
        StartBookIndex();
}

void ViewerWindow::ShowFileByType(const std::string& file) {
    const std::string path = AbsolutePath(file);
    bookScheme_->SetServerRoot(FolderOf(path));
    if (ShowsAsImage(currentExtension_))
        pageView_->setHtml(LoneImagePage(BookUrl(path)), BookUrl(path));
    else
        pageView_->setUrl(BookUrl(path));
    fileShown_ = true;
}

void ViewerWindow::OpenOnDesktop(const QUrl& url) {
    if (url.isLocalFile() && unpacking_)
        unpacking_->Await(url.toLocalFile().toStdString());
    Desktop& desktop = start_.desktop ? *start_.desktop : systemDesktop_;
    desktop.Open(url);
}

void ViewerWindow::RequestQuit() {
    quitRequested_ = true;
    // Before the message loop runs this does nothing; the caller then does not start it.
    QCoreApplication::quit();
}

} // namespace paginor
