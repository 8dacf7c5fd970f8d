// The start-up steps that shape the window by the book's configuration.
#include "dialogs.h"
#include "explorer_button.h"
#include "files.h"
#include "line_cipher.h"
#include "text.h"
#include "viewer_files.h"
#include "viewer_window.h"
#include "window_size.h"

#include <QAction>
#include <QBuffer>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMovie>
#include <QScreen>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace paginor {

namespace {

// The menu command that goes with each panel button.
constexpr std::array<size_t, ButtonCount> kButtonCommand{BackCommand, ForwardCommand, OpenCommand,
                                                         HomeCommand, SearchCommand,  PrintCommand,
                                                         ExitCommand};

// A file that Qt cannot read as a picture throws FileError naming the path, rather than giving the
// caller an empty pixmap.
QPixmap LoadPicture(const std::string& path) {
    QPixmap picture;
    if (!picture.load(QString::fromStdString(path)))
        throw FileError("Cannot load picture " + path + ": not a picture in a known format");
    return picture;
}

} // namespace

// The window's buttons and menu commands must already exist, since every entry of panelButtons_
// and menuCommands_ is dereferenced here. A configuration that cannot be read refuses the book,
// requests quit and returns before anything is shaped.
void ViewerWindow::ApplyConfiguration(const std::string& configFile) {
    try {
        config_ = ReadViewerConfig(configFile);
    } catch (const FileError& error) {
        // Read as empty, it would permit everything.
        dialogs_.Message(MessageKind::Error, "Error",
                         std::string(error.what()) + "\rThe book is not opened.");
        bookRefused_ = true;
        RequestQuit();
        return;
    }
    // Each name the configuration refused is reported as its own warning, and the book still
    // opens.
    for (const std::string& refused : config_.refusedNames)
        dialogs_.Message(MessageKind::Warning, "Error", refused);

    buttonPanel_->setVisible(config_.panelVisible);
    for (size_t i = 0; i < ButtonCount; ++i)
        panelButtons_[i]->setVisible(config_.buttons[i].shown);
    // Only the paths are stored here; LoadButtonPictures later looks each one up through
    // FindUnpacked, which waits for that file to be unpacked.
    for (size_t i = 0; i < ButtonCount; ++i)
        focusPicturePaths_[i] = extractionDir_ + config_.buttons[i].focusPicture;
    for (size_t i = 0; i < ButtonCount; ++i)
        noFocusPicturePaths_[i] = extractionDir_ + config_.buttons[i].noFocusPicture;
    for (size_t i = 0; i < ButtonCount; ++i)
        panelButtons_[i]->setText(QString::fromStdString(config_.buttons[i].caption));
    for (size_t i = 0; i < MenuCommandCount; ++i)
        menuCommands_[i]->setText(QString::fromStdString(config_.menuTexts[i]));

    // A button hidden with the whole panel keeps its command, so that a book without the panel
    // is still driven from the menu.
    for (size_t i = 0; i < ButtonCount; ++i)
        if (!config_.buttons[i].shown)
            menuCommands_[kButtonCommand[i]]->setEnabled(false);

    // Without the full menu, the pop-up menu becomes the about menu, and every command is taken
    // off the window as well as out of the menu.
    if (!config_.fullMenu) {
        pageMenu_ = aboutMenu_;
        for (QAction* command : menuCommands_)
            removeAction(command);
    }

    // A wrong password only requests quit and sets passwordFailed_, so the remaining steps of
    // ApplyConfiguration still run.
    CheckViewerPassword();

    menuCommands_[SelectAllCommand]->setEnabled(config_.selectAllowed);
    menuCommands_[CopyCommand]->setEnabled(config_.selectAllowed);
    ApplyPageLook();

    // The click sound is optional: when the book's file is not found, clickSound_ keeps whatever
    // it already held.
    if (const std::optional<std::string> sound =
            FindUnpacked(extractionDir_ + config_.clickSoundName))
        clickSound_ = ReadFileBytes(*sound);

    logoPath_ = extractionDir_ + config_.logoName;
    if (!config_.sizeable)
        SetFixedBorder();
    setWindowTitle(QString::fromStdString(config_.caption));
}

void ViewerWindow::CheckViewerPassword() {
    if (!config_.PasswordRequired())
        return;
    // A cancelled prompt is compared as an empty answer. Both sides are trimmed of blanks first,
    // so spaces typed around the password still match.
    const std::string answer =
        dialogs_.Input("This Viewer requires a password.", "Password", "", Dialogs::Echo::Secret)
            .value_or("");
    if (TrimBlanks(answer) == TrimBlanks(DecipherLine(config_.password)))
        return;
    dialogs_.Message(MessageKind::Error, "Error", "Invalid Password.\r");
    RequestQuit();
    passwordFailed_ = true;
}

// Selection and the look of links apply to every document of the book, frames included.
void ViewerWindow::ApplyPageLook() {
    // Each forbidden permission adds one rule. For example, selection forbidden with links
    // underlined gives only the user-select rule, and with both permitted nothing is injected.
    QString css;
    if (!config_.selectAllowed)
        css += "*{-webkit-user-select:none !important;user-select:none !important}";
    if (!config_.underlineLinks)
        css += "a[href]{text-decoration:none !important}"
               "a[href]:hover{color:#ff0000 !important}";
    if (css.isEmpty())
        return;
    QWebEngineScript script;
    script.setName("page-look");
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    // The application world keeps the script's variables apart from the page's own scripts, and
    // running on sub-frames carries the style into frames.
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    // The CSS is placed inside a single-quoted string; neither rule contains a single quote, so
    // the literal stays whole.
    script.setSourceCode(QStringLiteral("(function(){var s=document.createElement('style');"
                                        "s.textContent='%1';"
                                        "(document.head||document.documentElement).appendChild(s);"
                                        "})();")
                             .arg(css));
    // The script joins the page's collection, so it applies to every document loaded from now on.
    pageView_->page()->scripts().insert(script);
}

// A picture the book lacks leaves the button as it was, while one that is present but unreadable
// throws from LoadPicture.
void ViewerWindow::LoadButtonPictures() {
    for (size_t i = 0; i < ButtonCount; ++i)
        if (const std::optional<std::string> file = FindUnpacked(focusPicturePaths_[i]))
            panelButtons_[i]->SetBitmap(LoadPicture(*file));
    for (size_t i = 0; i < ButtonCount; ++i)
        if (const std::optional<std::string> file = FindUnpacked(noFocusPicturePaths_[i]))
            panelButtons_[i]->SetNoFocusBitmap(LoadPicture(*file));
}

void ViewerWindow::ShowLogo() {
    std::optional<std::string> logo = FindUnpacked(logoPath_);
    // A book without a logo gets the built-in one written to logoPath_, so the code below always
    // reads a file.
    if (!logo) {
        ReplaceFileAtomically(logoPath_, ResourceBytes(":/viewer/logo.gif"), Durability::Passing);
        logo = logoPath_;
    }
    // The buffer and the movie are parented to logo_ and go with it. Data QMovie cannot animate
    // falls back to a still pixmap, which throws if that fails too.
    auto* bytes = new QBuffer(logo_);
    bytes->setData(QByteArray::fromStdString(ReadFileBytes(*logo)));
    auto* movie = new QMovie(bytes, QByteArray(), logo_);
    if (movie->isValid()) {
        logo_->setMovie(movie);
        movie->start();
    } else {
        logo_->setPixmap(LoadPicture(*logo));
    }
}

void ViewerWindow::SizeWindow() {
    const QRect screenArea = screen()->geometry();
    const QRect available = screen()->availableGeometry();
    // A window larger than the screen is kept to the part of it that windows may take.
    const WindowSize size =
        FitWindow(ChooseWindowSize(config_.width, config_.height, screenArea.width()),
                  {available.x(), available.y(), available.width(), available.height()});
    if (size.placement == WindowSize::Placement::Maximised) {
        // A fixed border keeps the window from being resized by hand, not from filling the
        // screen.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    const QSize area(size.width, size.height);
    // A book that is not sizeable gets the chosen area as its new fixed size, replacing the one
    // SetFixedBorder fixed.
    if (config_.sizeable)
        resize(area);
    else
        setFixedSize(area);
    move(size.left, size.top);
}

// A fixed single border without any border icons.
void ViewerWindow::SetFixedBorder() {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // This pins whatever size the window has at this moment; SizeWindow later replaces it with the
    // chosen size or lifts it when maximising.
    setFixedSize(size());
}

} // namespace paginor
