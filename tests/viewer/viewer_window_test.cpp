// The viewer window driven headless. Every test runs in a process of its own (as CTest runs
// them): a viewer makes its private folder once per run and removes it when it ends.
#include "book_identity.h"
#include "book_scheme.h"
#include "ebook_fixture.h"
#include "explorer_button.h"
#include "files.h"
#include "handover.h"
#include "line_cipher.h"
#include "list_command.h"
#include "sample_bytes.h"
#include "scoped_env.h"
#include "scripted_dialogs.h"
#include "single_instance.h"
#include "system_dirs.h"
#include "text.h"
#include "viewer_driver.h"
#include "viewer_files.h"
#include "viewer_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace paginor {
namespace {

using test::FilesIn;
using test::kLoadMilliseconds;
using test::PageView;
using test::RunJavaScript;
using test::WaitForLoad;

const char kStartPage[] = "<html><head><link rel=stylesheet href='Style.CSS'></head><body>"
                          "<h1>The Lantern Keeper</h1><img src='IMAGES/Dot.GIF'>"
                          "<a href='chapters/one.html'>One</a></body></html>";

TEST(ViewerWindow, ShowsTheStartPageOfABookAndLeavesNothingBehind) {
    test::ScratchDir dir;
    const std::string book = test::MakeEbook(dir, "Lantern",
                                             {
                                                 {"index.html", kStartPage},
                                                 {"style.css", "h1 { color: rgb(1, 2, 3); }"},
                                                 {"images/dot.gif", test::TinyGif()},
                                                 {"chapters/one.html", "<p>Chapter one</p>"},
                                             });
    test::ScriptedDialogs dialogs;
    const std::string startDir = CurrentDirectory();
    std::string privateFolder;
    {
        ViewerWindow form(dialogs, {book, std::nullopt, nullptr});
        ASSERT_TRUE(WaitForLoad(form));
        EXPECT_TRUE(dialogs.messages.empty());
        privateFolder = TempDirectory();
        EXPECT_EQ(form.CurrentFile(), privateFolder + "index.html");
        EXPECT_EQ(form.HomeFile(), form.CurrentFile());
        EXPECT_EQ(form.RootDir() + "/", privateFolder);
        EXPECT_EQ(CurrentDirectory() + "/", privateFolder);
        // Pictures and styles come through, written in another letter case than the files.
        EXPECT_EQ(RunJavaScript(form, "var h = document.querySelector('h1');"
                                      "[h.textContent, getComputedStyle(h).color,"
                                      " document.images[0].naturalWidth,"
                                      " getComputedStyle(document.body).userSelect,"
                                      " getComputedStyle(document.links[0]).textDecorationLine"
                                      "].join('|')"),
                  "The Lantern Keeper|rgb(1, 2, 3)|2|auto|underline");
        EXPECT_TRUE(FileExists(privateFolder + "rhcorner.gif"));
    }
    EXPECT_FALSE(DirectoryExists(privateFolder));
    EXPECT_EQ(CurrentDirectory(), startDir);
}

const char kPlainPage[] = "<html><body><p>Page text</p><a href='x.html'>link</a></body></html>";

std::string Flags(const std::vector<bool>& flags) {
    std::string text;
    for (bool on : flags)
        text += on ? '1' : '0';
    return text;
}

struct WindowCase {
    const char* name;
    std::string config; // PAGSET.CFG; empty: the book carries none
    std::string caption;
    bool panelShown;
    std::string buttonsShown; // Back, Forward, Open, Home, Search, Print, Exit
    // Back1 ... Exit1 in menu order; Back1 and Forward1 also wait for a history.
    std::string commandsEnabled;
    bool fullMenu;
    QSize size; // empty: maximised
    bool sizeable;
    std::string backButtonText;
    std::string backCommandText;
};

void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.name;
}

class ViewerWindowConfiguration : public testing::TestWithParam<WindowCase> {};

TEST_P(ViewerWindowConfiguration, ShapesTheWindow) {
    const WindowCase& c = GetParam();
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().width(), 800);
    test::ScratchDir dir;
    test::BookFiles files = {{"index.html", kPlainPage}};
    if (!c.config.empty())
        files.push_back({"PAGSET.CFG", c.config});
    const std::string book = test::MakeEbook(dir, "Book", files);
    test::ScriptedDialogs dialogs;
    ViewerWindow form(dialogs, {book, std::nullopt, nullptr});
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(form.FileShown());

    EXPECT_EQ(form.windowTitle().toStdString(), c.caption);
    EXPECT_EQ(!form.findChild<QWidget*>("Panel1")->isHidden(), c.panelShown);
    std::vector<bool> shown;
    for (int i = 1; i <= 7; ++i) {
        const auto* button =
            form.findChild<ExplorerButton*>(QStringLiteral("ExplorerButton%1").arg(i));
        // The built-in pictures are there.
        EXPECT_FALSE(button->Bitmap().isNull() || button->NoFocusBitmap().isNull()) << i;
        shown.push_back(!button->isHidden());
    }
    EXPECT_EQ(Flags(shown), c.buttonsShown);
    std::vector<bool> enabled;
    // The book's commands; dark pages are the reader's choice beside them.
    for (QAction* command : form.findChild<QMenu*>("PopupMenu1")->actions())
        if (!command->isSeparator() && command->objectName() != "DarkPages1")
            enabled.push_back(command->isEnabled());
    EXPECT_EQ(Flags(enabled), c.commandsEnabled);
    EXPECT_EQ(form.PageMenu()->objectName(), c.fullMenu ? "PopupMenu1" : "PopupMenu2");
    // The shortcut keys work only with the full menu.
    int menuKeys = 0;
    for (QAction* command : form.findChild<QMenu*>("PopupMenu1")->actions())
        menuKeys += form.actions().contains(command);
    EXPECT_EQ(menuKeys, c.fullMenu ? 11 : 0);
    EXPECT_EQ(form.findChild<QAbstractButton*>("ExplorerButton1")->text().toStdString(),
              c.backButtonText);
    EXPECT_EQ(form.findChild<QAction*>("Back1")->text().toStdString(), c.backCommandText);

    if (c.size.isEmpty()) {
        EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
    } else {
        EXPECT_EQ(form.size(), c.size);
        const QPoint centred = QGuiApplication::primaryScreen()->geometry().center() -
                               QPoint(c.size.width() / 2, c.size.height() / 2);
        EXPECT_EQ(form.pos(), centred);
    }
    const Qt::WindowFlags icons =
        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint;
    if (c.sizeable) {
        EXPECT_NE(form.minimumSize(), form.maximumSize());
        EXPECT_EQ(form.windowFlags() & Qt::CustomizeWindowHint, Qt::WindowFlags());
    } else {
        EXPECT_EQ(form.minimumSize(), c.size);
        EXPECT_EQ(form.maximumSize(), c.size);
        EXPECT_EQ(form.windowFlags() & icons, Qt::WindowFlags());
        EXPECT_TRUE(form.windowFlags() & Qt::CustomizeWindowHint);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerWindowConfiguration,
    testing::Values(
        WindowCase{"NoConfigurationGivesTheDefaults", "", "Compiled HTML Viewer", true, "1111111",
                   "00111111111", true, QSize(533, 400), true, "Back", "Back"},
        WindowCase{"HiddenButtonsDisableTheirCommands",
                   "[Buttons]\r\nBack=0\r\nPrint=no\r\nExit=0\r\n", "Compiled HTML Viewer", true,
                   "0111100", "00111011110", true, QSize(533, 400), true, "Back", "Back"},
        WindowCase{"WithoutThePanelTheCommandsStay", "[Buttons]\r\nVisible=0\r\nForward=0\r\n",
                   "Compiled HTML Viewer", false, "1011111", "00111111111", true, QSize(533, 400),
                   true, "Back", "Back"},
        WindowCase{"ReducedMenuAndNoSelection",
                   "[Security]\r\nSelect=0\r\n[Menu]\r\nVisible=0\r\n"
                   "[Window]\r\nCaption=  \"The Lantern\"  \r\n",
                   "The Lantern", true, "1111111", "00111100111", false, QSize(533, 400), true,
                   "Back", "Back"},
        WindowCase{"FixedBorderInPixels", "[Window]\r\nWidth=640\r\nHeight=480\r\nSizeable=0\r\n",
                   "Compiled HTML Viewer", true, "1111111", "00111111111", true, QSize(640, 480),
                   false, "Back", "Back"},
        WindowCase{"FullScreen", "[Window]\r\nWidth=1\r\nHeight=1\r\n", "Compiled HTML Viewer",
                   true, "1111111", "00111111111", true, QSize(), true, "Back", "Back"},
        WindowCase{"CaptionsFromTheBook",
                   "[Buttons]\r\nBackText=Zur\xc3\xbc"
                   "ck\r\n[Menu]\r\nBackText=Retour\r\n",
                   "Compiled HTML Viewer", true, "1111111", "00111111111", true, QSize(533, 400),
                   true,
                   "Zur\xc3\xbc"
                   "ck",
                   "Retour"}));

TEST(ViewerWindow, SelectionAndLinkUnderliningFollowTheBook) {
    test::ScratchDir dir;
    const std::string book = test::MakeEbook(
        dir, "Book",
        {{"index.html", "<frameset cols='50%,*'><frame src='Left.HTML'><frame src='right.html'>"
                        "</frameset>"},
         {"left.html", kPlainPage},
         {"right.html", kPlainPage},
         {"PAGSET.CFG", "[Security]\r\nSelect=0\r\n[HTML]\r\nUnderlineLinks=0\r\n"}});
    test::ScriptedDialogs dialogs;
    ViewerWindow form(dialogs, {book, std::nullopt, nullptr});
    ASSERT_TRUE(WaitForLoad(form));
    // Every frame of the page, each found in spite of its letter case.
    EXPECT_EQ(RunJavaScript(form, "Array.from(window.frames).map(function (f) {"
                                  "  var d = f.document;"
                                  "  return [d.querySelector('p').textContent,"
                                  "          getComputedStyle(d.body).userSelect,"
                                  "          getComputedStyle(d.links[0]).textDecorationLine"
                                  "         ].join(',');"
                                  "}).join('|')"),
              "Page text,none,none|Page text,none,none");
}

std::string PngBytes(QSize size) {
    QPixmap picture(size);
    picture.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes.toStdString();
}

TEST(ViewerWindow, ButtonPicturesComeFromTheBooksRootFolder) {
    test::ScratchDir dir;
    const std::string book = test::MakeEbook(
        dir, "Book",
        {{"index.html", kPlainPage},
         {"b1.png", PngBytes(QSize(7, 5))},
         {"art/b2.png", PngBytes(QSize(9, 9))},
         {"PAGSET.CFG", "[Buttons]\r\nBackFocus=C:\\Art\\B1.PNG\r\nForwardFocus=C:\\b2.png\r\n"}});
    test::ScriptedDialogs dialogs;
    ViewerWindow form(dialogs, {book, std::nullopt, nullptr});
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(form.findChild<ExplorerButton*>("ExplorerButton1")->Bitmap().size(), QSize(7, 5));
    // Only the root folder counts: the built-in picture stays.
    EXPECT_EQ(form.findChild<ExplorerButton*>("ExplorerButton2")->Bitmap().size(),
              QPixmap(":/viewer/buttons/forward-focus.png").size());
}

TEST(ViewerWindow, APictureThatIsNoPictureStopsTheStartUp) {
    test::ScratchDir dir;
    const std::string book =
        test::MakeEbook(dir, "Book",
                        {{"index.html", kPlainPage},
                         {"bad.bmp", "not a picture"},
                         {"PAGSET.CFG", "[Buttons]\r\nExitNoFocus=bad.bmp\r\n"}});
    test::ScriptedDialogs dialogs;
    ViewerWindow form(dialogs, {book, std::nullopt, nullptr});
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].text.find("bad.bmp"), std::string::npos);
    EXPECT_FALSE(form.FileShown());
    EXPECT_FALSE(form.QuitRequested());
}

// Changes one byte of the e-book, `offset` bytes after the first occurrence of the entry's name
// in its archive (its local header's name).
void DamageEbook(const std::string& book, const std::string& name, std::ptrdiff_t offset) {
    std::string bytes = ReadFileBytes(book);
    size_t at = ReadFileBytes(test::ViewerProgram()).size();
    while ((at = bytes.find(name, at + 1)) != std::string::npos &&
           bytes.compare(at - 30, 4, "PK\3\4") != 0) {
    }
    ASSERT_NE(at, std::string::npos) << name;
    bytes[static_cast<size_t>(static_cast<std::ptrdiff_t>(at) + offset)] ^= 0x55;
    ReplaceFileAtomically(book, bytes);
}

// Settings that cannot be read whole would leave every setting at its default, which permits
// everything: such a book is not opened at all.
TEST(ViewerWindow, SettingsThatCannotBeReadRefuseTheBook) {
    const std::string config = "[Security]\r\nPrinting=0\r\nSelect=0\r\n";
    const struct {
        const char* label;
        std::string config;
        std::ptrdiff_t damageAt; // from the name of PAGSET.CFG in its local header; 0: none
        std::string message;
    } cases[] = {
        {"header signature", config, -30, "cannot be read whole, so it is not opened."},
        {"name", config, 3, "cannot be read whole, so it is not opened."},
        {"data", config, 10 + 2, "cannot be read whole, so it is not opened."},
        {"larger than any settings", config + std::string(2 << 20, ';'), 0,
         "is larger than 1048576 bytes.\rThe book is not opened."},
    };
    for (const auto& c : cases) {
        test::ScratchDir dir;
        const std::string book =
            test::MakeEbook(dir, "Book", {{"index.html", kPlainPage}, {"PAGSET.CFG", c.config}});
        if (c.damageAt != 0)
            DamageEbook(book, "PAGSET.CFG", c.damageAt);
        test::ScriptedDialogs dialogs;
        {
            ViewerWindow form(dialogs, {book, std::nullopt, nullptr});
            EXPECT_TRUE(form.BookRefused()) << c.label;
            EXPECT_TRUE(form.QuitRequested()) << c.label;
            EXPECT_FALSE(form.FileShown()) << c.label;
            ASSERT_FALSE(dialogs.messages.empty()) << c.label;
            const std::string& last = dialogs.messages.back().text;
            EXPECT_EQ(last.substr(last.size() - c.message.size()), c.message) << c.label;
        }
        EXPECT_FALSE(DirectoryExists(TempDirectory())) << c.label;
        // Made once per run; the next case finds it again.
        ::mkdir(TempDirectory().c_str(), 0700);
    }
}

// Whole settings let the first page show before the rest is unpacked; what the rest holds is
// told as soon as it is found, in the words the unpacking always used.
TEST(ViewerWindow, DamageFoundBehindTheFirstPageIsToldOnceFound) {
    test::ScratchDir dir;
    const std::string book = test::MakeEbook(dir, "Book",
                                             {{"PAGSET.CFG", "[HTML]\r\nFirst=index.html\r\n"},
                                              {"index.html", kPlainPage},
                                              {"later.html", test::Text(5000)}});
    DamageEbook(book, "later.html", 10 + 2);
    test::ScriptedDialogs dialogs;
    ViewerWindow form(dialogs, {book, std::nullopt, nullptr});
    EXPECT_FALSE(form.BookRefused());
    EXPECT_TRUE(dialogs.messages.empty());
    ASSERT_TRUE(WaitForLoad(form));
    ASSERT_TRUE(test::WaitUntil([&] { return !dialogs.messages.empty(); }));
    EXPECT_EQ(dialogs.messages[0].text.rfind("The archive entry \"later.html\" is damaged: ", 0),
              0u)
        << dialogs.messages[0].text;
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_FALSE(form.BookIntact());
    EXPECT_TRUE(form.CurrentFileIntact());
}

TEST(ViewerWindow, PictureAndSoundNamesThatAreNoFileNamesAreRefusedAndThePageShows) {
    for (const std::string name : {"..", ".", "C:\\art\\.."}) {
        test::ScratchDir dir;
        const std::string book = test::MakeEbook(
            dir, "Book",
            {{"index.html", kPlainPage},
             {"PAGSET.CFG", "[Logo]\r\nGif=" + name + "\r\n[Buttons]\r\nBackFocus=" + name +
                                "\r\n[Sound]\r\nMouseClickFile=" + name + "\r\n"}});
        test::ScriptedDialogs dialogs;
        {
            ViewerWindow form(dialogs, {book, std::nullopt, nullptr});
            ASSERT_TRUE(WaitForLoad(form)) << name;
            EXPECT_EQ(RunJavaScript(form, "document.querySelector('p').textContent"), "Page text");
            const QLabel* logo = form.findChild<QLabel*>("HTMLViewer1");
            EXPECT_TRUE(logo->movie() != nullptr || !logo->pixmap().isNull()) << name;
        }
        EXPECT_EQ(
            dialogs.MessageTexts(),
            (std::vector<std::string>{"The book's settings give [Buttons] BackFocus=" + name +
                                          ", which is no plain file name: it is not used.",
                                      "The book's settings give [Logo] Gif=" + name +
                                          ", which is no plain file name: it is not used.",
                                      "The book's settings give [Sound] MouseClickFile=" + name +
                                          ", which is no plain file name: it is not used."}));
        EXPECT_FALSE(DirectoryExists(TempDirectory())) << name;
        ::mkdir(TempDirectory().c_str(), 0700);
    }
}

TEST(ViewerWindow, WindowLargerThanTheScreenIsKeptOnIt) {
    test::ScratchDir dir;
    for (const char* config : {"[Window]\r\nWidth=40000\r\nHeight=40000\r\n",
                               "[Window]\r\nWidth=40000\r\nHeight=300\r\nSizeable=0\r\n"}) {
        const std::string book =
            test::MakeEbook(dir, "Book", {{"index.html", kPlainPage}, {"PAGSET.CFG", config}});
        test::ScriptedDialogs dialogs;
        {
            ViewerWindow form(dialogs, {book, std::nullopt, nullptr});
            const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
            EXPECT_TRUE(available.contains(form.geometry())) << config;
            EXPECT_EQ(form.width(), available.width()) << config;
        }
        ::mkdir(TempDirectory().c_str(), 0700);
    }
}

std::string PasswordConfig(const std::string& password) {
    return "[Security]\r\nPassword=" + EncipherLine(password) + "\r\n";
}

struct PasswordCase {
    const char* name;
    std::optional<std::string> answer; // nothing: Cancel
    bool accepted;
};

void PrintTo(const PasswordCase& c, std::ostream* os) {
    *os << c.name;
}

class ViewerPassword : public testing::TestWithParam<PasswordCase> {};

TEST_P(ViewerPassword, OpensTheBookOnlyForTheRightAnswer) {
    const PasswordCase& c = GetParam();
    test::ScratchDir dir;
    const std::string book = test::MakeEbook(
        dir, "Book", {{"index.html", kPlainPage}, {"PAGSET.CFG", PasswordConfig("lantern")}});
    test::ScriptedDialogs dialogs;
    dialogs.inputAnswers.push_back(c.answer);
    std::string privateFolder;
    {
        ViewerWindow form(dialogs, {book, std::nullopt, nullptr});
        privateFolder = TempDirectory();
        EXPECT_EQ(dialogs.inputPrompts,
                  std::vector<std::string>{"This Viewer requires a password.|Password"});
        EXPECT_EQ(dialogs.inputEchoes, std::vector<Dialogs::Echo>{Dialogs::Echo::Secret});
        EXPECT_EQ(form.QuitRequested(), !c.accepted);
        EXPECT_EQ(form.PasswordFailed(), !c.accepted);
        EXPECT_EQ(form.FileShown(), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(dialogs.messages.empty());
        } else {
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].text, "Invalid Password.\r");
            EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error);
        }
    }
    EXPECT_FALSE(DirectoryExists(privateFolder));
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewerPassword,
                         testing::Values(PasswordCase{"Exact", "lantern", true},
                                         PasswordCase{"TrailingBlanks", "lantern  \t", true},
                                         PasswordCase{"LeadingBlanks", "  lantern", true},
                                         PasswordCase{"OtherLetterCase", "Lantern", false},
                                         PasswordCase{"Cancelled", std::nullopt, false},
                                         PasswordCase{"Empty", "", false}));

TEST(ViewerPassword, NoPasswordWordAsksNothing) {
    test::ScratchDir dir;
    const std::string book = test::MakeEbook(
        dir, "Book", {{"index.html", kPlainPage}, {"PAGSET.CFG", PasswordConfig("Quintar")}});
    test::ScriptedDialogs dialogs;
    ViewerWindow form(dialogs, {book, std::nullopt, nullptr});
    EXPECT_TRUE(dialogs.inputPrompts.empty());
    EXPECT_TRUE(form.FileShown());
}

struct StartCase {
    const char* name;
    test::BookFiles book; // empty: the viewer program without a book
    test::BookFiles startFolder;
    std::optional<std::string> commandLine;
    // Relative to the private folder when the book has files, else to the start folder;
    // empty: "File not found - " + notFoundName. A command-line file that is missing is named
    // on standard error.
    std::string shown;
    std::string rootDir;
    std::string notFoundName;
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class ViewerStartPage : public testing::TestWithParam<StartCase> {};

TEST_P(ViewerStartPage, IsChosenInOrder) {
    const StartCase& c = GetParam();
    test::ScratchDir dir;
    for (const auto& [name, content] : c.startFolder)
        dir.Write("start/" + name, content);
    ::mkdir((dir / "start").c_str(), 0700);
    const std::string book =
        c.book.empty() ? test::ViewerProgram() : test::MakeEbook(dir, "Book", c.book);
    const std::string before = CurrentDirectory();
    SetCurrentDirectory(dir / "start");
    test::ScriptedDialogs dialogs;
    {
        testing::internal::CaptureStderr();
        ViewerWindow form(dialogs, {book, c.commandLine, nullptr});
        const std::string errors = testing::internal::GetCapturedStderr();
        const std::string base = c.book.empty() ? dir / "start/" : TempDirectory();
        if (c.shown.empty()) {
            EXPECT_FALSE(form.FileShown());
            EXPECT_EQ(dialogs.MessageTexts(),
                      std::vector<std::string>{"File not found - " + c.notFoundName});
            // The window keeps the size and place of its design.
            EXPECT_EQ(form.size(), QSize(772, 546));
            EXPECT_EQ(form.pos(), QPoint(228, 148));
        } else {
            EXPECT_TRUE(dialogs.messages.empty());
            EXPECT_EQ(errors.find(c.notFoundName.empty()
                                      ? "File not found"
                                      : "File not found - " + c.notFoundName +
                                            ": the book's start page is shown instead\n") ==
                          std::string::npos,
                      c.notFoundName.empty());
            EXPECT_TRUE(form.FileShown());
            const std::string shown = c.shown.front() == '/' ? c.shown : base + c.shown;
            EXPECT_EQ(AbsolutePath(form.CurrentFile()), shown);
            EXPECT_EQ(form.HomeFile(), form.CurrentFile());
            std::string root = AbsolutePath(base + c.rootDir);
            if (root.back() == '/')
                root.pop_back();
            EXPECT_EQ(form.RootDir(), root);
        }
    }
    SetCurrentDirectory(before);
}

const test::BookFiles kChapters = {
    {"index.html", kPlainPage},
    {"chapters/one.html", kPlainPage},
    {"chapters/two.html", kPlainPage},
};

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerStartPage,
    testing::Values(
        StartCase{"TheBooksIndex", kChapters, {}, std::nullopt, "index.html", ".", ""},
        StartCase{"ConfiguredStartPage",
                  {{"index.html", kPlainPage},
                   {"chapters/one.html", kPlainPage},
                   {"PAGSET.CFG", "[HTML]\r\nFirst=one.html\r\n"}},
                  {},
                  std::nullopt,
                  "chapters/one.html",
                  "chapters",
                  ""},
        // A bare name is looked for in the start page's folder, not where the book started.
        StartCase{"CommandLineFileBesideTheStartPage",
                  {{"chapters/one.html", kPlainPage},
                   {"chapters/two.html", kPlainPage},
                   {"PAGSET.CFG", "[HTML]\r\nFirst=one.html\r\n"}},
                  {{"two.html", kPlainPage}},
                  "TWO.html",
                  "chapters/TWO.html",
                  "chapters",
                  ""},
        // Books name their pages under the compile folder's own name; folders land in lower
        // case. A name that is a path from the top of that folder picks that page, before any
        // other path that holds it.
        StartCase{"PagesUnderTheirFoldersName",
                  {{"Lighthouse/index.html", kPlainPage},
                   {"Lighthouse/chapters/index.html.bak", kPlainPage},
                   {"PAGSET.CFG", "[HTML]\r\nFirst=index.html\r\n"}},
                  {},
                  std::nullopt,
                  "lighthouse/index.html",
                  "lighthouse",
                  ""},
        StartCase{"NameThatIsNoPathPicksTheLastHoldingIt",
                  {{"Lighthouse/index.html", kPlainPage},
                   {"Lighthouse/chapters/index.html.bak", kPlainPage},
                   {"PAGSET.CFG", "[HTML]\r\nFirst=dex.html\r\n"}},
                  {},
                  std::nullopt,
                  "lighthouse/chapters/index.html.bak",
                  "lighthouse/chapters",
                  ""},
        // Books of older compiles named every file by its full path on the build machine.
        StartCase{"FullPathNamesOfAnOlderCompile",
                  {{"home/ann/books/Lighthouse/index.html", kPlainPage},
                   {"home/ann/books/Lighthouse/chapters/one.html", kPlainPage},
                   {"home/ann/.config/paginor/PAGSET.CFG", "[HTML]\r\nFirst=one.html\r\n"}},
                  {},
                  std::nullopt,
                  "home/ann/books/lighthouse/chapters/one.html",
                  "home/ann/books/lighthouse/chapters",
                  ""},
        // Said on standard error.
        StartCase{"MissingCommandLineFileShowsTheStartPage",
                  kChapters,
                  {},
                  "none.html",
                  "index.html",
                  ".",
                  "none.html"},
        StartCase{"NoPageAnywhere", {{"notes.txt", "x"}}, {}, std::nullopt, "", "", ""},
        StartCase{"WithoutABookIndexHtmlWinsOverIndexHtm",
                  {},
                  {{"index.htm", kPlainPage}, {"index.html", kPlainPage}},
                  std::nullopt,
                  "index.html",
                  ".",
                  ""},
        StartCase{"WithoutABookIndexHtm",
                  {},
                  {{"INDEX.HTM", kPlainPage}},
                  std::nullopt,
                  "INDEX.HTM",
                  ".",
                  ""},
        StartCase{"WithoutABookTheCommandLineWins",
                  {},
                  {{"index.html", kPlainPage}, {"other.htm", kPlainPage}},
                  "other.htm",
                  "other.htm",
                  ".",
                  ""}));

// Runs the e-book as a program of its own with a private TMPDIR; the process's exit code
// (-1 when it did not end normally) and what it wrote to standard error.
struct BookRun {
    int exitCode;
    std::string errors;
};

BookRun RunBook(const std::string& book, const QStringList& arguments, const std::string& tmpDir,
                const std::string& input = "") {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", QString::fromStdString(tmpDir));
    process.setProcessEnvironment(environment);
    process.start(QString::fromStdString(book), arguments);
    process.write(QByteArray::fromStdString(input));
    process.closeWriteChannel();
    // The event loop keeps running meanwhile, so that a viewer in this process can answer.
    const QDeadlineTimer deadline(kLoadMilliseconds);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        process.waitForFinished(20);
    }
    const int code = process.exitStatus() == QProcess::NormalExit && !deadline.hasExpired()
                         ? process.exitCode()
                         : -1;
    return {code, process.readAllStandardError().toStdString()};
}

// A viewer that is ending takes no handover: its socket goes before its files.
TEST(ViewerInstance, AnEndingViewerIsNoLongerReachable) {
    test::ScratchDir dir;
    ::mkdir((dir / "run").c_str(), 0700);
    const test::ScopedEnv runtime("XDG_RUNTIME_DIR", (dir / "run").c_str());
    const std::string book = test::MakeEbook(dir, "Handbook", {{"index.html", kPlainPage}});
    test::ScriptedDialogs dialogs;
    SingleInstance instance("Handbook");
    {
        ViewerWindow form(dialogs, {book, std::nullopt, &instance});
        ASSERT_TRUE(WaitForLoad(form));
        EXPECT_EQ(FilesIn(dir / "run/paginor").filter("viewer-").size(), 1);
    }
    EXPECT_EQ(FilesIn(dir / "run/paginor").filter("viewer-").size(), 0);
    EXPECT_TRUE(dialogs.messages.empty());
}

// Another book runs beside it and must stay as it is; the window that takes the file comes to
// the front.
TEST(ViewerInstance, ASecondStartHandsItsFileOverToItsOwnBookAlone) {
    test::ScratchDir dir;
    ::mkdir((dir / "run").c_str(), 0700);
    ::mkdir((dir / "second-tmp").c_str(), 0700);
    const test::ScopedEnv runtime("XDG_RUNTIME_DIR", (dir / "run").c_str());
    const std::string book = test::MakeEbook(
        dir, "Handbook",
        {{"index.html", "<p>The start page</p>"}, {"chapters/two.html", "<p>The second page</p>"}});
    // Another book of the same file name. Both books unpack into this run's one folder: the
    // other book's files have names of their own.
    ::mkdir((dir / "other").c_str(), 0700);
    const std::string otherBook = test::MakeEbook(
        dir, "other/Handbook",
        {{"atlas.html", "<p>The atlas</p>"}, {"PAGSET.CFG", "[HTML]\r\nFirst=atlas.html\r\n"}});
    test::ScriptedDialogs dialogs;
    SingleInstance instance(BookIdentity(book));
    ViewerWindow form(dialogs, {book, std::nullopt, &instance});
    ASSERT_TRUE(WaitForLoad(form));
    const std::string startPage = form.CurrentFile();
    SingleInstance otherInstance(BookIdentity(otherBook));
    ViewerWindow other(dialogs, {otherBook, std::nullopt, &otherInstance});
    ASSERT_TRUE(WaitForLoad(other));
    const std::string otherPage = other.CurrentFile();
    form.show();
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    // Started again without a file: nothing changes.
    EXPECT_EQ(RunBook(book, {}, dir / "second-tmp").exitCode, 0);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_EQ(form.CurrentFile(), startPage);

    // Started again with a file: the running viewer shows it; Home still leads to the book's.
    const std::string handed = TempDirectory() + "chapters/two.html";
    QSignalSpy loaded(PageView(form), &QWebEngineView::loadFinished);
    QSignalSpy otherLoaded(PageView(other), &QWebEngineView::loadFinished);
    EXPECT_EQ(RunBook(book, {QString::fromStdString(handed)}, dir / "second-tmp").exitCode, 0);
    ASSERT_TRUE(loaded.wait(kLoadMilliseconds));
    EXPECT_EQ(form.CurrentFile(), handed);
    EXPECT_EQ(form.HomeFile(), startPage);
    EXPECT_EQ(RunJavaScript(form, "document.body.innerText"), "The second page");
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));

    QTest::qWait(300);
    EXPECT_EQ(otherLoaded.count(), 0);
    EXPECT_EQ(other.CurrentFile(), otherPage);
    EXPECT_EQ(other.HomeFile(), otherPage);

    // The second starts neither unpacked nor wrote anything.
    EXPECT_EQ(FilesIn(dir / "second-tmp"), QStringList());
    EXPECT_EQ(FilesIn(dir / "run/paginor").filter("viewer-").size(), 2);
}

// Books are told apart by what they hold: one never keeps another of the same file name from
// starting.
TEST(ViewerInstance, AnUnrelatedBookOfTheSameFileNameStarts) {
    test::ScratchDir dir;
    for (const char* folder : {"run", "second-tmp", "books", "other"})
        ::mkdir((dir / folder).c_str(), 0700);
    const test::ScopedEnv runtime("XDG_RUNTIME_DIR", (dir / "run").c_str());
    const std::string book = test::MakeEbook(dir, "books/pydocs", {{"index.html", kPlainPage}});
    const std::string otherBook =
        test::MakeEbook(dir, "other/pydocs", {{"index.html", "<p>Another book</p>"}});
    test::ScriptedDialogs dialogs;
    SingleInstance instance(BookIdentity(book));
    ViewerWindow form(dialogs, {book, std::nullopt, &instance});
    ASSERT_TRUE(WaitForLoad(form));

    QProcess other;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", QString::fromStdString(dir / "second-tmp"));
    other.setProcessEnvironment(environment);
    other.start(QString::fromStdString(otherBook), QStringList());
    // It listens as a first instance of its own book.
    EXPECT_TRUE(test::WaitUntil([&] {
        return FilesIn(dir / "run/paginor").filter("viewer-").size() == 2 ||
               other.state() == QProcess::NotRunning;
    }));
    EXPECT_EQ(other.state(), QProcess::Running);
    EXPECT_EQ(FilesIn(dir / "run/paginor").filter("viewer-").size(), 2);
    other.terminate();
    EXPECT_TRUE(other.waitForFinished(kLoadMilliseconds));
    EXPECT_EQ(RunJavaScript(form, "document.querySelector('p').textContent"), "Page text");
}

TEST(ViewerInstance, AFileHandedOverBeforeTheBookIsUnpackedShowsWhole) {
    test::ScratchDir dir;
    ::mkdir((dir / "run").c_str(), 0700);
    const test::ScopedEnv runtime("XDG_RUNTIME_DIR", (dir / "run").c_str());
    // With settings of its own, so that the rest is unpacked while the first page shows.
    test::BookFiles pages = {{"index.html", "<p>The start page</p>"},
                             {"PAGSET.CFG", "[HTML]\r\nFirst=index.html\r\n"}};
    for (int i = 0; i < 200; ++i)
        pages.push_back({"chapters/page" + std::to_string(i) + ".html",
                         "<p>Page " + std::to_string(i) + "</p>"});
    const std::string book = test::MakeEbook(dir, "Handbook", pages);
    test::ScriptedDialogs dialogs;
    SingleInstance instance("Handbook");
    ViewerWindow form(dialogs, {book, std::nullopt, &instance});

    // Handed over before the first page has shown, when only it is unpacked.
    const std::string handed = TempDirectory() + "chapters/page199.html";
    emit instance.HandoverReceived(handed, HandoverTag);
    ASSERT_TRUE(test::WaitUntil([&] {
        return form.CurrentFile() == handed &&
               RunJavaScript(form, "document.body.innerText") == "Page 199";
    }));
    // Home stays the book's own.
    EXPECT_EQ(form.HomeFile(), TempDirectory() + "index.html");
    EXPECT_TRUE(dialogs.messages.empty());
}

struct ExportCase {
    const char* name;
    test::BookFiles book;
    QStringList file; // the optional FILE argument
    std::string input;
    bool written;
    std::string expected; // text of the PDF, or on standard error
};

void PrintTo(const ExportCase& c, std::ostream* os) {
    *os << c.name;
}

class ViewerExportPdf : public testing::TestWithParam<ExportCase> {};

TEST_P(ViewerExportPdf, WritesTheStartPageOrRefuses) {
    const ExportCase& c = GetParam();
    test::ScratchDir dir;
    ::mkdir((dir / "tmp").c_str(), 0700);
    const std::string book = test::MakeEbook(dir, "Book", c.book);
    const std::string before = CurrentDirectory();
    SetCurrentDirectory(dir.path());
    const BookRun run =
        RunBook(book, QStringList({"--export-pdf", "out.pdf"}) + c.file, dir / "tmp", c.input);
    SetCurrentDirectory(before);

    EXPECT_EQ(run.exitCode == 0, c.written) << run.errors;
    EXPECT_EQ(FileExists(dir / "out.pdf"), c.written);
    if (c.written) {
        QProcess text;
        text.start("pdftotext", {QString::fromStdString(dir / "out.pdf"), "-"});
        ASSERT_TRUE(text.waitForFinished(kLoadMilliseconds));
        EXPECT_NE(text.readAllStandardOutput().toStdString().find(c.expected), std::string::npos);
        // An ordinary new file of the user's, not one for its owner's eyes only.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        struct stat info {};
        ASSERT_EQ(::stat((dir / "out.pdf").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
    } else {
        EXPECT_NE(run.errors.find(c.expected), std::string::npos) << run.errors;
    }
    EXPECT_EQ(FilesIn(dir / "tmp"), QStringList());
}

const std::string kPrintable = "<h1>Printable lantern page</h1>";

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerExportPdf,
    testing::Values(
        ExportCase{"StartPage", {{"index.html", kPrintable}}, {}, "", true, "Printable lantern"},
        ExportCase{"NamedFileWithThePassword",
                   {{"index.html", kPrintable},
                    {"chapters/two.html", "<p>The second page</p>"},
                    {"PAGSET.CFG", PasswordConfig("lantern")}},
                   {"chapters/two.html"},
                   "lantern\n",
                   true,
                   "The second page"},
        ExportCase{"PrintingNotAllowed",
                   {{"index.html", kPrintable}, {"PAGSET.CFG", "[Security]\r\nPrinting=0\r\n"}},
                   {},
                   "",
                   false,
                   "does not allow printing"},
        ExportCase{"WrongPassword",
                   {{"index.html", kPrintable}, {"PAGSET.CFG", PasswordConfig("lantern")}},
                   {},
                   "Lantern\n",
                   false,
                   "Invalid Password."},
        ExportCase{"NoPage", {{"notes.txt", "x"}}, {}, "", false, "File not found - "},
        // Nobody answers the page's password: a PDF of the page cut at the comment would say
        // only "Invalid Password".
        ExportCase{
            "ProtectedPage",
            {{"index.html", kPrintable},
             {"chapters/locked.html", "<p>Before the lock</p>\r\n<!--PASSWORD=\"lantern\" -->\r\n"
                                      "<p>Locked text</p>"}},
            {"chapters/locked.html"},
            "",
            false,
            "the page chapters/locked.html stops at its password"},
        // Refused as the Print button refuses it, also as a frame of a page that prints.
        ExportCase{"NoPrintPage",
                   {{"index.html", "<!-- NoPrint -->\r\n" + kPrintable}},
                   {},
                   "",
                   false,
                   "printing is not allowed for the page index.html"},
        ExportCase{"NoPrintFrame",
                   {{"index.html", "<frameset cols='50%,*'><frame src='menu.html'>"
                                   "<frame src='notes/private.html'></frameset>"},
                    {"menu.html", kPrintable},
                    {"notes/private.html", "<!--noprint-->\r\n<p>Private</p>"}},
                   {},
                   "",
                   false,
                   "printing is not allowed for the page notes/private.html"}));

// Damage anywhere gives a non-zero exit; the PDF is written only when its page came out whole.
TEST(ViewerExportPdf, DamagedBookEndsNonZeroAndWritesOnlyAnIntactPage) {
    const struct {
        const char* label;
        std::string entry;
        std::ptrdiff_t at; // from the entry's name in its local header
        bool written;
        std::string message;
    } cases[] = {
        {"picture", "dot.gif", 7 + 3, true, "The page was exported, but the book is damaged."},
        {"page", "index.html", 10 + 3, false, "index.html is damaged."},
        {"settings", "PAGSET.CFG", -30, false, "Nothing exported: the book cannot be opened."},
    };
    for (const auto& c : cases) {
        test::ScratchDir dir;
        ::mkdir((dir / "tmp").c_str(), 0700);
        const std::string book =
            test::MakeEbook(dir, "Book",
                            {{"index.html", kPrintable + "<img src='dot.gif'>"},
                             {"dot.gif", test::TinyGif()},
                             {"PAGSET.CFG", "[Window]\r\nCaption=Printable\r\n"}});
        DamageEbook(book, c.entry, c.at);
        const BookRun run =
            RunBook(book, {"--export-pdf", QString::fromStdString(dir / "out.pdf")}, dir / "tmp");
        EXPECT_NE(run.exitCode, 0) << c.label;
        EXPECT_EQ(FileExists(dir / "out.pdf"), c.written) << c.label;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.label << ": " << run.errors;
        EXPECT_EQ(FilesIn(dir / "tmp"), QStringList()) << c.label;
    }
}

// The export unpacks what its page loads and ends: the rest of the book, damaged here, is never
// unpacked, so neither told nor waited for, and nothing of it is left.
TEST(ViewerExportPdf, UnpacksOnlyWhatThePageLoads) {
    test::ScratchDir dir;
    ::mkdir((dir / "tmp").c_str(), 0700);
    const std::string book = test::MakeEbook(dir, "Book",
                                             {{"index.html", kPrintable + "<img src='dot.gif'>"},
                                              {"dot.gif", test::TinyGif()},
                                              {"PAGSET.CFG", "[Window]\r\nCaption=Printable\r\n"},
                                              {"zz/later.html", "<p>never needed</p>"}});
    DamageEbook(book, "zz/later.html", 13 + 2);
    const BookRun run =
        RunBook(book, {"--export-pdf", QString::fromStdString(dir / "out.pdf")}, dir / "tmp");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(FileExists(dir / "out.pdf"));
    EXPECT_EQ(run.errors.find("later.html"), std::string::npos) << run.errors;
    EXPECT_EQ(FilesIn(dir / "tmp"), QStringList());
}

// Started the way a reader starts it, without a runtime folder or settings for Qt and Chromium
// (and as root in CI): standard error carries nothing but the book's own messages.
TEST(ViewerExportPdf, LeavesStandardErrorToTheBook) {
    test::ScratchDir dir;
    ::mkdir((dir / "tmp").c_str(), 0700);
    const std::string book = test::MakeEbook(dir, "Book", {{"index.html", kPrintable}});
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_RUNTIME_DIR", "QT_QPA_PLATFORM", "QTWEBENGINE_DISABLE_SANDBOX",
                             "QTWEBENGINE_CHROMIUM_FLAGS", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(name);
    environment.insert("TMPDIR", QString::fromStdString(dir / "tmp"));
    process.setProcessEnvironment(environment);
    process.start(QString::fromStdString(book),
                  {"--export-pdf", QString::fromStdString(dir / "out.pdf")});
    ASSERT_TRUE(process.waitForFinished(kLoadMilliseconds));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(process.readAllStandardError().toStdString(), "");
    EXPECT_TRUE(FileExists(dir / "out.pdf"));
    // The runtime folder it made for Qt and Chromium, a folder of the user's own.
    const std::string runtime = dir / ("tmp/paginor-run-" + std::to_string(::geteuid()));
    EXPECT_EQ(FilesIn(dir / "tmp"), QStringList(QString::fromStdString(FilePart(runtime))));
    struct stat info {};
    ASSERT_EQ(::stat(runtime.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// Qt would end it with advice to reinstall the program.
TEST(ViewerProgram, WithoutADisplayPointsToThePdfExportAndLeavesNothing) {
    test::ScratchDir dir;
    ::mkdir((dir / "tmp").c_str(), 0700);
    const std::string book = test::MakeEbook(dir, "Lantern Book", {{"index.html", kPrintable}});
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(name);
    environment.insert("TMPDIR", QString::fromStdString(dir / "tmp"));
    process.setProcessEnvironment(environment);
    process.start(QString::fromStdString(book), QStringList());
    ASSERT_TRUE(process.waitForFinished(kLoadMilliseconds));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(process.readAllStandardError().toStdString(),
              "Lantern Book: there is no display to show the book on (DISPLAY is not set).\n"
              "Lantern Book --export-pdf OUT.pdf writes its start page to a PDF without one.\n");
    EXPECT_TRUE(FilesIn(dir / "tmp").isEmpty());
}

// Options it does not know are refused as such, not taken for a file; its listing is the one
// its book gives.
TEST(ViewerProgram, RefusesUnknownOptionsAndListsAsTheBookDoes) {
    test::ScratchDir dir;
    ::mkdir((dir / "tmp").c_str(), 0700);
    const std::string book = test::MakeEbook(dir, "Lantern", {{"index.html", kPrintable}});
    const auto run = [&](const std::string& program, const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", QString::fromStdString(dir / "tmp"));
        process.setProcessEnvironment(environment);
        process.start(QString::fromStdString(program), arguments);
        EXPECT_TRUE(process.waitForFinished(kLoadMilliseconds));
        return std::tuple(process.exitCode(), process.readAllStandardOutput().toStdString(),
                          process.readAllStandardError().toStdString());
    };
    for (const QString option : {"--bogus", "-x"}) {
        const auto [code, out, errors] = run(book, {option});
        EXPECT_EQ(code, 2) << option.toStdString();
        EXPECT_EQ(out, "");
        EXPECT_EQ(errors.rfind("Lantern: unknown option " + option.toStdString() +
                                   "\nUsage: Lantern [FILE]\n",
                               0),
                  0u)
            << errors;
    }
    for (const std::string& program : {book, test::ViewerProgram()}) {
        std::ostringstream listing;
        const int expectedCode = ListCommand(program, listing);
        const auto [code, out, errors] = run(program, {"--list"});
        EXPECT_EQ(code, expectedCode) << program;
        EXPECT_EQ(out, listing.str()) << program;
    }
    EXPECT_TRUE(FilesIn(dir / "tmp").isEmpty());
}

TEST(ExplorerButton, ShowsTheFocusedPictureOnlyWhileThePointerIsOverItAndEnabled) {
    QPixmap focused(20, 17);
    focused.fill(Qt::red);
    QPixmap unfocused(20, 17);
    unfocused.fill(Qt::gray);
    ExplorerButton button;
    button.SetBitmap(focused);
    button.SetNoFocusBitmap(unfocused);
    EXPECT_EQ(button.size(), QSize(50, 40));

    const auto shows = [&](const QPixmap& picture) {
        return button.ShownPicture().cacheKey() == picture.cacheKey();
    };
    EXPECT_TRUE(shows(unfocused));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(shows(focused));
    button.setEnabled(false);
    EXPECT_TRUE(shows(unfocused));
    button.setEnabled(true);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    EXPECT_TRUE(shows(unfocused));
}

} // namespace
} // namespace paginor

int main(int argc, char** argv) {
    // Also when CTest lists the tests, which it does without the tests' environment.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    paginor::RegisterBookScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
