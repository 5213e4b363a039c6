/*
 * Tests the disk map in three layers: CDiskMap holds a CellState per sector of a DiskShape and
 * hands out changed sectors through TakeDirtyCells; free helpers address a sector by cylinder,
 * head and sector, describe it and move a focus cell; CDiskMapPainter lays the cells out, paints
 * them onto a CCanvas, frames the focus cell and draws a legend. Painted shows the order of calls
 * used throughout: Arrange with shape, size and text renderer, then PaintAll or PaintCells. Checks
 * read pixels from the canvas, rectangles from the layout and the strings the recording renderer
 * was asked to draw.
 */
#include "controls/disk_map.h"
#include "controls/disk_map_painter.h"

#include "fake_button.h"

#include <gtest/gtest.h>

#include <set>

namespace {
// Cylinders, heads, sectors per track; 80 * 2 * 18 gives 2880 sectors.
constexpr DiskShape kHighDensity{80, 2, 18};
constexpr DiskShape kDmf{80, 2, 21};
constexpr DiskShape kDoubleDensity360{40, 2, 9};
constexpr DiskShape kExtraDensity{80, 2, 36};
constexpr DiskShape kSingleSided160{40, 1, 8};

constexpr int kWidth = 400;
constexpr int kHeight = 420;
// Fills a fresh canvas, so pixels the painter leaves alone keep this colour.
constexpr ColorRef kUnpainted = MakeRgb(1, 2, 3);

struct Painted {
    CDiskMapPainter painter{TestSystemColors()};
    RecordingTextRenderer text;
    CCanvas canvas;

    // Arranges the painter for the map's shape and the given size, then paints the whole map once.
    Painted(const CDiskMap& map, int width = kWidth, int height = kHeight)
        : canvas(width, height, kUnpainted)
    {
        painter.Arrange(map.Shape(), width, height, text);
        painter.PaintAll(canvas, map, text);
    }
};

Point CentreOf(const Rect& rect)
{
    // Integer centre: for the cell {15, 16, 24, 19} it is (19, 17).
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

bool Inside(const Rect& inner, const Rect& outer)
{
    // Right and bottom are exclusive ends, so inner may reach outer's right and bottom exactly.
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool Overlap(const Rect& a, const Rect& b)
{
    // Half-open test: rectangles that only touch along an edge do not overlap.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

CDiskMap MapOf(const DiskShape& shape)
{
    CDiskMap map;
    map.SetShape(shape);
    return map;
}

TEST(DiskMapModel, ANewShapeIsNotTriedAndWhollyDirty)
{
    CDiskMap map = MapOf(kHighDensity);
    EXPECT_EQ(map.Sectors(), 2880);
    EXPECT_EQ(map.Count(CellState::NotTried), 2880);
    // All 2880 sectors are dirty after SetShape; taking them leaves none.
    EXPECT_EQ(map.TakeDirtyCells().size(), 2880u);
    EXPECT_FALSE(map.HasDirtyCells());
}

TEST(DiskMapModel, OnlyChangesBecomeDirtyAndEachOnce)
{
    CDiskMap map = MapOf(kHighDensity);
    map.TakeDirtyCells();
    // 5 does not change; 7 changes twice but is listed once, in the order of its first change,
    // before 3; -1 and 2880 lie outside 0 to 2879 and are ignored.
    map.SetState(5, CellState::NotTried);  // no change
    map.SetState(7, CellState::Reading);
    map.SetState(3, CellState::Read);
    map.SetState(7, CellState::Read);
    map.SetState(-1, CellState::Read);
    map.SetState(2880, CellState::Read);
    EXPECT_EQ(map.TakeDirtyCells(), (std::vector<int>{7, 3}));
    EXPECT_EQ(map.State(7), CellState::Read);
    EXPECT_EQ(map.Count(CellState::Read), 2);
    EXPECT_TRUE(map.TakeDirtyCells().empty());
}

TEST(DiskMapModel, AShapeWithoutSectorsLeavesAnEmptyMap)
{
    // Zero cylinders, negative heads or zero sectors per track each give an empty shape with no
    // sectors.
    for (const DiskShape shape : {DiskShape{0, 2, 18}, DiskShape{80, -2, 18}, DiskShape{80, 2, 0}}) {
        CDiskMap map = MapOf(shape);
        EXPECT_EQ(map.Sectors(), 0);
        EXPECT_TRUE(map.Shape().IsEmpty());
    }
}

struct AddressCase {
    const char* name;
    DiskShape shape;
    int sector;
    CellAddress address;
};

TEST(DiskMapModel, SectorsAreNumberedCylinderHeadSector)
{
    // Sector numbers in the address start at 1: in kSingleSided160 sector 9 is past the 8 of
    // cylinder 0, so cylinder 1, head 0, sector 2.
    const AddressCase cases[] = {
        {"first", kHighDensity, 0, {0, 0, 1}},
        {"endOfFirstTrack", kHighDensity, 17, {0, 0, 18}},
        {"secondSide", kHighDensity, 18, {0, 1, 1}},
        {"nextCylinder", kHighDensity, 36, {1, 0, 1}},
        {"last", kHighDensity, 2879, {79, 1, 18}},
        {"dmfSecondSide", kDmf, 21, {0, 1, 1}},
        {"singleSided", kSingleSided160, 9, {1, 0, 2}},
    };
    for (const AddressCase& c : cases)
        EXPECT_EQ(AddressOf(c.shape, c.sector), c.address) << c.name;
}

TEST(DiskMapModel, DescribesASectorItsStateAndTheFileItBelongsTo)
{
    // 1234 = 34 * 36 + 10: cylinder 34, head 0, and sector 11 counted from 1.
    EXPECT_EQ(DescribeSector(kHighDensity, 1234, CellState::NotTried, ""),
              "Sector 1234: cylinder 34, head 0, sector 11 (not tried)");
    // 19 = 18 + 1 gives head 1, sector 2; a non-empty file name follows after a dash.
    EXPECT_EQ(DescribeSector(kHighDensity, 19, CellState::Read, "\\DOCS\\LETTER.TXT"),
              "Sector 19: cylinder 0, head 1, sector 2 (rescued) - \\DOCS\\LETTER.TXT");
    // Every state has words of its own, none the legend's bare colour name.
    std::set<std::string> words;
    for (int i = 0; i < kCellStateCount; ++i)
        words.insert(CellStateWords(static_cast<CellState>(i)));
    EXPECT_EQ(words.size(), static_cast<std::size_t>(kCellStateCount));
    EXPECT_EQ(words.count(""), 0u);
}

struct MoveCase {
    const char* name;
    DiskShape shape;
    int from;
    CellMove move;
    int to;
};

// The focus cell moves as the picture lays the cells out: the sides'
// blocks side by side, a cylinder a row; it stops at the edges.
TEST(DiskMapModel, TheFocusCellMovesAcrossThePicture)
{
    // In kHighDensity a row holds 36 cells, side 0 then side 1: Down from 20 adds 36 to give 56,
    // RowStart from 60 gives 36 and RowEnd from 40 gives 71; -1 means no focus yet, and an empty
    // shape gives -1.
    const MoveCase cases[] = {
        {"noneYetTakesTheFirst", kHighDensity, -1, CellMove::Down, 0},
        {"rightAlongTheTrack", kHighDensity, 0, CellMove::Right, 1},
        {"rightIntoTheSecondSide", kHighDensity, 17, CellMove::Right, 18},
        {"leftBackToTheFirstSide", kHighDensity, 18, CellMove::Left, 17},
        {"rightStopsAtTheEdge", kHighDensity, 35, CellMove::Right, 35},
        {"leftStopsAtTheEdge", kHighDensity, 36, CellMove::Left, 36},
        {"downANextCylinderSameSide", kHighDensity, 20, CellMove::Down, 56},
        {"upStopsAtTheTop", kHighDensity, 20, CellMove::Up, 20},
        {"downStopsAtTheBottom", kHighDensity, 2879, CellMove::Down, 2879},
        {"rowStart", kHighDensity, 60, CellMove::RowStart, 36},
        {"rowEnd", kHighDensity, 40, CellMove::RowEnd, 71},
        {"first", kHighDensity, 1500, CellMove::First, 0},
        {"last", kHighDensity, 15, CellMove::Last, 2879},
        {"singleSidedDown", kSingleSided160, 3, CellMove::Down, 11},
        {"dmfIntoSecondSide", kDmf, 20, CellMove::Right, 21},
        {"emptyShape", DiskShape{}, 0, CellMove::Right, -1},
    };
    for (const MoveCase& c : cases)
        EXPECT_EQ(MoveCell(c.shape, c.from, c.move), c.to) << c.name;
}

// With the recording text service (10-pixel lines, 6 pixels a character)
// a 400 x 420 control has its legend in two rows from y 394, the blocks
// from y 16.
TEST(DiskMapLayout, HighDensityDiskInTwoSideBlocksOfTrackRows)
{
    Painted p(MapOf(kHighDensity));
    const CDiskMapPainter& painter = p.painter;
    // Neighbouring sectors on a track sit 10 pixels apart, consecutive cylinders 4 pixels apart.
    EXPECT_EQ(painter.Layout().pitchX, 10);
    EXPECT_EQ(painter.Layout().pitchY, 4);
    EXPECT_EQ(painter.CellRect(0), (Rect{15, 16, 24, 19}));
    EXPECT_EQ(painter.CellRect(1), (Rect{25, 16, 34, 19}));
    EXPECT_EQ(painter.CellRect(17), (Rect{185, 16, 194, 19}));
    // Side 1 begins 20 pixels after sector 17 instead of 10, which leaves a gap between the
    // blocks.
    EXPECT_EQ(painter.CellRect(18), (Rect{205, 16, 214, 19}));  // side 1
    EXPECT_EQ(painter.CellRect(36), (Rect{15, 20, 24, 23}));    // cylinder 1
    EXPECT_EQ(painter.CellRect(2879), (Rect{375, 332, 384, 335}));
    // One past the last sector gives an empty rectangle.
    EXPECT_EQ(painter.CellRect(2880), Rect{});
}

TEST(DiskMapLayout, DoubleDensityDiskHasLargerCells)
{
    Painted p(MapOf(kDoubleDensity360));
    const CDiskMapPainter& painter = p.painter;
    EXPECT_EQ(painter.CellRect(0), (Rect{6, 16, 26, 24}));
    EXPECT_EQ(painter.CellRect(9), (Rect{205, 16, 225, 24}));
    EXPECT_EQ(painter.CellRect(18), (Rect{6, 25, 26, 33}));
    EXPECT_EQ(painter.CellRect(719), (Rect{373, 367, 393, 375}));
}

// Every format fits: each track a row left to right, the sides apart,
// every cell inside the control, above the legend and apart from the others.
TEST(DiskMapLayout, EveryFormatFitsWithATrackPerRow)
{
    for (const DiskShape shape : {kHighDensity, kDmf, kDoubleDensity360, kExtraDensity, kSingleSided160}) {
        // Names the shape in every failure as cylinders x heads x sectors.
        SCOPED_TRACE(std::to_string(shape.cylinders) + "x" + std::to_string(shape.heads) + "x" +
                     std::to_string(shape.sectorsPerTrack));
        Painted p(MapOf(shape));
        const CDiskMapPainter& painter = p.painter;
        // The legend's top bounds the area the cells may use.
        const int legendTop = painter.Layout().legend.front().swatch.top;
        const Rect usable{0, 0, kWidth, legendTop};
        std::set<std::pair<int, int>> corners;
        for (int sector = 0; sector < shape.Sectors(); ++sector) {
            const Rect cell = painter.CellRect(sector);
            ASSERT_GE(cell.Width(), 2);
            ASSERT_GE(cell.Height(), 2);
            ASSERT_TRUE(Inside(cell, usable)) << sector;
            // A repeated top-left corner would put two sectors in one place.
            ASSERT_TRUE(corners.insert({cell.left, cell.top}).second) << sector;
            const CellAddress address = AddressOf(shape, sector);
            // Within a track each cell after the first shares the row and starts at or after the
            // previous cell's exclusive right.
            if (address.sector > 1) {
                const Rect previous = painter.CellRect(sector - 1);
                ASSERT_EQ(previous.top, cell.top) << sector;
                ASSERT_LT(previous.right, cell.left + 1) << sector;
            }
            // On head 1 every cell must start strictly right of the one before it; for the first
            // cell of the side that is the last cell of side 0.
            if (address.head > 0) {
                const Rect lastOfSideBefore = painter.CellRect(sector - 1);
                ASSERT_GT(cell.left, lastOfSideBefore.right) << sector;
            }
        }
    }
}

TEST(DiskMapPaint, EachStateInItsOwnColourInItsCell)
{
    CDiskMap map = MapOf(kHighDensity);
    map.SetState(40, CellState::Read);
    map.SetState(41, CellState::Failed);
    map.SetState(1000, CellState::Reading);
    map.SetState(2879, CellState::Unreadable);
    Painted p(map);
    const DiskMapColors colors = DiskMapColorsFor(TestSystemColors());
    struct {
        int sector;
        CellState state;
    } const cells[] = {{40, CellState::Read},      {41, CellState::Failed},
                       {1000, CellState::Reading}, {2879, CellState::Unreadable},
                       {39, CellState::NotTried},  {0, CellState::NotTried}};
    for (const auto& cell : cells) {
        const Rect rect = p.painter.CellRect(cell.sector);
        // The expected colour is indexed by the state's number into colors.cells.
        const ColorRef expected = colors.cells[static_cast<std::size_t>(cell.state)];
        // Both the top-left and the bottom-right pixel, so the colour fills the cell up to its
        // exclusive right and bottom.
        for (const Point corner : {Point{rect.left, rect.top}, Point{rect.right - 1, rect.bottom - 1}})
            EXPECT_EQ(p.canvas.GetPixel(corner.x, corner.y), expected) << cell.sector;
    }
    // The colours differ, so a person tells every state apart.
    EXPECT_EQ(std::set<ColorRef>(colors.cells.begin(), colors.cells.end()).size(), 5u);
    // Grid lines between the cells, background around the blocks.
    const Rect first = p.painter.CellRect(0);
    // Pixels just right of, below and left of cell 0 are grid.
    EXPECT_EQ(p.canvas.GetPixel(first.right, first.top), colors.grid);
    EXPECT_EQ(p.canvas.GetPixel(first.left, first.bottom), colors.grid);
    EXPECT_EQ(p.canvas.GetPixel(first.left - 1, first.top), colors.grid);
    EXPECT_EQ(p.canvas.GetPixel(1, 1), colors.background);
    EXPECT_EQ(p.canvas.GetPixel(199, 100), colors.background);  // between the sides
}

TEST(DiskMapPaint, RepaintingTheChangedCellsGivesTheWholePicture)
{
    CDiskMap map = MapOf(kHighDensity);
    Painted p(map);
    map.TakeDirtyCells();
    map.SetState(100, CellState::Read);
    map.SetState(2000, CellState::Unreadable);
    map.SetState(2001, CellState::Reading);
    // PaintCells returns a rectangle covering what it repainted; after painting only the dirty
    // cells the canvas must equal a full paint of the map.
    const Rect painted = p.painter.PaintCells(p.canvas, map, map.TakeDirtyCells());
    Painted fresh(map);
    EXPECT_EQ(p.canvas.Picture().pixels, fresh.canvas.Picture().pixels);
    for (const int sector : {100, 2000, 2001})
        EXPECT_TRUE(Inside(p.painter.CellRect(sector), painted)) << sector;
    // No cells gives an empty rectangle.
    EXPECT_EQ(p.painter.PaintCells(p.canvas, map, {}), Rect{});
}

// The focus frame: the grid line around the cell in the text colour, a
// line in the background colour inside it, the state's colour in the
// middle; where the focus leaves, cell and grid are as before.  Cells too
// small for a frame are filled in the text colour.
TEST(DiskMapPaint, TheFocusCellIsFramedAndTheFrameLeavesWithIt)
{
    CDiskMap map = MapOf(kDoubleDensity360);
    map.SetState(20, CellState::Unreadable);
    map.SetState(21, CellState::Read);
    Painted p(map);
    const std::vector<ColorRef> unfocused = p.canvas.Picture().pixels;
    const DiskMapColors colors = DiskMapColorsFor(TestSystemColors());
    const ColorRef unreadable = colors.cells[static_cast<std::size_t>(CellState::Unreadable)];
    const Rect cell = p.painter.CellRect(20);
    ASSERT_GE(cell.Width(), 5);
    ASSERT_GE(cell.Height(), 5);

    p.painter.SetFocusCell(20);
    const Rect painted = p.painter.PaintCells(p.canvas, map, {20});
    // With focus, the repainted area grows by one pixel on each side to take the ring.
    EXPECT_EQ(painted, (Rect{cell.left - 1, cell.top - 1, cell.right + 1, cell.bottom + 1}));
    const Point centre = CentreOf(cell);
    // Corners and side midpoints of the ring one pixel outside the cell; (cell.right, cell.bottom)
    // is its bottom-right since the cell's edges are exclusive.
    for (const Point ring : {Point{cell.left - 1, cell.top - 1}, Point{cell.right, cell.bottom},
                             Point{centre.x, cell.top - 1}, Point{cell.left - 1, centre.y}})
        EXPECT_EQ(p.canvas.GetPixel(ring.x, ring.y), colors.text) << ring.x << "," << ring.y;
    // Inside the ring the cell's outermost pixels take the background colour.
    EXPECT_EQ(p.canvas.GetPixel(cell.left, cell.top), colors.background);
    EXPECT_EQ(p.canvas.GetPixel(cell.right - 1, centre.y), colors.background);
    EXPECT_EQ(p.canvas.GetPixel(centre.x, centre.y), unreadable);
    // The next cell keeps its colour to its edge.
    const Rect next = p.painter.CellRect(21);
    EXPECT_EQ(p.canvas.GetPixel(next.left, next.top), colors.cells[static_cast<std::size_t>(CellState::Read)]);

    // A whole paint frames it alike.
    Painted whole(map);
    whole.painter.SetFocusCell(20);
    whole.painter.PaintAll(whole.canvas, map, whole.text);
    // Painting everything with the focus set gives the same pixels as repainting the one cell.
    EXPECT_EQ(whole.canvas.Picture().pixels, p.canvas.Picture().pixels);

    // The focus gone, the picture is as it was.
    p.painter.SetFocusCell(-1);
    p.painter.PaintCells(p.canvas, map, {20});
    // With the focus removed, repainting cell 20 alone restores every pixel.
    EXPECT_EQ(p.canvas.Picture().pixels, unfocused);

    // Cells with no grid line between them: the focus cell in the text colour.
    CDiskMap dense = MapOf(kExtraDensity);
    // At 120 by 140 an 80 x 2 x 36 disk leaves no gap between cells.
    Painted tiny(dense, 120, 140);
    ASSERT_EQ(tiny.painter.Layout().gap, 0);
    tiny.painter.SetFocusCell(100);
    tiny.painter.PaintCells(tiny.canvas, dense, {100});
    const Rect small = tiny.painter.CellRect(100);
    EXPECT_EQ(tiny.canvas.GetPixel(small.left, small.top), colors.text);
}

TEST(DiskMapPaint, EveryCellLeadsBackToItsSector)
{
    for (const DiskShape shape : {kHighDensity, kDmf, kExtraDensity}) {
        Painted p(MapOf(shape));
        for (int sector = 0; sector < shape.Sectors(); ++sector) {
            const Rect cell = p.painter.CellRect(sector);
            // The centre, the top-left corner and the grid point at the cell's right and bottom
            // all map back to the sector.
            ASSERT_EQ(p.painter.SectorAt(CentreOf(cell)), sector);
            ASSERT_EQ(p.painter.SectorAt({cell.left, cell.top}), sector);
            // The grid line after a cell still names it.
            ASSERT_EQ(p.painter.SectorAt({cell.right, cell.bottom}), sector);
        }
    }
}

TEST(DiskMapPaint, NoSectorOutsideTheBlocks)
{
    Painted p(MapOf(kHighDensity));
    const CDiskMapPainter& painter = p.painter;
    // Points in no block: a corner, a side label, the gap between the sides, the left margin,
    // below the last cylinder, a legend swatch and off the control.
    const Point outside[] = {
        {0, 0},                                    // corner
        {100, 10},                                 // side label
        {199, 100},                                // between the sides
        {5, 100},                                  // left margin
        {100, painter.CellRect(2879).bottom + 2},  // below the last cylinder
        CentreOf(painter.Layout().legend[1].swatch),
        {-5, 20},
        {100, kHeight + 10},
    };
    for (const Point point : outside)
        EXPECT_EQ(painter.SectorAt(point), -1) << point.x << "," << point.y;
}

TEST(DiskMapLegend, ASwatchOfEachStateBesideItsName)
{
    CDiskMap map = MapOf(kHighDensity);
    Painted p(map);
    const std::vector<LegendEntry>& legend = p.painter.Layout().legend;
    // One entry per state, five in all, in the order of the state numbers.
    ASSERT_EQ(legend.size(), 5u);
    const char* const names[] = {"Not tried", "Read", "Failed, to retry", "Reading", "Unreadable"};
    std::vector<std::string> drawn;
    for (const auto& call : p.text.calls)
        drawn.push_back(call.text);
    for (int i = 0; i < 5; ++i) {
        const LegendEntry& entry = legend[static_cast<std::size_t>(i)];
        EXPECT_EQ(entry.state, static_cast<CellState>(i));
        EXPECT_EQ(p.canvas.GetPixel(CentreOf(entry.swatch).x, CentreOf(entry.swatch).y),
                  p.painter.ColorOf(entry.state));
        // The swatch's top-left pixel is grid, so each swatch has a border.
        EXPECT_EQ(p.canvas.GetPixel(entry.swatch.left, entry.swatch.top), p.painter.Colors().grid);
        // The label begins 4 pixels past the swatch's exclusive right edge.
        EXPECT_EQ(entry.label.left, entry.swatch.right + 4);
        EXPECT_TRUE(Inside(entry.label, {0, 0, kWidth, kHeight})) << names[i];
        // Each name, like the two side labels below, must be among the strings the renderer was
        // asked to draw.
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), names[i]), drawn.end()) << names[i];
    }
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "Side 0"), drawn.end());
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "Side 1"), drawn.end());
}

TEST(DiskMapLegend, WrapsInANarrowControlAndStaysInside)
{
    for (const int width : {160, 250, 600}) {
        Painted p(MapOf(kHighDensity), width, kHeight);
        const std::vector<LegendEntry>& legend = p.painter.Layout().legend;
        std::set<int> rows;
        for (std::size_t i = 0; i < legend.size(); ++i) {
            EXPECT_TRUE(Inside(legend[i].label, {0, 0, width, kHeight})) << width;
            rows.insert(legend[i].swatch.top);
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_FALSE(Overlap(legend[i].label, legend[j].label)) << width;
        }
        // At 160 and 250 the legend needs more than one row, at 600 it fits in one; 500 only
        // separates the tested widths.
        EXPECT_EQ(rows.size() > 1, width < 500) << width;
        // Even when wrapped, the legend starts below the last cylinder.
        EXPECT_LT(p.painter.CellRect(2879).bottom, legend.front().swatch.top);
    }
}
}  // namespace
