/*
 * Checks CQtTextRenderer, built on the application font, by measuring captions against a rectangle
 * and by drawing them onto white CCanvas objects whose pixels are read back. The helpers treat any
 * pixel that is not kPaper as ink, so anti-aliased edges count too. Each test builds its own
 * renderer and compares two captions, or the ink against the rectangle, rather than against fixed
 * sizes, so the checks do not depend on which font the platform supplies.
 */
#include "qt/controls/qt_text_renderer.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTest>

namespace {
constexpr ColorRef kPaper = MakeRgb(255, 255, 255);
constexpr ColorRef kInk = MakeRgb(0, 0, 0);

// The lowest row that holds any ink, or -1.
int LowestInkedRow(const CCanvas& canvas)
{
    // Scans from the bottom row upward, so the first inked pixel found is already the lowest one.
    for (int y = canvas.Height() - 1; y >= 0; --y)
        for (int x = 0; x < canvas.Width(); ++x)
            if (canvas.GetPixel(x, y) != kPaper)
                return y;
    // A canvas with no ink at all gives -1, which the tests check for before comparing rows.
    return -1;
}

// The leftmost and rightmost columns that hold ink.
std::pair<int, int> InkedColumns(const CCanvas& canvas)
{
    // A blank canvas leaves these starting values, giving {Width(), -1}.
    int first = canvas.Width();
    int last = -1;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            if (canvas.GetPixel(x, y) != kPaper) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}
}  // namespace

class QtTextRendererTest : public QObject {
    Q_OBJECT

private slots:
    // The ampersand only marks the mnemonic, so "&Start" must measure exactly as wide as "Start"
    // and keep the area's top-left corner (10, 20).
    void ampersandTakesNoRoom()
    {
        CQtTextRenderer text(QApplication::font());
        const Rect area{10, 20, 200, 60};
        const Rect plain = text.MeasureCaption("Start", area);
        const Rect marked = text.MeasureCaption("&Start", area);
        QCOMPARE(marked.Width(), plain.Width());
        QCOMPARE(marked.left, 10);
        QCOMPARE(marked.top, 20);
        QVERIFY(plain.Width() > 0 && plain.Height() > 0);
    }

    void longCaptionWrapsToTheWidth()
    {
        CQtTextRenderer text(QApplication::font());
        const Rect one = text.MeasureCaption("Homepage", {0, 0, 400, 100});
        // One word's width plus 4 pixels holds a single "Homepage" but not two, so the caption
        // wraps onto exactly two lines of the one-line height.
        const Rect two = text.MeasureCaption("Homepage Homepage", {0, 0, one.Width() + 4, 100});
        QCOMPARE(two.Height(), 2 * one.Height());
        QVERIFY(two.Width() <= one.Width() + 4);
    }

    void ampersandUnderlinesTheNextCharacter()
    {
        CQtTextRenderer text(QApplication::font());
        CCanvas plain(60, 40, kPaper);
        CCanvas marked(60, 40, kPaper);
        text.DrawCaptionText(plain, "S", {0, 0, 60, 40}, kInk);
        text.DrawCaptionText(marked, "&S", {0, 0, 60, 40}, kInk);
        QVERIFY(LowestInkedRow(plain) >= 0);
        // The underline under the marked S reaches lower than the letter itself, so the lowest
        // inked row moves down.
        QVERIFY2(LowestInkedRow(marked) > LowestInkedRow(plain), "an underline below the S");
    }

    void linesAreCentredInTheRectangle()
    {
        CQtTextRenderer text(QApplication::font());
        CCanvas canvas(200, 40, kPaper);
        text.DrawCaptionText(canvas, "W", {0, 0, 200, 40}, kInk);
        const auto [first, last] = InkedColumns(canvas);
        QVERIFY(first >= 0);
        // Integer division gives the middle of the ink. It must lie within 2 pixels of 100, half
        // the 200-pixel width.
        QVERIFY2(std::abs((first + last) / 2 - 100) <= 2, "centred around x 100");
    }

    void drawsInTheColourAskedFor()
    {
        CQtTextRenderer text(QApplication::font());
        CCanvas canvas(60, 40, kPaper);
        text.DrawCaptionText(canvas, "HH", {0, 0, 60, 40}, MakeRgb(200, 0, 0));
        // On white, only red can stay high where the ink covers most of a pixel.
        bool found = false;
        for (int y = 0; y < 40 && !found; ++y)
            for (int x = 0; x < 60 && !found; ++x) {
                const ColorRef c = canvas.GetPixel(x, y);
                // Anti-aliasing mixes the ink with white, raising green and blue together. So only
                // a pixel the red ink almost covers keeps green and blue under 80 while red stays
                // over 100 above green.
                found = GreenOf(c) < 80 && BlueOf(c) < 80 && RedOf(c) > GreenOf(c) + 100;
            }
        QVERIFY2(found, "the stems of H are red");
    }
};

QTEST_MAIN(QtTextRendererTest)
#include "qt_text_renderer_test.moc"
