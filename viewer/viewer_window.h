// The e-book's browser window: a panel of buttons with the book's logo, the page display and
// its pop-up menus. Its creation runs the whole start-up and its destruction the clean-up.
#pragma once

#include "book_unpacking.h"
#include "config_format.h"
#include "desktop.h"
#include "page_filter.h"
#include "reader_state.h"
#include "viewer_config.h"

#include <QPoint>
#include <QPointer>
#include <QPrinter>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QSplitter;
class QTabWidget;
class QVBoxLayout;
class QToolButton;
class QUrl;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

namespace paginor {

class BookPage;
class BookSchemeHandler;
class BookSearch;
class BookmarksPane;
class ContentsPane;
class Dialogs;
class ExplorerButton;
class PageGuard;
class FindBar;
class SearchPane;
class SingleInstance;
class SoundPlayer;

struct ViewerStart {
    // The e-book: this program's own file, with the book appended.
    std::string archiveFile;
    // The first command-line parameter: a file to show instead of the start page.
    std::optional<std::string> commandLineFile;
    // Nothing for a run that is no instance of the book (neither counts nor hands over).
    SingleInstance* instance = nullptr;
    // Who answers the prompts of protected pages; nothing: the window's dialogs.
    Dialogs* pagePasswordDialogs = nullptr;
    // Page sounds and clicks; a run without a reader plays none.
    bool sounds = true;
    // Where links to addresses and files and submitted forms go; nothing: the desktop's open
    // action.
    Desktop* desktop = nullptr;
    // The reader's place in the book is taken up again and kept, unless the book forbids it;
    // off for runs without a reader.
    bool keepPlace = false;
    // The book's digest (BookDigest) when the caller has read it already; empty: read when needed.
    std::string bookDigest = {};
    // The headers of the book's archive when the caller reads them (ReadBookHeaders); nothing:
    // read at start-up.
    std::function<BookHeaders()> headers = {};
    // A run that shows one page and ends (the PDF export): only what that page loads is
    // unpacked, no index is built, and the rest of the book is never waited for.
    bool onePage = false;
};

class ViewerWindow : public QWidget {
    Q_OBJECT
public:
    ViewerWindow(Dialogs& dialogs, ViewerStart start, QWidget* parent = nullptr);
    ~ViewerWindow() override;

    // Set when start-up asked the program to end (a second instance, a wrong password): the
    // window is then never shown.
    bool QuitRequested() const { return quitRequested_; }
    bool PasswordFailed() const { return passwordFailed_; }
    // The book could not be opened as its author made it (damaged settings, no room for its
    // files): it ends without showing anything.
    bool BookRefused() const { return bookRefused_; }
    // Every entry of the book came out whole; asked once the whole book is unpacked, or in a
    // one-page run, of what was unpacked.
    bool BookIntact() const;
    // The file asked to be shown is not one the extraction found damaged; asked once it is
    // unpacked.
    bool CurrentFileIntact() const;
    bool PrintingAllowed() const { return config_.printingAllowed; }
    // True once a page or image was handed to the display.
    bool FileShown() const { return fileShown_; }
    const std::string& CurrentFile() const { return currentFile_; }
    const std::string& HomeFile() const { return homeFile_; }
    const std::string& RootDir() const { return rootDir_; }
    QMenu* PageMenu() const { return pageMenu_; }
    bool PageSoundPlaying() const;
    // The pages cut where their password stands, since no one typed it.
    const std::vector<std::string>& PagesCutAtPassword() const { return pagesCutAtPassword_; }

signals:
    // A print ended: written or sent to the printer, or not (cancelled, failed).
    void Printed(bool printed);
    // The reader chose light or dark pages.
    void DarkPagesChanged(bool dark);

    // The side panel, the find bar and the reader's place (reader_panels.cpp,
    // reader_place.cpp).
public:
    // The side panel and the find bar are made once the first page has loaded or when first
    // asked for; none before then.
    QTabWidget* SidePanel() const { return sidePanel_; }
    ContentsPane* Contents() const { return contentsPane_; }
    BookmarksPane* Bookmarks() const { return bookmarksPane_; }
    SearchPane* BookSearchPane() const { return searchPane_; }
    FindBar* PageFindBar() const { return findBar_; }
    void ToggleSidePanel();
    // Shows the side panel at its contents, bookmarks or search.
    void ShowPanelPart(QWidget* part);
    // The file that keeps the reader's place in this book; empty when nothing is kept.
    const std::string& PlaceFile() const { return placeFile_; }
    // Writes the reader's place as it stands now.
    void KeepPlace();

private:
    QWidget* BuildPageArea();
    void BuildHiddenParts();
    void BuildSidePanel();
    FindBar& PageFinder();
    void FillContents();
    void FollowShownPage(const QUrl& url);
    void ShowFindBar();
    void ShowSearchResult(const std::string& page, const QString& firstHit);
    void ShowBookmark(const Bookmark& bookmark);
    std::optional<Bookmark> CurrentPlace() const;
    // The path below the extraction folder, empty for a file elsewhere.
    std::string InBook(const std::string& path) const;
    void LoadPlace();
    // The kept page, when it is in the book and the run names no file of its own.
    void TakeUpKeptPage();
    void PlaceKeptWindow();

    QSplitter* splitter_ = nullptr;
    // The page display and, once made, the find bar below it.
    QVBoxLayout* pageColumn_ = nullptr;
    QTabWidget* sidePanel_ = nullptr;
    ContentsPane* contentsPane_ = nullptr;
    BookmarksPane* bookmarksPane_ = nullptr;
    SearchPane* searchPane_ = nullptr;
    FindBar* findBar_ = nullptr;
    QToolButton* panelToggle_ = nullptr;
    std::string placeFile_;
    ReaderState place_;
    // The page on display and its fragment; empty before the first.
    std::string shownPage_;
    // Where the page on display was scrolled to when last asked: Chromium does not always tell
    // the page's own scrolling.
    QPoint pageScroll_;

    // The commands on the page on display, the files brought into view, the search and about
    // windows and submitted forms (commands.cpp, file_commands.cpp, print_command.cpp).
public:
    // The chosen file, or nothing when the dialog was cancelled.
    using OpenDialog = std::function<std::optional<std::string>()>;
    // Sets the printer up; false when cancelled.
    using PrintDialog = std::function<bool(QPrinter& printer)>;

    // The window the Search command shows; none until the program makes it.
    void SetSearchWindow(QWidget* searchWindow) { searchWindow_ = searchWindow; }
    // Stand-ins for the open and print dialogs.
    void SetOpenDialog(OpenDialog dialog) { openDialog_ = std::move(dialog); }
    void SetPrintDialog(PrintDialog dialog) { printDialog_ = std::move(dialog); }

    // For the search window: the folder against which links from the root resolve, the file
    // of the document on display, a page load and the Back button.
    const std::string& ServerRoot() const;
    std::string CurrentDocument() const;
    // The files of the document on display and of all its frames, handed to `then` once the
    // page has told them.
    void DocumentsOnDisplay(std::function<void(const std::vector<std::string>&)> then) const;
    QWebEnginePage* DisplayPage() const;
    void LoadPageFile(const std::string& path);
    void EnableBackButton();
    // The book offers its Search command.
    bool SearchAllowed() const;

    // Pages shown dark, the reader's choice in the pop-up menu (dark_pages.cpp); off at start.
    bool DarkPages() const;
    void SetDarkPages(bool dark);

    // The search of the whole book (page_reading.cpp): its index, built on a thread of its own
    // from every file the book unpacked, once the first page has shown or the reader asks,
    // whichever comes first, and the whole book is unpacked.
    BookSearch& WholeBookSearch() const { return *bookSearch_; }
    void StartBookIndex();
    // The folder of the book's start page, below which results say where a page lies, and the
    // extraction folder for pages elsewhere.
    const std::string& BookFolder() const { return bookFolder_; }
    const std::string& ExtractionFolder() const { return extractionDir_; }

private:
    void ConnectCommands();
    void ShowSearchWindow();
    // The menu's Print; the panel's Print button first asks the pages on display.
    void Print();
    void PrintIfPagesAllow();
    // Says so when the book forbids printing.
    bool PrintingDisabled();
    void PrintView();
    void SelectAll();
    void CopyToClipboard();
    void OpenFile();
    void GoHome();
    void TakeDroppedFiles(const std::vector<std::string>& files);
    void ShowAbout();
    // `address`: where the form goes, as the page resolved its action.
    void SubmitForm(const std::string& action, const std::string& address,
                    const std::vector<std::string>& results);
    bool ShowCurrentFile();

    QPointer<QWidget> searchWindow_;
    PageGuard* pageGuard_ = nullptr;
    OpenDialog openDialog_;
    PrintDialog printDialog_;
    // A print has not finished yet.
    bool printing_ = false;
    // The Print button waits for the page to tell its documents.
    bool pagePrintTestRunning_ = false;

private:
    void BuildWindow();
    void BuildMenus();
    void PlacePanelParts();
    bool eventFilter(QObject* watched, QEvent* event) override;

    // A second copy of the book hands its file to the first and ends; the first shows it.
    void HandOverToRunningCopy(int instanceCount);
    void ShowHandedOverFile(const std::string& text, int tag);
    void RunStartUp();
    // Stops the page and everything that could still ask the reader something; once begun,
    // no box is shown and no handover taken.
    void BeginShutdown();
    void CleanUp();
    // Pages may load the files in the folder of a file the reader opened.
    void AllowFolderOf(const std::string& file);

    void ApplyConfiguration(const std::string& configFile);
    void CheckViewerPassword();
    void ApplyPageLook();
    void LoadButtonPictures();
    void ShowLogo();
    void SizeWindow();
    void SetFixedBorder();
    void ShowFileByType(const std::string& file);
    // The book's files are unpacked while its first page shows: whatever reads one waits for
    // it, whatever reads them all (or lets the reader pick one) waits for the whole book.
    std::optional<std::string> FindUnpacked(const std::string& path) const;
    void AwaitBookFiles() const;
    void TellUnpackingProblem(const std::string& caption, const std::string& text);
    void BookUnpacked();
    // Links and forms alike leave the book through here.
    void OpenOnDesktop(const QUrl& url);

    void RequestQuit();

    // Navigation, links and sounds (navigation.cpp).
    void ConnectNavigation();
    void StartSounds();
    // The page sounds' and click's player, opened when first wanted; none for a run without a
    // reader, or once the window is closing.
    SoundPlayer* Sounds();
    void GoBack();
    void GoForward();
    void StopSound();
    bool CanGoBack() const;
    bool CanGoForward() const;
    void UpdateHistoryButtons();
    // The window's title: the page's and the book's caption.
    void ShowPageTitle(const QString& title);
    // Where a link leads, as the reader is told when the pointer is over it.
    QString LinkTarget(const QUrl& link) const;
    // True when the link was handed to the desktop, or refused; the view follows it otherwise.
    bool FollowLink(const QUrl& url, bool clicked);
    // Only the reader's own click or key sends something out of the book; a page's script on
    // its own is refused, with a line on standard error.
    bool ReaderAskedToLeave(const QUrl& url);
    // `source` as the page wrote it, `document` the page's file.
    void PlayPageSound(const std::string& source, const std::string& document);
    void PanelButtonClickSound(size_t button);
    void PlayClickSound();

    void ConnectDarkPages();
    void ApplyDarkPages(bool dark);

    // The keys a browser user expects (browser_keys.cpp).
    void ConnectBrowserKeys();
    // True when the reader can reach the command by its button or the pop-up menu.
    bool CommandOffered(size_t button, size_t command) const;
    // One of Chromium's zoom steps up (1) or down (-1).
    void StepZoom(int direction);
    void SetZoom(double zoom);

    // Every HTML document on its way to the display (page_reading.cpp).
    std::string ReadPage(const std::string& path);
    // What the search may read of protected pages: those the reader opened in this run and
    // those whose password is saved. Asked on the index's thread, so it works on copies.
    PagePasswordCheck PagesOpenToSearch() const;
    // A protected page the reader opened: the index reads it whole from now on.
    void NotePageOpened(const std::string& password, const std::string& pageName);

    Dialogs& dialogs_;
    ViewerStart start_;
    ViewerConfig config_;

    // Run-time state.
    bool isSecondInstance_ = false;
    bool quitRequested_ = false;
    bool passwordFailed_ = false;
    bool bookRefused_ = false;
    bool shuttingDown_ = false;
    bool fileShown_ = false;
    std::vector<std::string> pagesCutAtPassword_;
    std::string startDir_;
    std::string extractionDir_;
    std::unique_ptr<BookUnpacking> unpacking_;
    std::string rootDir_;
    std::string bookFolder_;
    std::string currentFile_;
    std::string homeFile_;
    std::string currentExtension_;
    std::string logoPath_;
    // The reader's zoom, for every page of this run.
    double zoom_ = 1.0;
    std::array<std::string, ButtonCount> focusPicturePaths_;
    std::array<std::string, ButtonCount> noFocusPicturePaths_;
    // The sound of a click, a WAV image: built in, or the book's own.
    std::string clickSound_;
    QtDesktop systemDesktop_;
    BookSearch* bookSearch_ = nullptr;
    bool bookIndexStarted_ = false;
    // The index was asked for before the whole book was unpacked.
    bool bookIndexWanted_ = false;
    // The page name and password of each protected page the reader opened in this run.
    std::set<std::pair<std::string, std::string>> openedPages_;

    // Components.
    QFrame* buttonPanel_ = nullptr;
    QFrame* panelBevel_ = nullptr;
    std::array<ExplorerButton*, ButtonCount> panelButtons_{};
    QLabel* logo_ = nullptr;
    QWebEngineProfile* profile_ = nullptr;
    BookSchemeHandler* bookScheme_ = nullptr;
    QWebEngineView* pageView_ = nullptr;
    // The page display's page, made before the commands that hook into it.
    BookPage* bookPage_ = nullptr;
    QMenu* fullMenu_ = nullptr;
    QMenu* aboutMenu_ = nullptr;
    QMenu* pageMenu_ = nullptr;
    std::array<QAction*, MenuCommandCount> menuCommands_{};
    QAction* darkPagesCommand_ = nullptr;
    // Page sounds and the click; none until Sounds() is first asked.
    std::unique_ptr<SoundPlayer> soundPlayer_;
};

} // namespace paginor
