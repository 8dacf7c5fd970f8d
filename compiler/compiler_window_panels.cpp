// The three panels of the compiler's main window and their controls.
#include "compiler_window.h"
#include "file_field.h"
#include "hint_switch.h"
#include "link_label.h"
#include "look.h"
#include "password_field.h"
#include "source_list_box.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace paginor {

namespace {

constexpr int kPanelMargin = 8;
constexpr int kHeaderButtonWidth = 34;
constexpr int kHeaderSideWidth = 52;

const char* const kButtonBoxHint =
    "CHECKED\r\nButton will be visible.\r\nUNCHECKED\r\nButton will be hidden.";

template <typename Widget> Widget* Named(Widget* widget, const char* name, const char* hint) {
    widget->setObjectName(name);
    if (hint)
        widget->setToolTip(HintText(hint));
    return widget;
}

QLabel* Label(const char* name, const QString& text, QWidget* parent) {
    return Named(new QLabel(text, parent), name, nullptr);
}

QCheckBox* CheckBox(const char* name, const QString& text, const char* hint, QWidget* parent) {
    return Named(new QCheckBox(text, parent), name, hint);
}

QPushButton* Button(const char* name, const QString& text, const char* hint, QWidget* parent) {
    return Named(new QPushButton(text, parent), name, hint);
}

QLineEdit* Edit(const char* name, const QString& text, const char* hint, QWidget* parent) {
    return Named(new QLineEdit(text, parent), name, hint);
}

FileField* Field(const char* name, const char* hint, const char* browseHint, QWidget* parent) {
    auto* field = Named(new FileField(name, parent), name, hint);
    field->BrowseAction()->setToolTip(HintText(browseHint));
    return field;
}

QVBoxLayout* PanelLayout(QWidget* panel) {
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(kPanelMargin, 6, kPanelMargin, kPanelMargin);
    layout->setSpacing(2);
    return layout;
}

// The panel's name in the middle, with an optional control on either side; both sides take
// the same width so that the name stays centred, and every header has the same height.
QGridLayout* PanelHeader(QLabel* heading, QWidget* left, QWidget* right) {
    MakeHeading(heading, 2);
    heading->setAlignment(Qt::AlignCenter);
    auto* row = new QGridLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setColumnMinimumWidth(0, kHeaderSideWidth);
    row->setColumnMinimumWidth(2, kHeaderSideWidth);
    row->setColumnStretch(1, 1);
    row->setRowMinimumHeight(0, 26);
    if (left)
        row->addWidget(left, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(heading, 0, 1);
    if (right)
        row->addWidget(right, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

QPushButton* PanelButton(const char* name, const char* hint, QWidget* parent) {
    QPushButton* button = Button(name, ">>", hint, parent);
    button->setFixedWidth(kHeaderButtonWidth);
    return button;
}

// A label over its field, a little apart from what stands above.
void AddLabelled(QVBoxLayout* layout, QLabel* label, QWidget* field) {
    layout->addSpacing(4);
    layout->addWidget(label);
    layout->addWidget(field);
}

QFrame* Separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, kRuleColour);
    line->setPalette(palette);
    return line;
}

} // namespace

QWidget* CompilerWindow::BuildFilesPanel(QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName("FilesPanel");
    QVBoxLayout* layout = PanelLayout(panel);

    hintsLink_ = new LinkLabel("WebLabel1", "Help OFF", panel);
    QPalette link = hintsLink_->palette();
    link.setColor(QPalette::WindowText, kLinkColour);
    hintsLink_->setPalette(link);
    connect(hintsLink_, &LinkLabel::Clicked, this, &CompilerWindow::ToggleHints);
    viewerPanelButton_ = PanelButton("Button5", "Edit the HTML Viewer settings.", panel);
    connect(viewerPanelButton_, &QPushButton::clicked, this, &CompilerWindow::ToggleViewerPanel);
    layout->addLayout(PanelHeader(Label("Label9", "FILES", panel), hintsLink_, viewerPanelButton_));

    sourceDirField_ = Field("DirectoryEdit1",
                            "Use the small button to the right of this edit box to browse for "
                            "the directory\r\n containing the HTML's you want to compile.",
                            "This button will bring up a browse for directory dialog.", panel);
    AddLabelled(layout, Label("Label7", "Compile Directory and Contents", panel), sourceDirField_);
    recurseBox_ = CheckBox("CheckBox7", "Recurse Directories",
                           "Check this box if you want to collect files from all the directories "
                           "nested within the selected directory above.",
                           panel);
    followLinksBox_ = CheckBox("FollowLinksCheckBox", "Follow links out of the folder",
                               "Check this box to pack the files and folders that links in the "
                               "directory above lead to elsewhere.\r\nLeft unchecked, such "
                               "links are left out, each with a line in the report,\r\nso that "
                               "a link to a private file never goes into a book unnoticed.",
                               panel);
    encryptBox_ = CheckBox("CheckBox16", "Encrypt HTML",
                           "Encrypt the HTML text files before compressing them.\r\nThis is a "
                           "security option protect your HTML code and text.\r\nNote: Depending "
                           "on the size of your HTML text files,\r\nthis option may increase the "
                           "size of the executable.",
                           panel);
    // On two lines: the panel keeps the form's width.
    portableBox_ = CheckBox("PortableCheckBox", "Portable: runs without\nPaginor installed",
                            "Check this box to carry the viewer's libraries in the e-book,\r\nso "
                            "that it runs on Linux machines where Paginor is not "
                            "installed.\r\nNote: this adds about 88 MB to the executable\r\n(95 MB "
                            "when it holds MIDI music).",
                            panel);
    layout->addWidget(recurseBox_);
    layout->addWidget(followLinksBox_);
    layout->addWidget(encryptBox_);
    layout->addWidget(portableBox_);

    fileList_ = Named(new SourceListBox("ListBox1", panel), "ListBox1",
                      "Drag any HTML documents in addition to the any directory selected "
                      "above.\r\nDouble click an entry to remove it from the list.");
    QPalette aqua = fileList_->palette();
    aqua.setColor(QPalette::Base, kAqua);
    aqua.setColor(QPalette::Text, Qt::black);
    fileList_->setPalette(aqua);
    connect(fileList_, &QListWidget::itemDoubleClicked, this, &CompilerWindow::RemoveSelectedFile);
    connect(fileList_, &SourceListBox::FilesDropped, this, &CompilerWindow::TakeDroppedFiles);
    connect(sourceDirField_, &QLineEdit::textChanged, this,
            [this](const QString& folder) { fileList_->SetCompileFolder(folder.toStdString()); });
    auto* remove =
        new QShortcut(QKeySequence::Delete, fileList_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this, &CompilerWindow::RemoveSelectedFile);
    AddLabelled(layout, Label("Label1", "File List (HTML's + Images)", panel), fileList_);
    layout->setStretchFactor(fileList_, 1);

    QLabel* dragNote = Label("Label3", "Drag Files from the File Manager", panel);
    QFont small = dragNote->font();
    small.setItalic(true);
    dragNote->setFont(small);
    dragNote->setAlignment(Qt::AlignCenter);
    layout->addWidget(dragNote);

    QPushButton* openFileManager =
        Button("Button3", "Open File Manager",
               "You can drag files from the file manager\r\n to the listbox "
               "below.",
               panel);
    connect(openFileManager, &QPushButton::clicked, this, &CompilerWindow::LaunchFileManager);
    QPushButton* addFiles = Button(
        "AddFilesButton", "Add Files...",
        "Choose files to add to the list above,\r\nbesides those of the compile folder.", panel);
    connect(addFiles, &QPushButton::clicked, this, &CompilerWindow::AddFiles);
    QPushButton* clearList =
        Button("Button2", "Clear File List", "Clear ALL Files from the file list above.", panel);
    connect(clearList, &QPushButton::clicked, this, &CompilerWindow::ClearFileList);
    auto* listButtons = new QHBoxLayout;
    listButtons->setSpacing(4);
    listButtons->addWidget(addFiles);
    listButtons->addWidget(clearList);
    layout->addLayout(listButtons);
    layout->addWidget(openFileManager);

    targetField_ = Field("FilenameEdit1",
                         "Use the small button to the right of this edit box to browse\r\n for "
                         "the filename you want to create.",
                         "This button will bring up a dialog to help you specify the "
                         "destination e-book file to create.",
                         panel);
    AddLabelled(layout, Label("Label2", "Compiled E-book File Name", panel), targetField_);
    startPageEdit_ =
        Edit("Edit7", "index.html",
             "Enter the name of the first HTML file that should be displayed. \r\nThis is "
             "often named index.html.\r\nIt will usually have links to the rest of your "
             "HTML's.",
             panel);
    auto* pickStartPage = Named(new QToolButton(panel), "StartPageButton",
                                "Pick the start page from the pages of the compile folder.");
    pickStartPage->setText("...");
    pickStartPage->setAccessibleName("Pick the start page");
    connect(pickStartPage, &QToolButton::clicked, this, &CompilerWindow::PickStartPage);
    auto* startPageRow = new QHBoxLayout;
    startPageRow->setSpacing(2);
    startPageRow->addWidget(startPageEdit_, 1);
    startPageRow->addWidget(pickStartPage);
    layout->addSpacing(4);
    layout->addWidget(Label("Label15", "Start HTML File Name", panel));
    layout->addLayout(startPageRow);

    layout->addSpacing(6);
    QPushButton* compile = Button("Button1", "Compile HTML Files",
                                  "When you are happy with all your settings, \r\nClick this "
                                  "button to compile your HTML's into an e-book",
                                  panel);
    MakeHeading(compile, 0);
    compile->setMinimumHeight(30);
    compile->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    connect(compile, &QPushButton::clicked, this, &CompilerWindow::Compile);
    layout->addWidget(compile);

    layout->addSpacing(4);
    layout->addWidget(Separator(panel));
    auto* about = Named(new QToolButton(panel), "SpeedButton2", "Notes about Paginor.");
    about->setText("About");
    // Flat until the pointer is over it, and then still white on navy.
    about->setStyleSheet("QToolButton { color: white; border: 1px solid transparent;"
                         " border-radius: 3px; padding: 2px 8px; }"
                         "QToolButton:hover { background: #1c2c8c; border-color: #5a6ac0; }"
                         "QToolButton:pressed { background: #000060; }");
    connect(about, &QToolButton::clicked, this, &CompilerWindow::ShowAboutWindow);
    QPushButton* help = Button("Button9", "Help", nullptr, panel);
    help->setShortcut(QKeySequence::HelpContents);
    connect(help, &QPushButton::clicked, this, &CompilerWindow::OpenHelpBook);
    QPushButton* close =
        Button("Button4", "Close",
               "Close Paginor. \r\nAll Settings will be \"remembered\" for next time.", panel);
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(close, &QPushButton::clicked, this, &CompilerWindow::SaveAndQuit);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(4);
    bottom->addWidget(about);
    bottom->addStretch();
    bottom->addWidget(help);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    return panel;
}

QWidget* CompilerWindow::BuildViewerPanel(QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName("ViewerPanel");
    QVBoxLayout* layout = PanelLayout(panel);

    securityPanelButton_ = PanelButton(
        "Button6", "Edit the E-Book Security options and Viewer Text and Graphics.", panel);
    connect(securityPanelButton_, &QPushButton::clicked, this,
            &CompilerWindow::ToggleSecurityPanel);
    layout->addLayout(
        PanelHeader(Label("Label10", "VIEWER", panel), nullptr, securityPanelButton_));

    captionEdit_ =
        Edit("Edit4", "Compiled HTML Viewer",
             "These words will be displayed on the Viewer main window title bar.", panel);
    AddLabelled(layout, Label("Label8", "Viewer Window Caption", panel), captionEdit_);
    logoField_ = Field("FilenameEdit2",
                       "Use the small button to the right of this edit box to browse \r\nfor "
                       "the Gif file to replace to animated globe logo.\r\nFor best results - "
                       "the frame size should be 48 x 36 pixels.",
                       "This button will bring up the dialog to help you locate a "
                       "replacement Gif logo.",
                       panel);
    AddLabelled(layout, Label("Label4", "Animated Gif for Corner Logo (48 x 36)", panel),
                logoField_);

    layout->addSpacing(4);
    layout->addWidget(Label("Label5", "Default Viewer Size", panel));
    fullScreenButton_ = Named(new QRadioButton("Full Screen", panel), "RadioButton1",
                              "The HTML Viewer window will start maximized.");
    twoThirdsButton_ = Named(new QRadioButton("2/3rd Screen Resolution", panel), "RadioButton2",
                             "The HTML Viewer window will start sized to 2/3rd's of\r\nthe users "
                             "screen resolution.");
    twoThirdsButton_->setChecked(true);
    pixelsButton_ = Named(new QRadioButton("Pixels", panel), "RadioButton3",
                          "Use this option if you want to specify a starting window size for "
                          "the Viewer.");
    widthEdit_ = Edit("Edit2", "600", "Enter the startup window width in pixels.", panel);
    heightEdit_ = Edit("Edit3", "400", "Enter the startup window height in pixels.", panel);
    for (QLineEdit* pixels : {widthEdit_, heightEdit_}) {
        pixels->setFixedWidth(52);
        pixels->setAlignment(Qt::AlignRight);
    }
    layout->addWidget(fullScreenButton_);
    layout->addWidget(twoThirdsButton_);
    auto* pixelRow = new QHBoxLayout;
    pixelRow->setSpacing(5);
    pixelRow->addWidget(pixelsButton_);
    pixelRow->addStretch();
    pixelRow->addWidget(widthEdit_);
    pixelRow->addWidget(Label("Label6", "x", panel));
    pixelRow->addWidget(heightEdit_);
    layout->addLayout(pixelRow);

    layout->addSpacing(4);
    underlineBox_ = CheckBox("CheckBox18", "Underline Links", nullptr, panel);
    sizeableBox_ = CheckBox("CheckBox8", "Make Viewer Sizeable",
                            "CHECKED\r\nThe Viewer window will be a normal sizeable "
                            "window.\r\nUNCHECKED\r\nThe Viewer window will remain at the start up "
                            "size specified above\r\nand will not be sizeable.",
                            panel);
    panelBox_ = CheckBox("CheckBox1", "Enable Button Panel and Logo",
                         "CHECKED\r\nThe Normal Viewer with buttons and logo.\r\nUNCHECKED "
                         "\r\nThe Viewer will be in \"kiosk\" mode - no buttons or logo\r\nonly "
                         "your HTML.",
                         panel);
    fullMenuBox_ = CheckBox("CheckBox2", "Enable Pop-Up Menu", nullptr, panel);
    printingBox_ = CheckBox("CheckBox4", "Enable Printing",
                            "CHECKED\r\nAllow your users to Print your HTML via the "
                            "Viewer.\r\nUNCHECKED\r\nPrinting via the Viewer is disabled.",
                            panel);
    copyingBox_ = CheckBox("CheckBox5", "Enable Copy to Clipboard",
                           "CHECKED\r\nUsers can \"Select\" text in the Viewer with the mouse and "
                           "Copy to the clipboard.\r\nUNCHECKED\r\nThe Select with mouse and Copy "
                           "to Clipboard function is disabled.",
                           panel);
    clickSoundBox_ = CheckBox("CheckBox17", "Enable Mouse Click Sound", nullptr, panel);
    for (QCheckBox* box : {underlineBox_, sizeableBox_, panelBox_, fullMenuBox_, printingBox_,
                           copyingBox_, clickSoundBox_}) {
        box->setChecked(box != underlineBox_);
        layout->addWidget(box);
    }

    clickSoundField_ = Named(new FileField("FilenameEdit3", panel), "FilenameEdit3", nullptr);
    auto* soundRow = new QHBoxLayout;
    soundRow->setSpacing(6);
    soundRow->addWidget(Label("Label16", "Click Sound", panel));
    soundRow->addWidget(clickSoundField_, 1);
    layout->addLayout(soundRow);

    layout->addSpacing(4);
    auto* group = Named(new QGroupBox(panel), "GroupBox1", kButtonBoxHint);
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    const char* names[] = {"CheckBox9",  "CheckBox10", "CheckBox11",
                           "CheckBox12", "CheckBox13", "CheckBox14"};
    for (size_t i = 0; i < buttonBoxes_.size(); ++i) {
        const std::string_view caption = BookButtons[i].name;
        buttonBoxes_[i] =
            CheckBox(names[i], QString::fromUtf8(caption.data(), static_cast<int>(caption.size())),
                     kButtonBoxHint, group);
        buttonBoxes_[i]->setChecked(true);
        grid->addWidget(buttonBoxes_[i], static_cast<int>(i) / 3, static_cast<int>(i) % 3);
    }
    layout->addWidget(group);
    layout->addStretch();
    return panel;
}

QWidget* CompilerWindow::BuildSecurityPanel(QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName("SecurityPanel");
    QVBoxLayout* layout = PanelLayout(panel);
    layout->addLayout(PanelHeader(Label("Label13", "SECURITY", panel), nullptr, nullptr));

    layout->addSpacing(4);
    passwordBox_ = CheckBox("CheckBox3", "Viewer requires Password",
                            "CHECKED \r\nThe Viewer will require a password every time it is "
                            "started.",
                            panel);
    layout->addWidget(passwordBox_);
    passwordEdit_ =
        Named(new PasswordField("Edit5", QString::fromStdString(defaults_.password), panel),
              "Edit5", "Enter a password that will need to be entered to view the HTML.");
    layout->addWidget(passwordEdit_);

    contactEdit_ = Edit("Edit6", QString(),
                        "Enter your contact e-mail address.\r\nThis will be displayed in the about "
                        "box\r\naccessed with the \"About\" POP-UP Menu item.",
                        panel);
    layout->addSpacing(6);
    AddLabelled(layout, Label("Label14", "Email or Website Address", panel), contactEdit_);

    layout->addSpacing(10);
    QPushButton* editorButton =
        Button("Button8", "Button Images/Text and Menu Text",
               "Bring up the Viewer Button Graphic/Text and Menu Text editor.", panel);
    connect(editorButton, &QPushButton::clicked, this, &CompilerWindow::ShowButtonsMenuEditor);
    layout->addWidget(editorButton);

    layout->addStretch();
    QLabel* logo = Label("Image1", QString(), panel);
    logo->setPixmap(QPixmap(":/compiler/paginor-logo.png"));
    logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(logo);
    layout->addStretch();
    return panel;
}

} // namespace paginor
