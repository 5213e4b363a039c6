// The disk map on Win32: a child window, taken over by subclassing, that
// shows every sector of a disk as a cell coloured by its state
// (CDiskMapPainter), names the sector under the mouse in a tooltip and
// tells the hover listener, for a status line.
//
// It is a tab stop: with the keyboard's focus a focus cell, framed, moves
// with the arrow keys, the first of them picking the disk's first sector
// (Home and End: the cylinder's first and last sector; Ctrl+Home, Ctrl+End:
// the disk's), and the focus listener is told its sector.  The frame shows
// only while the control has the focus.
//
// SetState only records a change; timer kRedrawTimer, running while
// anything is pending, repaints just the changed cells at most kRedrawMs
// apart and invalidates only their rectangle.  The picture is kept between
// paints and painted whole again only when the size or the disk changes;
// each paint copies it with one SetDIBitsToDevice and nothing is erased
// first, so nothing flickers.  Use it on the thread that owns the window.
#pragma once

#include "controls/disk_map.h"
#include "controls/disk_map_painter.h"
#include "win32/controls/subclass.h"

#include <functional>
#include <optional>
#include <string>

class CDiskMapCtrl : public CSubclassedWindow {
public:
    CDiskMapCtrl();
    ~CDiskMapCtrl() override;

    // Creates the control as a child of `parent` at `rect` with the given
    // id and takes it over; false when the window cannot be made.
    bool Create(HWND parent, const RECT& rect, int id);

    // A new disk, every sector not tried; repaints the whole control.
    void SetShape(const DiskShape& shape);
    const DiskShape& Shape() const { return m_map.Shape(); }

    // Shown at the next redraw tick.  Sectors outside the disk are ignored.
    void SetState(int sector, CellState state);
    CellState State(int sector) const { return m_map.State(sector); }
    const CDiskMap& Map() const { return m_map; }

    // Names the file or area a sector belongs to, for the tooltip and the
    // status text; an empty name adds nothing.
    void SetSectorNamer(std::function<std::string(int sector)> namer);
    // Called when the mouse moves onto another sector: its number and
    // description, or -1 and "" when it leaves the cells.
    void SetHoverListener(std::function<void(int sector, const std::string& text)> listener);

    // Called when the focus cell moves, the control takes the focus, or the
    // focus cell's state changes: its sector and description.
    void SetFocusListener(std::function<void(int sector, const std::string& text)> listener);
    // The keyboard's focus cell, or -1 before the first move.
    int FocusedSector() const { return m_focused; }

    // The sector under a client point, or -1; and its description.
    int SectorAt(POINT point) const;
    std::string Describe(int sector) const;

    const CDiskMapPainter& Painter() const { return m_painter; }

    static constexpr UINT_PTR kRedrawTimer = 101;
    static constexpr UINT kRedrawMs = 100;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnPaint();
    void PaintWhole(int width, int height);
    void RedrawChangedCells();
    void OnMouseMove(LPARAM lParam);
    void Hover(int sector);
    void OnKeyDown(WPARAM key);
    // Moves the focus cell (or frames it again, or takes the frame away)
    // and repaints the cells it left and entered.
    void ShowFocusCell(int sector, bool framed);
    void Invalidate(const Rect& changed);
    void CreateTip();

    CDiskMap m_map;
    CDiskMapPainter m_painter;
    std::optional<CCanvas> m_picture;
    std::function<std::string(int)> m_namer;
    std::function<void(int, const std::string&)> m_hoverListener;
    std::function<void(int, const std::string&)> m_focusListener;
    HWND m_tip = nullptr;
    bool m_timerRunning = false;
    bool m_trackingLeave = false;
    int m_hovered = -1;
    int m_focused = -1;
};
