/*
 * A Qt widget that shows a disk map. It paints the whole map into an in-memory picture and copies
 * only the damaged area to the screen. State changes mark cells dirty, and a timer paints them
 * into that picture in batches. The picture is dropped on a resize, a palette or font change or a
 * new shape, and it is rebuilt at the next paint. Hovering and tooltips map a point to a sector
 * through the painter's last arrangement, which exists only once a picture does.
 */
#include "controls/qt/disk_map_ctrl.h"

#include "controls/qt/qt_bridge.h"
#include "controls/qt/qt_text_renderer.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QToolTip>

namespace {
// A tip's text as written: Qt takes a tip that looks like HTML for HTML,
// and a file's name from a disk may look like anything.
QString PlainTip(const QString& text)
{
    // A tip that begins with a paragraph tag is taken as rich text. Escaping makes the name show
    // literally, and pre keeps its spaces and line breaks.
    return "<p style='white-space:pre'>" + text.toHtmlEscaped() + "</p>";
}
}  // namespace

CDiskMapCtrl::CDiskMapCtrl(QWidget* parent)
    : QWidget(parent), m_painter(SystemColorsFromPalette(palette()))
{
    // Move events must arrive with no button held, or hovering would never be reported.
    setMouseTracking(true);
    // Every pixel is ours: nothing to erase before a paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The old arrangement and hovered sector belong to the previous shape. updateGeometry lets layouts
// see the change.
void CDiskMapCtrl::SetShape(const DiskShape& shape)
{
    m_map.SetShape(shape);
    m_picture.reset();
    m_hovered = -1;
    updateGeometry();
    update();
}

void CDiskMapCtrl::SetState(int sector, CellState state)
{
    m_map.SetState(sector, state);
    // The timer starts only when it is idle, so every change within kRedrawMs is painted by one
    // tick.
    if (m_map.HasDirtyCells() && !m_redrawTimer.isActive())
        m_redrawTimer.start(kRedrawMs, this);
}

void CDiskMapCtrl::SetSectorNamer(std::function<std::string(int)> namer)
{
    m_namer = std::move(namer);
}

// The arrangement is made in PaintWhole, so before the first paint no point is over a sector.
int CDiskMapCtrl::SectorAt(const QPoint& point) const
{
    if (!m_picture)
        return -1;
    return m_painter.SectorAt({point.x(), point.y()});
}

QString CDiskMapCtrl::DescriptionAt(const QPoint& point) const
{
    return Describe(SectorAt(point));
}

QString CDiskMapCtrl::Describe(int sector) const
{
    // A negative sector gives an empty text, which hides the tooltip in event(). Without a namer
    // the file part is empty.
    if (sector < 0)
        return {};
    const std::string file = m_namer ? m_namer(sector) : std::string();
    return QString::fromStdString(DescribeSector(m_map.Shape(), sector, file));
}

QSize CDiskMapCtrl::sizeHint() const
{
    return {420, 440};
}

QSize CDiskMapCtrl::minimumSizeHint() const
{
    return {220, 260};
}

bool CDiskMapCtrl::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = DescriptionAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), PlainTip(text), this);
        // Returning true ends the event here, so Qt's own tooltip handling never runs.
        return true;
    }
    return QWidget::event(event);
}

void CDiskMapCtrl::PaintWhole()
{
    CQtTextRenderer text(font());
    m_painter.SetColors(DiskMapColorsFor(SystemColorsFromPalette(palette())));
    // At least 1 by 1, so a widget of zero size still gets a picture to arrange.
    m_picture.emplace(std::max(width(), 1), std::max(height(), 1));
    m_painter.Arrange(m_map.Shape(), m_picture->Width(), m_picture->Height(), text);
    m_painter.PaintAll(*m_picture, m_map, text);
    // PaintAll has just drawn every cell, so pending dirty cells are dropped rather than painted
    // again by the timer.
    m_map.TakeDirtyCells();
}

void CDiskMapCtrl::paintEvent(QPaintEvent* event)
{
    // The picture is rebuilt lazily when it is missing or no longer matches the widget's size, and
    // then only the event's rectangle is copied.
    if (!m_picture || m_picture->Width() != width() || m_picture->Height() != height())
        PaintWhole();
    QPainter painter(this);
    const QRect area = event->rect();
    painter.drawImage(area.topLeft(), CanvasImage(*m_picture), area);
}

void CDiskMapCtrl::resizeEvent(QResizeEvent*)
{
    m_picture.reset();
}

void CDiskMapCtrl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        m_picture.reset();
        update();
    }
    QWidget::changeEvent(event);
}

void CDiskMapCtrl::timerEvent(QTimerEvent* event)
{
    // Other timers, such as those of a base class, go on to QWidget.
    if (event->timerId() != m_redrawTimer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    RedrawChangedCells();
}

void CDiskMapCtrl::RedrawChangedCells()
{
    // The timer stops itself only on a tick that finds no dirty cells.
    if (!m_map.HasDirtyCells()) {
        m_redrawTimer.stop();
        return;
    }
    // The cells stay dirty here. The whole paint draws them and clears them.
    if (!m_picture) {  // a whole paint is due anyway
        update();
        return;
    }
    const Rect changed = m_painter.PaintCells(*m_picture, m_map, m_map.TakeDirtyCells());
    // Only the rectangle the changed cells cover is repainted.
    if (!changed.IsEmpty())
        update(changed.left, changed.top, changed.Width(), changed.Height());
}

void CDiskMapCtrl::mouseMoveEvent(QMouseEvent* event)
{
    Hover(SectorAt(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void CDiskMapCtrl::leaveEvent(QEvent* event)
{
    Hover(-1);
    QWidget::leaveEvent(event);
}

void CDiskMapCtrl::Hover(int sector)
{
    // Moving within one sector emits nothing. Leaving emits -1 with an empty description.
    if (sector == m_hovered)
        return;
    m_hovered = sector;
    emit hoveredSectorChanged(sector, Describe(sector));
}
