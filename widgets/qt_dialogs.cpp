#include "qt_dialogs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QInputDialog>
#include <QMessageBox>

namespace paginor {

namespace {

// Beside its caption a title bar holds an icon and three buttons.
constexpr int kTitleBarRoom = 160;

// The texts break lines with CR alone.
QString Shown(const std::string& text) {
    QString shown = QString::fromStdString(text);
    shown.replace("\r\n", "\n").replace('\r', '\n');
    return shown;
}

QMessageBox::Icon IconOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Plain:
        return QMessageBox::NoIcon;
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

} // namespace

// A box stands over the window the user works in, a modal one first, so that no other window of
// the program hides it.
QWidget* QtDialogs::Owner() const {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return parent_;
}

void QtDialogs::Message(MessageKind kind, const std::string& caption, const std::string& text) {
    QMessageBox box(IconOf(kind), Shown(caption), Shown(text), QMessageBox::Ok, Owner());
    box.exec();
}

bool QtDialogs::Question(MessageKind kind, const std::string& caption, const std::string& text) {
    QMessageBox box(IconOf(kind), Shown(caption), Shown(text), QMessageBox::Yes | QMessageBox::No,
                    Owner());
    return box.exec() == QMessageBox::Yes;
}

Dialogs::SaveAnswer QtDialogs::AskToSave(const std::string& caption, const std::string& text) {
    QMessageBox box(QMessageBox::Question, Shown(caption), Shown(text),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, Owner());
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save:
        return SaveAnswer::Save;
    case QMessageBox::Discard:
        return SaveAnswer::Discard;
    default:
        return SaveAnswer::Cancel;
    }
}

std::optional<std::string> QtDialogs::Input(const std::string& caption, const std::string& prompt,
                                            const std::string& defaultText, Echo echo) {
    QInputDialog dialog(Owner());
    dialog.setWindowTitle(Shown(caption));
    dialog.setLabelText(Shown(prompt));
    dialog.setTextEchoMode(echo == Echo::Secret ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setTextValue(QString::fromStdString(defaultText));
    // A prompt of one word would leave the caption cut short in the title bar.
    dialog.resize(QFontMetrics(dialog.font()).horizontalAdvance(dialog.windowTitle()) +
                      kTitleBarRoom,
                  dialog.sizeHint().height());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue().toStdString();
}

} // namespace paginor
