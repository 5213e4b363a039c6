#include "qt/push_button.h"

#include <QPainter>

namespace {
// The rectangle's distance from the button's edge, in layout pixels, as
// the image buttons keep it.
constexpr int kFocusInset = 3;
}  // namespace

// The rectangle inverts every second pixel along its sides, as the
// system's focus rectangle does, so it shows on any face colour.
void CPushButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    if (!hasFocus())
        return;
    const QRect frame = rect().adjusted(kFocusInset, kFocusInset, -kFocusInset, -kFocusInset);
    QPainter painter(this);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const auto dot = [&](int x, int y) {
        if ((x + y) % 2 == 0)
            painter.fillRect(x, y, 1, 1, Qt::white);
    };
    for (int x = frame.left(); x <= frame.right(); ++x) {
        dot(x, frame.top());
        dot(x, frame.bottom());
    }
    for (int y = frame.top() + 1; y < frame.bottom(); ++y) {
        dot(frame.left(), y);
        dot(frame.right(), y);
    }
}
