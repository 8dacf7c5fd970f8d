// The compiler's style: Fusion, with a focus frame that shows on the navy panels too.
#pragma once

#include <QProxyStyle>

namespace paginor {

// Fusion draws the keyboard focus as a faint tint of the highlight colour, which vanishes on
// navy. This draws it as a solid line in the text colour of the ground the control stands on:
// white on the navy panels, dark on light windows.
class FocusFrameStyle : public QProxyStyle {
public:
    FocusFrameStyle();
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

} // namespace paginor
