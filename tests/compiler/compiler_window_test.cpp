/*
 * Drives the compiler window and its buttons-and-menu editor through their named child widgets
 * without ever compiling: control texts, panel widths and tab order, help hints, the settings file
 * on show and close, the password field, palette contrast, the file list, the start page picker
 * and the editor's pictures. CompilerWindowTest gives each test its own settings folder through
 * XDG_CONFIG_HOME and builds the window over scripted dialogs that record boxes and hand out
 * queued answers. Its helpers find widgets by object name, click them, send drag and drop events,
 * and read single keys back from the settings file. ButtonsMenuEditorTest builds on it and opens
 * the editor before each test.
 */
#include "about_window.h"
#include "buttons_menu_editor.h"
#include "compiler_window.h"
#include "explorer_button.h"
#include "files.h"
#include "line_cipher.h"
#include "scratch_dir.h"
#include "scripted_dialogs.h"
#include "settings_store.h"
#include "source_list_box.h"
#include "start_page_picker.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace paginor {
namespace {

// A password whose enciphered form holds '[', which a settings file takes for a section.
const std::string kUnstorable = "xñ";

// Each test has a settings folder of its own, so that tests may run side by side.
class CompilerWindowTest : public testing::Test {
protected:
    // The variable is set before the window is built, and FileNamesLiveInTheSettingsFolder checks
    // that the window's settings file name falls in this folder.
    CompilerWindowTest() {
        ::setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
        form_ = std::make_unique<CompilerWindow>(dialogs_);
    }

    // ADD_FAILURE, unlike an ASSERT, lets the helper return a value; a missing widget is recorded
    // as a failure and null comes back to the caller.
    template <typename T = QWidget> T* Find(QWidget* window, const char* name) {
        T* widget = window->findChild<T*>(name);
        if (!widget)
            ADD_FAILURE() << "no widget " << name;
        return widget;
    }
    template <typename T = QWidget> T* Find(const char* name) { return Find<T>(form_.get(), name); }
    // Searches under the buttons-and-menu editor rather than the compiler window.
    template <typename T = QWidget> T* InEditor(const char* name) {
        return Find<T>(form_->Editor(), name);
    }

    // Looked up as QAbstractButton, so the same helper clicks push buttons, check boxes and tool
    // buttons alike.
    void Click(QWidget* window, const char* name) {
        QTest::mouseClick(Find<QAbstractButton>(window, name), Qt::LeftButton);
    }
    void Click(const char* name) { Click(form_.get(), name); }

    std::string SettingsFile() const { return config_ / "paginor/FOLIVANT.INI"; }

    // Whether the widget lies wholly inside the window as wide as it is now.
    bool Reachable(QWidget* widget) const {
        // The widget's top-left corner is mapped into window coordinates, and contains is true
        // only when the whole rectangle fits, so a button lying half past the right edge counts as
        // out of reach.
        const QRect place(widget->mapTo(form_.get(), QPoint(0, 0)), widget->size());
        return form_->rect().contains(place);
    }

    std::string Saved(const std::string& section, const std::string& key) {
        IniOpen(SettingsFile());
        const std::string value = IniReadString(section, key, "<missing>");
        IniClose();
        return value;
    }

    // The files go in as local file URLs, the form a desktop drag delivers them in.
    void Drop(const QStringList& files) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& file : files)
            urls.append(QUrl::fromLocalFile(file));
        mime.setUrls(urls);
        // As the desktop delivers a drop: the drag enters the list, then lets go over it.
        QWidget* target = form_->FileList()->viewport();
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // The enter must be accepted, since a list that refuses the drag would get no drop from
        // the desktop; the drop sent next is checked as well.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        EXPECT_TRUE(drop.isAccepted());
    }

    // Names in the list's own order, as SourceFiles gives them.
    QStringList Shown() const {
        QStringList names;
        for (const SourceFile& file : form_->FileList()->SourceFiles())
            names.append(QString::fromStdString(file.name));
        return names;
    }

    test::ScratchDir config_;
    test::ScriptedDialogs dialogs_;
    std::unique_ptr<CompilerWindow> form_;
};

// Label, then button, then line edit; any other widget gives "<no text>", which matches no
// expected text, so a control of the wrong kind fails the comparison.
QString TextOf(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    return "<no text>";
}

TEST_F(CompilerWindowTest, ControlsCarryTheirNamesAndTexts) {
    // Each control's object name with the text it must show; an empty text means an empty field.
    const std::pair<const char*, const char*> controls[] = {
        {"Label9", "FILES"},
        {"WebLabel1", "Help OFF"},
        {"Button5", ">>"},
        {"Label7", "Compile Directory and Contents"},
        {"DirectoryEdit1", ""},
        {"CheckBox7", "Recurse Directories"},
        {"FollowLinksCheckBox", "Follow links out of the folder"},
        {"CheckBox16", "Encrypt HTML"},
        {"Button3", "Open File Manager"},
        {"Label3", "Drag Files from the File Manager"},
        {"Label1", "File List (HTML's + Images)"},
        {"Button2", "Clear File List"},
        {"Label2", "Compiled E-book File Name"},
        {"FilenameEdit1", ""},
        {"Label15", "Start HTML File Name"},
        {"Edit7", "index.html"},
        {"Button1", "Compile HTML Files"},
        {"SpeedButton2", "About"},
        {"Button4", "Close"},
        {"Button9", "Help"},
        {"Label10", "VIEWER"},
        {"Button6", ">>"},
        {"Label8", "Viewer Window Caption"},
        {"Edit4", "Compiled HTML Viewer"},
        {"Label4", "Animated Gif for Corner Logo (48 x 36)"},
        {"FilenameEdit2", ""},
        {"Label5", "Default Viewer Size"},
        {"RadioButton1", "Full Screen"},
        {"RadioButton2", "2/3rd Screen Resolution"},
        {"RadioButton3", "Pixels"},
        {"Edit2", "600"},
        {"Label6", "x"},
        {"Edit3", "400"},
        {"CheckBox18", "Underline Links"},
        {"CheckBox8", "Make Viewer Sizeable"},
        {"CheckBox1", "Enable Button Panel and Logo"},
        {"CheckBox2", "Enable Pop-Up Menu"},
        {"CheckBox4", "Enable Printing"},
        {"CheckBox5", "Enable Copy to Clipboard"},
        {"CheckBox17", "Enable Mouse Click Sound"},
        {"Label16", "Click Sound"},
        {"FilenameEdit3", ""},
        {"CheckBox9", "Back"},
        {"CheckBox10", "Forward"},
        {"CheckBox11", "Open"},
        {"CheckBox12", "Home"},
        {"CheckBox13", "Search"},
        {"CheckBox14", "Print"},
        {"Label13", "SECURITY"},
        {"CheckBox3", "Viewer requires Password"},
        {"Edit5", "OPENBOOK"},
        {"Label14", "Email or Website Address"},
        {"Edit6", ""},
        {"Button8", "Button Images/Text and Menu Text"},
    };
    for (const auto& [name, text] : controls) {
        // A missing control is already recorded by Find, so only the controls that exist have
        // their text compared.
        if (QWidget* widget = Find(name)) {
            EXPECT_EQ(TextOf(widget), text) << name;
        }
    }
    // The tool button inside the target file field carries this tooltip.
    EXPECT_EQ(Find("FilenameEdit1")->findChild<QToolButton*>()->toolTip(),
              "This button will bring up a dialog to help you specify the destination e-book "
              "file to create.");
    EXPECT_FALSE(Find<QLabel>("Image1")->pixmap().isNull());
    EXPECT_EQ(form_->windowTitle(), "Lanterly Paginor");
    EXPECT_FALSE(form_->windowIcon().isNull());
    EXPECT_EQ(form_->Editor()->windowTitle(), "Buttons and Menu");
}

TEST_F(CompilerWindowTest, FileNamesLiveInTheSettingsFolder) {
    EXPECT_EQ(form_->SettingsFileName(), SettingsFile());
    // With no start folder given, the window starts in the test process's current folder.
    EXPECT_EQ(form_->StartDir(), std::filesystem::current_path().string());
}

TEST_F(CompilerWindowTest, PanelButtonsChangeTheWidth) {
    form_->show();
    auto reachable = [this](const char* name) {
        return Reachable(Find(name));
    };
    // The menu bar stands above the panels, which keep their height.
    const int height = form_->height();
    // 540 is the height of the panels; the menu bar adds its own height above them.
    EXPECT_EQ(height, 540 + Find<QMenuBar>("MenuBar")->height());
    EXPECT_EQ(form_->width(), 242);
    EXPECT_FALSE(reachable("Button6"));
    EXPECT_FALSE(reachable("Button8"));

    // Button5 opens and closes the viewer panel, and Button6 the security panel. Traced from 242:
    // Button5 gives 481, Button6 gives 692, Button6 again gives 481, Button5 gives 242. The last
    // step shows that Button5 at 692 goes straight back to 242 while Button6 keeps its "<<".
    const struct {
        const char* click;
        int width;
        const char* viewerPanelArrow;
        const char* securityPanelArrow;
    } steps[] = {
        {"Button5", 481, "<<", ">>"}, {"Button6", 692, "<<", "<<"}, {"Button6", 481, "<<", ">>"},
        {"Button5", 242, ">>", ">>"}, {"Button5", 481, "<<", ">>"}, {"Button6", 692, "<<", "<<"},
        {"Button5", 242, ">>", "<<"},
    };
    for (const auto& step : steps) {
        Click(step.click);
        EXPECT_EQ(form_->size(), QSize(step.width, height)) << step.click;
        EXPECT_EQ(Find<QPushButton>("Button5")->text(), step.viewerPanelArrow);
        EXPECT_EQ(Find<QPushButton>("Button6")->text(), step.securityPanelArrow);
        // Button6 can be reached at 481 and 692, Button8 only at the full width of 692.
        EXPECT_EQ(reachable("Button6"), step.width > 242);
        EXPECT_EQ(reachable("Button8"), step.width == 692);
    }
}

// Tab stops only at what the window shows: the panels beyond its width are out of the chain.
TEST_F(CompilerWindowTest, TabWalksOnlyTheControlsOnShow) {
    form_->show();
    // The window must be active before keyboard focus and Tab presses reach it.
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    std::vector<size_t> stops;
    // Three rounds: at 242, then after Button5 (481), then after Button6 (692); the null entry
    // walks the last width without widening again.
    for (const char* widen : {"Button5", "Button6", static_cast<const char*>(nullptr)}) {
        QWidget* first = Find("Button5");
        first->setFocus(Qt::TabFocusReason);
        std::set<QWidget*> walked{first};
        // The 100-step bound ends the walk if the chain never comes back to Button5.
        for (int step = 0; step < 100; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            if (focused == first)
                break;
            EXPECT_TRUE(Reachable(focused)) << "Tab reaches " << focused->objectName().toStdString()
                                            << " out of sight at width " << form_->width();
            walked.insert(focused);
        }
        // The walk ends when focus is back on Button5, and the count includes it.
        stops.push_back(walked.size());
        if (widen)
            Click(widen);
    }
    // Each panel opened must add tab stops.
    EXPECT_LT(stops[0], stops[1]);
    EXPECT_LT(stops[1], stops[2]);
}

TEST_F(CompilerWindowTest, HintsShowOnlyWhileHelpIsOn) {
    form_->show();
    QWidget* box = Find("CheckBox16");
    // The previous tooltip is hidden first so its text cannot be read again; the tooltip event
    // goes straight to the check box, and an empty string means no hint came up.
    auto hover = [box] {
        QToolTip::hideText();
        QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), box->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(box, &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    auto* help = Find<QLabel>("WebLabel1");
    EXPECT_EQ(hover(), "");

    // Clicking the help label switches the hints on and changes its text.
    QTest::mouseClick(help, Qt::LeftButton);
    EXPECT_EQ(help->text(), "Help ON");
    EXPECT_TRUE(hover().startsWith("Encrypt the HTML text files before compressing them.\nThis"));

    // The editor is a window of the compiler too.
    form_->Editor()->show();
    QWidget* list = InEditor("MenuList");
    QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), list->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(list, &event);
    EXPECT_TRUE(QToolTip::isVisible());

    QTest::mouseClick(help, Qt::LeftButton);
    EXPECT_EQ(help->text(), "Help OFF");
    EXPECT_EQ(hover(), "");
}

TEST_F(CompilerWindowTest, ShowingLoadsTheSettingsFile) {
    std::filesystem::create_directories(config_ / "paginor");
    // The password is stored in enciphered form and lines end in \r\n. Width and Height are given,
    // so the window chooses the Pixels size; Search=0 clears CheckBox13, while Print (CheckBox14)
    // keeps its default tick.
    const std::string settings = "[Security]\r\nPassword=" + EncipherLine("hush") +
                                 "\r\n[Window]\r\nCaption=Sea Stories\r\nWidth=800\r\n"
                                 "Height=500\r\n[Buttons]\r\nSearch=0\r\nExitText=Leave\r\n"
                                 "ExitFocus=/art/x.bmp\r\n[Menu]\r\nStopText=Quiet\r\n"
                                 "[Compiler]\r\nFollowLinks=1\r\n";
    std::ofstream(SettingsFile(), std::ios::binary) << settings;
    form_->show();
    EXPECT_TRUE(Find<QCheckBox>("FollowLinksCheckBox")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("CheckBox3")->isChecked());
    EXPECT_EQ(Find<QLineEdit>("Edit5")->text(), "hush");
    EXPECT_EQ(Find<QLineEdit>("Edit4")->text(), "Sea Stories");
    EXPECT_TRUE(Find<QRadioButton>("RadioButton3")->isChecked());
    EXPECT_EQ(Find<QLineEdit>("Edit2")->text(), "800");
    EXPECT_EQ(Find<QLineEdit>("Edit3")->text(), "500");
    EXPECT_FALSE(Find<QCheckBox>("CheckBox13")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("CheckBox14")->isChecked());
    EXPECT_EQ(InEditor<QLineEdit>("ExitText")->text(), "Leave");
    EXPECT_EQ(InEditor<QLineEdit>("ExitFocus")->text(), "/art/x.bmp");
    // Row 8 of the menu list shows the StopText value.
    EXPECT_EQ(InEditor<QListWidget>("MenuList")->item(8)->text(), "Quiet");
    // The preview button takes its text from ExitText.
    EXPECT_EQ(InEditor<ExplorerButton>("ExitPreview")->text(), "Leave");
}

TEST_F(CompilerWindowTest, ShowingWithoutASettingsFileGivesDefaultsAndCreatesNone) {
    form_->show();
    for (const char* name : {"CheckBox18", "CheckBox7", "CheckBox17", "CheckBox9", "CheckBox10",
                             "CheckBox11", "CheckBox12", "CheckBox13", "CheckBox14", "CheckBox1",
                             "CheckBox2", "CheckBox4", "CheckBox5", "CheckBox8"})
        EXPECT_TRUE(Find<QCheckBox>(name)->isChecked()) << name;
    // Encrypt, Follow links and the password requirement are off by default; the other boxes above
    // are on.
    EXPECT_FALSE(Find<QCheckBox>("CheckBox16")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>("FollowLinksCheckBox")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>("CheckBox3")->isChecked());
    EXPECT_EQ(Find<QLineEdit>("Edit4")->text(), "Paginor Viewer");
    EXPECT_TRUE(Find<QRadioButton>("RadioButton2")->isChecked());
    // Showing reads the settings file but never creates it.
    EXPECT_FALSE(FileExists(SettingsFile()));
}

// Settings the window has no control for go back into the file as they came.
TEST_F(CompilerWindowTest, SettingsWithoutAControlAreKept) {
    std::filesystem::create_directories(config_ / "paginor");
    std::ofstream(SettingsFile(), std::ios::binary)
        << "[Security]\r\nKeepPlace=0\r\n[HTML]\r\nContents=toc.html\r\n";
    form_->show();
    // Button4 (Close) saves, and keys the window has no control for go back into the file
    // unchanged.
    Click("Button4");
    EXPECT_EQ(Saved("Security", "KeepPlace"), "0");
    EXPECT_EQ(Saved("HTML", "Contents"), "toc.html");
}

TEST_F(CompilerWindowTest, CloseButtonSavesAndTheTitleBarAsksAboutChanges) {
    form_->show();
    // close() takes the title-bar path, which asks only when something has changed.
    form_->close(); // nothing changed: nothing asked, nothing written
    EXPECT_TRUE(dialogs_.questions.empty());
    EXPECT_FALSE(form_->isVisible());
    EXPECT_FALSE(FileExists(SettingsFile()));

    // Cancel keeps the window open and writes nothing, Discard closes without writing, and Save
    // writes the caption and closes. Each round sets the caption again, so there is always a
    // change to ask about.
    const struct {
        Dialogs::SaveAnswer answer;
        bool closes;
        const char* saved; // the caption in the file afterwards
    } cases[] = {
        {Dialogs::SaveAnswer::Cancel, false, "<missing>"},
        {Dialogs::SaveAnswer::Discard, true, "<missing>"},
        {Dialogs::SaveAnswer::Save, true, "Closed by the title bar"},
    };
    for (const auto& c : cases) {
        form_->show();
        Find<QLineEdit>("Edit4")->setText("Closed by the title bar");
        dialogs_.questions.clear();
        dialogs_.saveAnswers = {c.answer};
        form_->close();
        ASSERT_EQ(dialogs_.questions.size(), 1u);
        EXPECT_EQ(dialogs_.questions[0].text,
                  "The settings have changed. Save them in " + SettingsFile() + "?");
        EXPECT_EQ(form_->isVisible(), !c.closes);
        EXPECT_EQ(Saved("Window", "Caption"), c.saved);
    }

    // What was saved is no change: no question.
    form_->show();
    dialogs_.questions.clear();
    form_->close();
    EXPECT_TRUE(dialogs_.questions.empty());

    form_->show();
    Find<QLineEdit>("Edit4")->setText("Closed by the button");
    Find<QCheckBox>("FollowLinksCheckBox")->setChecked(true);
    // The Close button saves without asking.
    Click("Button4");
    EXPECT_FALSE(form_->isVisible());
    EXPECT_TRUE(dialogs_.questions.empty());
    EXPECT_EQ(Saved("Window", "Caption"), "Closed by the button");
    EXPECT_EQ(Saved("Compiler", "FollowLinks"), "1");
}

// Each book may keep its settings in a file of its own: opened, saved as, and offered again.
TEST_F(CompilerWindowTest, SettingsFilesOfOwnAreOpenedSavedAsAndRemembered) {
    form_->show();
    Find<QLineEdit>("Edit4")->setText("Sea Stories");
    const std::string sea = config_ / "sea.ini";
    // Save As switches the window over to the new file and its name into the title, and leaves the
    // default file unwritten.
    form_->SaveSettingsAs(sea);
    EXPECT_EQ(form_->SettingsFileName(), sea);
    EXPECT_EQ(form_->windowTitle(), "Lanterly Paginor - sea.ini");
    EXPECT_FALSE(FileExists(SettingsFile()));

    Find<QLineEdit>("Edit4")->setText("Lighthouse");
    const std::string light = config_ / "light.ini";
    form_->SaveSettingsAs(light);
    // Nothing had changed since the last save, so opening sea.ini asks nothing.
    form_->OpenSettings(sea);
    EXPECT_EQ(Find<QLineEdit>("Edit4")->text(), "Sea Stories");
    EXPECT_TRUE(dialogs_.questions.empty());

    // The recent ones, newest first, each once.
    QMenu* recent = form_->RecentSettingsMenu();
    // Emitting aboutToShow fills the menu as opening it would. sea.ini was used last, so it comes
    // first, and each file appears once.
    emit recent->aboutToShow();
    QStringList shown;
    for (const QAction* action : recent->actions())
        shown << action->text();
    EXPECT_EQ(shown, (QStringList{QString::fromStdString(sea), QString::fromStdString(light)}));

    // A change is not lost by opening another file.
    Find<QLineEdit>("Edit4")->setText("Unsaved");
    // Cancel on the save question keeps both the unsaved text and the current file.
    dialogs_.saveAnswers = {Dialogs::SaveAnswer::Cancel};
    form_->OpenSettings(light);
    EXPECT_EQ(Find<QLineEdit>("Edit4")->text(), "Unsaved");
    EXPECT_EQ(form_->SettingsFileName(), sea);

    // A window started on a file of its own works on it.
    CompilerWindow other(dialogs_, light);
    other.show();
    EXPECT_EQ(other.SettingsFileName(), light);
    EXPECT_EQ(other.findChild<QLineEdit*>("Edit4")->text(), "Lighthouse");
}

TEST_F(CompilerWindowTest, CloseThatCannotSaveShowsWhyAndKeepsRunning) {
    const struct {
        const char* name;
        std::function<void()> arrange;
        const char* shown;
    } cases[] = {
        {"UnwritableFile", [this] { std::filesystem::create_directories(SettingsFile()); },
         "Cannot create file"},
        {"UnstorablePassword",
         [this] {
             Find<QCheckBox>("CheckBox3")->setChecked(true);
             Find<QLineEdit>("Edit5")->setText(QString::fromStdString(kUnstorable));
         },
         "Password"},
    };
    // Checks that the password really cannot be stored; otherwise the second case would show
    // nothing.
    ASSERT_FALSE(EncipheredValueProblem(kUnstorable).empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form_->show();
        dialogs_.messages.clear();
        c.arrange();
        Click("Button4");
        // The window stays open when saving fails, and a single error box says why.
        EXPECT_TRUE(form_->isVisible());
        ASSERT_EQ(dialogs_.messages.size(), 1u);
        EXPECT_EQ(dialogs_.messages[0].kind, MessageKind::Error);
        EXPECT_NE(dialogs_.messages[0].text.find(c.shown), std::string::npos)
            << dialogs_.messages[0].text;
        // Not a regular file in either case: a folder in the first, nothing at all in the second.
        EXPECT_FALSE(std::filesystem::is_regular_file(SettingsFile()));
        // Removes the folder and unticks the password requirement so that the next case starts
        // clean.
        std::filesystem::remove_all(SettingsFile());
        Find<QCheckBox>("CheckBox3")->setChecked(false);
    }
}

TEST_F(CompilerWindowTest, BlankRequiredPasswordShowsTheDefaultAfterSaving) {
    form_->show();
    Find<QCheckBox>("CheckBox3")->setChecked(true);
    // A password of spaces only counts as blank, so after saving both the field and the file hold
    // the OPENBOOK default.
    Find<QLineEdit>("Edit5")->setText("   ");
    Click("Button4");
    EXPECT_EQ(Find<QLineEdit>("Edit5")->text(), "OPENBOOK");
    EXPECT_EQ(Saved("Security", "Password"), EncipherLine("OPENBOOK"));
}

TEST_F(CompilerWindowTest, PasswordIsHiddenUntilTheAuthorAsksToSeeIt) {
    auto* password = Find<QLineEdit>("Edit5");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    QAction* reveal = password->findChild<QAction*>("Edit5Reveal");
    ASSERT_NE(reveal, nullptr);
    // The reveal action in the field switches between hidden and plain text each time it is
    // triggered.
    reveal->trigger();
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    reveal->trigger();
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
}

// WCAG's contrast ratio of two colours: 1 for the same, 21 for black on white.
double Contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A dark desktop palette turns the fields dark: the password's eye and the aqua file list must
// still read.
TEST_F(CompilerWindowTest, PasswordEyeAndFileListReadInLightAndDarkPalettes) {
    // The destructor restores the application palette even when an assertion leaves the test
    // early, so later tests start from the desktop's palette.
    struct PaletteBack {
        QPalette original = QApplication::palette();
        ~PaletteBack() { QApplication::setPalette(original); }
    } back;
    QPalette dark = back.original;
    dark.setColor(QPalette::Window, QColor(0x2d, 0x2d, 0x2d));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    dark.setColor(QPalette::HighlightedText, Qt::white);

    for (const QPalette& palette : {back.original, dark}) {
        // The desktop's palette is there before the window is.
        QApplication::setPalette(palette);
        // The window is rebuilt under each palette, so each build sees the palette that was set
        // before it.
        form_ = std::make_unique<CompilerWindow>(dialogs_);
        auto* password = Find<QLineEdit>("Edit5");
        // The eye icon is drawn at 32 pixels. Only nearly opaque pixels, alpha above 200, are
        // measured, so soft edges decide nothing; the strongest of them must reach 3.0 against the
        // field's background.
        const QImage eye =
            password->findChild<QAction*>("Edit5Reveal")->icon().pixmap(32).toImage();
        double strongest = 0;
        for (int y = 0; y < eye.height(); ++y)
            for (int x = 0; x < eye.width(); ++x)
                if (qAlpha(eye.pixel(x, y)) > 200)
                    strongest =
                        std::max(strongest, Contrast(eye.pixelColor(x, y),
                                                     password->palette().color(QPalette::Base)));
        EXPECT_GE(strongest, 3.0) << "eye on "
                                  << palette.color(QPalette::Base).name().toStdString();

        const QPalette list = form_->FileList()->palette();
        // At least 4.5 for list text and 3.0 for a selected entry.
        EXPECT_GE(Contrast(list.color(QPalette::Text), list.color(QPalette::Base)), 4.5);
        EXPECT_GE(Contrast(list.color(QPalette::HighlightedText), list.color(QPalette::Highlight)),
                  3.0);
    }
}

TEST_F(CompilerWindowTest, DropsAreRememberedOnceAndReplaceTheList) {
    form_->show();
    // The repeated b.htm shows once, and the list is sorted without regard to case, so A.htm comes
    // before b.htm.
    Drop({"/site/b.htm", "/site/A.htm", "/site/b.htm"});
    EXPECT_EQ(Shown(), (QStringList{"/site/A.htm", "/site/b.htm"}));

    // A later drop shows what was dropped before, once whatever its case, and not the
    // entries that came from elsewhere.
    form_->FileList()->AddSourceFiles({{"/gathered/x.gif", ""}});
    // A drop rebuilds the list from every file dropped so far. /SITE/B.HTM matches b.htm ignoring
    // case, so the first spelling stays, and the gathered x.gif is gone; DroppedFiles keeps the
    // order the files first came in.
    Drop({"/SITE/B.HTM", "/site/c.htm"});
    EXPECT_EQ(Shown(), (QStringList{"/site/A.htm", "/site/b.htm", "/site/c.htm"}));
    EXPECT_EQ(form_->DroppedFiles(),
              (std::vector<std::string>{"/site/b.htm", "/site/A.htm", "/site/c.htm"}));

    // Double-click removes an entry from the list only; the next drop brings it back.
    QListWidget* list = form_->FileList();
    const QRect entry = list->visualItemRect(list->item(0));
    // The first click selects A.htm; the double-click then removes it from the list but not from
    // the dropped files, so the next drop shows it again.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, entry.center());
    EXPECT_EQ(Shown(), (QStringList{"/site/b.htm", "/site/c.htm"}));
    Drop({"/site/d.htm"});
    EXPECT_EQ(Shown(), (QStringList{"/site/A.htm", "/site/b.htm", "/site/c.htm", "/site/d.htm"}));

    // Clear File List empties the dropped files as well: afterwards only e.htm shows.
    Click("Button2");
    EXPECT_EQ(Shown(), QStringList{});
    Drop({"/site/e.htm"});
    EXPECT_EQ(Shown(), QStringList{"/site/e.htm"});
}

TEST_F(CompilerWindowTest, ListKeepsArchiveNamesAndIgnoresCaseWhenSorting) {
    form_->FileList()->AddSourceFiles(
        {{"/b/logo.gif", "logo.gif"}, {"/a/Zebra.htm", ""}, {"back.bmp", ""}, {"/a/apple", ""}});
    // Archive names are kept, and the sort ignores case: apple, then Zebra.htm, then /b, and
    // back.bmp last because '/' sorts before 'b'.
    EXPECT_EQ(form_->FileList()->SourceFiles(),
              (std::vector<SourceFile>{{"/a/apple", ""},
                                       {"/a/Zebra.htm", ""},
                                       {"/b/logo.gif", "logo.gif"},
                                       {"back.bmp", ""}}));
}

// Files inside the compile folder show by their paths in it; the compile still gets them whole.
TEST_F(CompilerWindowTest, ListShowsFilesByTheirPathsInTheCompileFolder) {
    Find<QLineEdit>("DirectoryEdit1")->setText("/site");
    form_->FileList()->AddSourceFiles({{"/site/a/b.htm", ""}, {"/other/x.gif", ""}});
    const auto texts = [this] {
        QStringList shown;
        for (int row = 0; row < form_->FileList()->count(); ++row)
            shown << form_->FileList()->item(row)->text();
        return shown;
    };
    // With the compile folder set to /site, /site/a/b.htm shows as a/b.htm and sorts after
    // /other/x.gif, since '/' comes before 'a'; SourceFiles still gives full paths in path order.
    EXPECT_EQ(texts(), (QStringList{"/other/x.gif", "a/b.htm"}));
    EXPECT_EQ(form_->FileList()->SourceFiles(),
              (std::vector<SourceFile>{{"/other/x.gif", ""}, {"/site/a/b.htm", ""}}));
    Find<QLineEdit>("DirectoryEdit1")->setText("/elsewhere/");
    // Changing the folder field redraws the list at once, and /site files show whole again.
    EXPECT_EQ(texts(), (QStringList{"/other/x.gif", "/site/a/b.htm"}));
}

// The pages of the folder, those at the top first, narrowed by typing; the pick is the page's
// path in the folder, which the start page rule takes as it stands.
TEST_F(CompilerWindowTest, StartPagePickerListsTheFolderPagesAndNarrowsThem) {
    test::ScratchDir site;
    for (const char* page : {"index.html", "a.htm", "notes.txt", "sub/b.html", "sub/deep/C.HTML"})
        site.Write(page, "<p>x</p>");
    form_->show();
    Find<QLineEdit>("DirectoryEdit1")->setText(QString::fromStdString(site.path()));
    Find<QLineEdit>("Edit7")->setText("sub/b.html");
    QStringList offered;
    QStringList narrowed;
    QString selected;
    // The picker runs its own modal loop once the button is clicked, so this zero timer fires
    // inside that loop; the ASSERT there leaves only the lambda.
    QTimer::singleShot(0, [&] {
        auto* picker = qobject_cast<StartPagePicker*>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        for (int row = 0; row < picker->Pages()->count(); ++row)
            offered << picker->Pages()->item(row)->text();
        selected = picker->Pages()->currentItem()->text();
        // "DEEP" in capitals still finds sub/deep/C.HTML, and Return takes the one page still
        // shown.
        QTest::keyClicks(picker->Filter(), "DEEP");
        for (int row = 0; row < picker->Pages()->count(); ++row)
            if (!picker->Pages()->item(row)->isHidden())
                narrowed << picker->Pages()->item(row)->text();
        QTest::keyClick(picker->Filter(), Qt::Key_Return);
    });
    Click("StartPageButton");
    // Pages at the top of the folder come first and notes.txt is left out; the current entry is
    // the one already typed in Edit7.
    EXPECT_EQ(offered, (QStringList{"a.htm", "index.html", "sub/b.html", "sub/deep/C.HTML"}));
    EXPECT_EQ(selected, "sub/b.html");
    EXPECT_EQ(narrowed, QStringList{"sub/deep/C.HTML"});
    EXPECT_EQ(Find<QLineEdit>("Edit7")->text(), "sub/deep/C.HTML");
}

TEST_F(CompilerWindowTest, TargetDialogResultIsTakenAsItStands) {
    // The path goes into the field as it came, spaces included.
    form_->TakeChosenTarget("/home/author/My Book.exe");
    EXPECT_EQ(Find<QLineEdit>("FilenameEdit1")->text(), "/home/author/My Book.exe");
}

// Without a desktop (as here) nothing can open folders; the author is told instead of nothing
// happening.
TEST_F(CompilerWindowTest, FileManagerThatCannotStartIsReported) {
    // Button3 is Open File Manager.
    Click("Button3");
    EXPECT_EQ(dialogs_.MessageTexts(),
              std::vector<std::string>{"No file manager could be started. Drag the files onto the "
                                       "list from any program that lets you drag them."});
}

TEST_F(CompilerWindowTest, MissingHelpBookIsReported) {
    // Button9 is Help.
    Click("Button9");
    EXPECT_EQ(dialogs_.MessageTexts(),
              std::vector<std::string>{"Helpfile - folivant.exe - Not Found."});
}

TEST_F(CompilerWindowTest, AboutWindowShowsTheVersionAndCloses) {
    form_->show();
    Click("SpeedButton2");
    AboutWindow* about = form_->About();
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowTitle(), "Paginor");
    EXPECT_EQ(Find<QLabel>(about, "Label1")->text(), "Paginor 2.12");
    EXPECT_TRUE(Find<QLabel>(about, "Label1")->font().bold());
    // The about window's Button1 closes it.
    Click(about, "Button1");
    EXPECT_FALSE(about->isVisible());
}

class ButtonsMenuEditorTest : public CompilerWindowTest {
protected:
    // The compiler window is shown first, and Button8 opens the editor that every test here starts
    // from.
    ButtonsMenuEditorTest() {
        form_->show();
        Click("Button8");
    }
    QListWidget* Menu() { return InEditor<QListWidget>("MenuList"); }
    // Clicks the centre of the row's rectangle in viewport coordinates.
    void ClickMenuEntry(int row) {
        QTest::mouseClick(Menu()->viewport(), Qt::LeftButton, {},
                          Menu()->visualItemRect(Menu()->item(row)).center());
    }
};

TEST_F(ButtonsMenuEditorTest, MenuTextIsUpdatedOnlyForAClickedEntry) {
    EXPECT_TRUE(form_->Editor()->isVisible());
    auto* edit = InEditor<QLineEdit>("MenuEdit");
    edit->setText("Nowhere");
    // With no entry clicked yet, Update changes no row.
    Click(form_->Editor(), "MenuUpdate");
    for (int row = 0; row < Menu()->count(); ++row)
        EXPECT_NE(Menu()->item(row)->text(), "Nowhere");

    // Clicking row 2 loads its text into the edit; Update then changes that row only, so row 3
    // keeps "Home".
    ClickMenuEntry(2);
    EXPECT_EQ(edit->text(), "Open");
    edit->setText("Öffnen");
    Click(form_->Editor(), "MenuUpdate");
    EXPECT_EQ(Menu()->item(2)->text(), "Öffnen");
    EXPECT_EQ(Menu()->item(3)->text(), "Home");

    Click(form_->Editor(), "SaveAndClose");
    EXPECT_EQ(Saved("Menu", "OpenText"), "Öffnen");
}

TEST_F(ButtonsMenuEditorTest, SaveAndCloseTellsAboutPicturesOnlyWhenOneIsNamed) {
    const struct {
        const char* name;
        const char* field;
        const char* text;
        bool message;
    } cases[] = {
        {"AllBlank", "BackFocus", "", false},
        {"OnlySpacesAndTabs", "PrintNoFocus", " \t ", false},
        {"OnePicture", "ExitNoFocus", "/art/exit.bmp", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Save and Close hides the editor, so each case opens it again.
        form_->ShowButtonsMenuEditor();
        dialogs_.messages.clear();
        InEditor<QLineEdit>(c.field)->setText(c.text);
        Click(form_->Editor(), "SaveAndClose");
        EXPECT_FALSE(form_->Editor()->isVisible());
        EXPECT_EQ(dialogs_.messages.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(dialogs_.messages[0].text,
                      "You have specified to supply new buttons for the viewer,\rPlease note: "
                      "the bitmaps must be located in the same directory\ras the compiler when "
                      "you compile your project.");
            // A named picture is saved under Buttons with its own field name as the key.
            EXPECT_EQ(Saved("Buttons", c.field), c.text);
        }
        // The field is cleared so that the next case starts from blank fields.
        InEditor<QLineEdit>(c.field)->clear();
    }
}

TEST_F(ButtonsMenuEditorTest, RestoreRefillsTheFieldsButNotThePreviewPictures) {
    auto* back = InEditor<ExplorerButton>("BackPreview");
    InEditor<QLineEdit>("BackNoFocus")->setText("/art/saved.bmp");
    InEditor<QLineEdit>("BackText")->setText("Saved");
    Find<QLineEdit>("Edit4")->setText("Saved caption");
    // Saving first makes these the last saved values that Restore goes back to.
    Click(form_->Editor(), "SaveAndClose");
    form_->ShowButtonsMenuEditor();

    test::ScratchDir art;
    QImage red(20, 17, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString picture = QString::fromStdString(art / "red.png");
    ASSERT_TRUE(red.save(picture));
    // Index 0 with false fills BackNoFocus, as the next check shows, and loads the picture into
    // the preview.
    form_->Editor()->TakeChosenPicture(0, false, picture);
    EXPECT_EQ(InEditor<QLineEdit>("BackNoFocus")->text(), picture);
    EXPECT_EQ(back->NoFocusBitmap().toImage().pixelColor(5, 5), QColor(Qt::red));
    InEditor<QLineEdit>("BackText")->setText("Unsaved");
    EXPECT_EQ(back->text(), "Unsaved");
    Find<QLineEdit>("Edit4")->setText("Unsaved caption");

    dialogs_.messages.clear();
    // Restore puts back the saved fields, caption and button text, but the preview keeps the red
    // picture, and a box explains how to get the original graphics back.
    Click(form_->Editor(), "RestoreLastSaved");
    EXPECT_EQ(InEditor<QLineEdit>("BackNoFocus")->text(), "/art/saved.bmp");
    EXPECT_EQ(InEditor<QLineEdit>("BackText")->text(), "Saved");
    EXPECT_EQ(back->text(), "Saved");
    EXPECT_EQ(Find<QLineEdit>("Edit4")->text(), "Saved caption");
    EXPECT_EQ(back->NoFocusBitmap().toImage().pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(dialogs_.MessageTexts(),
              std::vector<std::string>{"You must blank out the file names, Save and Restart the "
                                       "program\rif you wish to restore the original button "
                                       "graphics in this window.\r"});
}

TEST_F(ButtonsMenuEditorTest, OnlyAReadablePictureReachesThePreview) {
    auto* print = InEditor<ExplorerButton>("PrintPreview");
    const QImage builtIn = print->Bitmap().toImage();
    ASSERT_FALSE(builtIn.isNull());
    test::ScratchDir art;

    // A file that does not exist leaves the field empty and shows no box.
    form_->Editor()->TakeChosenPicture(5, true, QString::fromStdString(art / "missing.bmp"));
    EXPECT_EQ(InEditor<QLineEdit>("PrintFocus")->text(), "");
    EXPECT_TRUE(dialogs_.messages.empty());

    const QString broken = QString::fromStdString(art.Write("broken.bmp", "not a picture"));
    // An unreadable file still fills the field, but an error box comes up and the preview keeps
    // its built-in picture.
    form_->Editor()->TakeChosenPicture(5, true, broken);
    EXPECT_EQ(InEditor<QLineEdit>("PrintFocus")->text(), broken);
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(print->Bitmap().toImage(), builtIn);
}

TEST_F(ButtonsMenuEditorTest, PreviewSwapsPicturesUnderThePointer) {
    auto* home = InEditor<ExplorerButton>("HomePreview");
    const qint64 noFocus = home->NoFocusBitmap().cacheKey();
    const qint64 focus = home->Bitmap().cacheKey();
    // Different cache keys show that the two pictures are separate pixmaps, so the swap below can
    // be seen.
    ASSERT_NE(noFocus, focus);
    EXPECT_EQ(home->size(), QSize(50, 40));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), home->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(home, &enter);
    // With the pointer inside, the preview shows Bitmap; after Leave it shows NoFocusBitmap again.
    EXPECT_EQ(home->ShownPicture().toImage(), home->Bitmap().toImage());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(home, &leave);
    EXPECT_EQ(home->ShownPicture().toImage(), home->NoFocusBitmap().toImage());
}

} // namespace
} // namespace paginor
