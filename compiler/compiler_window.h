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
class QPushButton;
class QRadioButton;
class QToolButton;

namespace paginor {

class AboutWindow;
class ButtonsMenuEditor;
class FileField;
class HintSwitch;
class LinkLabel;
class SourceListBox;
class TitleBand;

class CompilerWindow : public QWidget {
    Q_OBJECT
public:
    explicit CompilerWindow(Dialogs& dialogs, QWidget* parent = nullptr);

    // Fixed when the window is created.
    const std::string& StartDir() const { return startDir_; }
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

    SourceListBox* FileList() const { return fileList_; }
    AboutWindow* About() const { return aboutWindow_; }
    ButtonsMenuEditor* Editor() const { return editor_; }

    // What the window's buttons, its help switch, the browse dialog of the e-book's name and the
    // file list do.
    void Compile();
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

private:
    // Once, when the window is made: where the settings live, the first width.
    void RunStartUp();
    // Each time the window comes up: the controls show the saved settings.
    void LoadSavedSettings();
    QWidget* BuildFilesPanel(QWidget* parent);
    QWidget* BuildViewerPanel(QWidget* parent);
    QWidget* BuildSecurityPanel(QWidget* parent);
    void ConnectBrowseButtons();
    void SetPanelWidth(int width);
    void ShowFiles(const std::vector<SourceFile>& files);

    Dialogs& dialogs_;
    std::string startDir_;
    std::string settingsFileName_;
    std::vector<std::string> droppedFiles_;
    std::string compilerFile_ = "/proc/self/exe";
    // Not shown in any control; kept from the last settings read.
    SettingsDefaults defaults_ = BuiltInDefaults();
    // Settings without a control of their own, kept as they were read.
    std::string contentsPage_;
    bool keepReaderPlace_ = true;

    TitleBand* titleBand_ = nullptr;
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
