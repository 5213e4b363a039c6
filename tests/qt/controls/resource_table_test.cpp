/*
 * Checks that icons, bitmaps and cursors come out of the resource table by numeric id with the
 * expected sizes, pixels and transparency, and that unknown ids give nothing. Icon lookups return
 * something testable as a pointer with width, height and per-pixel access; icon groups return a
 * QIcon listing every stored size. The data-driven test runs once per row of its _data table.
 */
#include "qt/controls/resource_table.h"

#include <QPixmap>
#include <QTest>

class ResourceTableTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs an id with the square size its icon has when no size is requested.
    void iconsAtTheirOwnSize_data()
    {
        QTest::addColumn<unsigned>("id");
        QTest::addColumn<int>("size");
        QTest::newRow("applicationIcon") << 128u << 64;
        QTest::newRow("tick") << 129u << 32;
        QTest::newRow("cross") << 130u << 32;
        QTest::newRow("fileToDisk") << 131u << 32;
        QTest::newRow("diskToFile") << 132u << 32;
        QTest::newRow("globe") << 134u << 32;
        // An id with bit 16 set must find the same 32-pixel icon as 129, so only the low 16 bits
        // of an id are used.
        QTest::newRow("onlyTheLow16BitsCount") << 0x10000u + 129u << 32;
    }

    void iconsAtTheirOwnSize()
    {
        QFETCH(unsigned, id);
        QFETCH(int, size);
        const auto icon = IconFromResources(id);
        QVERIFY(icon);
        QCOMPARE(icon->width, size);
        QCOMPARE(icon->height, size);
    }

    void iconAtTheSizeAskedFor()
    {
        // A requested width and height are honoured even when they differ, giving a 16 by 24 icon.
        const auto icon = IconFromResources(128, 16, 24);
        QVERIFY(icon);
        QCOMPARE(icon->width, 16);
        QCOMPARE(icon->height, 24);
    }

    void iconCarriesItsTransparencyInAlpha()
    {
        const auto tick = IconFromResources(129);
        QVERIFY(tick);
        // The corner pixel is fully transparent, while a pixel inside the tick is fully opaque and
        // mostly green.
        QCOMPARE(AlphaOf(tick->At(0, 0)), 0);
        const ColorRef centre = tick->ColorAt(14, 23);
        QCOMPARE(AlphaOf(tick->At(14, 23)), 255);
        QVERIFY2(GreenOf(centre) > RedOf(centre) + 50, "the tick is green");
    }

    void missingIdsGiveNothing()
    {
        // 133 lies between ids that exist, and 0 is never found, so lookups fail rather than
        // falling back to a neighbour.
        QVERIFY(!IconFromResources(133));
        QVERIFY(!IconFromResources(0));
        QVERIFY(!BitmapFromResources(301));
        QVERIFY(!CursorFromResources(401));
        QVERIFY(IconGroupFromResources(133).isNull());
    }

    void applicationIconGroupHasEveryShippedSize()
    {
        const QIcon icon = IconGroupFromResources(128);
        // The group lists its sizes from largest to smallest, and an icon stored at one size lists
        // only that size.
        QCOMPARE(icon.availableSizes(),
                 (QList<QSize>{QSize(64, 64), QSize(48, 48), QSize(32, 32), QSize(16, 16)}));
        QCOMPARE(IconGroupFromResources(134).availableSizes(), QList<QSize>{QSize(32, 32)});
    }

    void bitmapIsOpaque()
    {
        const auto bitmap = BitmapFromResources(300);
        QVERIFY(bitmap);
        QCOMPARE(bitmap->width, 4);
        QCOMPARE(bitmap->height, 2);
        // Bitmap pixels come back exactly as stored, with no transparency applied, even for
        // magenta.
        QCOMPARE(bitmap->At(0, 0), PixelOf(MakeRgb(255, 0, 255)));
        QCOMPARE(bitmap->At(1, 0), PixelOf(MakeRgb(0, 128, 0)));
    }

    void cursorHasItsPicture()
    {
        const auto cursor = CursorFromResources(400);
        QVERIFY(cursor);
        QCOMPARE(cursor->shape(), Qt::BitmapCursor);
        // The cursor is built from a 32 by 32 picture rather than a standard shape.
        QCOMPARE(cursor->pixmap().size(), QSize(32, 32));
    }
};

QTEST_MAIN(ResourceTableTest)
#include "resource_table_test.moc"
