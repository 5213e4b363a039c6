#include "qt/controls/shaded_progress_ctrl.h"

#include "controls/canvas.h"
#include "qt/controls/qt_bridge.h"

#include <QPainter>
#include <QTimerEvent>

CShadedProgressCtrl::CShadedProgressCtrl(QWidget* parent)
    : QProgressBar(parent), m_painter(SystemColorsFromPalette(palette()))
{
    // The painter shows no text; without it Qt asks for no room for one.
    setTextVisible(false);
    // Qt repaints only when it thinks its own drawing would change; ours
    // changes with every pixel of extent.
    connect(this, &QProgressBar::valueChanged, this, qOverload<>(&QWidget::update));
}

void CShadedProgressCtrl::SetIndeterminate(int flag)
{
    m_painter.SetIndeterminate(flag);
    if (flag) {
        repaint();
        m_busyTimer.start(kBusyTickMs, this);
    } else {
        m_busyTimer.stop();
        repaint();
    }
}

void CShadedProgressCtrl::SetBaseColor(ColorRef color)
{
    m_painter.SetBaseColor(color, SystemColorsFromPalette(palette()));
    repaint();
}

void CShadedProgressCtrl::paintEvent(QPaintEvent*)
{
    CCanvas canvas(width(), height());
    const BarPosition bar{minimum(), maximum(), value()};
    const ColorRef background = SystemColorsFromPalette(palette()).buttonFace;
    m_painter.Paint(canvas, bar, orientation() == Qt::Vertical, background);
    QPainter painter(this);
    painter.drawImage(0, 0, CanvasImage(canvas));
}

void CShadedProgressCtrl::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_busyTimer.timerId()) {
        QProgressBar::timerEvent(event);
        return;
    }
    m_busyTimer.stop();
    m_painter.AdvancePhase();
    repaint();
    m_busyTimer.start(kBusyTickMs, this);
}
