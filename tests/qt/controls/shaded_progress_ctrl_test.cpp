/*
 * Checks CShadedProgressCtrl, a progress widget that keeps Qt's range and value but paints its own
 * shaded bar, by grabbing its picture and reading pixels. init builds a fresh 250 by 12 bar for
 * every test, with a fixed palette and base colour, so expected colours can be derived from kBase
 * and the palette through ComputeColors and DarkenColor. The busy-mode tests drive a timer-based
 * phase and check that it advances, freezes, restarts from zero and ignores foreign timer events.
 * One test paints the same state through CShadedProgressPainter and expects an identical picture.
 */
#include "qt/controls/shaded_progress_ctrl.h"

#include "qt/controls/qt_bridge.h"

#include <QTest>
#include <QTimerEvent>

namespace {
constexpr ColorRef kBase = MakeRgb(49, 106, 197);
constexpr ColorRef kFace = MakeRgb(212, 208, 200);

// Fixes the palette roles the bar reads, so its background is kFace and its edge greys are known.
QPalette DesktopPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Highlight, ToQColor(kBase));
    palette.setColor(QPalette::Button, ToQColor(kFace));
    palette.setColor(QPalette::Dark, QColor(128, 128, 128));
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0));
    return palette;
}

ColorRef PixelAt(const QImage& image, int x, int y)
{
    // Converts through FromQColor so grabbed pixels compare directly with ColorRef values.
    return FromQColor(image.pixelColor(x, y));
}

QImage Picture(QWidget& widget)
{
    return widget.grab().toImage();
}

bool AllPixelsAre(const QImage& image, ColorRef color)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (PixelAt(image, x, y) != color)
                return false;
    return true;
}
}  // namespace

class ShadedProgressCtrlTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test: each one gets a new bar and never sees another test's range, value
    // or busy state.
    void init()
    {
        m_bar = std::make_unique<CShadedProgressCtrl>();
        m_bar->setPalette(DesktopPalette());
        m_bar->SetBaseColor(kBase);
        m_bar->resize(250, 12);
    }

    // Destroys the bar after each test, which also stops any busy-mode timer it started.
    void cleanup() { m_bar.reset(); }

    void keepsQtsRangeAndPosition()
    {
        m_bar->setRange(0, 2880);
        m_bar->setValue(1000);
        QCOMPARE(m_bar->minimum(), 0);
        QCOMPARE(m_bar->maximum(), 2880);
        QCOMPARE(m_bar->value(), 1000);
        QCOMPARE(m_bar->GetBaseColor(), kBase);
    }

    void fillsTheTruncatedExtentWithItsShadowEdge()
    {
        m_bar->setRange(0, 2880);
        // 1000 of 2880 is 86.8 of 250 pixels. The fill covers columns up to 85, then an edge of
        // grey 64 and the palette's Dark grey at 86 and 87, and the Button face from 88 on.
        m_bar->setValue(1000);  // 86.8 of 250 pixels
        const QImage image = Picture(*m_bar);
        const BarShades shades = ComputeColors(kBase, SystemColorsFromPalette(DesktopPalette()));
        QCOMPARE(PixelAt(image, 85, 6), shades.m_crDark2);
        QCOMPARE(PixelAt(image, 86, 6), MakeRgb(64, 64, 64));
        QCOMPARE(PixelAt(image, 87, 6), MakeRgb(128, 128, 128));
        QCOMPARE(PixelAt(image, 88, 6), kFace);
        // Column 40 is well inside the fill, so row 6 there shows the shade named m_crLight3.
        QCOMPARE(PixelAt(image, 40, 6), shades.m_crLight3);
    }

    void emptyBarShowsOnlyTheBackground_data()
    {
        QTest::addColumn<int>("lower");
        QTest::addColumn<int>("upper");
        QTest::addColumn<int>("position");
        QTest::newRow("positionAtTheLowerBound") << 0 << 2880 << 0;
        // Equal bounds give no span to fill, so nothing beyond the background is drawn.
        QTest::newRow("minMaxSameValue") << 5 << 5 << 5;
        // A position below the lower bound stands for reset(), which leaves no progress to show.
        QTest::newRow("resetShowsNoProgress") << 0 << 100 << -1;
    }

    void emptyBarShowsOnlyTheBackground()
    {
        QFETCH(int, lower);
        QFETCH(int, upper);
        QFETCH(int, position);
        m_bar->setRange(lower, upper);
        if (position < lower)
            m_bar->reset();
        else
            m_bar->setValue(position);
        // Every pixel, edges included, must be the Button face colour.
        QVERIFY(AllPixelsAre(Picture(*m_bar), kFace));
    }

    void verticalBarFillsUpward()
    {
        m_bar->setOrientation(Qt::Vertical);
        m_bar->resize(12, 100);
        m_bar->setRange(0, 100);
        m_bar->setValue(40);
        const QImage image = Picture(*m_bar);
        QCOMPARE(PixelAt(image, 5, 59), kFace);
        QCOMPARE(PixelAt(image, 5, 60), kBase);
        // With 40 of 100 on a 100-pixel-high bar, rows 60 to 99 are filled from the bottom. Row 59
        // stays background, row 60 has the base colour, and the bottom row is the base darkened
        // twice by 51.
        QCOMPARE(PixelAt(image, 5, 99), DarkenColor(DarkenColor(kBase, 51), 51));
    }

    void picturesAreThePaintersOwn()
    {
        m_bar->setRange(0, 100);
        m_bar->setValue(63);
        m_bar->SetIndeterminate(1);
        CShadedProgressPainter painter(SystemColorsFromPalette(DesktopPalette()));
        painter.SetIndeterminate(1);
        CCanvas canvas(250, 12);
        // Paints the same range, value and busy mode onto a canvas; the grabbed widget must match
        // it pixel for pixel.
        painter.Paint(canvas, {0, 100, 63}, false, kFace);
        QCOMPARE(Picture(*m_bar), CanvasImage(canvas).convertToFormat(QImage::Format_RGB32));
    }

    void busyModeTicksAndStartsAtPhaseZero()
    {
        m_bar->show();
        // The bar must be visible for its timer to run, so the test waits until the window is
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_bar.get()));
        m_bar->SetIndeterminate(1);
        QVERIFY(m_bar->IsIndeterminate());
        QCOMPARE(m_bar->Phase(), 0);
        // Polls for up to 2 seconds until the phase has advanced at least three times.
        QTRY_VERIFY_WITH_TIMEOUT(m_bar->Phase() >= 3, 2000);
        m_bar->SetIndeterminate(0);
        const int kept = m_bar->Phase();
        QVERIFY(!m_bar->IsIndeterminate());
        QTest::qWait(100);
        // Leaving busy mode freezes the phase: 100 ms later it has not moved.
        QCOMPARE(m_bar->Phase(), kept);
        m_bar->SetIndeterminate(1);
        // Entering busy mode again restarts the phase from 0 rather than from the kept value.
        QCOMPARE(m_bar->Phase(), 0);
    }

    void otherTimersChangeNothing()
    {
        m_bar->SetIndeterminate(1);
        const QImage before = Picture(*m_bar);
        // A timer event with an id of its own, sent straight to the bar, must not advance the
        // phase or change its picture.
        QTimerEvent stray(0x7ffe);
        QCoreApplication::sendEvent(m_bar.get(), &stray);
        QCOMPARE(m_bar->Phase(), 0);
        QCOMPARE(Picture(*m_bar), before);
    }

private:
    std::unique_ptr<CShadedProgressCtrl> m_bar;
};

QTEST_MAIN(ShadedProgressCtrlTest)
#include "shaded_progress_ctrl_test.moc"
