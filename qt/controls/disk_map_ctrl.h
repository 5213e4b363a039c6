// The disk map on Qt: a widget that shows every sector of a disk as a cell
// coloured by its state (CDiskMapPainter), names the sector under the mouse
// in a tooltip and through hoveredSectorChanged, for a status line.
//
// It takes the keyboard focus (Tab, or a click): a focus cell, framed, moves
// with the arrow keys, the first of them picking the disk's first sector
// (Home and End: the cylinder's first and last sector; Ctrl+Home, Ctrl+End:
// the disk's), and focusedSectorChanged names it.  The frame shows only
// while the control has the focus.
//
// State changes are cheap: SetState only records them, and a timer running
// while anything is pending repaints just the changed cells, at most
// kRedrawMs apart, so a rescue that changes thousands of sectors a second
// costs a handful of small redraws.  The picture is kept between paints and
// painted whole again only when the size or the disk changes.  Use it on
// the user-interface thread only.
#pragma once

#include "controls/disk_map.h"
#include "controls/disk_map_painter.h"

#include <QBasicTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class CDiskMapCtrl : public QWidget {
    Q_OBJECT

public:
    explicit CDiskMapCtrl(QWidget* parent = nullptr);

    // A new disk, every sector not tried; repaints the whole control.
    void SetShape(const DiskShape& shape);
    const DiskShape& Shape() const { return m_map.Shape(); }

    // Shown at the next redraw tick.  Sectors outside the disk are ignored.
    void SetState(int sector, CellState state);
    CellState State(int sector) const { return m_map.State(sector); }
    const CDiskMap& Map() const { return m_map; }

    // Names the file or area a sector belongs to, for the tooltip and the
    // status text; an empty name adds nothing.  Unset, sectors get no name.
    void SetSectorNamer(std::function<std::string(int sector)> namer);

    // The sector under a point of the widget, or -1; and its description
    // (empty where there is no sector).
    int SectorAt(const QPoint& point) const;
    QString DescriptionAt(const QPoint& point) const;

    const CDiskMapPainter& Painter() const { return m_painter; }

    // The keyboard's focus cell (kept while the control lacks the focus,
    // framed only while it has it), or -1 before the first move.
    int FocusedSector() const { return m_focused; }

    // The shortest time between two redraws of changed cells.
    static constexpr int kRedrawMs = 100;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The mouse moved onto another sector (-1 with an empty text: off the
    // cells).
    void hoveredSectorChanged(int sector, const QString& description);
    // The focus cell moved, or the control took the focus, or the focus
    // cell's state changed: its sector and description.
    void focusedSectorChanged(int sector, const QString& description);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Arranges the cells for the present size and paints the whole picture.
    void PaintWhole();
    void RedrawChangedCells();
    void Hover(int sector);
    // Moves the focus cell (or frames it again, or takes the frame away)
    // and repaints the cells it left and entered.
    void ShowFocusCell(int sector, bool framed);
    QString Describe(int sector) const;

    CDiskMap m_map;
    CDiskMapPainter m_painter;
    std::optional<CCanvas> m_picture;
    std::function<std::string(int)> m_namer;
    QBasicTimer m_redrawTimer;
    int m_hovered = -1;
    int m_focused = -1;
};
