/*
 * Runs the compiler's main window. It builds the menu, the title band and three fixed-width
 * panels, and moves the author's settings between its controls, the buttons and menu editor, and a
 * settings file. Settings gathers a CompilerSettings from every control and ShowSettings spreads
 * one back. SaveControls and LoadControls wrap these around SaveSettings and LoadSettings and
 * record the rendered settings text in savedText_, which HasUnsavedChanges compares with a fresh
 * rendering before other settings are opened or the window closes. Compile routes its boxes
 * through CompileDialogs, so that the progress and the busy cursor give way to each question, and
 * opens a report window once a book was written. The window's width decides how many panels show,
 * and any width beyond them goes to the FILES panel.
 */
#include "compiler_window.h"

#include "about_window.h"
#include "buttons_menu_editor.h"
#include "compile_book.h"
#include "compile_report_window.h"
#include "compiler_desktop.h"
#include "dropped_files.h"
#include "file_field.h"
#include "files.h"
#include "hint_switch.h"
#include "link_label.h"
#include "look.h"
#include "recent_files.h"
#include "report_errors.h"
#include "source_list_box.h"
#include "start_page_picker.h"
#include "system_dirs.h"
#include "text.h"
#include "title_band.h"
#include "work_folder.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <filesystem>

namespace paginor {

namespace {

// Window widths that show one, two or all three panels. Each panel's own width is a difference of
// two of these: VIEWER is 481 - 242 = 239 pixels and SECURITY is 692 - 481 = 211.
constexpr int kFilesWidth = 242;
constexpr int kViewerWidth = 481;
constexpr int kAllWidth = 692;
// Below the menu bar; the file list, the Add Files row and the links check box share it, and
// the list shows five rows.
constexpr int kHeight = 540;
// Lives in WindowsDirectory; UseSettingsFile compares a name with this same joined path to leave
// the file name out of the title.
constexpr char kDefaultSettingsName[] = "FOLIVANT.INI";

// The list of recently used settings files is kept in the same folder as the default settings
// file.
std::string RecentSettingsList() {
    return WindowsDirectory() + "/recent-settings";
}

std::string Text(const QLineEdit* field) {
    return field->text().toStdString();
}

void SetText(QLineEdit* field, const std::string& text) {
    field->setText(QString::fromStdString(text));
}

// While the compile runs, the busy cursor gives way and its progress stays up under each box
// that waits for the author: a progress that came up later would hide the box. Once the
// compile is done the progress goes, and the boxes that follow stand alone.
class CompileDialogs : public Dialogs {
public:
    // Puts up the busy cursor for the object's whole life, and the destructor restores it, so one
    // CompileDialogs spans exactly one compile.
    CompileDialogs(Dialogs& boxes, QProgressDialog& progress) : boxes_(boxes), progress_(progress) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~CompileDialogs() override { QApplication::restoreOverrideCursor(); }
    CompileDialogs(const CompileDialogs&) = delete;
    CompileDialogs& operator=(const CompileDialogs&) = delete;

    // Each box goes through BoxUp, which keeps the progress up and sets an arrow cursor until the
    // box is answered.
    void Message(MessageKind kind, const std::string& caption, const std::string& text) override {
        BoxUp box(progress_);
        boxes_.Message(kind, caption, text);
    }
    bool Question(MessageKind kind, const std::string& caption, const std::string& text) override {
        BoxUp box(progress_);
        return boxes_.Question(kind, caption, text);
    }
    std::optional<std::string> Input(const std::string& caption, const std::string& prompt,
                                     const std::string& defaultText, Echo echo) override {
        BoxUp box(progress_);
        return boxes_.Input(caption, prompt, defaultText, echo);
    }

    // Shows how far the compile has got; false when the author cancelled.
    bool Show(const std::string& step, double fraction) {
        // A fraction of 1.0 or more ends the progress: reset hides the dialog and leaves its value
        // below the minimum, which BoxUp reads as done, so later boxes show without it.
        if (fraction >= 1.0) {
            progress_.reset(); // hides it
            return true;
        }
        progress_.setLabelText(QString::fromStdString(step));
        // The fraction becomes a percentage on the 0 to 100 range set in Compile; 0.42 shows as
        // 42.
        progress_.setValue(static_cast<int>(fraction * 100));
        // Cancel is checked after the update, and returning false here is how a cancel reaches the
        // compile.
        return !progress_.wasCanceled();
    }

private:
    struct BoxUp {
        // The progress is shown only while its value is at or above its minimum, because the
        // minimum duration may not have shown it yet and a progress that appeared after the box
        // could cover it. After reset the value is below the minimum, so the progress stays
        // hidden.
        explicit BoxUp(QProgressDialog& progress) {
            if (progress.value() >= progress.minimum()) // not yet done
                progress.show();
            // Pushed on top of the wait cursor that CompileDialogs set and popped in the
            // destructor, so the wait cursor comes back once the box closes.
            QApplication::setOverrideCursor(Qt::ArrowCursor);
        }
        ~BoxUp() { QApplication::restoreOverrideCursor(); }
    };
    Dialogs& boxes_;
    QProgressDialog& progress_;
};

} // namespace

// Every control is built before RunStartUp, because SetPanelWidth there shows, hides and lays out
// the panels and reads the menu bar's height. The editor's save and load callbacks read
// settingsFileName_ when they are called, so they follow any later Open or Save As.
CompilerWindow::CompilerWindow(Dialogs& dialogs, const std::string& settingsFile, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      dialogs_(dialogs) {
    setObjectName("Form1");
    setWindowTitle("Lanterly Paginor");
    setWindowIcon(QIcon(":/paginor.png"));
    ApplyNavyLook(this);
    // The panels have fixed sizes: a compact type keeps every control readable in them.
    QFont compact = font();
    compact.setPointSizeF(8.5);
    setFont(compact);

    BuildMenu();
    titleBand_ = new TitleBand("Lanterly", "Paginor", this);
    panels_ = new QWidget(this);
    filesPanel_ = BuildFilesPanel(panels_);
    viewerPanel_ = BuildViewerPanel(panels_);
    securityPanel_ = BuildSecurityPanel(panels_);
    // A thin rule where one panel ends and the next begins.
    for (int i = 0; i < 2; ++i) {
        auto* rule = new QFrame(panels_);
        rule->setAutoFillBackground(true);
        QPalette palette = rule->palette();
        palette.setColor(QPalette::Window, kRuleColour);
        rule->setPalette(palette);
        rules_.push_back(rule);
    }
    ConnectBrowseButtons();

    aboutWindow_ = new AboutWindow(this);
    editor_ = new ButtonsMenuEditor(
        dialogs_, [this] { return SaveControls(settingsFileName_); },
        [this] { return LoadControls(settingsFileName_); }, this);
    RunStartUp();
    // An empty name keeps the default file set by RunStartUp. A given name becomes the current
    // file and goes to the top of the recent list, but nothing is loaded until the window is
    // shown.
    if (!settingsFile.empty())
        UseSettingsFile(settingsFile);
}

void CompilerWindow::RunStartUp() {
    // Taken once here; StartDir keeps returning it even if the process later changes its current
    // folder.
    startDir_ = std::filesystem::current_path().string();
    move(40, 10);
    // panelWidth_ is still 0 at this point, so SetPanelWidth keeps no extra room and sizes the
    // window for the FILES panel alone.
    SetPanelWidth(kFilesWidth);
    hints_ = new HintSwitch(this);
    settingsFileName_ = WindowsDirectory() + "/" + kDefaultSettingsName;
    droppedFiles_.clear();
}

void CompilerWindow::BuildMenu() {
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName("MenuBar");
    QMenu* file = menuBar_->addMenu("&File");
    file->setObjectName("FileMenu");
    // The dialog starts at the current settings file; a cancel gives an empty name and nothing
    // happens.
    QAction* open = file->addAction("&Open Settings...", this, [this] {
        const QString chosen = QFileDialog::getOpenFileName(
            this, "Open Settings", QString::fromStdString(settingsFileName_),
            "Settings (*.ini *.INI);;All Files (*)");
        if (!chosen.isEmpty())
            OpenSettings(chosen.toStdString());
    });
    open->setShortcut(QKeySequence::Open);
    recentMenu_ = file->addMenu("Open &Recent Settings");
    recentMenu_->setObjectName("RecentSettingsMenu");
    connect(recentMenu_, &QMenu::aboutToShow, this, &CompilerWindow::ShowRecentSettings);
    file->addSeparator();
    // Saves to the current file without asking; SaveControls shows any failure.
    QAction* save =
        file->addAction("&Save Settings", this, [this] { SaveControls(settingsFileName_); });
    save->setShortcut(QKeySequence::Save);
    QAction* saveAs = file->addAction("Save Settings &As...", this, [this] {
        QFileDialog dialog(this, "Save Settings As", QString::fromStdString(settingsFileName_),
                           "Settings (*.ini *.INI);;All Files (*)");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an ending gets ".ini".
        dialog.setDefaultSuffix("ini");
        // SaveSettingsAs switches to the new file only when the save succeeded.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            SaveSettingsAs(dialog.selectedFiles().constFirst().toStdString());
    });
    saveAs->setShortcut(QKeySequence::SaveAs);
    file->addSeparator();
    // Close saves to the current file first; a failed save keeps the window open.
    file->addAction("&Close", this, &CompilerWindow::SaveAndQuit);
    // The navy look would leave the bar's texts white on the system's light menus.
    menuBar_->setStyleSheet("QMenuBar { background: #d8dcec; color: black; }"
                            "QMenuBar::item:selected { background: #b8c0e0; }");
}

// The submenu is rebuilt each time it opens, so a file opened or saved in the meantime is listed.
// Each action captures its own path by value.
void CompilerWindow::ShowRecentSettings() {
    recentMenu_->clear();
    std::vector<std::string> recent;
    try {
        recent = ReadRecentFiles(RecentSettingsList());
    } catch (const FileError&) {
        // An unreadable list shows as an empty one; the next open or save writes it anew.
    }
    for (const std::string& file : recent)
        recentMenu_->addAction(QString::fromStdString(file), this,
                               [this, file] { OpenSettings(file); });
    recentMenu_->setEnabled(true);
    // A disabled placeholder keeps the submenu from opening empty.
    if (recent.empty())
        recentMenu_->addAction("(none yet)")->setEnabled(false);
}

void CompilerWindow::UseSettingsFile(const std::string& fileName) {
    settingsFileName_ = fileName;
    // The title names the file only when it is not the default settings file.
    const bool usual = fileName == WindowsDirectory() + "/" + kDefaultSettingsName;
    setWindowTitle(usual ? QString("Lanterly Paginor")
                         : "Lanterly Paginor - " + QString::fromStdString(FilePart(fileName)));
    // A failure to update the recent list is shown to the author but does not undo the switch of
    // file above.
    ReportErrors(dialogs_, [&] { RememberRecentFile(RecentSettingsList(), fileName); });
}

void CompilerWindow::OpenSettings(const std::string& fileName) {
    // Unsaved changes are settled before the file is checked, so a Cancel leaves everything as it
    // was. The file becomes current only after a load that succeeded.
    if (!SettleUnsavedChanges())
        return;
    if (!FileExists(fileName)) {
        dialogs_.Message(MessageKind::Error, "Paginor",
                         "Cannot open file " + fileName + ": it does not exist");
        return;
    }
    if (LoadControls(fileName))
        UseSettingsFile(fileName);
}

void CompilerWindow::SaveSettingsAs(const std::string& fileName) {
    // When the save fails, the current file stays the old one.
    if (SaveControls(fileName))
        UseSettingsFile(fileName);
}

// Renders the settings by saving them into a WorkFolder and reading the bytes back, so the
// comparison sees exactly what SaveSettings would write, including any value it fills in itself.
std::string CompilerWindow::SettingsText() const {
    try {
        const WorkFolder work;
        CompilerSettings settings = Settings();
        SaveSettings(work.path() + "settings.ini", settings);
        return ReadFileBytes(work.path() + "settings.ini");
    } catch (const std::exception&) {
        return ""; // settings that cannot be saved are unsaved
    }
}

bool CompilerWindow::HasUnsavedChanges() const {
    // An empty rendering, from settings that could not be saved, counts as changed unless the
    // saved text is also empty.
    return SettingsText() != savedText_;
}

bool CompilerWindow::SettleUnsavedChanges() {
    if (!HasUnsavedChanges())
        return true;
    // Save writes to the current file; if that save fails the caller does not go on.
    switch (dialogs_.AskToSave("Paginor", "The settings have changed. Save them in " +
                                              settingsFileName_ + "?")) {
    case Dialogs::SaveAnswer::Save:
        return SaveControls(settingsFileName_);
    case Dialogs::SaveAnswer::Discard:
        return true;
    case Dialogs::SaveAnswer::Cancel:
        return false;
    }
    // Reached only for an answer outside the three, which counts as Cancel.
    return false;
}

void CompilerWindow::closeEvent(QCloseEvent* event) {
    // A Cancel, or a save that failed, ignores the close and the window stays open.
    if (!SettleUnsavedChanges()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void CompilerWindow::LoadSavedSettings() {
    LoadControls(settingsFileName_);
}

void CompilerWindow::showEvent(QShowEvent* event) {
    // Coming back from the task bar is no new showing.
    if (!event->spontaneous()) {
        LoadSavedSettings();
        // The menu bar knows its height once its type is settled.
        if (minimumHeight() != kHeight + menuBar_->sizeHint().height()) {
            // The height the author added above the old minimum is kept. With a minimum of 560, a
            // height of 600 and a menu bar now 24 high, the new minimum is 564 and the height
            // becomes 604.
            const int extraHeight = std::max(0, height() - minimumHeight());
            setMinimumHeight(kHeight + menuBar_->sizeHint().height());
            resize(width(), minimumHeight() + extraHeight);
        }
    }
    QWidget::showEvent(event);
}

void CompilerWindow::resizeEvent(QResizeEvent* event) {
    LayOutPanels();
    QWidget::resizeEvent(event);
}

// The panels keep their widths; room the author gives the window beyond them goes to the
// FILES panel, whose list grows with it.
void CompilerWindow::LayOutPanels() {
    // Stacks the menu bar, the title band and the panel area from the top. Width beyond
    // panelWidth_ widens FILES and pushes the other panels right: at panel width 481 and window
    // width 531, FILES is 292 wide and VIEWER starts at 292 and is 239 wide.
    const int menuHeight = menuBar_->sizeHint().height();
    menuBar_->setGeometry(0, 0, width(), menuHeight);
    titleBand_->setGeometry(0, menuHeight, width(), titleBand_->height());
    const int top = menuHeight + titleBand_->height();
    panels_->setGeometry(0, top, width(), height() - top);
    const int extra = std::max(0, width() - panelWidth_);
    const int panelHeight = panels_->height();
    const int filesWidth = kFilesWidth + extra;
    filesPanel_->setGeometry(0, 0, filesWidth, panelHeight);
    viewerPanel_->setGeometry(filesWidth, 0, kViewerWidth - kFilesWidth, panelHeight);
    securityPanel_->setGeometry(filesWidth + kViewerWidth - kFilesWidth, 0,
                                kAllWidth - kViewerWidth, panelHeight);
    // Each rule sits on the last pixel column of the panel before it, 6 pixels short of the top
    // and of the bottom.
    rules_[0]->setGeometry(filesWidth - 1, 6, 1, panelHeight - 12);
    rules_[1]->setGeometry(filesWidth + kViewerWidth - kFilesWidth - 1, 6, 1, panelHeight - 12);
    rules_[0]->setVisible(panelWidth_ >= kViewerWidth);
    rules_[1]->setVisible(panelWidth_ >= kAllWidth);
}

void CompilerWindow::SetPanelWidth(int width) {
    // Room the author gave the window beyond what its panels need stays.
    const bool shaped = panelWidth_ > 0;
    const int extraWidth = shaped ? std::max(0, this->width() - panelWidth_) : 0;
    const int extraHeight = shaped ? std::max(0, height() - minimumHeight()) : 0;
    panelWidth_ = width;
    viewerPanel_->setVisible(width >= kViewerWidth);
    securityPanel_->setVisible(width >= kAllWidth);
    const int fullHeight = kHeight + menuBar_->sizeHint().height();
    // The minimum width equals the panels' own width, so the author cannot shrink the window into
    // a shown panel.
    setMinimumSize(width, fullHeight);
    resize(width + extraWidth, fullHeight + extraHeight);
    LayOutPanels();
}

CompilerSettings CompilerWindow::Settings() const {
    // Read straight from the controls. defaults_, contentsPage_ and keepReaderPlace_ are carried
    // over from the last settings shown, and the editor fills in its part last.
    CompilerSettings s;
    s.defaults = defaults_;
    s.contactText = Text(contactEdit_);
    s.passwordRequired = passwordBox_->isChecked();
    s.password = Text(passwordEdit_);
    s.printing = printingBox_->isChecked();
    s.copying = copyingBox_->isChecked();

    s.caption = Text(captionEdit_);
    // With no radio button checked, the size counts as TwoThirds.
    s.size = fullScreenButton_->isChecked() ? ViewerSize::FullScreen
             : pixelsButton_->isChecked()   ? ViewerSize::Pixels
                                            : ViewerSize::TwoThirds;
    s.pixelWidth = Text(widthEdit_);
    s.pixelHeight = Text(heightEdit_);
    s.sizeable = sizeableBox_->isChecked();
    s.panelVisible = panelBox_->isChecked();
    // buttonBoxes_ holds ButtonCount - 1 boxes, so only that many buttonsShown entries come from
    // controls; the rest are left as CompilerSettings makes them.
    for (size_t i = 0; i < buttonBoxes_.size(); ++i)
        s.buttonsShown[i] = buttonBoxes_[i]->isChecked();
    s.fullMenu = fullMenuBox_->isChecked();
    s.logoFile = Text(logoField_);
    s.underlineLinks = underlineBox_->isChecked();
    s.clickSoundFile = Text(clickSoundField_);
    s.clickSound = clickSoundBox_->isChecked();

    s.sourceDir = Text(sourceDirField_);
    s.recurse = recurseBox_->isChecked();
    s.followLinks = followLinksBox_->isChecked();
    s.encrypt = encryptBox_->isChecked();
    s.portable = portableBox_->isChecked();
    s.targetFile = Text(targetField_);
    s.startPage = Text(startPageEdit_);
    s.contentsPage = contentsPage_;
    s.keepReaderPlace = keepReaderPlace_;
    editor_->ReadInto(s);
    return s;
}

void CompilerWindow::ShowSettings(const CompilerSettings& s) {
    defaults_ = s.defaults;
    contentsPage_ = s.contentsPage;
    keepReaderPlace_ = s.keepReaderPlace;
    SetText(contactEdit_, s.contactText);
    passwordBox_->setChecked(s.passwordRequired);
    SetText(passwordEdit_, s.password);
    printingBox_->setChecked(s.printing);
    copyingBox_->setChecked(s.copying);

    SetText(captionEdit_, s.caption);
    // Each radio button is set from the size separately. A size outside the three leaves all three
    // unchecked, which Settings then reads as TwoThirds.
    fullScreenButton_->setChecked(s.size == ViewerSize::FullScreen);
    twoThirdsButton_->setChecked(s.size == ViewerSize::TwoThirds);
    pixelsButton_->setChecked(s.size == ViewerSize::Pixels);
    SetText(widthEdit_, s.pixelWidth);
    SetText(heightEdit_, s.pixelHeight);
    sizeableBox_->setChecked(s.sizeable);
    panelBox_->setChecked(s.panelVisible);
    for (size_t i = 0; i < buttonBoxes_.size(); ++i)
        buttonBoxes_[i]->setChecked(s.buttonsShown[i]);
    fullMenuBox_->setChecked(s.fullMenu);
    SetText(logoField_, s.logoFile);
    underlineBox_->setChecked(s.underlineLinks);
    SetText(clickSoundField_, s.clickSoundFile);
    clickSoundBox_->setChecked(s.clickSound);

    SetText(sourceDirField_, s.sourceDir);
    recurseBox_->setChecked(s.recurse);
    followLinksBox_->setChecked(s.followLinks);
    encryptBox_->setChecked(s.encrypt);
    portableBox_->setChecked(s.portable);
    SetText(targetField_, s.targetFile);
    SetText(startPageEdit_, s.startPage);
    editor_->ShowSettings(s);
}

bool CompilerWindow::SaveControls(const std::string& fileName) {
    // Runs inside ReportErrors, so an exception from SaveSettings is shown and gives false, and
    // savedText_ changes only after a save that succeeded.
    return ReportErrors(dialogs_, [&] {
        CompilerSettings s = Settings();
        SaveSettings(fileName, s);
        if (Text(passwordEdit_) != s.password) // a blank required password got the default one
            SetText(passwordEdit_, s.password);
        // Recorded after the password fix-up, so the controls and savedText_ agree and no changes
        // are reported right after a save.
        savedText_ = SettingsText();
    });
}

bool CompilerWindow::LoadControls(const std::string& fileName) {
    return ReportErrors(dialogs_, [&] {
        // LoadSettings gets the present settings along with the file name. On a failure the
        // controls and savedText_ keep what they held.
        ShowSettings(LoadSettings(fileName, Settings()));
        savedText_ = SettingsText();
    });
}

void CompilerWindow::Compile() {
    CompilerSettings settings = Settings();
    std::vector<SourceFile> files = fileList_->SourceFiles();
    // The 0 to 100 range matches the percentage set by CompileDialogs::Show. With autoReset off,
    // reaching 100 does not hide the dialog; only a fraction of 1.0 or the reset below does. The
    // dialog waits 400 ms before it appears, so a short compile may show none.
    QProgressDialog progress("Compiling", "Cancel", 0, 100, this);
    progress.setWindowTitle("Compile HTML Files");
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    progress.setMinimumWidth(320);
    progress.setAutoReset(false);
    CompileReport report;
    CompileEnd end = CompileEnd::Cancelled;
    bool saved = false; // the compile saves the settings at its first step
    {
        // The block ends CompileDialogs, and with it the busy cursor, before the report window
        // opens or the window is raised.
        CompileDialogs dialogs(dialogs_, progress);
        ReportErrors(dialogs, [&] {
            // An exception is shown by ReportErrors and leaves end at Cancelled.
            end = CompileBook(
                settings, files, {settingsFileName_, compilerFile_, PortableRuntimePath()}, dialogs,
                [&](const std::string& step, double fraction) {
                    // Any step with a fraction above zero means the settings have been saved, and
                    // saved stays true once set.
                    saved = saved || fraction > 0.0;
                    return dialogs.Show(step, fraction);
                },
                report);
        });
    }
    // Reset again for a compile that ended without reporting a full fraction.
    progress.reset();
    ShowFiles(files);
    if (Text(passwordEdit_) != settings.password) // a blank required password got the default one
        SetText(passwordEdit_, settings.password);
    // savedText_ changes only when the compile got far enough to save, so an early cancel keeps
    // the unsaved state.
    if (saved)
        savedText_ = SettingsText();
    // Any earlier report window is deleted before a new one is made, so at most one is open; a
    // compile that ends any other way leaves none.
    delete reportWindow_;
    reportWindow_ = nullptr;
    if (end == CompileEnd::Written) {
        // Problem paths are shown relative to the source folder.
        reportWindow_ = new CompileReportWindow(report, settings.sourceDir, StartProgram, this);
        reportWindow_->show();
        return;
    }
    // The progress and the boxes have gone: the author goes on here.
    raise();
    activateWindow();
}

void CompilerWindow::PickStartPage() {
    // The pages offered follow the source folder and the two folder boxes as they are now, not as
    // last saved. An empty pick leaves the field as it was.
    const std::vector<std::string> pages =
        FolderPages(Text(sourceDirField_), recurseBox_->isChecked(), followLinksBox_->isChecked());
    StartPagePicker picker(pages, Text(startPageEdit_), this);
    if (picker.exec() == QDialog::Accepted && !picker.Picked().empty())
        SetText(startPageEdit_, picker.Picked());
}

void CompilerWindow::AddFiles() {
    // The dialog opens in the source folder when one is set, and the chosen files go the same way
    // as dropped ones.
    const QStringList chosen = QFileDialog::getOpenFileNames(
        this, "Add Files", sourceDirField_->text().isEmpty() ? QString() : sourceDirField_->text());
    std::vector<std::string> names;
    for (const QString& name : chosen)
        names.push_back(name.toStdString());
    if (!names.empty())
        TakeDroppedFiles(names);
}

void CompilerWindow::ShowFiles(const std::vector<SourceFile>& files) {
    fileList_->clear();
    fileList_->AddSourceFiles(files);
}

void CompilerWindow::ClearFileList() {
    fileList_->clear();
    // The dropped names are cleared too, because TakeDroppedFiles shows the whole of droppedFiles_
    // and would otherwise bring the cleared files back.
    droppedFiles_.clear();
}

void CompilerWindow::LaunchFileManager() {
    if (!OpenFileManager(Text(sourceDirField_)))
        dialogs_.Message(MessageKind::Error, "Error",
                         "No file manager could be started. Drag the files onto the list from any "
                         "program that lets you drag them.");
}

void CompilerWindow::SaveAndQuit() {
    // Saves without asking. close() then runs closeEvent, which finds nothing unsaved after the
    // save; a failed save keeps the window open.
    if (!SaveControls(settingsFileName_))
        return;
    close();
    QCoreApplication::quit();
}

void CompilerWindow::ToggleViewerPanel() {
    // The button's text is its state, and ">>" means the panel is closed. Closing VIEWER also
    // closes SECURITY, since width 242 shows neither, and opening VIEWER sets SECURITY's button to
    // ">>" because width 481 shows that panel closed.
    if (viewerPanelButton_->text() != ">>") {
        viewerPanelButton_->setText(">>");
        SetPanelWidth(kFilesWidth);
    } else {
        viewerPanelButton_->setText("<<");
        securityPanelButton_->setText(">>");
        SetPanelWidth(kViewerWidth);
    }
}

void CompilerWindow::ToggleSecurityPanel() {
    // SECURITY opens to the full width of 692 and closes back to the VIEWER width of 481.
    if (securityPanelButton_->text() != ">>") {
        securityPanelButton_->setText(">>");
        SetPanelWidth(kViewerWidth);
    } else {
        securityPanelButton_->setText("<<");
        SetPanelWidth(kAllWidth);
    }
}

void CompilerWindow::ShowButtonsMenuEditor() {
    editor_->show();
    editor_->raise();
    editor_->activateWindow();
}

void CompilerWindow::OpenHelpBook() {
    const std::string help = HelpBookPath();
    // The help book must exist as a file before it is started; the message names folivant.exe
    // whatever path HelpBookPath gave.
    if (!QFileInfo(QString::fromStdString(help)).isFile()) {
        dialogs_.Message(MessageKind::Error, "Error", "Helpfile - folivant.exe - Not Found.");
        return;
    }
    if (!StartProgram(help))
        dialogs_.Message(MessageKind::Error, "Error", "Cannot start " + help);
}

void CompilerWindow::ShowAboutWindow() {
    aboutWindow_->show();
    aboutWindow_->raise();
    aboutWindow_->activateWindow();
}

void CompilerWindow::ToggleHints() {
    // The link's text holds the state. Any text other than "Help OFF" becomes "Help OFF", and
    // hints are on only when the new text is "Help ON".
    hintsLink_->setText(hintsLink_->text() != "Help OFF" ? "Help OFF" : "Help ON");
    hints_->SetOn(hintsLink_->text() == "Help ON");
}

void CompilerWindow::TakeChosenTarget(const QString& fileName) {
    targetField_->setText(fileName);
}

void CompilerWindow::RemoveSelectedFile() {
    // Deleting the current item removes it from the list; with no current item, delete gets null
    // and nothing happens.
    delete fileList_->currentItem();
}

void CompilerWindow::TakeDroppedFiles(const std::vector<std::string>& names) {
    // AddDroppedFiles merges the names into droppedFiles_, and the list then shows the whole
    // collection again.
    AddDroppedFiles(droppedFiles_, names);
    fileList_->ShowNames(droppedFiles_);
}

void CompilerWindow::ConnectBrowseButtons() {
    connect(sourceDirField_, &FileField::BrowseRequested, this, [this] {
        const QString dir =
            QFileDialog::getExistingDirectory(this, "Select Directory", sourceDirField_->text());
        // A cancelled folder dialog gives an empty name and leaves the field as it was.
        if (!dir.isEmpty())
            sourceDirField_->setText(dir);
    });
    connect(targetField_, &FileField::BrowseRequested, this, [this] {
        // An e-book is a program of any name: no filter, no ending added.
        QFileDialog dialog(this, "Create E-book", targetField_->text());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            TakeChosenTarget(dialog.selectedFiles().constFirst());
    });
    // Used by the fields that pick an existing file; an empty filter lists all files.
    const auto openFile = [this](FileField* field, const QString& filter) {
        connect(field, &FileField::BrowseRequested, this, [this, field, filter] {
            const QString chosen =
                QFileDialog::getOpenFileName(this, QString(), field->text(), filter);
            if (!chosen.isEmpty())
                field->setText(chosen);
        });
    };
    openFile(logoField_, QString());
    openFile(clickSoundField_, "Sound Files (*.wav)");
}

} // namespace paginor
