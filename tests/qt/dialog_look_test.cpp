// The dialog's look: its template in pixels, its icons at any screen scale,
// the names assistive technology reads, the tips and the Homepage link.
#include "tests/qt/dialog_test.h"

#include "controls/canvas.h"
#include "controls/image_copies.h"
#include "dialog/dialog_template.h"
#include "qt/controls/image_button.h"
#include "qt/controls/qt_bridge.h"
#include "qt/controls/resource_table.h"
#include "qt/dialog_units.h"
#include "qt/group_box.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSet>

void DialogTest::dialogUnitsFollowTheFont()
{
    // The classic 8-point dialog font: 6 by 13 pixel base units.
    const DialogBaseUnits classic{6, 13};
    QCOMPARE(DialogUnitsToPixels(classic, 0, 0, 320, 186), QRect(0, 0, 480, 302));
    QCOMPARE(DialogUnitsToPixels(classic, 245, 43, 50, 15), QRect(368, 70, 75, 24));
    QCOMPARE(DialogUnitsToPixels(classic, 1, 175, 318, 10), QRect(2, 284, 477, 16));
}

void DialogTest::opensIdleWithTheFocusOnBrowse()
{
    RunProgram([&](CDiskImageDlg& dialog) {
        QCOMPARE(dialog.windowTitle(), QString("Mirvel"));
        QCOMPARE(TextOf(Item(kIdStatus)), QString());
        QCOMPARE(TextOf(Item(kIdStart)), QString("&Start"));
        QCOMPARE(TextOf(Item(kIdWrite)), QString("W&rite"));
        QVERIFY(!Item(kIdCompressed)->isVisible());
        QCOMPARE(QApplication::focusWidget(), Item(kIdBrowseSave));
        QCOMPARE(QApplication::activeModalWidget(), &dialog);
        QCOMPARE(dialog.m_bRunning.load(), 0);
        QVERIFY(!(dialog.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    });
}

// Every control where the template puts it, the group titles on their
// frame lines and clear of the labels, and no patch behind the flat job
// buttons, checked on a grab of the whole dialog.
void DialogTest::theDialogLooksLikeItsTemplate()
{
    RunProgram([&](CDiskImageDlg& dialog) {
        const DialogBaseUnits units = BaseUnitsOf(QFontMetrics(dialog.font()));
        QCOMPARE(dialog.size(), DialogUnitsToPixels(units, 0, 0, kDialogWidthUnits,
                                                    kDialogHeightUnits).size());
        QList<QRect> labels;
        QList<CGroupBox*> groups;
        for (const DialogControl& control : MainDialogTemplate()) {
            const QRect place =
                DialogUnitsToPixels(units, control.x, control.y, control.width, control.height);
            if (control.kind == ControlKind::StaticText)
                labels << place;
            if (control.id == 0)
                continue;
            const QRect expected =
                control.kind == ControlKind::ProgressBar ? place.adjusted(1, 1, -1, -1) : place;
            QCOMPARE(Item(control.id)->geometry(), expected);
        }
        for (QObject* child : dialog.children())
            if (auto* group = qobject_cast<CGroupBox*>(child))
                groups << group;
        QCOMPARE(groups.size(), 2);

        const QImage picture = PictureOf(&dialog);
        const QColor background = dialog.palette().color(QPalette::Window);
        const QColor frameLine = dialog.palette().color(QPalette::Dark);
        for (CGroupBox* group : groups) {
            const QRect title = group->TitleRect().translated(group->pos());
            const int lineY = group->y() + group->FrameTop();
            QVERIFY(title.top() >= group->y() && title.contains(title.center().x(), lineY));
            for (const QRect& label : labels) {
                QVERIFY2(!label.intersects(title), qPrintable(group->title()));
                QVERIFY2(!(lineY >= label.top() && lineY <= label.bottom() &&
                           label.right() >= group->x() && label.left() <= group->geometry().right()),
                         qPrintable(group->title()));
            }
            // The frame's top line is drawn right of the title, and the
            // title's text interrupts it.
            QCOMPARE(picture.pixel(title.right() + 20, lineY), frameLine.rgb());
            QCOMPARE(picture.pixel(group->x(), lineY + 10), frameLine.rgb());
            bool textOnTheLine = false;
            for (int x = title.left(); x <= title.right(); ++x)
                textOnTheLine |= picture.pixel(x, lineY) != frameLine.rgb() &&
                                 picture.pixel(x, lineY) != background.rgb();
            QVERIFY(textOnTheLine);
            // Inside the frame the dialog's own background shows.
            QCOMPARE(picture.pixel(group->x() + 4, group->geometry().bottom() - 4),
                     background.rgb());
        }
        for (int id : {kIdStart, kIdWrite}) {
            const QRect button = Item(id)->geometry();
            QCOMPARE(picture.pixel(button.left() + 1, button.top() + 1), background.rgb());
            QCOMPARE(picture.pixel(button.right() - 1, button.bottom() - 1), background.rgb());
        }
    });
}

// On a scaled screen (ctest runs this case again with QT_SCALE_FACTOR=2)
// the job buttons are drawn in device pixels: their icon is the picture
// drawn from its outlines at the device's size, pixel for pixel, and
// their caption has detail finer than a layout pixel, where an enlarged
// layout-sized picture would be made of whole blocks.  The static icons
// are drawn at the same resolution.
void DialogTest::imageButtonsAreDrawnAtTheDevicePixelRatio()
{
    RunProgram([&](CDiskImageDlg& dialog) {
        const qreal ratio = dialog.devicePixelRatioF();
        if (ratio != 2.0)
            QSKIP("needs a screen scaled by 2 (QT_SCALE_FACTOR=2)");
        for (int id : {kIdStart, kIdWrite}) {
            QWidget* button = Item(id);
            const QImage picture = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(picture.size(), button->size() * 2);

            // The grey copy shown at rest, from the tick drawn at 64 pixels.
            const std::optional<PixelImage> tick = IconFromResources(129, 0, 0, ratio);
            QVERIFY(tick && tick->width == 64);
            const std::optional<PixelImage> grey = MakeGrayIcon(*tick);
            QVERIFY(grey);
            const ColorRef face = SystemColorsFromPalette(button->palette()).buttonFace;
            CCanvas expected(64, 64, face);
            expected.DrawImage(0, 0, *grey);
            const QImage icon = CanvasImage(expected);
            const int left = 6;  // the 3-pixel margin, doubled
            const int top = (picture.height() - 64) / 2;
            for (int y = std::max(0, top); y < std::min(picture.height(), top + 64); ++y)
                for (int x = left; x < left + 64; ++x)
                    QVERIFY2(picture.pixel(x, y) == icon.pixel(x - left, y - top),
                             qPrintable(QString("button %1, pixel %2,%3").arg(id).arg(x).arg(y)));

            int finerThanALayoutPixel = 0;
            for (int y = 0; y + 1 < picture.height(); y += 2)
                for (int x = left + 64; x + 1 < picture.width(); x += 2) {
                    const QRgb corner = picture.pixel(x, y);
                    finerThanALayoutPixel += picture.pixel(x + 1, y) != corner ||
                                             picture.pixel(x, y + 1) != corner ||
                                             picture.pixel(x + 1, y + 1) != corner;
                }
            QVERIFY2(finerThanALayoutPixel > 20, qPrintable(QString::number(finerThanALayoutPixel)));
        }
        // Each static icon is one of the two pictures drawn at 64 pixels.
        QList<QImage> drawnAtTheRatio;
        for (unsigned iconId : {131u, 132u})
            drawnAtTheRatio << QPixmap(IconPixmapFromResources(iconId, 32, ratio)).toImage();
        int staticIcons = 0;
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->pixmap().isNull())
                continue;
            ++staticIcons;
            QCOMPARE(label->pixmap().devicePixelRatio(), ratio);
            QCOMPARE(label->pixmap().size(), QSize(64, 64));
            const QImage shown = label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
            bool drawnFromOutlines = false;
            for (const QImage& candidate : drawnAtTheRatio)
                drawnFromOutlines |= shown == candidate.convertToFormat(QImage::Format_ARGB32);
            QVERIFY(drawnFromOutlines);
        }
        QCOMPARE(staticIcons, 2);
    });
}

// What assistive technology hears: every control the keyboard reaches
// has a name of its own (the two Browse buttons say which is which), so
// do the progress bar, the status line and the static icons, and each
// label is attached to its field.
void DialogTest::everyControlHasAnAccessibleName()
{
    RunProgram([&](CDiskImageDlg& dialog) {
        auto name = [](QWidget* widget) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            return accessible != nullptr ? accessible->text(QAccessible::Name) : QString("<none>");
        };
        auto* combo = Item(kIdDriveChooser)->findChild<QComboBox*>();
        const QList<QPair<QWidget*, QString>> expected = {
            {Item(kIdBrowseSave), "Browse for the image to save"},
            {Item(kIdBrowseOpen), "Browse for the image to write"},
            {Item(kIdSavePath), "Save image as"},
            {Item(kIdOpenPath), "Open image file"},
            {Item(kIdProgress), "Progress"},
            {Item(kIdStatus), "Status"},
            {Item(kIdStart), "Start"},
            {Item(kIdWrite), "Write"},
            {Item(kIdOk), "Done"},
            {Item(kIdVerifyAfterWrite), "Verify after writing"},
            {Item(kIdHomepage), "Homepage"},
        };
        for (const auto& [widget, want] : expected)
            QCOMPARE(name(widget), want);

        QSet<QString> names;
        int reachable = 0;
        for (QWidget* widget = Item(kIdBrowseSave);; ++reachable) {
            QVERIFY2(!name(widget).isEmpty(), qPrintable(widget->objectName()));
            names << name(widget);
            widget = widget->nextInFocusChain();
            // A widget that hands its focus to another is that other.
            while (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisible() ||
                   widget->focusProxy() != nullptr)
                widget = widget->nextInFocusChain();
            if (widget == Item(kIdBrowseSave))
                break;
        }
        QCOMPARE(names.size(), reachable + 1);

        int icons = 0;
        for (QLabel* label : dialog.findChildren<QLabel*>())
            if (!label->pixmap().isNull()) {
                ++icons;
                QVERIFY(!name(label).isEmpty());
            }
        QCOMPARE(icons, 2);

        // The labels, and what assistive technology reads as their relation.
        for (auto [field, caption] : {std::pair{kIdSavePath, "Save Image as:"},
                                      std::pair{kIdOpenPath, "Open Image File:"}}) {
            QLabel* label = nullptr;
            for (QLabel* candidate : dialog.findChildren<QLabel*>())
                if (candidate->text() == caption)
                    label = candidate;
            QVERIFY(label != nullptr);
            QCOMPARE(label->buddy(), Item(field));
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Item(field));
            bool labelled = false;
            for (const auto& [other, relation] : accessible->relations(QAccessible::Label))
                labelled |= other->object() == label;
            QVERIFY2(labelled, caption);
        }
        // A drop-down list reads its current item as its name on Linux
        // and its label through the relation; elsewhere its own name.
        QCOMPARE(combo->accessibleName(), QString("Drive"));
        auto* driveLabel = combo->parentWidget()->findChild<QLabel*>();
        QCOMPARE(driveLabel->buddy(), combo);
        bool comboLabelled = false;
        for (const auto& [other, relation] :
             QAccessible::queryAccessibleInterface(combo)->relations(QAccessible::Label))
            comboLabelled |= other->object() == driveLabel;
        QVERIFY(comboLabelled);
    });
}

void DialogTest::buttonsCarryTheirTipsAndLink()
{
    RunProgram([&](CDiskImageDlg&) {
        QCOMPARE(Item(kIdStart)->toolTip(), QString("Start/Stop Making Image from Floppy"));
        QCOMPARE(Item(kIdWrite)->toolTip(),
                 QString("Start/Stop Writing Selected Image to Floppy"));
        QCOMPARE(Item(kIdHomepage)->toolTip(), QString());
        QList<QUrl> opened;
        const CImageButton::UrlOpener previous = CImageButton::SetUrlOpener([&](const QUrl& url) {
            opened << url;
            return true;
        });
        Press(Item(kIdHomepage));
        CImageButton::SetUrlOpener(previous);
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened[0].isLocalFile());
        QVERIFY(opened[0].toLocalFile().endsWith("/homepage/index.html"));
        QVERIFY(QFile::exists(opened[0].toLocalFile()));
        QTest::qWait(50);
        QCOMPARE(m_watcher->messages, QStringList());
    });
}

// The path fields take no typing and look so: drawn on the dialog's
// face, not on the white of a field one types into; Enter there, where
// a dialog would press its default button, Done, keeps the program
// open, and Escape still closes it.
void DialogTest::pathFieldsLookReadOnlyAndEnterThereKeepsTheDialog()
{
    RunProgram([&](CDiskImageDlg& dialog) {
        QVERIFY(dialog.palette().color(QPalette::Base) != dialog.palette().color(QPalette::Window));
        ChooseSavePath(dialog, "shown.img");
        for (int id : {kIdSavePath, kIdOpenPath}) {
            auto* field = qobject_cast<QLineEdit*>(Item(id));
            QVERIFY(field->isReadOnly());
            const QImage picture = PictureOf(field).convertToFormat(QImage::Format_RGB32);
            const qreal scale = picture.devicePixelRatio();
            // Right of any text, inside the frame.
            const QPoint inside(int((field->width() - 6) * scale), int(field->height() / 2 * scale));
            QCOMPARE(QColor(picture.pixel(inside)), dialog.palette().color(QPalette::Window));
            while (QApplication::focusWidget() != field)
                Key(Qt::Key_Tab);
            Key(Qt::Key_Return);
            Key(Qt::Key_Enter, Qt::KeypadModifier);
            QTest::qWait(100);
            QVERIFY(dialog.isVisible());
            QCOMPARE(QApplication::focusWidget(), field);
        }
        QCOMPARE(m_watcher->messages, QStringList());
        Key(Qt::Key_Escape);
        QTRY_VERIFY(!dialog.isVisible());
    });
    QCOMPARE(m_closedWith, std::optional<int>(QDialog::Rejected));
}
