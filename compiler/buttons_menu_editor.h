// The buttons and menu editor: the pictures and captions of the viewer's seven panel buttons
// and the texts of its pop-up menu, with a preview of the buttons. Its fields are settings of
// the compiler like those of the main window, which saves and loads them all together.
#pragma once

#include "compiler_settings.h"
#include "dialogs.h"

#include <QWidget>
#include <array>
#include <functional>

class QLineEdit;
class QListWidget;

namespace paginor {

class FileField;
class ExplorerButton;

class ButtonsMenuEditor : public QWidget {
    Q_OBJECT
public:
    // `saveAll` and `loadAll` save or load every setting of the compiler through its main
    // window; each tells whether it succeeded (a failure has been shown already).
    ButtonsMenuEditor(Dialogs& dialogs, std::function<bool()> saveAll,
                      std::function<bool()> loadAll, QWidget* parent);

    // The editor's part of the settings.
    void ReadInto(CompilerSettings& settings) const;
    void ShowSettings(const CompilerSettings& settings);

    // A picture chosen in the browse dialog of a field: the Focused Button column when
    // `focused`, else the Non Focused Button column.
    void TakeChosenPicture(size_t button, bool focused, const QString& fileName);
    void SelectMenuText(int index);
    void UpdateMenuText();
    void SaveAndClose();
    void RestoreLastSaved();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildPreview();
    QWidget* BuildPictureGrid();
    QWidget* BuildMenuColumn();
    void BrowseForPicture(size_t button, bool focused);

    Dialogs& dialogs_;
    std::function<bool()> saveAll_;
    std::function<bool()> loadAll_;
    std::array<FileField*, ButtonCount> noFocusFields_{};
    std::array<FileField*, ButtonCount> focusFields_{};
    std::array<QLineEdit*, ButtonCount> captionFields_{};
    std::array<ExplorerButton*, ButtonCount> previews_{};
    QListWidget* menuList_ = nullptr;
    QLineEdit* menuEdit_ = nullptr;
    int selectedMenuIndex_ = -1;
    bool placed_ = false;
};

} // namespace paginor
