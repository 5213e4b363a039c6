/*
 * A Qt widget that draws a disk's sectors as cells into a kept picture and copies parts of that
 * picture to the screen on paint. SetState marks cells dirty and starts a timer, and on each tick
 * only the dirty cells are repainted into the picture. A resize, palette or font change drops the
 * picture, so the next paint rebuilds it whole. Hover, tooltips and arrow-key focus find a sector
 * by point or by move, and report it with its description through hoveredSectorChanged and
 * focusedSectorChanged.
 */
#include "qt/controls/disk_map_ctrl.h"

#include "qt/controls/qt_bridge.h"
#include "qt/controls/qt_text_renderer.h"

#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QToolTip>

#include <algorithm>

namespace {
// A tip's text as written: Qt takes a tip that looks like HTML for HTML,
// and a file's name from a disk may look like anything.
QString PlainTip(const QString& text)
{
    // white-space:pre stops the tip from wrapping lines or collapsing spaces.
    return "<p style='white-space:pre'>" + text.toHtmlEscaped() + "</p>";
}
}  // namespace

CDiskMapCtrl::CDiskMapCtrl(QWidget* parent)
    : QWidget(parent), m_painter(SystemColorsFromPalette(palette()))
{
    // Mouse tracking delivers moves without a button held, which hovering needs.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Every pixel is ours: nothing to erase before a paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CDiskMapCtrl::SetShape(const DiskShape& shape)
{
    m_map.SetShape(shape);
    // Cells are laid out for the shape, so the picture and any hovered or focused sector of the
    // old shape no longer apply.
    m_picture.reset();
    m_hovered = -1;
    m_focused = -1;
    m_painter.SetFocusCell(-1);
    updateGeometry();
    update();
}

void CDiskMapCtrl::SetState(int sector, CellState state)
{
    m_map.SetState(sector, state);
    // Changes within kRedrawMs are batched into one redraw; the timer stops itself once nothing is
    // dirty.
    if (m_map.HasDirtyCells() && !m_redrawTimer.isActive())
        m_redrawTimer.start(kRedrawMs, this);
}

void CDiskMapCtrl::SetSectorNamer(std::function<std::string(int)> namer)
{
    m_namer = std::move(namer);
}

int CDiskMapCtrl::SectorAt(const QPoint& point) const
{
    // Without a picture, the cells are not arranged for the current size, so no point maps to a
    // sector.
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
    if (sector < 0)
        return {};
    const std::string file = m_namer ? m_namer(sector) : std::string();
    return QString::fromStdString(DescribeSector(m_map.Shape(), sector, m_map.State(sector), file));
}

QSize CDiskMapCtrl::sizeHint() const
{
    return {420, 440};
}

QSize CDiskMapCtrl::minimumSizeHint() const
{
    return {180, 200};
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
        // Returning true marks the tooltip event as handled whether a tip was shown or hidden.
        return true;
    }
    return QWidget::event(event);
}

void CDiskMapCtrl::PaintWhole()
{
    CQtTextRenderer text(font());
    m_painter.SetColors(DiskMapColorsFor(SystemColorsFromPalette(palette())));
    // At least 1 by 1, so a widget of zero size still gets a picture.
    m_picture.emplace(std::max(width(), 1), std::max(height(), 1));
    m_painter.Arrange(m_map.Shape(), m_picture->Width(), m_picture->Height(), text);
    m_painter.PaintAll(*m_picture, m_map, text);
    // Every cell was just painted, so the dirty list is emptied without drawing those cells twice.
    m_map.TakeDirtyCells();
}

void CDiskMapCtrl::paintEvent(QPaintEvent* event)
{
    // The picture is rebuilt when it is missing or of another size; otherwise only the exposed
    // area is copied from it.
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
    if (event->timerId() != m_redrawTimer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    RedrawChangedCells();
}

void CDiskMapCtrl::RedrawChangedCells()
{
    if (!m_map.HasDirtyCells()) {
        m_redrawTimer.stop();
        return;
    }
    // The dirty cells are left in place, and PaintWhole will clear them.
    if (!m_picture) {  // a whole paint is due anyway
        update();
        return;
    }
    const std::vector<int> cells = m_map.TakeDirtyCells();
    const Rect changed = m_painter.PaintCells(*m_picture, m_map, cells);
    if (!changed.IsEmpty())
        update(changed.left, changed.top, changed.Width(), changed.Height());
    // A focused cell whose state changed is announced again, so its description stays current.
    if (m_focused >= 0 && std::find(cells.begin(), cells.end(), m_focused) != cells.end())
        emit focusedSectorChanged(m_focused, Describe(m_focused));
}

void CDiskMapCtrl::keyPressEvent(QKeyEvent* event)
{
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    std::optional<CellMove> move;
    switch (event->key()) {
    case Qt::Key_Left: move = CellMove::Left; break;
    case Qt::Key_Right: move = CellMove::Right; break;
    case Qt::Key_Up: move = CellMove::Up; break;
    case Qt::Key_Down: move = CellMove::Down; break;
    case Qt::Key_Home: move = control ? CellMove::First : CellMove::RowStart; break;
    case Qt::Key_End: move = control ? CellMove::Last : CellMove::RowEnd; break;
    default: break;
    }
    // A key with no cell move, or any key over an empty shape, goes to the base class.
    if (!move || m_map.Shape().IsEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    ShowFocusCell(MoveCell(m_map.Shape(), m_focused, *move), true);
}

// The focus cell is chosen by the first arrow key; one chosen before is
// framed again.
void CDiskMapCtrl::focusInEvent(QFocusEvent* event)
{
    if (m_focused >= 0)
        ShowFocusCell(m_focused, true);
    QWidget::focusInEvent(event);
}

void CDiskMapCtrl::focusOutEvent(QFocusEvent* event)
{
    ShowFocusCell(m_focused, false);
    QWidget::focusOutEvent(event);
}

void CDiskMapCtrl::ShowFocusCell(int sector, bool framed)
{
    // The previously framed cell is kept so that both it and the new one are repainted, which
    // removes the old frame.
    const int left = m_painter.FocusCell();
    m_focused = sector;
    // When unframed, the sector is still kept in m_focused, so focusInEvent can frame it again.
    m_painter.SetFocusCell(framed ? sector : -1);
    if (m_picture) {
        const Rect changed = m_painter.PaintCells(*m_picture, m_map, {left, m_painter.FocusCell()});
        if (!changed.IsEmpty())
            update(changed.left, changed.top, changed.Width(), changed.Height());
    }
    if (framed && sector >= 0)
        emit focusedSectorChanged(sector, Describe(sector));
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
    // Signals only on a change, so moving within one cell emits nothing.
    if (sector == m_hovered)
        return;
    m_hovered = sector;
    emit hoveredSectorChanged(sector, Describe(sector));
}
