/*
 * Builds a fixed-size dialog with the logo, the version line and a Close button in one centred
 * column, in the navy look and the main window's font. Each time it is shown it places itself at
 * the centre of the primary screen's free area.
 */
#include "about_window.h"

#include "look.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace paginor {

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("Form2");
    setWindowTitle("Paginor");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    ApplyNavyLook(this);
    // The parent must not be null: its font is read here.
    setFont(parent->font()); // the type of the main window

    auto* logo = new QLabel(this);
    logo->setObjectName("Image1");
    logo->setPixmap(QPixmap(":/compiler/paginor-logo.png"));
    logo->setAlignment(Qt::AlignCenter);

    auto* version = new QLabel("Paginor 2.12", this);
    version->setObjectName("Label1");
    version->setAlignment(Qt::AlignCenter);
    MakeHeading(version, 9);

    auto* close = new QPushButton("Close", this);
    close->setObjectName("Button1");
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 20, 32, 16);
    layout->setSpacing(12);
    layout->addWidget(logo);
    layout->addWidget(version);
    layout->addWidget(close, 0, Qt::AlignHCenter);
    // The layout's wish is widened to at least 300 pixels; a hint of 240 by 180 becomes 300 by
    // 180.
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));
}

void AboutWindow::showEvent(QShowEvent* event) {
    // This happens on every show. Without a primary screen the dialog keeps its place.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

} // namespace paginor
