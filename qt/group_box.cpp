#include "qt/group_box.h"

#include <QPainter>
#include <QShortcutEvent>
#include <QStyle>

namespace {
// The title starts this far in from the frame's left edge, with a gap of
// kTitleGap pixels cleared on either side of its text.
constexpr int kTitleIndent = 8;
constexpr int kTitleGap = 2;
}  // namespace

CGroupBox::CGroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

int CGroupBox::FrameTop() const
{
    return fontMetrics().height() / 2;
}

QRect CGroupBox::TitleRect() const
{
    const QFontMetrics metrics = fontMetrics();
    const QRect text =
        metrics.boundingRect(QRect(0, 0, width(), height()), Qt::TextShowMnemonic, title());
    return QRect(kTitleIndent, 0, text.width(), metrics.height());
}

void CGroupBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colors = palette();
    // Etched: a shadow line with a highlight line one pixel below and right.
    const QRect frame(0, FrameTop(), width() - 2, height() - FrameTop() - 2);
    painter.setPen(colors.color(QPalette::Dark));
    painter.drawRect(frame);
    painter.setPen(colors.color(QPalette::Light));
    painter.drawRect(frame.translated(1, 1));
    if (title().isEmpty())
        return;
    const QRect text = TitleRect();
    painter.fillRect(text.adjusted(-kTitleGap, 0, kTitleGap, 0), colors.color(QPalette::Window));
    style()->drawItemText(&painter, text, Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic,
                          colors, isEnabled(), title(), QPalette::WindowText);
}

bool CGroupBox::event(QEvent* event)
{
    if (event->type() == QEvent::Shortcut) {
        if (m_buddy && m_buddy->isEnabled() && m_buddy->isVisible())
            m_buddy->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return QGroupBox::event(event);
}
