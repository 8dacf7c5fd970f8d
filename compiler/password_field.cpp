#include "password_field.h"

#include <QAction>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace paginor {

namespace {

QIcon EyeIcon(const QPalette& palette) {
    QPixmap eye(32, 32);
    eye.fill(Qt::transparent);
    QPainter painter(&eye);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette.color(QPalette::Text), 2.5));
    QPainterPath lids;
    lids.moveTo(3, 16);
    lids.quadTo(16, 3, 29, 16);
    lids.quadTo(16, 29, 3, 16);
    painter.drawPath(lids);
    painter.setBrush(palette.color(QPalette::Text));
    painter.drawEllipse(QPointF(16, 16), 5, 5);
    return QIcon(eye);
}

} // namespace

PasswordField::PasswordField(const QString& name, const QString& text, QWidget* parent)
    : QLineEdit(text, parent) {
    setObjectName(name);
    setEchoMode(Password);
    reveal_ = addAction(EyeIcon(palette()), TrailingPosition);
    reveal_->setObjectName(name + "Reveal");
    reveal_->setCheckable(true);
    reveal_->setToolTip("Show or hide the password.");
    connect(reveal_, &QAction::toggled, this,
            [this](bool shown) { setEchoMode(shown ? Normal : Password); });
}

void PasswordField::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange)
        reveal_->setIcon(EyeIcon(palette()));
    QLineEdit::changeEvent(event);
}

} // namespace paginor
