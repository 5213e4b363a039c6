/*
 * Works out where the disk map's cells, side labels and legend go in a control of a given size,
 * and paints them onto a canvas. ArrangeDiskMap measures text, puts the legend at the bottom,
 * sizes the cells from the room between labels and legend, and centres one block per head. The
 * painter keeps that layout with its colours and focus cell. CellRect, PaintCell and SectorAt all
 * work from the layout. Each cell is painted with the grid line around it, so the focus cell goes
 * last to keep its frame on top.
 */
#include "controls/disk_map_painter.h"

#include <algorithm>

namespace {
constexpr int kMargin = 4;
constexpr int kLabelGap = 2;       // between a side label and its block
constexpr int kBlockGap = 10;      // between the sides' blocks
constexpr int kLegendGap = 6;      // between the blocks and the legend
constexpr int kSwatchTextGap = 4;  // between a swatch and its label
constexpr int kEntryGap = 12;      // between legend entries
constexpr int kRowGap = 2;         // between legend rows
constexpr int kMaxPitchX = 24;
constexpr int kMaxPitchY = 16;
constexpr int kMinSwatch = 8;
constexpr int kMinInnerFrame = 5;  // room for the focus frame's inner line and the state's colour
constexpr int kUnbounded = 1 << 20;

int TextHeight(CTextRenderer& text)
{
    // Every line of text is taken to be as tall as this sample caption.
    return text.MeasureCaption("Side 0", {0, 0, kUnbounded, kUnbounded}).Height();
}

int TextWidth(CTextRenderer& text, const std::string& caption)
{
    return text.MeasureCaption(caption, {0, 0, kUnbounded, kUnbounded}).Width();
}

// Lays the legend out from the top left of the control; returns its height.
int PlaceLegend(DiskMapLayout& layout, CTextRenderer& text, int lineHeight)
{
    // Swatches are at least 8 pixels square and never shorter than a text line, so rowHeight
    // always equals swatch.
    const int swatch = std::max(lineHeight, kMinSwatch);
    const int rowHeight = std::max(lineHeight, swatch);
    int x = kMargin;
    int y = 0;
    for (int i = 0; i < kCellStateCount; ++i) {
        const auto state = static_cast<CellState>(i);
        const int labelWidth = TextWidth(text, CellStateLabel(state));
        const int entryWidth = swatch + kSwatchTextGap + labelWidth;
        // An entry wraps only when it is not first in its row, so an entry wider than the control
        // still gets a row to itself. Rows are placed from y 0; ArrangeDiskMap shifts them down
        // afterwards.
        if (x > kMargin && x + entryWidth > layout.width - kMargin) {
            x = kMargin;
            y += rowHeight + kRowGap;
        }
        const int swatchTop = y + (rowHeight - swatch) / 2;
        const int labelLeft = x + swatch + kSwatchTextGap;
        layout.legend.push_back({state, {x, swatchTop, x + swatch, swatchTop + swatch},
                                 {labelLeft, y, labelLeft + labelWidth, y + lineHeight}});
        x += entryWidth + kEntryGap;
    }
    return y + rowHeight;
}

Rect Union(const Rect& a, const Rect& b)
{
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}
}  // namespace

DiskMapColors DiskMapColorsFor(const SystemColors& system)
{
    DiskMapColors colors{};
    colors.background = system.buttonFace;
    colors.grid = system.buttonShadow;
    colors.text = system.buttonText;
    // Listed in CellState order, because ColorOf indexes this array by the state's value.
    colors.cells = {
        MakeRgb(232, 232, 232),  // not tried
        MakeRgb(52, 168, 83),    // read
        MakeRgb(245, 166, 35),   // waiting for a retry
        MakeRgb(40, 110, 230),   // being read
        MakeRgb(210, 35, 35),    // unreadable
    };
    return colors;
}

const char* CellStateLabel(CellState state)
{
    switch (state) {
    case CellState::NotTried: return "Not tried";
    case CellState::Read: return "Read";
    case CellState::Failed: return "Failed, to retry";
    case CellState::Reading: return "Reading";
    case CellState::Unreadable: return "Unreadable";
    }
    return "";
}

DiskMapLayout ArrangeDiskMap(const DiskShape& shape, int width, int height, CTextRenderer& text)
{
    DiskMapLayout layout;
    layout.shape = shape;
    layout.width = width;
    layout.height = height;
    const int lineHeight = TextHeight(text);
    const int legendHeight = PlaceLegend(layout, text, lineHeight);
    // The legend's lower edge sits kMargin above the control's bottom.
    const int legendTop = height - kMargin - legendHeight;
    for (LegendEntry& entry : layout.legend) {
        entry.swatch.Offset(0, legendTop);
        entry.label.Offset(0, legendTop);
    }
    // With no sectors only the legend is placed; blockLeft stays empty, which CellRect and
    // SectorAt check.
    if (shape.IsEmpty())
        return layout;

    layout.top = kMargin + lineHeight + kLabelGap;
    const int areaWidth = width - 2 * kMargin;
    const int areaHeight = legendTop - kLegendGap - layout.top;
    const int columns = shape.heads * shape.sectorsPerTrack;
    // For a width of 800 with 2 heads of 18 sectors: (792 - 10) / 36 = 21 pixels a cell. The clamp
    // keeps a pitch of at least 1 even when the area is too small or negative, and blocks may then
    // run past the margin.
    layout.pitchX = std::clamp((areaWidth - kBlockGap * (shape.heads - 1)) / columns, 1, kMaxPitchX);
    layout.pitchY = std::clamp(areaHeight / shape.cylinders, 1, kMaxPitchY);
    // A grid line is kept only when cells are 3 pixels or more each way, which leaves at least 2
    // for the state's colour.
    layout.gap = std::min(layout.pitchX, layout.pitchY) >= 3 ? 1 : 0;

    const int blocksWidth = shape.heads * layout.BlockWidth() + kBlockGap * (shape.heads - 1);
    // Continuing the example: the blocks are 2 * 378 + 10 = 766 wide, so left = 4 + 13 = 17 and
    // head 1's block starts at 17 + 378 + 10 = 405. Blocks wider than the area start at the margin
    // instead.
    const int left = kMargin + std::max(0, (areaWidth - blocksWidth) / 2);
    for (int head = 0; head < shape.heads; ++head) {
        const int blockLeft = left + head * (layout.BlockWidth() + kBlockGap);
        layout.blockLeft.push_back(blockLeft);
        layout.sideLabel.push_back(
            {blockLeft, kMargin, blockLeft + layout.BlockWidth(), kMargin + lineHeight});
    }
    return layout;
}

void CDiskMapPainter::PaintAll(CCanvas& canvas, const CDiskMap& map, CTextRenderer& text) const
{
    canvas.FillRect({0, 0, canvas.Width(), canvas.Height()}, m_colors.background);
    const DiskShape& shape = m_layout.shape;
    for (int head = 0; head < static_cast<int>(m_layout.blockLeft.size()); ++head) {
        const int left = m_layout.blockLeft[static_cast<std::size_t>(head)];
        // The grid: the block's backdrop, showing between the cells and as
        // a line around them.
        canvas.FillRect({left - m_layout.gap, m_layout.top - m_layout.gap,
                         left + m_layout.BlockWidth(), m_layout.top + shape.cylinders * m_layout.pitchY},
                        m_colors.grid);
        text.DrawCaptionText(canvas, "Side " + std::to_string(head),
                             m_layout.sideLabel[static_cast<std::size_t>(head)], m_colors.text);
    }
    for (int sector = 0; sector < map.Sectors(); ++sector)
        PaintCell(canvas, map, sector);
    // Last: a neighbour's grid line is the frame's too.
    if (m_focus >= 0 && m_focus < map.Sectors())
        PaintCell(canvas, map, m_focus);
    for (const LegendEntry& entry : m_layout.legend) {
        // The swatch takes the grid colour as its outline and the state's colour inside, as the
        // cells do.
        canvas.Rectangle(entry.swatch, m_colors.grid, ColorOf(entry.state));
        text.DrawCaptionText(canvas, CellStateLabel(entry.state), entry.label, m_colors.text);
    }
}

Rect CDiskMapPainter::PaintCells(CCanvas& canvas, const CDiskMap& map,
                                 const std::vector<int>& sectors) const
{
    Rect painted;
    const auto paint = [&](int sector) {
        PaintCell(canvas, map, sector);
        Rect ring = CellRect(sector);
        // The ring is the cell with its grid line, which PaintCell also paints, so the returned
        // rectangle covers every pixel changed.
        ring.Deflate(-m_layout.gap, -m_layout.gap);
        painted = Union(painted, ring);
    };
    for (const int sector : sectors) {
        if (sector >= 0 && sector < map.Sectors())
            paint(sector);
    }
    // Last, as a neighbour's grid line repainted may be the frame's too.
    if (!painted.IsEmpty() && m_focus >= 0 && m_focus < map.Sectors())
        paint(m_focus);
    return painted;
}

void CDiskMapPainter::PaintCell(CCanvas& canvas, const CDiskMap& map, int sector) const
{
    const Rect cell = CellRect(sector);
    const int gap = m_layout.gap;
    // With gap 0 there is no ring to colour, so the whole focus cell takes the text colour and its
    // state does not show.
    if (gap == 0 && sector == m_focus) {  // no grid line to frame it on
        canvas.FillRect(cell, m_colors.text);
        return;
    }
    Rect ring = cell;
    ring.Deflate(-gap, -gap);
    // The grid line around the cell: the focus frame's, or the grid again
    // where the frame has left.
    canvas.FillRect(ring, sector == m_focus ? m_colors.text : m_colors.grid);
    // The state's colour covers the inside of the ring, leaving only the gap-wide border in the
    // ring's colour.
    canvas.FillRect(cell, ColorOf(map.State(sector)));
    if (sector == m_focus && cell.Width() >= kMinInnerFrame && cell.Height() >= kMinInnerFrame)
        canvas.FrameRect(cell, m_colors.background);
}

Rect CDiskMapPainter::CellRect(int sector) const
{
    const DiskShape& shape = m_layout.shape;
    // Empty also while the layout has no blocks, as before the first Arrange or for an empty
    // shape.
    if (sector < 0 || sector >= shape.Sectors() || m_layout.blockLeft.empty())
        return {};
    const CellAddress address = AddressOf(shape, sector);
    // With blocks at 17 and 405, pitchX 21 and gap 1, sector 1234 (cylinder 34, head 0, sector 11)
    // has left = 17 + 10 * 21 = 227. Its cell is 20 pixels wide; the 21st pixel is the grid line.
    const int left = m_layout.blockLeft[static_cast<std::size_t>(address.head)] +
                     (address.sector - 1) * m_layout.pitchX;
    const int top = m_layout.top + address.cylinder * m_layout.pitchY;
    return {left, top, left + m_layout.pitchX - m_layout.gap, top + m_layout.pitchY - m_layout.gap};
}

int CDiskMapPainter::SectorAt(Point point) const
{
    const DiskShape& shape = m_layout.shape;
    if (shape.IsEmpty() || m_layout.blockLeft.empty() || point.y < m_layout.top)
        return -1;
    // A point in the grid line under a row still maps to that row, since the division runs over
    // the whole pitch.
    const int cylinder = (point.y - m_layout.top) / m_layout.pitchY;
    if (cylinder >= shape.cylinders)
        return -1;
    for (int head = 0; head < shape.heads; ++head) {
        const int left = m_layout.blockLeft[static_cast<std::size_t>(head)];
        // The grid line left of a block's first cell lies outside every block, so a point there
        // gives -1.
        if (point.x >= left && point.x < left + m_layout.BlockWidth()) {
            const int column = (point.x - left) / m_layout.pitchX;
            // Numbered as on the disk: cylinder, then head, then the zero-based column.
            return (cylinder * shape.heads + head) * shape.sectorsPerTrack + column;
        }
    }
    return -1;
}
