#include "qt/controls/disk_map_ctrl.h"

#include "qt/controls/qt_bridge.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>

namespace {
// Checks the disk map control through its pixels, signals and tooltip. Each slot starts from a
// freshly shown 420×440 map with the kHighDensity shape. The slot sets cell states or the sector
// namer, then reads the grabbed colour at the centre of a cell's rectangle from
// `Painter().CellRect` and compares it with `Painter().ColorOf` for the expected state. `QTRY_`
// macros are used wherever the control is expected to update later, on its redraw tick or after a
// mouse move. Plain `QCOMPARE` is used where the update must already be visible.
constexpr DiskShape kHighDensity{80, 2, 18};

// The middle of a cell's rectangle, which lies inside even small cells.
QPoint CentreOf(const Rect& rect)
{
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// The tip as it reads on the screen.
QString TipShown()
{
    // The tooltip holds HTML, so it is turned back into plain text to compare with what a user
    // would read.
    return QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText();
}

// Grabs the whole control each time, so the result shows what has actually been painted so far,
// not the stored state.
ColorRef PixelOfCell(CDiskMapCtrl& map, int sector)
{
    const QImage picture = map.grab().toImage();
    const QPoint centre = CentreOf(map.Painter().CellRect(sector));
    return FromQColor(picture.pixelColor(centre));
}
}  // namespace

class DiskMapCtrlTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // A new control per slot, so no cell states, namer or size carry over between slots.
        m_map = std::make_unique<CDiskMapCtrl>();
        m_map->resize(420, 440);
        m_map->SetShape(kHighDensity);
        m_map->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_map.get()));
        // Forces a first paint, so that later grabs compare against drawn cells.
        m_map->grab();
    }

    void cleanup() { m_map.reset(); }

    void changedCellsAreDrawnAtTheNextTick()
    {
        const CDiskMapPainter& painter = m_map->Painter();
        m_map->SetState(40, CellState::Read);
        m_map->SetState(2879, CellState::Unreadable);
        // Not yet: changes wait for the redraw tick.
        QCOMPARE(PixelOfCell(*m_map, 40), painter.ColorOf(CellState::NotTried));
        // `QTRY_COMPARE` polls until the redraw tick has painted cell 40. By then 2879 must be
        // painted too, and neighbour 41 must be untouched.
        QTRY_COMPARE(PixelOfCell(*m_map, 40), painter.ColorOf(CellState::Read));
        QCOMPARE(PixelOfCell(*m_map, 2879), painter.ColorOf(CellState::Unreadable));
        QCOMPARE(PixelOfCell(*m_map, 41), painter.ColorOf(CellState::NotTried));
    }

    void aBurstOfChangesIsOneRedraw()
    {
        // 5760 changes in one burst. After the single redraw, `HasDirtyCells` is false, and both
        // cell 0 (0 % 7 == 0) and cell 1 show only their final states.
        for (int sector = 0; sector < 2880; ++sector)
            m_map->SetState(sector, CellState::Reading);
        for (int sector = 0; sector < 2880; ++sector)
            m_map->SetState(sector, sector % 7 == 0 ? CellState::Failed : CellState::Read);
        QTRY_VERIFY(!m_map->Map().HasDirtyCells());
        QCOMPARE(PixelOfCell(*m_map, 0), m_map->Painter().ColorOf(CellState::Failed));
        QCOMPARE(PixelOfCell(*m_map, 1), m_map->Painter().ColorOf(CellState::Read));
    }

    void aResizeLaysTheCellsOutAgain()
    {
        m_map->SetState(1000, CellState::Failed);
        QTRY_COMPARE(PixelOfCell(*m_map, 1000), m_map->Painter().ColorOf(CellState::Failed));
        const Rect before = m_map->Painter().CellRect(1000);
        // Unlike a state change, a resize must repaint at once: the pixel is checked without
        // `QTRY`. The new layout must still fit inside the 700 px width.
        m_map->resize(700, 600);
        QCOMPARE(PixelOfCell(*m_map, 1000), m_map->Painter().ColorOf(CellState::Failed));
        QVERIFY(m_map->Painter().CellRect(1000) != before);
        QVERIFY(m_map->Painter().CellRect(2879).right <= 700);
    }

    void theMouseNamesTheSectorAndItsFile()
    {
        // The namer gives a file only for sector 40 and an empty string for the rest; the second
        // tip has no trailing part.
        m_map->SetSectorNamer([](int sector) { return sector == 40 ? "\\DOCS\\README.TXT" : ""; });
        m_map->SetState(2879, CellState::Unreadable);
        QSignalSpy hovered(m_map.get(), &CDiskMapCtrl::hoveredSectorChanged);
        const QPoint onCell = CentreOf(m_map->Painter().CellRect(40));
        QTest::mouseMove(m_map.get(), onCell);
        QTRY_COMPARE(hovered.count(), 1);
        // 40 lies in cylinder 40/36 = 1; the remainder 4 is below 18, so head 0; sector numbers
        // start at 1, giving sector 5.
        const QString expected = "Sector 40: cylinder 1, head 0, sector 5 (not tried) - \\DOCS\\README.TXT";
        QCOMPARE(hovered.last().at(0).toInt(), 40);
        QCOMPARE(hovered.last().at(1).toString(), expected);
        QTRY_COMPARE(TipShown(), expected);

        QTest::mouseMove(m_map.get(), CentreOf(m_map->Painter().CellRect(2879)));
        QTRY_COMPARE(hovered.last().at(0).toInt(), 2879);
        const QString bad = "Sector 2879: cylinder 79, head 1, sector 18 (bad: unreadable)";
        QCOMPARE(hovered.last().at(1).toString(), bad);
        // The tip shown follows the mouse to the new cell.
        QTRY_COMPARE(TipShown(), bad);

        // (1,1) is outside every cell: the signal carries −1 and an empty text, and the tooltip
        // goes away.
        QTest::mouseMove(m_map.get(), QPoint(1, 1));
        QTRY_COMPARE(hovered.last().at(0).toInt(), -1);
        QCOMPARE(hovered.last().at(1).toString(), QString());
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void aNameThatLooksLikeHtmlIsShownAsWritten()
    {
        const std::string name = "/<h1>Big</h1><img src=\"x.png\">&amp;";
        m_map->SetSectorNamer([&](int) { return name; });
        QTest::mouseMove(m_map.get(), CentreOf(m_map->Painter().CellRect(40)));
        // The tip read back through `TipShown` equals the raw name, and the raw tag is absent from
        // the HTML. Together these show that the name was escaped, not interpreted.
        QTRY_COMPARE(TipShown(), QString::fromStdString("Sector 40: cylinder 1, head 0, sector 5 (not tried) - " + name));
        QVERIFY2(!QToolTip::text().contains("<h1>"), qPrintable(QToolTip::text()));
    }

    void aNewDiskStartsNotTried()
    {
        m_map->SetState(5, CellState::Read);
        // A new shape clears earlier states, including cell 5, and gives 80×2×21 = 3360 cells.
        m_map->SetShape({80, 2, 21});
        QCOMPARE(m_map->Map().Sectors(), 3360);
        QCOMPARE(PixelOfCell(*m_map, 3359), m_map->Painter().ColorOf(CellState::NotTried));
        QCOMPARE(PixelOfCell(*m_map, 5), m_map->Painter().ColorOf(CellState::NotTried));
    }

private:
    // Owns the control; `cleanup` destroys it so each slot starts afresh.
    std::unique_ptr<CDiskMapCtrl> m_map;
};

QTEST_MAIN(DiskMapCtrlTest)
#include "disk_map_ctrl_test.moc"
