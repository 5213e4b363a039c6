// The painter of the disk map: every sector of a disk as a cell coloured by
// its state, laid out so that each track is a row a person can see.  The
// sides are blocks side by side, labelled "Side 0", "Side 1"; in each block
// a row per cylinder from the top and a column per sector from the left.  A
// legend below names the colours.
//
// It paints onto a CCanvas and knows nothing of windows or timers.  A host
// calls Arrange when the control's size or the disk's shape changes,
// PaintAll for a whole new picture, and PaintCells for the cells that
// changed since, then copies the canvas (or the returned rectangle of it)
// to the screen.
#pragma once

#include "controls/canvas.h"
#include "controls/color.h"
#include "controls/disk_map.h"
#include "controls/rect.h"
#include "controls/system_colors.h"
#include "controls/text_renderer.h"

#include <array>
#include <string>
#include <vector>

struct DiskMapColors {
    ColorRef background;  // around the blocks and behind the legend
    ColorRef grid;        // the lines between cells and the swatches' frames
    ColorRef text;        // side labels and legend
    std::array<ColorRef, kCellStateCount> cells;  // by CellState
};

// The map's colours on a desktop: the background and text from the system,
// the states in fixed colours that read the same on any theme (grey not
// tried, green read, amber waiting for a retry, blue being read, red
// unreadable).
DiskMapColors DiskMapColorsFor(const SystemColors& system);

// The legend's text of a state.
const char* CellStateLabel(CellState state);

struct LegendEntry {
    CellState state;
    Rect swatch;
    Rect label;
};

// Where everything goes in a control of a given size.
struct DiskMapLayout {
    DiskShape shape;
    int width = 0;
    int height = 0;
    int top = 0;          // the first cylinder's row
    int pitchX = 0;       // from one cell to the next along a track
    int pitchY = 0;       // from one cylinder's row to the next
    int gap = 0;          // grid line between cells: 1, or 0 when cells are tiny
    std::vector<int> blockLeft;   // per head
    std::vector<Rect> sideLabel;  // per head
    std::vector<LegendEntry> legend;

    int BlockWidth() const { return shape.sectorsPerTrack * pitchX; }
};

// Computes the layout: labels and legend measured with `text`, the blocks
// in what is left, cells as large as fit (at most 24 by 16 pixels), the
// blocks centred across.  Legend entries wrap to more rows when the width
// asks for it.
DiskMapLayout ArrangeDiskMap(const DiskShape& shape, int width, int height, CTextRenderer& text);

class CDiskMapPainter {
public:
    explicit CDiskMapPainter(const SystemColors& system) : m_colors(DiskMapColorsFor(system)) {}

    void SetColors(const DiskMapColors& colors) { m_colors = colors; }
    const DiskMapColors& Colors() const { return m_colors; }
    ColorRef ColorOf(CellState state) const
    {
        return m_colors.cells[static_cast<std::size_t>(state)];
    }

    void Arrange(const DiskShape& shape, int width, int height, CTextRenderer& text)
    {
        m_layout = ArrangeDiskMap(shape, width, height, text);
    }
    const DiskMapLayout& Layout() const { return m_layout; }

    // The cell that has the keyboard's focus, framed, or -1 for none.  A
    // host that moves it repaints the old cell and the new (PaintCells).
    void SetFocusCell(int sector) { m_focus = sector; }
    int FocusCell() const { return m_focus; }

    // The whole picture: background, labels, the grid, every cell, legend,
    // the focus frame.  `map` has the shape of the last Arrange.
    void PaintAll(CCanvas& canvas, const CDiskMap& map, CTextRenderer& text) const;

    // Repaints just the given cells in their present state, with the grid
    // line around each, and the focus cell after them (their grid lines
    // are its frame's too); returns the smallest rectangle holding them
    // (empty when there were none).
    Rect PaintCells(CCanvas& canvas, const CDiskMap& map, const std::vector<int>& sectors) const;

    // The cell of a sector, without the grid line after it; empty for a
    // sector outside the disk.
    Rect CellRect(int sector) const;

    // The sector whose cell (or the grid line right or below it) holds the
    // point; -1 where there is none.
    int SectorAt(Point point) const;

private:
    // The cell in its state's colour with the grid line around it, and the
    // focus frame where it is the focus cell: that grid line in the text
    // colour and, in a cell of 5 pixels or more, a line in the background
    // colour inside it, so the frame shows on every state's colour.  A
    // cell without grid lines (tiny cells) is filled in the text colour.
    void PaintCell(CCanvas& canvas, const CDiskMap& map, int sector) const;

    DiskMapColors m_colors;
    DiskMapLayout m_layout;
    int m_focus = -1;
};
