#include "focus_frame_style.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace paginor {

FocusFrameStyle::FocusFrameStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

void FocusFrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const {
    // Like Fusion, only once the keyboard has moved the focus.
    if (element != PE_FrameFocusRect || !(option->state & State_KeyboardFocusChange)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    painter->save();
    painter->setPen(QPen(option->palette.color(QPalette::WindowText), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

} // namespace paginor
