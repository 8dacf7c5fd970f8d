/*
 * Builds a window where the author picks replacement bitmaps and captions for the viewer's buttons
 * and edits the viewer's menu texts, with a live preview strip of the buttons above. The preview
 * buttons must exist before the picture grid is built, because each caption field is wired
 * straight to its preview and chosen pictures are loaded into them. ReadInto and ShowSettings copy
 * between the widgets and CompilerSettings by index, in the order of BookButtons and MenuCommands.
 * Saving and restoring go through the owner's saveAll and loadAll callbacks, whose false result
 * stops the rest of the step.
 */
#include "buttons_menu_editor.h"

#include "explorer_button.h"
#include "file_field.h"
#include "hint_switch.h"
#include "look.h"
#include "text.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace paginor {

namespace {

QString Name(std::string_view text) {
    // The view's bytes are read as UTF-8, and its size is narrowed to int.
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

QLabel* Heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    MakeHeading(label, 1);
    return label;
}

QLabel* ColumnHead(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

ButtonsMenuEditor::ButtonsMenuEditor(Dialogs& dialogs, std::function<bool()> saveAll,
                                     std::function<bool()> loadAll, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint), dialogs_(dialogs),
      saveAll_(std::move(saveAll)), loadAll_(std::move(loadAll)) {
    setObjectName("Form4");
    setWindowTitle("Buttons and Menu");
    ApplyNavyLook(this);
    // The parent must not be null: its font is read here.
    setFont(parent->font()); // the type of the main window

    auto* restore = new QPushButton("Restore Last Saved", this);
    restore->setObjectName("RestoreLastSaved");
    restore->setToolTip(HintText("This button will restore the default images and text. You "
                                 "must restart the program to update the graphics."));
    connect(restore, &QPushButton::clicked, this, &ButtonsMenuEditor::RestoreLastSaved);

    auto* save = new QPushButton("Save and Close", this);
    save->setObjectName("SaveAndClose");
    save->setToolTip(HintText("Save these settings to be used as future defaults."));
    save->setShortcut(QKeySequence::Save);
    connect(save, &QPushButton::clicked, this, &ButtonsMenuEditor::SaveAndClose);

    QWidget* preview = BuildPreview(); // before the caption fields, which follow it
    auto* columns = new QHBoxLayout;
    columns->setSpacing(18);
    // BuildPictureGrid connects each caption field to previews_[i], so it relies on BuildPreview
    // having run above.
    columns->addWidget(BuildPictureGrid(), 1);
    columns->addWidget(BuildMenuColumn());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(restore);
    buttons->addWidget(save);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 12);
    layout->setSpacing(12);
    layout->addWidget(preview);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    // Closing by the title bar or Escape only hides the editor; nothing is written.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    // The size is fixed from the layout's hint, so the window cannot be resized.
    setFixedSize(sizeHint());
}

QWidget* ButtonsMenuEditor::BuildPreview() {
    // The preview stands on the grey of the viewer's own button panel.
    auto* strip = new QWidget(this);
    strip->setObjectName("Preview");
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, QColor(0xd4, 0xd0, 0xc8));
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    strip->setPalette(palette);
    strip->setAutoFillBackground(true);

    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(2);
    // One preview per BookButtons entry, in the same order, so index i ties a preview to its two
    // picture fields and caption field in the grid.
    for (size_t i = 0; i < ButtonCount; ++i) {
        previews_[i] = new ExplorerButton(strip);
        previews_[i]->setObjectName(Name(BookButtons[i].name) + "Preview");
        previews_[i]->SetBuiltInBitmaps(BookButtons[i].name);
        previews_[i]->setText(Name(BookButtons[i].defaultText));
        row->addWidget(previews_[i]);
    }
    row->addStretch();
    return strip;
}

QWidget* ButtonsMenuEditor::BuildPictureGrid() {
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(5);

    auto* images = Heading("IMAGES  (20 x 17)", box);
    images->setToolTip(HintText("Use the Edit boxes below to select replacement button bitmaps."));
    // Column 0 holds the button names, so the images heading spans the two picture columns 1 and
    // 2.
    grid->addWidget(images, 0, 1, 1, 2);
    grid->addWidget(Heading("TEXT", box), 0, 3);
    grid->addWidget(ColumnHead("Non Focused Button", box), 1, 1);
    grid->addWidget(ColumnHead("Focused Button", box), 1, 2);
    grid->addWidget(ColumnHead("Caption", box), 1, 3);

    for (size_t i = 0; i < ButtonCount; ++i) {
        // Rows 0 and 1 hold the headings, so button i sits on row i + 2: the first button is on
        // row 2.
        const int row = static_cast<int>(i) + 2;
        const QString name = Name(BookButtons[i].name);
        grid->addWidget(new QLabel(name, box), row, 0);

        noFocusFields_[i] = new FileField(Name(BookButtons[i].noFocusKey), box);
        focusFields_[i] = new FileField(Name(BookButtons[i].focusKey), box);
        for (FileField* field : {noFocusFields_[i], focusFields_[i]}) {
            field->setMinimumWidth(170);
            // The loop cannot tell which of the two fields it holds, so this comparison decides
            // whether a browse sets the focused or the non-focused picture.
            const bool focused = field == focusFields_[i];
            connect(field, &FileField::BrowseRequested, this,
                    [this, i, focused] { BrowseForPicture(i, focused); });
        }
        grid->addWidget(noFocusFields_[i], row, 1);
        grid->addWidget(focusFields_[i], row, 2);

        captionFields_[i] = new QLineEdit(Name(BookButtons[i].defaultText), box);
        captionFields_[i]->setObjectName(Name(BookButtons[i].textKey));
        captionFields_[i]->setFixedWidth(110);
        // Typing a caption changes its preview at once, and so does ShowSettings when it sets the
        // field.
        connect(captionFields_[i], &QLineEdit::textChanged, previews_[i], &ExplorerButton::setText);
        grid->addWidget(captionFields_[i], row, 3);
    }
    // The empty row after the last button takes the spare height, keeping the button rows packed
    // at the top.
    grid->setRowStretch(static_cast<int>(ButtonCount) + 2, 1);
    return box;
}

QWidget* ButtonsMenuEditor::BuildMenuColumn() {
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    column->addWidget(Heading("Menu", box));

    menuEdit_ = new QLineEdit(box);
    menuEdit_->setObjectName("MenuEdit");
    menuEdit_->setToolTip(
        HintText("Click the menu text you want to change\r\nEdit it in this edit box above."));
    // Enter in the edit box and the apply button both copy the box's text into the selected list
    // row.
    connect(menuEdit_, &QLineEdit::returnPressed, this, &ButtonsMenuEditor::UpdateMenuText);

    auto* update = new QToolButton(box);
    update->setObjectName("MenuUpdate");
    update->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    update->setToolTip(HintText("This button will update the menu text."));
    connect(update, &QToolButton::clicked, this, &ButtonsMenuEditor::UpdateMenuText);

    auto* editRow = new QHBoxLayout;
    editRow->setSpacing(3);
    editRow->addWidget(menuEdit_);
    editRow->addWidget(update);
    column->addLayout(editRow);

    menuList_ = new QListWidget(box);
    menuList_->setObjectName("MenuList");
    menuList_->setToolTip(HintText("Click the menu text you want to edit .\r\nEdit it in the edit "
                                   "box above. \r\nThen press the little button to update the "
                                   "list."));
    // The rows follow MenuCommands order; ReadInto and ShowSettings address them by that index.
    for (const MenuTextKey& command : MenuCommands)
        menuList_->addItem(Name(command.defaultText));
    menuList_->setFixedWidth(170);
    connect(menuList_, &QListWidget::currentRowChanged, this, &ButtonsMenuEditor::SelectMenuText);
    // A click on the row that is already current fires no currentRowChanged, so this also reloads
    // that row's text into the edit box, dropping any unapplied edit.
    connect(menuList_, &QListWidget::clicked, this,
            [this](const QModelIndex& index) { SelectMenuText(index.row()); });
    column->addWidget(menuList_, 1);
    return box;
}

void ButtonsMenuEditor::showEvent(QShowEvent* event) {
    // Only the first show centres the window, so a place the user moves it to survives hiding and
    // showing it again.
    if (!placed_) {
        placed_ = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QWidget::showEvent(event);
}

void ButtonsMenuEditor::ReadInto(CompilerSettings& settings) const {
    for (size_t i = 0; i < ButtonCount; ++i) {
        // Picture names are taken as typed, blank ones included.
        settings.noFocusPictures[i] = noFocusFields_[i]->text().toStdString();
        settings.focusPictures[i] = focusFields_[i]->text().toStdString();
        settings.buttonTexts[i] = captionFields_[i]->text().toStdString();
    }
    for (size_t i = 0; i < MenuCommandCount; ++i)
        settings.menuTexts[i] = menuList_->item(static_cast<int>(i))->text().toStdString();
}

// The preview pictures are not reloaded from the new picture names; only the captions reach the
// previews, through their textChanged connection.
void ButtonsMenuEditor::ShowSettings(const CompilerSettings& settings) {
    for (size_t i = 0; i < ButtonCount; ++i) {
        noFocusFields_[i]->setText(QString::fromStdString(settings.noFocusPictures[i]));
        focusFields_[i]->setText(QString::fromStdString(settings.focusPictures[i]));
        captionFields_[i]->setText(QString::fromStdString(settings.buttonTexts[i]));
    }
    for (size_t i = 0; i < MenuCommandCount; ++i)
        menuList_->item(static_cast<int>(i))
            ->setText(QString::fromStdString(settings.menuTexts[i]));
}

void ButtonsMenuEditor::BrowseForPicture(size_t button, bool focused) {
    FileField* field = focused ? focusFields_[button] : noFocusFields_[button];
    const QString chosen = QFileDialog::getOpenFileName(
        this, QString(), QFileInfo(field->text()).path(), "Bitmap Files (*.bmp)");
    if (!chosen.isEmpty())
        TakeChosenPicture(button, focused, chosen);
}

void ButtonsMenuEditor::TakeChosenPicture(size_t button, bool focused, const QString& fileName) {
    // A name that is not an existing regular file leaves both the field and the preview as they
    // were.
    if (!QFileInfo(fileName).isFile())
        return;
    (focused ? focusFields_[button] : noFocusFields_[button])->setText(fileName);
    QImageReader reader(fileName);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        dialogs_.Message(MessageKind::Error, "Paginor",
                         "Cannot load picture " + fileName.toStdString() + ": " +
                             reader.errorString().toStdString());
        return;
    }
    // A focused choice sets the preview's focus picture; a non-focused choice sets the picture it
    // shows without focus.
    if (focused)
        previews_[button]->SetBitmap(QPixmap::fromImage(picture));
    else
        previews_[button]->SetNoFocusBitmap(QPixmap::fromImage(picture));
}

void ButtonsMenuEditor::SelectMenuText(int index) {
    // The index is -1 when no row is current; UpdateMenuText then writes nothing.
    selectedMenuIndex_ = index;
    if (index != -1)
        menuEdit_->setText(menuList_->item(index)->text());
}

void ButtonsMenuEditor::UpdateMenuText() {
    // The row chosen last gets the box's text. The settings change only when ReadInto reads the
    // list.
    if (selectedMenuIndex_ != -1)
        menuList_->item(selectedMenuIndex_)->setText(menuEdit_->text());
}

void ButtonsMenuEditor::SaveAndClose() {
    // When saving fails, the window stays open and no notice is shown.
    if (!saveAll_())
        return;
    bool newPictures = false;
    // Any picture field that is not blank after trimming makes the notice appear, once, however
    // many there are.
    for (size_t i = 0; i < ButtonCount; ++i)
        for (const FileField* field : {noFocusFields_[i], focusFields_[i]})
            newPictures = newPictures || !TrimBlanks(field->text().toStdString()).empty();
    if (newPictures)
        dialogs_.Message(MessageKind::Information, "Information",
                         "You have specified to supply new buttons for the viewer,\rPlease note: "
                         "the bitmaps must be located in the same directory\ras the compiler "
                         "when you compile your project.");
    // Hiding keeps the widgets and their contents for the next show.
    hide();
}

void ButtonsMenuEditor::RestoreLastSaved() {
    // When loading fails, nothing more is shown. The previews are not reset here either, which is
    // why the message asks for a restart.
    if (!loadAll_())
        return;
    dialogs_.Message(MessageKind::Information, "Information",
                     "You must blank out the file names, Save and Restart the program\rif you "
                     "wish to restore the original button graphics in this window.\r");
}

} // namespace paginor
