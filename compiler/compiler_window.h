// The compiler's main window: three panels side by side (FILES, VIEWER, SECURITY), of which
// the window shows one, two or all three by its width. Its controls hold the author's
// settings while the compiler runs.
#pragma once

#include "compiler_settings.h"
#include "dialogs.h"
#include "source_files.h"

#include <QWidget>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace paginor {

class AboutWindow;
class ButtonsMenuEditor;
class CompileReportWindow;
class FileField;
class HintSwitch;
class LinkLabel;
class SourceListBox;
class TitleBand;

class CompilerWindow : public QWidget {
    Q_OBJECT
public:
    // `settingsFile` is the file the settings are kept in; empty for FOLIVANT.INI in the
    // settings folder.
    explicit CompilerWindow(Dialogs& dialogs, const std::string& settingsFile = "",
                            QWidget* parent = nullptr);

    // Fixed when the window is created.
    const std::string& StartDir() const { return startDir_; }
    // The file the settings are loaded from and saved to: FOLIVANT.INI, the one named at
    // start, or the one last opened or saved as.
    const std::string& SettingsFileName() const { return settingsFileName_; }
    const std::vector<std::string>& DroppedFiles() const { return droppedFiles_; }
    // The file the compile copies the viewer out of: the running program, unless set.
    void SetCompilerFile(const std::string& file) { compilerFile_ = file; }

    // Every setting as the controls of this window and of the editor hold it, and back.
    CompilerSettings Settings() const;
    void ShowSettings(const CompilerSettings& settings);

    // SaveSettings or LoadSettings through the controls; a failure is shown to the user and
    // gives false.
    bool SaveControls(const std::string& fileName);
    bool LoadControls(const std::string& fileName);
    // Whether the controls hold what saving would change in the settings file.
    bool HasUnsavedChanges() const;
    // Whether the author lets the window go on from unsaved changes: saved, discarded, or not
    // (Cancel, or a save that failed).
    bool SettleUnsavedChanges();

    SourceListBox* FileList() const { return fileList_; }
    AboutWindow* About() const { return aboutWindow_; }
    ButtonsMenuEditor* Editor() const { return editor_; }

    // What the window's buttons, its help switch, the browse dialog of the e-book's name and the
    // file list do.
    void Compile();
    // Shown after a compile that got as far as its report; a test may close it.
    CompileReportWindow* ReportWindow() const { return reportWindow_; }
    void PickStartPage();
    void AddFiles();
    // The File menu: the settings of one book kept apart from another's.
    void OpenSettings(const std::string& fileName);
    void SaveSettingsAs(const std::string& fileName);
    QMenu* RecentSettingsMenu() const { return recentMenu_; }
    void ClearFileList();
    void LaunchFileManager();
    void SaveAndQuit();
    void ToggleViewerPanel();
    void ToggleSecurityPanel();
    void ShowButtonsMenuEditor();
    void OpenHelpBook();
    void ShowAboutWindow();
    void ToggleHints();
    void TakeChosenTarget(const QString& fileName);
    void RemoveSelectedFile();
    void TakeDroppedFiles(const std::vector<std::string>& names);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Once, when the window is made: where the settings live, the first width.
    void RunStartUp();
    // Each time the window comes up: the controls show the saved settings.
    void LoadSavedSettings();
    QWidget* BuildFilesPanel(QWidget* parent);
    QWidget* BuildViewerPanel(QWidget* parent);
    QWidget* BuildSecurityPanel(QWidget* parent);
    void ConnectBrowseButtons();
    void BuildMenu();
    void ShowRecentSettings();
    // The settings file the window works with from now on, at the top of the recent ones.
    void UseSettingsFile(const std::string& fileName);
    // What the controls would write into a settings file now; empty when they cannot be saved.
    std::string SettingsText() const;
    void SetPanelWidth(int width);
    void LayOutPanels();
    void ShowFiles(const std::vector<SourceFile>& files);

    Dialogs& dialogs_;
    std::string startDir_;
    std::string settingsFileName_;
    std::vector<std::string> droppedFiles_;
    std::string compilerFile_ = "/proc/self/exe";
    // What the settings file held when it was last loaded or saved.
    std::string savedText_;
    int panelWidth_ = 0; // the panels shown: 242, 481 or 692
    // Not shown in any control; kept from the last settings read.
    SettingsDefaults defaults_ = BuiltInDefaults();
    // Settings without a control of their own, kept as they were read.
    std::string contentsPage_;
    bool keepReaderPlace_ = true;

    QMenuBar* menuBar_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    CompileReportWindow* reportWindow_ = nullptr;
    TitleBand* titleBand_ = nullptr;
    QWidget* panels_ = nullptr;
    QWidget* filesPanel_ = nullptr;
    std::vector<QWidget*> rules_;
    // Hidden while the window is too narrow for them, so that Tab never walks into them.
    QWidget* viewerPanel_ = nullptr;
    QWidget* securityPanel_ = nullptr;
    HintSwitch* hints_ = nullptr;
    AboutWindow* aboutWindow_ = nullptr;
    ButtonsMenuEditor* editor_ = nullptr;

    // FILES
    LinkLabel* hintsLink_ = nullptr;
    QPushButton* viewerPanelButton_ = nullptr;
    FileField* sourceDirField_ = nullptr;
    QCheckBox* recurseBox_ = nullptr;
    QCheckBox* followLinksBox_ = nullptr;
    QCheckBox* encryptBox_ = nullptr;
    QCheckBox* portableBox_ = nullptr;
    SourceListBox* fileList_ = nullptr;
    FileField* targetField_ = nullptr;
    QLineEdit* startPageEdit_ = nullptr;

    // VIEWER
    QPushButton* securityPanelButton_ = nullptr;
    QLineEdit* captionEdit_ = nullptr;
    FileField* logoField_ = nullptr;
    QRadioButton* fullScreenButton_ = nullptr;
    QRadioButton* twoThirdsButton_ = nullptr;
    QRadioButton* pixelsButton_ = nullptr;
    QLineEdit* widthEdit_ = nullptr;
    QLineEdit* heightEdit_ = nullptr;
    QCheckBox* underlineBox_ = nullptr;
    QCheckBox* sizeableBox_ = nullptr;
    QCheckBox* panelBox_ = nullptr;
    QCheckBox* fullMenuBox_ = nullptr;
    QCheckBox* printingBox_ = nullptr;
    QCheckBox* copyingBox_ = nullptr;
    QCheckBox* clickSoundBox_ = nullptr;
    FileField* clickSoundField_ = nullptr;
    std::array<QCheckBox*, ButtonCount - 1> buttonBoxes_{}; // CheckBox9 to 14

    // SECURITY
    QCheckBox* passwordBox_ = nullptr;
    QLineEdit* passwordEdit_ = nullptr;
    QLineEdit* contactEdit_ = nullptr;
};

} // namespace paginor
