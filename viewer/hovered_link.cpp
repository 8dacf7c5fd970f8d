#include "hovered_link.h"

#include <QEvent>

namespace paginor {

HoveredLink::HoveredLink(QWidget* display) : QLabel(display) {
    setObjectName("HoveredLink");
    setAutoFillBackground(true);
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    setMargin(2);
    setTextFormat(Qt::PlainText);
    // The page under it still takes the pointer.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    display->installEventFilter(this);
    hide();
}

void HoveredLink::Show(const QString& target) {
    if (target.isEmpty()) {
        hide();
        return;
    }
    setText(fontMetrics().elidedText(target, Qt::ElideMiddle, parentWidget()->width() * 2 / 3));
    adjustSize();
    Place();
    show();
    raise();
}

bool HoveredLink::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        Place();
    return QLabel::eventFilter(watched, event);
}

void HoveredLink::Place() {
    move(0, parentWidget()->height() - height());
}

} // namespace paginor
