// The program as people run it: started through its own start-up path (the
// application object runs the dialog with exec(), application-modal), and
// driven with mouse and key events that go through the window system, so that
// a window the program blocks does not answer.  A regular file in a private
// directory stands in for the drive.
#include "qt/diskimage_app.h"
#include "qt/diskimage_dlg.h"
#include "dialog/diskimage_dlg_logic.h"
#include "dialog/dialog_template.h"
#include "dialog/mnemonics.h"
#include "qt/dialog_units.h"
#include "qt/drive_chooser.h"
#include "qt/group_box.h"
#include "qt/rescue_dlg.h"
#include "dialog/rescue_launch.h"
#include "qt/controls/disk_map_ctrl.h"
#include "rescue/disk_image_loader.h"
#include "rescue/map_file.h"
#include "controls/canvas.h"
#include "controls/image_copies.h"
#include "qt/controls/image_button.h"
#include "qt/controls/qt_bridge.h"
#include "qt/controls/resource_table.h"
#include "qt/controls/shaded_progress_ctrl.h"
#include "disk/geometry.h"
#include "disk/sector_layer.h"
#include "jobs/control_ids.h"
#include "sim/drive_model.h"
#include "tests/qt/message_box_watcher.h"
#include "tests/support/virtual_drive.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCryptographicHash>
#include <QProgressBar>
#include <QSet>
#include <set>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace {
// What a read of the standard stand-in drive ends with: the success and the
// disk's format.
constexpr const char* kReadDone =
    "Image creation successful.\nThe disk: 1.44 MB, 3.5-inch high density (2880 sectors).";

QString TextOf(QWidget* widget)
{
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    return qobject_cast<QLabel*>(widget)->text();
}

// A left click in the middle of the widget, delivered to its window.
void Press(QWidget* widget)
{
    QWidget* top = widget->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      widget->mapTo(top, widget->rect().center()));
}

// A key pressed on the keyboard: it goes to the window that has the focus.
void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindow* focused = QGuiApplication::focusWindow();
    QVERIFY2(focused != nullptr, "no window has the keyboard");
    QTest::keyClick(focused, key, modifiers);
}

// A double click as the window system delivers it: press, release, a
// double-click event in place of the second press, release.
void DoubleClick(QWidget* widget)
{
    QWidget* top = widget->window();
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                       widget->mapTo(top, widget->rect().center()));
}

QImage PictureOf(QWidget* widget)
{
    return widget->grab().toImage();
}

bool LockSetIs(CDiskImageDlg& dialog, JobKind kind, bool enabled)
{
    const int ownButton = kind == JobKind::Read ? kIdStart : kIdWrite;
    for (int id : LockSetOf(kind))
        if (id != ownButton && dialog.GetDlgItem(id)->isEnabled() != enabled)
            return false;
    return true;
}
}  // namespace

class DialogTest : public QObject {
    Q_OBJECT
public:
    explicit DialogTest(CDiskImageApp& app) : m_app(app) {}

private slots:
    void init()
    {
        // Every case starts with the settings' defaults (verify on).
        QSettings("Mirvel", "Mirvel").remove("verifyAfterWrite");
        m_drive = std::make_unique<VirtualDrive>();
        m_watcher = std::make_unique<MessageBoxWatcher>();
        m_closedWith.reset();
    }

    void cleanup()
    {
        qputenv("XDG_CONFIG_HOME", m_configHome);
        m_watcher.reset();
        m_drive.reset();
        QDir::setCurrent(m_startDir);
    }

    void dialogUnitsFollowTheFont()
    {
        // The classic 8-point dialog font: 6 by 13 pixel base units.
        const DialogBaseUnits classic{6, 13};
        QCOMPARE(DialogUnitsToPixels(classic, 0, 0, 320, 186), QRect(0, 0, 480, 302));
        QCOMPARE(DialogUnitsToPixels(classic, 245, 43, 50, 15), QRect(368, 70, 75, 24));
        QCOMPARE(DialogUnitsToPixels(classic, 1, 175, 318, 10), QRect(2, 284, 477, 16));
    }

    void opensIdleWithTheFocusOnBrowse()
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
    void theDialogLooksLikeItsTemplate()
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
    void imageButtonsAreDrawnAtTheDevicePixelRatio()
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
    void everyControlHasAnAccessibleName()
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

    void tabOrderIsTemplateOrder()
    {
        RunProgram([&](CDiskImageDlg&) {
            QList<int> visited;
            for (int i = 0; i < 11; ++i) {
                visited << QApplication::focusWidget()->objectName().toInt();
                Key(Qt::Key_Tab);
            }
            const QList<int> expected = {kIdBrowseSave, kIdSavePath,     kIdBrowseOpen,
                                         kIdOpenPath,   kIdVerifyAfterWrite, kIdOk,
                                         kIdStart,      kIdRescue,       kIdWrite,
                                         kIdDriveChooser, kIdHomepage};
            QCOMPARE(visited, expected);
            QCOMPARE(QApplication::focusWidget(), Item(kIdBrowseSave));
        });
    }

    void buttonsCarryTheirTipsAndLink()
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

    void aHomepageThatCannotOpenSaysSo()
    {
        RunProgram([&](CDiskImageDlg& dialog) {
            const CImageButton::UrlOpener previous =
                CImageButton::SetUrlOpener([](const QUrl&) { return false; });
            Press(Item(kIdHomepage));
            QTRY_COMPARE(m_watcher->messages.size(), 1);
            CImageButton::SetUrlOpener(previous);
            QVERIFY(m_watcher->messages[0].startsWith("Mirvel|Unable to open the home page file://"));
            QVERIFY(m_watcher->messages[0].contains("No program to show web pages was found"));
            QTRY_COMPARE(QApplication::activeModalWidget(), &dialog);
        });
    }

    void browseSaveSetsTheKind_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("compressed");
        QTest::addColumn<int>("selfExtract");
        QTest::newRow("exeIsSelfExtracting") << "disk.exe" << 0 << "disk.exe" << 1 << 1;
        QTest::newRow("cimIsCompressed") << "disk.cim" << 0 << "disk.cim" << 1 << 0;
        QTest::newRow("imgIsRaw") << "disk.img" << 1 << "disk.img" << 0 << 0;
        QTest::newRow("upperCaseCimIsRaw") << "disk.CIM" << 1 << "disk.CIM" << 0 << 0;
        QTest::newRow("bareNameTakesTheExeFilter") << "typed" << 2 << "typed.exe" << 1 << 1;
        QTest::newRow("bareNameTakesTheCimFilter") << "typed" << 1 << "typed.cim" << 1 << 0;
        QTest::newRow("cancelledDialogClearsThePath") << "" << 2 << "" << 0 << 0;
    }

    void browseSaveSetsTheKind()
    {
        QFETCH(QString, typed);
        QFETCH(int, filter);
        QFETCH(QString, expected);
        QFETCH(int, compressed);
        QFETCH(int, selfExtract);
        RunProgram([&](CDiskImageDlg& dialog) {
            dialog.m_bCompressed = 1 - compressed;
            dialog.m_bSelfExtract = 1 - selfExtract;
            const QString base = QString::fromStdString(m_drive->PathFor(""));
            FileDialogRequest seen;
            bool browseDisabledMeanwhile = false;
            dialog.SetFileDialogRunner([&](const FileDialogRequest& request) {
                seen = request;
                browseDisabledMeanwhile =
                    !Item(kIdBrowseSave)->isEnabled() && !Item(kIdBrowseOpen)->isEnabled() &&
                    !Item(kIdSavePath)->isEnabled() && !Item(kIdOpenPath)->isEnabled();
                return FileDialogAnswer(typed.isEmpty() ? QString() : base + typed, filter);
            });
            Press(Item(kIdBrowseSave));
            QCOMPARE(TextOf(Item(kIdSavePath)), expected.isEmpty() ? QString() : base + expected);
            QCOMPARE(dialog.m_bCompressed, compressed);
            QCOMPARE(dialog.m_bSelfExtract, selfExtract);
            QCOMPARE(qobject_cast<QCheckBox*>(Item(kIdCompressed))->isChecked(), compressed == 1);
            QVERIFY(browseDisabledMeanwhile);
            QVERIFY(Item(kIdBrowseSave)->isEnabled());
            QCOMPARE(seen.filter, QString("Image file (*.img)|*.img|Compressed Image (*.cim)|*.cim|"
                                          "Self Extracting Image (*.exe)|*.exe|"));
            QCOMPARE(seen.defaultSuffix, QString("img"));
            QCOMPARE(seen.owner, &dialog);
            QVERIFY(!seen.mustExist);
            QCOMPARE(seen.startDirectory, QDir::currentPath());
        });
    }

    void browseOpenNeverChangesTheKind()
    {
        RunProgram([&](CDiskImageDlg& dialog) {
            dialog.m_bCompressed = 1;
            dialog.m_bSelfExtract = 1;
            FileDialogRequest seen;
            dialog.SetFileDialogRunner([&](const FileDialogRequest& request) {
                seen = request;
                return FileDialogAnswer("/somewhere/disk.img", 0);
            });
            Press(Item(kIdBrowseOpen));
            QCOMPARE(TextOf(Item(kIdOpenPath)), QString("/somewhere/disk.img"));
            QCOMPARE(dialog.m_bCompressed, 1);
            QCOMPARE(dialog.m_bSelfExtract, 1);
            QCOMPARE(seen.filter, QString(kOpenFilter));
            QVERIFY(seen.mustExist);
            QCOMPARE(seen.defaultSuffix, QString());
        });
    }

    // After a Browse, however it was pressed, the focus is back on that
    // Browse button: Enter presses it again instead of closing the program,
    // Tab goes on to its edit, and Escape still closes.
    void browseThenEnterNeverQuits_data()
    {
        QTest::addColumn<int>("browse");
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("saveByMouse") << int(kIdBrowseSave) << false;
        QTest::newRow("saveBySpace") << int(kIdBrowseSave) << true;
        QTest::newRow("openByMouse") << int(kIdBrowseOpen) << false;
        QTest::newRow("openByMnemonicAndSpace") << int(kIdBrowseOpen) << true;
    }

    void browseThenEnterNeverQuits()
    {
        QFETCH(int, browse);
        QFETCH(bool, byKeyboard);
        RunProgram([&](CDiskImageDlg& dialog) {
            int asked = 0;
            const QString path = QString::fromStdString(m_drive->PathFor("chosen.img"));
            dialog.SetFileDialogRunner([&](const FileDialogRequest&) {
                ++asked;
                return FileDialogAnswer(path, 0);
            });
            if (!byKeyboard) {
                Press(Item(browse));
            } else {
                if (browse == kIdBrowseOpen)
                    Key(Qt::Key_W, Qt::AltModifier);
                QTRY_COMPARE(QApplication::focusWidget(), Item(browse));
                Key(Qt::Key_Space);
            }
            QTRY_COMPARE(asked, 1);
            QTRY_COMPARE(QApplication::focusWidget(), Item(browse));
            Key(Qt::Key_Return);
            QTRY_COMPARE(asked, 2);
            QVERIFY(dialog.isVisible());
            Key(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(),
                     Item(browse == kIdBrowseSave ? kIdSavePath : kIdOpenPath));
            Key(Qt::Key_Escape);
            QTRY_VERIFY(!dialog.isVisible());
        });
        QCOMPARE(m_closedWith, std::optional<int>(QDialog::Rejected));
    }

    // "&Read" and "&Write" lead into their groups; "&Done" closes.
    void mnemonicsReachTheirControls()
    {
        RunProgram([&](CDiskImageDlg& dialog) {
            Key(Qt::Key_W, Qt::AltModifier);
            QCOMPARE(QApplication::focusWidget(), Item(kIdBrowseOpen));
            // "&Read" shares its letter with "W&rite": each press moves to
            // the next of the two, and neither starts a job.
            QSet<QWidget*> reached;
            for (int i = 0; i < 2; ++i) {
                Key(Qt::Key_R, Qt::AltModifier);
                reached << QApplication::focusWidget();
            }
            QCOMPARE(reached, (QSet<QWidget*>{Item(kIdBrowseSave), Item(kIdWrite)}));
            QTest::qWait(300);
            QVERIFY(!dialog.IsJobAlive());
            QCOMPARE(m_watcher->messages, QStringList());
            Key(Qt::Key_D, Qt::AltModifier);
            QTRY_VERIFY(!dialog.isVisible());
        });
        QCOMPARE(m_closedWith, std::optional<int>(QDialog::Accepted));
    }

    void emptyPathOnlyShowsAMessage_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("start") << int(kIdStart);
        QTest::newRow("write") << int(kIdWrite);
    }

    void emptyPathOnlyShowsAMessage()
    {
        QFETCH(int, button);
        RunProgram([&](CDiskImageDlg& dialog) {
            Press(Item(button));
            QTRY_COMPARE(m_watcher->messages, QStringList{"Error|Please Select a path first!"});
            QVERIFY(!dialog.IsJobAlive());
            QCOMPARE(TextOf(Item(button)), QString(button == kIdStart ? "&Start" : "W&rite"));
            QVERIFY(LockSetIs(dialog, JobKind::Write, true));
        });
    }

    void wholeReadThroughTheButtons()
    {
        RunProgram([&](CDiskImageDlg& dialog) {
            ChooseSavePath(dialog, "copy.img");
            QStringList titles;
            connect(&dialog, &QWidget::windowTitleChanged, this,
                    [&](const QString& title) { titles << title; });
            // The button as it rests with the keyboard on it, where the
            // keyboard is again after the job.
            while (QApplication::focusWidget() != Item(kIdStart))
                Key(Qt::Key_Tab);
            const QImage idlePicture = PictureOf(Item(kIdStart));
            bool busyDuringJob = false;
            QImage pictureDuringJob;
            m_watcher->onShown = [&](const QString&, QMessageBox&) {
                busyDuringJob = LockSetIs(dialog, JobKind::Read, false) &&
                                TextOf(Item(kIdStart)) == "Cancel" && dialog.IsJobAlive() &&
                                !Item(kIdDriveChooser)->isEnabled();
                pictureDuringJob = PictureOf(Item(kIdStart));
            };
            QSignalSpy finished(&dialog, &CDiskImageDlg::jobFinished);
            Press(Item(kIdStart));
            QVERIFY(finished.wait(20000));

            QCOMPARE(m_watcher->messages, QStringList{QString("Done|") + kReadDone});
            QVERIFY(busyDuringJob);
            QVERIFY(pictureDuringJob != idlePicture);
            QTRY_COMPARE(QApplication::focusWidget(), Item(kIdStart));
            QCOMPARE(PictureOf(Item(kIdStart)), idlePicture);
            QCOMPARE(ReadWholeFile(m_drive->PathFor("copy.img")), VirtualDrive::Pattern(kBytesPerDisk));
            QVERIFY(titles.contains("Mirvel   0%"));
            QVERIFY(titles.contains("Mirvel  50%"));
            QVERIFY(titles.contains("Mirvel 100%"));
            ExpectIdle(dialog, JobKind::Read);
            QVERIFY(Item(kIdDriveChooser)->isEnabled());
            QCOMPARE(dialog.windowTitle(), QString("Mirvel"));
            QCOMPARE(TextOf(Item(kIdStatus)), QString("Ready "));
        });
    }

    // The completion box shows the disk's SHA-256 below its text, where the
    // mouse can select it; the hash is that of the disk as Qt's own SHA-256
    // computes it.
    void completionBoxShowsTheDisksHashToCopy()
    {
        RunProgram([&](CDiskImageDlg& dialog) {
            ChooseSavePath(dialog, "copy.img");
            QString detail;
            bool selectable = false;
            m_watcher->onShown = [&](const QString&, QMessageBox& box) {
                detail = box.informativeText();
                for (QLabel* label : box.findChildren<QLabel*>())
                    if (label->text() == detail)
                        selectable = label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse);
            };
            QSignalSpy finished(&dialog, &CDiskImageDlg::jobFinished);
            Press(Item(kIdStart));
            QVERIFY(finished.wait(20000));
            QCOMPARE(m_watcher->messages,
                     QStringList{"Done|Image creation successful.\nThe disk: 1.44 MB, 3.5-inch "
                                 "high density (2880 sectors)."});
            const std::vector<std::uint8_t> disk = VirtualDrive::Pattern(kBytesPerDisk);
            const QByteArray bytes(reinterpret_cast<const char*>(disk.data()),
                                   static_cast<qsizetype>(disk.size()));
            QCOMPARE(detail, "SHA-256: " +
                                 QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
            QVERIFY(selectable);
        });
    }

    // A compressed and a self-extracting read show the busy stripes while
    // they compress, and make files that hold the disk.
    void compressedReadsShowTheBusyStripes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("cim") << "disk.cim";
        QTest::newRow("exe") << "disk.exe";
    }

    void compressedReadsShowTheBusyStripes()
    {
        QFETCH(QString, name);
        const QByteArray stub = "#!stub standing in for SFX.exe\n";
        WriteWholeFile(m_drive->PathFor("SFX.exe"), std::vector<std::uint8_t>(stub.begin(), stub.end()));
        QDir::setCurrent(QString::fromStdString(m_drive->PathFor("")));
        RunProgram([&](CDiskImageDlg& dialog) {
            ChooseSavePath(dialog, name.toStdString());
            auto* progress = qobject_cast<CShadedProgressCtrl*>(Item(kIdProgress));
            const QImage emptyBar = PictureOf(progress);
            QImage busyBar;
            QTimer watch;
            connect(&watch, &QTimer::timeout, this, [&] {
                if (busyBar.isNull() && progress->IsIndeterminate())
                    busyBar = PictureOf(progress);
            });
            watch.start(0);
            QSignalSpy finished(&dialog, &CDiskImageDlg::jobFinished);
            Key(Qt::Key_S, Qt::AltModifier);
            QVERIFY(finished.wait(30000));
            watch.stop();
            QCOMPARE(m_watcher->messages, QStringList{QString("Done|") + kReadDone});
            QVERIFY2(!busyBar.isNull(), "the stripes never showed");
            QVERIFY(busyBar != emptyBar);
            QCOMPARE(progress->IsIndeterminate(), 0);
            ExpectIdle(dialog, JobKind::Read);
        });
        const std::vector<std::uint8_t> made = ReadWholeFile(m_drive->PathFor(name.toStdString()));
        QVERIFY(made.size() > 100);
        const std::string tail(made.end() - 3, made.end());
        if (name.endsWith(".cim")) {
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(made.data()), 3), QByteArray("BZh"));
            QCOMPARE(tail, std::string("CIM"));
        } else {
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(made.data()), stub.size()), stub);
        }
        // The image goes back onto a blank disk through the dialog.
        if (name.endsWith(".cim"))
            WriteBackAndCompare(m_drive->PathFor(name.toStdString()));
    }

    // A self-extracting read with no stub anywhere: one box, which says where
    // the disk's data was kept, and the kept image holds the disk.
    void missingStubGivesOneBoxNamingTheKeptImage()
    {
        QDir::setCurrent(QString::fromStdString(m_drive->PathFor("")));
        const QString kept = QString::fromStdString(m_drive->PathFor("disk.cim"));
        RunProgram([&](CDiskImageDlg& dialog) {
            ChooseSavePath(dialog, "disk.exe");
            QSignalSpy finished(&dialog, &CDiskImageDlg::jobFinished);
            Press(Item(kIdStart));
            QVERIFY(finished.wait(30000));
            QCOMPARE(m_watcher->messages.size(), 1);
            const QString box = m_watcher->messages[0];
            QVERIFY2(box.contains("|Please Download A selfextracting Module form Aurthor website"),
                     qPrintable(box));
            QVERIFY2(box.contains("kept as " + kept), qPrintable(box));
            ExpectIdle(dialog, JobKind::Read);
        });
        QVERIFY(!FileExists(m_drive->PathFor("disk.exe")));
        QVERIFY(NoJobLeftovers());
        WriteBackAndCompare(kept.toStdString());
    }

    void wholeWriteThroughTheButtons()
    {
        const std::string image = m_drive->PathFor("source.img");
        std::vector<std::uint8_t> bytes = VirtualDrive::Pattern(kBytesPerDisk);
        for (auto& byte : bytes)
            byte ^= 0x5A;
        WriteWholeFile(image, bytes);
        RunProgram([&](CDiskImageDlg& dialog) {
            dialog.SetFileDialogRunner(
                [&](const FileDialogRequest&) { return FileDialogAnswer(image.c_str(), 0); });
            Press(Item(kIdBrowseOpen));
            bool busyDuringJob = false;
            m_watcher->onShown = [&](const QString& message, QMessageBox&) {
                if (message != Confirmation(image))
                    busyDuringJob = LockSetIs(dialog, JobKind::Write, false) &&
                                    TextOf(Item(kIdWrite)) == "Cancel";
            };
            m_watcher->question = MessageBoxWatcher::QuestionAnswer::ClickYes;
            QSignalSpy finished(&dialog, &CDiskImageDlg::jobFinished);
            Press(Item(kIdWrite));
            QVERIFY(finished.wait(20000));
            QCOMPARE(m_watcher->messages,
                     (QStringList{Confirmation(image), "Done!|Image Writting Completed"}));
            QVERIFY(busyDuringJob);
            ExpectIdle(dialog, JobKind::Write);
            QCOMPARE(TextOf(Item(kIdStatus)), QString("Ready "));
        });
        QCOMPARE(ReadWholeFile(m_drive->drivePath()), bytes);
    }

    // Cancel pressed while a compressed image is unpacked: the disk stays as
    // it was and the unpacked copy goes away.
    void cancelDuringUnpacking()
    {
        const std::string image = MakeCompressedImage("packed.cim");
        const std::vector<std::uint8_t> before = ReadWholeFile(m_drive->drivePath());
        RunProgram([&](CDiskImageDlg& dialog) {
            dialog.SetFileDialogRunner(
                [&](const FileDialogRequest&) { return FileDialogAnswer(image.c_str(), 1); });
            Press(Item(kIdBrowseOpen));
            auto* progress = qobject_cast<CShadedProgressCtrl*>(Item(kIdProgress));
            bool pressedWhileBusy = false;
            QTimer watch;
            connect(&watch, &QTimer::timeout, this, [&] {
                if (!pressedWhileBusy && progress->IsIndeterminate()) {
                    pressedWhileBusy = true;
                    Press(Item(kIdWrite));
                }
            });
            watch.start(0);
            m_watcher->question = MessageBoxWatcher::QuestionAnswer::ClickYes;
            QSignalSpy finished(&dialog, &CDiskImageDlg::jobFinished);
            Press(Item(kIdWrite));
            QVERIFY(finished.wait(20000));
            watch.stop();
            QVERIFY(pressedWhileBusy);
            QCOMPARE(m_watcher->messages,
                     (QStringList{Confirmation(image), "Stopped|Image Writting cancled by user"}));
            ExpectIdle(dialog, JobKind::Write);
        });
        QCOMPARE(ReadWholeFile(m_drive->drivePath()), before);
        QVERIFY(NoJobLeftovers());
    }

    void cancelInTheMiddleOfARead()
    {
        RunProgram([&](CDiskImageDlg& dialog) {
            ChooseSavePath(dialog, "cancelled.img");
            connect(&dialog, &QWidget::windowTitleChanged, this, [&](const QString& title) {
                if (title == "Mirvel  10%")
                    Key(Qt::Key_Return);  // the focus is on Start, now "Cancel"
            });
            QSignalSpy finished(&dialog, &CDiskImageDlg::jobFinished);
            Press(Item(kIdStart));
            QVERIFY(finished.wait(20000));
            QCOMPARE(m_watcher->messages, QStringList{"Alert!|Operation Cancelled."});
            QVERIFY(!FileExists(m_drive->PathFor("cancelled.img")));
            ExpectIdle(dialog, JobKind::Read);
            QCOMPARE(QApplication::focusWidget(), Item(kIdStart));
        });
    }

    void aClickWhileStoppingStartsNoSecondJob()
    {
        RunProgram([&](CDiskImageDlg& dialog) {
            ChooseSavePath(dialog, "once.img");
            // The cancel ending shows its message after it has made the
            // button "&Start" again, but before the job has ended: a click
            // then must not launch a second read.
            m_watcher->onShown = [&](const QString&, QMessageBox&) { Press(Item(kIdStart)); };
            connect(&dialog, &QWidget::windowTitleChanged, this, [&](const QString& title) {
                if (title == "Mirvel   5%")
                    Press(Item(kIdStart));
            });
            QSignalSpy finished(&dialog, &CDiskImageDlg::jobFinished);
            Press(Item(kIdStart));
            QVERIFY(finished.wait(20000));
            QTest::qWait(200);
            QCOMPARE(finished.count(), 1);
            QCOMPARE(m_watcher->messages, QStringList{"Alert!|Operation Cancelled."});
            ExpectIdle(dialog, JobKind::Read);
        });
    }

    void doubleClickOnStartEndsCancelled()
    {
        RunProgram([&](CDiskImageDlg& dialog) {
            ChooseSavePath(dialog, "double.img");
            QSignalSpy finished(&dialog, &CDiskImageDlg::jobFinished);
            DoubleClick(Item(kIdStart));
            QVERIFY(finished.wait(20000));
            QCOMPARE(m_watcher->messages, QStringList{"Alert!|Operation Cancelled."});
            QVERIFY(!FileExists(m_drive->PathFor("double.img")));
            ExpectIdle(dialog, JobKind::Read);
        });
    }

    // Escape or the window's close box during a job: the job stops, its
    // message is answered, and then the program ends.
    void closingWhileAJobRunsWaitsForItsEnd_data()
    {
        QTest::addColumn<bool>("byCloseBox");
        QTest::newRow("escape") << false;
        QTest::newRow("closeBox") << true;
    }

    void closingWhileAJobRunsWaitsForItsEnd()
    {
        QFETCH(bool, byCloseBox);
        m_watcher->answer = MessageBoxWatcher::Answer::EnterKey;
        RunProgram([&](CDiskImageDlg& dialog) {
            ChooseSavePath(dialog, "closing.img");
            bool stillOpenWhenAsked = false;
            connect(&dialog, &QWidget::windowTitleChanged, this, [&](const QString& title) {
                if (title != "Mirvel  10%")
                    return;
                if (byCloseBox) {
                    // What the window manager's close box sends the window.
                    QCloseEvent close;
                    QCoreApplication::sendEvent(dialog.windowHandle(), &close);
                } else {
                    Key(Qt::Key_Escape);
                }
                stillOpenWhenAsked = dialog.isVisible();
            });
            Press(Item(kIdStart));
            QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 20000);
            QVERIFY(stillOpenWhenAsked);
            QCOMPARE(m_watcher->messages, QStringList{"Alert!|Operation Cancelled."});
        });
        QCOMPARE(m_closedWith, std::optional<int>(QDialog::Rejected));
        QVERIFY(!FileExists(m_drive->PathFor("closing.img")));
    }

    // Sector 40 cannot be read: the system error box can be answered by
    // mouse or keyboard, and the dialog is usable afterwards (here: Escape
    // ends the program).
    void readErrorBoxIsAnsweredAndTheProgramEnds_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("clickOk") << int(MessageBoxWatcher::Answer::ClickOk);
        QTest::newRow("enter") << int(MessageBoxWatcher::Answer::EnterKey);
        QTest::newRow("escape") << int(MessageBoxWatcher::Answer::EscapeKey);
    }

    void readErrorBoxIsAnsweredAndTheProgramEnds()
    {
        QFETCH(int, answer);
        DriveModel model(DriveMechanics::BuiltIn(), VirtualDrive::Pattern(kBytesPerDisk));
        model.FailReadingAt(40);
        InstalledDriveModel installed(model);
        m_watcher->answer = MessageBoxWatcher::Answer(answer);
        RunProgram([&](CDiskImageDlg& dialog) {
            ChooseSavePath(dialog, "short.img");
            bool boxOnTop = false;
            m_watcher->onShown = [&](const QString&, QMessageBox& box) {
                boxOnTop = QApplication::activeModalWidget() == &box &&
                           box.windowHandle()->transientParent() == dialog.windowHandle() &&
                           dialog.IsJobAlive();
            };
            QSignalSpy finished(&dialog, &CDiskImageDlg::jobFinished);
            Press(Item(kIdStart));
            QVERIFY(finished.wait(20000));
            // The offer of a rescue, answered No, then the read's own box.
            QCOMPARE(m_watcher->messages.size(), 2);
            QVERIFY(m_watcher->messages[0].startsWith(
                "Ooops!!! An Error|The modelled disk has a bad sector 40"));
            QVERIFY(m_watcher->messages[0].contains("Go on as a rescue from here?"));
            QVERIFY(m_watcher->messages[1].startsWith(
                "Ooops!!! An Error|The modelled disk has a bad sector 40"));
            QVERIFY(m_watcher->messages[1].contains("it holds the first 40 of 2880 sectors."));
            QVERIFY(m_watcher->messages[1].endsWith(".map marks the rest as not read; a rescue into " +
                                                    QString::fromStdString(m_drive->PathFor("short.img")) +
                                                    " goes on from there."));
            QVERIFY(boxOnTop);
            QVERIFY(dialog.RescueWindow() == nullptr);
            ExpectIdle(dialog, JobKind::Read);
            QTRY_COMPARE(QApplication::activeModalWidget(), &dialog);
            QTRY_COMPARE(QApplication::focusWidget(), Item(kIdStart));
            Key(Qt::Key_Escape);
            QTRY_VERIFY(!dialog.isVisible());
        });
        QCOMPARE(m_closedWith, std::optional<int>(QDialog::Rejected));
        QCOMPARE(qint64(std::filesystem::file_size(m_drive->PathFor("short.img"))), qint64(40 * 512));
    }

    // A rescue of a damaged stand-in drive from the dialog by keyboard
    // alone: Browse by Space, Alt+U; the rescue window opens and takes the
    // keyboard, and at the end shows every sector as the map file says, its
    // report naming the bad sectors and the map.  Escape closes it, the
    // keyboard is back on Rescue, and Space there shows the map again and
    // resumes once the disk reads (Alt+Y to the question), taking only
    // what is missing.
    void rescueByKeyboardAloneAndResume()
    {
        const std::vector<int> bad{100, 2000, 2001};
        DriveModel model(DriveMechanics::BuiltIn(), VirtualDrive::Pattern(kBytesPerDisk));
        for (int n : bad)
            model.FailReadingAt(n);
        InstalledDriveModel installed(model);
        const std::string image = m_drive->PathFor("rescued.img");
        RunProgram([&](CDiskImageDlg& dialog) {
            dialog.SetFileDialogRunner([&](const FileDialogRequest&) {
                return FileDialogAnswer(QString::fromStdString(image), 0);
            });
            QTRY_COMPARE(QApplication::focusWidget(), Item(kIdBrowseSave));
            Key(Qt::Key_Space);
            QTRY_COMPARE(TextOf(Item(kIdSavePath)), QString::fromStdString(image));
            QSignalSpy finished(&dialog, &CDiskImageDlg::jobFinished);
            Key(Qt::Key_U, Qt::AltModifier);
            QTRY_VERIFY(dialog.RescueWindow() != nullptr && dialog.RescueWindow()->isVisible());
            QVERIFY(finished.wait(60000));
            CRescueDlg& window = *dialog.RescueWindow();
            QTRY_COMPARE(window.Logic().GetMode(), CRescueDlgLogic::Mode::Ended);
            QTRY_COMPARE(QApplication::activeWindow(), &window);

            RescueMap map(2880);
            std::string error;
            QCOMPARE(ReadMapFile(image + ".map", map, error), MapReadResult::Read);
            QCOMPARE(map.SectorsIn(SectorState::Bad), bad);
            ExpectPictureShowsTheMap(*window.Map(), map);
            QVERIFY(window.ReportText().contains("Rescued 2,877 of 2,880 sectors"));
            QVERIFY(window.ReportText().contains("sector 2001 (cylinder 55, head 1, sector 4)"));
            QVERIFY(window.ReportText().contains(QString::fromStdString("Map: " + image + ".map")));
            std::vector<std::uint8_t> expected = VirtualDrive::Pattern(kBytesPerDisk);
            for (int n : bad)
                std::fill_n(expected.begin() + n * 512, 512, 0);
            QCOMPARE(ReadWholeFile(image), expected);
            ExpectIdle(dialog, JobKind::Read);
            QVERIFY(m_watcher->messages.isEmpty());

            Key(Qt::Key_Escape);
            QTRY_VERIFY(!window.isVisible());
            QTRY_COMPARE(QApplication::activeWindow(), &dialog);
            QTRY_COMPARE(QApplication::focusWidget(), Item(kIdRescue));

            // Another disk, which reads everywhere: a sector the map holds
            // that was read again would show in the image.
            model.InsertDisk(std::vector<std::uint8_t>(kBytesPerDisk, 0xEE));
            // While the question is asked the window shows the map as it is.
            bool mapShownWhileAsked = false;
            m_watcher->onShown = [&](const QString&, QMessageBox&) {
                mapShownWhileAsked = window.isVisible() &&
                                     window.Logic().GetMode() == CRescueDlgLogic::Mode::Viewing &&
                                     window.StatusText() == "2877 of 2880 sectors rescued, 3 not";
            };
            m_watcher->question = MessageBoxWatcher::QuestionAnswer::YesAltKey;
            Key(Qt::Key_Space);
            QVERIFY(finished.wait(60000));
            QVERIFY(mapShownWhileAsked);
            QTRY_COMPARE(window.Logic().GetMode(), CRescueDlgLogic::Mode::Ended);
            QCOMPARE(m_watcher->messages,
                     QStringList{QString(kRescueCaption) + "|" +
                                 QString::fromStdString(ResumeNotice(image)) + "\n\nResume the rescue?"});
            expected = VirtualDrive::Pattern(kBytesPerDisk);
            for (int n : bad)
                std::fill_n(expected.begin() + n * 512, 512, 0xEE);
            QCOMPARE(ReadWholeFile(image), expected);
            QVERIFY(window.isVisible());
            QVERIFY(window.ReportText().contains("Rescued 2,880 of 2,880 sectors"));
            QVERIFY(!window.ResumeButton()->isEnabled());
        });
    }

    // Closing the rescue window (Escape) in the middle of a rescue stops
    // it: everything read so far is in the image and the map says so, the
    // window stays closed, and the dialog is idle with the keyboard.
    void closingTheRescueWindowStopsAndKeepsWhatWasRead()
    {
        DriveModel model(DriveMechanics::BuiltIn(), VirtualDrive::Pattern(kBytesPerDisk));
        model.FailReadingAt(100);
        InstalledDriveModel installed(model);
        std::mutex lock;
        std::condition_variable changed;
        bool held = false;
        bool released = false;
        model.onTransfer = [&](int first, int) {
            if (first < 1440)
                return;
            std::unique_lock<std::mutex> hold(lock);
            held = true;
            changed.notify_all();
            changed.wait(hold, [&] { return released; });
        };
        const std::string image = m_drive->PathFor("stopped.img");
        RunProgram([&](CDiskImageDlg& dialog) {
            ChooseSavePath(dialog, "stopped.img");
            QSignalSpy finished(&dialog, &CDiskImageDlg::jobFinished);
            Key(Qt::Key_U, Qt::AltModifier);
            QTRY_VERIFY(dialog.RescueWindow() != nullptr);
            CRescueDlg& window = *dialog.RescueWindow();
            QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                         std::lock_guard<std::mutex> hold(lock);
                                         return held;
                                     }()),
                                     20000);
            QTRY_COMPARE(QApplication::activeWindow(), &window);
            Key(Qt::Key_Escape);
            QTRY_VERIFY(!window.isVisible());
            QCOMPARE(dialog.m_bRunning.load(), 0);
            {
                std::lock_guard<std::mutex> hold(lock);
                released = true;
            }
            changed.notify_all();
            QVERIFY(finished.wait(30000));
            QVERIFY(m_watcher->messages.contains("Alert!|Operation Cancelled."));
            QVERIFY(!window.isVisible());
            ExpectIdle(dialog, JobKind::Read);
            QTRY_COMPARE(QApplication::activeWindow(), &dialog);
        });
        RescueMap map(2880);
        std::string error;
        QCOMPARE(ReadMapFile(image + ".map", map, error), MapReadResult::Read);
        const int rescued = map.Count(SectorState::Finished);
        QVERIFY2(rescued >= 1400 && rescued < 2880, qPrintable(QString::number(rescued)));
        const std::vector<std::uint8_t> bytes = ReadWholeFile(image);
        const std::vector<std::uint8_t> pattern = VirtualDrive::Pattern(kBytesPerDisk);
        QCOMPARE(bytes.size(), pattern.size());
        for (int n = 0; n < 2880; ++n) {
            const bool same = std::equal(bytes.begin() + n * 512, bytes.begin() + (n + 1) * 512,
                                         pattern.begin() + n * 512);
            QVERIFY2(same == (map.State(n) == SectorState::Finished),
                     qPrintable(QString("sector %1").arg(n)));
        }
    }

    // A read that meets a bad sector offers to go on as a rescue; Alt+Y
    // takes it: the rescue window opens and the rescue goes on from the
    // sector where the read stopped, which the picture and the map show.
    void readErrorGoesOnAsARescue()
    {
        DriveModel model(DriveMechanics::BuiltIn(), VirtualDrive::Pattern(kBytesPerDisk));
        model.FailReadingAt(40);
        InstalledDriveModel installed(model);
        std::set<int> read;
        model.onTransfer = [&](int first, int count) {
            for (int n = first; n < first + count; ++n)
                read.insert(n);
        };
        m_watcher->question = MessageBoxWatcher::QuestionAnswer::YesAltKey;
        // The read waits for the answer: what is read from then on is the
        // rescue's.
        m_watcher->onShown = [&](const QString&, QMessageBox&) { read.clear(); };
        const std::string image = m_drive->PathFor("read.cim");
        RunProgram([&](CDiskImageDlg& dialog) {
            ChooseSavePath(dialog, "read.cim");
            Key(Qt::Key_S, Qt::AltModifier);
            QTRY_VERIFY_WITH_TIMEOUT(dialog.RescueWindow() != nullptr, 20000);
            CRescueDlg& window = *dialog.RescueWindow();
            QTRY_VERIFY_WITH_TIMEOUT(window.Logic().GetMode() == CRescueDlgLogic::Mode::Ended, 60000);
            QTRY_VERIFY(!dialog.IsJobAlive());
            QCOMPARE(m_watcher->messages.size(), 1);
            QVERIFY(m_watcher->messages[0].startsWith(
                "Ooops!!! An Error|The modelled disk has a bad sector 40 (cylinder 1, head 0, "
                "sector 5): it cannot be read.\nReading stopped at sector 40"));
            QVERIFY(m_watcher->messages[0].contains("Go on as a rescue from here?"));
            RescueMap map(2880);
            std::string error;
            QCOMPARE(ReadMapFile(image + ".map", map, error), MapReadResult::Read);
            QCOMPARE(map.SectorsIn(SectorState::Bad), std::vector<int>{40});
            ExpectPictureShowsTheMap(*window.Map(), map);
            QVERIFY(window.ReportText().contains("Rescued 2,879 of 2,880 sectors"));
            ExpectIdle(dialog, JobKind::Read);
        });
        std::vector<std::uint8_t> expected = VirtualDrive::Pattern(kBytesPerDisk);
        std::fill_n(expected.begin() + 40 * 512, 512, 0);
        std::vector<std::uint8_t> unpacked;
        std::string error;
        QVERIFY2(LoadDiskImage(image, unpacked, error), error.c_str());
        QCOMPARE(unpacked, expected);
        QVERIFY(!std::filesystem::exists(RescueWorkingPath(image)));
        // The sectors before the bad one came from the read alone.
        QVERIFY(!read.empty());
        QCOMPARE(*read.begin(), 40);
        QVERIFY(NoJobLeftovers());
    }

    // The drive in use is shown; "Other..." takes any path, from the
    // keyboard; the next read reads that drive, and the next start without
    // --drive uses it again, while --drive still decides when given.
    void driveChooserTakesAnyPathAndRemembersIt()
    {
        qputenv("XDG_CONFIG_HOME", m_drive->PathFor("config").c_str());
        qunsetenv("MIRVEL_DRIVE");
        const std::string other = m_drive->PathFor("other-drive.bin");
        std::vector<std::uint8_t> bytes = VirtualDrive::Pattern(kBytesPerDisk);
        for (auto& byte : bytes)
            byte ^= 0x33;
        WriteWholeFile(other, bytes);
        RunProgram([&](CDiskImageDlg& dialog) {
            auto* combo = Item(kIdDriveChooser)->findChild<QComboBox*>();
            QCOMPARE(combo->currentData().toString(), QString::fromStdString(m_drive->drivePath()));
            QCOMPARE(combo->itemText(combo->count() - 1), QString("Other..."));
            FileDialogRequest seen;
            int asked = 0;
            dialog.SetFileDialogRunner([&](const FileDialogRequest& request) {
                seen = request;
                ++asked;
                return FileDialogAnswer(QString::fromStdString(other), 0);
            });
            Key(Qt::Key_V, Qt::AltModifier);
            QCOMPARE(QApplication::focusWidget(), combo);
            Key(Qt::Key_End);
            QTRY_COMPARE(asked, 1);
            QVERIFY(seen.mustExist);
            QCOMPARE(seen.owner, &dialog);
            QCOMPARE(combo->currentData().toString(), QString::fromStdString(other));
            QCOMPARE(combo->currentText(), QString::fromStdString(other));

            ChooseSavePath(dialog, "from-other.img");
            QSignalSpy finished(&dialog, &CDiskImageDlg::jobFinished);
            Press(Item(kIdStart));
            QVERIFY(finished.wait(20000));
            QCOMPARE(m_watcher->messages, QStringList{QString("Done|") + kReadDone});
        });
        QCOMPARE(ReadWholeFile(m_drive->PathFor("from-other.img")), bytes);

        RunProgram(
            [&](CDiskImageDlg&) {
                auto* combo = Item(kIdDriveChooser)->findChild<QComboBox*>();
                QCOMPARE(combo->currentData().toString(), QString::fromStdString(other));
            },
            {}, false);
        RunProgram([&](CDiskImageDlg&) {
            auto* combo = Item(kIdDriveChooser)->findChild<QComboBox*>();
            QCOMPARE(combo->currentData().toString(), QString::fromStdString(m_drive->drivePath()));
        });
    }

    // Cancelling "Other..." keeps the drive in use.
    void cancelledOtherKeepsTheDrive()
    {
        RunProgram([&](CDiskImageDlg& dialog) {
            auto* combo = Item(kIdDriveChooser)->findChild<QComboBox*>();
            dialog.SetFileDialogRunner([&](const FileDialogRequest&) { return FileDialogAnswer(); });
            Key(Qt::Key_V, Qt::AltModifier);
            Key(Qt::Key_End);
            QTRY_COMPARE(combo->currentData().toString(), QString::fromStdString(m_drive->drivePath()));
            QCOMPARE(QString::fromStdString(DrivePath()), QString::fromStdString(m_drive->drivePath()));
        });
    }

    // The drive cannot take the image (here it does not exist): the system
    // error box, then the dialog idle and usable.
    void writeErrorIsReported()
    {
        const std::string image = m_drive->PathFor("source.img");
        WriteWholeFile(image, VirtualDrive::Pattern(kBytesPerDisk));
        const std::string missingDrive = m_drive->PathFor("no-such-drive");
        m_watcher->answer = MessageBoxWatcher::Answer::EnterKey;
        RunProgram(
            [&](CDiskImageDlg& dialog) {
                dialog.SetFileDialogRunner(
                    [&](const FileDialogRequest&) { return FileDialogAnswer(image.c_str(), 0); });
                Press(Item(kIdBrowseOpen));
                m_watcher->question = MessageBoxWatcher::QuestionAnswer::ClickYes;
                QMessageBox::Icon errorIcon = QMessageBox::NoIcon;
                m_watcher->onShown = [&](const QString& message, QMessageBox& box) {
                    if (message.startsWith("Ooops!!! An Error|"))
                        errorIcon = box.icon();
                };
                QSignalSpy finished(&dialog, &CDiskImageDlg::jobFinished);
                Press(Item(kIdWrite));
                QVERIFY(finished.wait(20000));
                m_watcher->onShown = nullptr;
                QCOMPARE(m_watcher->messages.size(), 2);
                QCOMPARE(m_watcher->messages[0], Confirmation(image, missingDrive));
                QVERIFY2(m_watcher->messages[1].startsWith("Ooops!!! An Error|"),
                         qPrintable(m_watcher->messages[1]));
                QVERIFY(m_watcher->messages[1].contains(
                    QString::fromStdString("The drive " + missingDrive +
                                           " cannot be used: No such file or directory")));
                QCOMPARE(errorIcon, QMessageBox::Critical);
                QCOMPARE(TextOf(Item(kIdStatus)), QString("Ready "));
                ExpectIdle(dialog, JobKind::Write);
                Press(Item(kIdOk));
                QTRY_VERIFY(!dialog.isVisible());
            },
            {"--drive", QString::fromStdString(missingDrive)});
        QCOMPARE(m_closedWith, std::optional<int>(QDialog::Accepted));
        QVERIFY(!FileExists(missingDrive));
    }

    // A key pressed by accident, from every place the keyboard can be in
    // the idle dialog with an image chosen for the Write group and an
    // existing file for the Read group: none writes or replaces the file
    // without its question, each question comes exactly when the key
    // presses Write or Start, and its answer here (No) leaves the disk and
    // the file as they were.
    void noKeyWritesWithoutAsking_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("keypadEnter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("space") << int(Qt::Key_Space) << int(Qt::NoModifier);
        QSet<char> letters;
        for (const DialogControl& control : MainDialogTemplate())
            if (const char letter = MnemonicOf(control.text);
                letter != 0 && !letters.contains(letter)) {
                letters << letter;
                const int key = Qt::Key_A + (letter - 'A');
                QTest::newRow(qPrintable(QString("alt+") + letter)) << key << int(Qt::AltModifier);
                QTest::newRow(qPrintable(QString(letter))) << key << int(Qt::NoModifier);
            }
    }

    void noKeyWritesWithoutAsking()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        const std::string image = m_drive->PathFor("other.img");
        WriteWholeFile(image, std::vector<std::uint8_t>(kBytesPerDisk, 0xC3));
        const std::string kept = m_drive->PathFor("kept.img");
        const std::vector<std::uint8_t> keptBytes(kBytesPerDisk, 0x99);
        WriteWholeFile(kept, keptBytes);
        const std::vector<std::uint8_t> disk = ReadWholeFile(m_drive->drivePath());
        const QList<int> tabStops = {kIdBrowseSave, kIdSavePath, kIdBrowseOpen, kIdOpenPath,
                                     kIdVerifyAfterWrite, kIdOk, kIdStart, kIdRescue, kIdWrite,
                                     kIdDriveChooser, kIdHomepage};
        // Enter or Space on Homepage opens its page: here only counted.
        int pagesOpened = 0;
        const CImageButton::UrlOpener previousOpener = CImageButton::SetUrlOpener([&](const QUrl&) {
            ++pagesOpened;
            return true;
        });
        for (int position = 0; position < tabStops.size(); ++position) {
            m_watcher->messages.clear();
            RunProgram([&](CDiskImageDlg& dialog) {
                dialog.SetFileDialogRunner([&](const FileDialogRequest& request) {
                    return FileDialogAnswer(request.mustExist ? image.c_str() : kept.c_str(), 0);
                });
                Press(Item(kIdBrowseSave));
                Press(Item(kIdBrowseOpen));
                QTRY_COMPARE(QApplication::focusWidget(), Item(kIdBrowseOpen));
                for (int i = tabStops.indexOf(kIdBrowseOpen); i != position;
                     i = (i + 1) % tabStops.size())
                    Key(Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget()->objectName().toInt(), tabStops[position]);
                Key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
                // A mnemonic presses its button a moment later, as the
                // button shows itself pressed first.
                QTest::qWait(modifiers == Qt::AltModifier ? 250 : 50);
                QTRY_VERIFY(!dialog.IsJobAlive());
                QCOMPARE(dialog.m_bRunning.load(), 0);
                const bool pressesWrite =
                    tabStops[position] == kIdWrite && modifiers != Qt::AltModifier &&
                    (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space);
                QVERIFY2(m_watcher->messages.contains(Confirmation(image)) == pressesWrite,
                         qPrintable(QString("from %1: %2")
                                        .arg(tabStops[position])
                                        .arg(m_watcher->messages.join("; "))));
                const bool pressesStart =
                    modifiers == Qt::AltModifier
                        ? key == Qt::Key_S
                        : tabStops[position] == kIdStart &&
                              (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space);
                QVERIFY2(m_watcher->messages.contains(Replacement(kept)) == pressesStart,
                         qPrintable(QString("from %1: %2")
                                        .arg(tabStops[position])
                                        .arg(m_watcher->messages.join("; "))));
            });
            QVERIFY2(ReadWholeFile(m_drive->drivePath()) == disk,
                     qPrintable(QString("the disk changed from %1").arg(tabStops[position])));
            QVERIFY2(ReadWholeFile(kept) == keptBytes,
                     qPrintable(QString("%1 changed from %2").arg(kept.c_str()).arg(tabStops[position])));
        }
        CImageButton::SetUrlOpener(previousOpener);
    }

    // The question's every answer but Yes, by mouse or key, leaves the disk
    // byte for byte; Yes writes it.
    void onlyYesWrites_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("writes");
        using A = MessageBoxWatcher::QuestionAnswer;
        QTest::newRow("clickNo") << int(A::ClickNo) << false;
        QTest::newRow("enterOnTheDefault") << int(A::EnterKey) << false;
        QTest::newRow("spaceOnTheDefault") << int(A::SpaceKey) << false;
        QTest::newRow("escape") << int(A::EscapeKey) << false;
        QTest::newRow("clickYes") << int(A::ClickYes) << true;
    }

    void onlyYesWrites()
    {
        QFETCH(int, answer);
        QFETCH(bool, writes);
        const std::string image = m_drive->PathFor("other.img");
        const std::vector<std::uint8_t> bytes(kBytesPerDisk, 0x3C);
        WriteWholeFile(image, bytes);
        const std::vector<std::uint8_t> disk = ReadWholeFile(m_drive->drivePath());
        m_watcher->question = MessageBoxWatcher::QuestionAnswer(answer);
        RunProgram([&](CDiskImageDlg& dialog) {
            dialog.SetFileDialogRunner(
                [&](const FileDialogRequest&) { return FileDialogAnswer(image.c_str(), 0); });
            Press(Item(kIdBrowseOpen));
            QSignalSpy finished(&dialog, &CDiskImageDlg::jobFinished);
            Press(Item(kIdWrite));
            QTRY_VERIFY(!m_watcher->messages.isEmpty());
            QCOMPARE(m_watcher->messages[0], Confirmation(image));
            if (writes)
                QVERIFY(finished.wait(20000));
            QTest::qWait(100);
            QTRY_VERIFY(!dialog.IsJobAlive());
            QCOMPARE(TextOf(Item(kIdWrite)), QString("W&rite"));
            QCOMPARE(QApplication::activeModalWidget(), &dialog);
        });
        QCOMPARE(ReadWholeFile(m_drive->drivePath()), writes ? bytes : disk);
    }

    // After a write, and after a cancelled one, the focus is on Write, where
    // the next Enter asks again rather than writing.
    void afterAWriteEnterAsksAgain_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("written") << false;
        QTest::newRow("cancelled") << true;
    }

    void afterAWriteEnterAsksAgain()
    {
        QFETCH(bool, cancelled);
        const std::string image =
            cancelled ? MakeCompressedImage("again.cim") : m_drive->PathFor("again.img");
        if (!cancelled)
            WriteWholeFile(image, VirtualDrive::Pattern(kBytesPerDisk));
        RunProgram([&](CDiskImageDlg& dialog) {
            dialog.SetFileDialogRunner(
                [&](const FileDialogRequest&) { return FileDialogAnswer(image.c_str(), 0); });
            Press(Item(kIdBrowseOpen));
            auto* progress = qobject_cast<CShadedProgressCtrl*>(Item(kIdProgress));
            QTimer watch;
            connect(&watch, &QTimer::timeout, this, [&] {
                if (cancelled && progress->IsIndeterminate() && TextOf(Item(kIdWrite)) == "Cancel") {
                    watch.stop();
                    Press(Item(kIdWrite));
                }
            });
            watch.start(0);
            m_watcher->question = MessageBoxWatcher::QuestionAnswer::ClickYes;
            QSignalSpy finished(&dialog, &CDiskImageDlg::jobFinished);
            Press(Item(kIdWrite));
            QVERIFY(finished.wait(20000));
            QTRY_COMPARE(QApplication::activeModalWidget(), &dialog);
            QTRY_COMPARE(QApplication::focusWidget(), Item(kIdWrite));

            WriteWholeFile(m_drive->drivePath(), std::vector<std::uint8_t>(kBytesPerDisk, 0));
            m_watcher->messages.clear();
            m_watcher->question = MessageBoxWatcher::QuestionAnswer::EnterKey;
            Key(Qt::Key_Return);
            QTRY_COMPARE(m_watcher->messages, QStringList{Confirmation(image)});
            QTest::qWait(100);
            QVERIFY(!dialog.IsJobAlive());
        });
        QCOMPARE(ReadWholeFile(m_drive->drivePath()), std::vector<std::uint8_t>(kBytesPerDisk, 0));
    }

    // The Write group's verify box, checked by default: checked, a drive
    // that drops a sector's write (support/lying_drive.cpp, preloaded by the
    // ctest entry dialog_test_lying_drive) is caught and the sector named;
    // cleared with a click, the write is trusted and completes.
    void verifyBoxDecidesWhetherALyingDriveIsCaught_data()
    {
        QTest::addColumn<bool>("verify");
        QTest::newRow("checked") << true;
        QTest::newRow("clearedByAClick") << false;
    }

    void verifyBoxDecidesWhetherALyingDriveIsCaught()
    {
        QFETCH(bool, verify);
        if (!qgetenv("LD_PRELOAD").contains("lying_drive"))
            QSKIP("needs the lying drive preloaded (ctest dialog_test_lying_drive)");
        const std::string image = m_drive->PathFor("lied.img");
        const std::vector<std::uint8_t> bytes(kBytesPerDisk, 0xC3);
        WriteWholeFile(image, bytes);
        const std::vector<std::uint8_t> before = ReadWholeFile(m_drive->drivePath());
        constexpr int kDroppedSector = 100;  // cylinder 2, head 1, sector 11
        qputenv("MIRVEL_LYING_DRIVE", m_drive->drivePath().c_str());
        qputenv("MIRVEL_LYING_DRIVE_SECTOR", QByteArray::number(kDroppedSector));
        m_watcher->question = MessageBoxWatcher::QuestionAnswer::ClickYes;
        RunProgram([&](CDiskImageDlg& dialog) {
            auto* box = qobject_cast<QCheckBox*>(Item(kIdVerifyAfterWrite));
            QVERIFY(box->isVisible());
            QVERIFY(box->isChecked());
            if (!verify)
                Press(box);
            QCOMPARE(box->isChecked(), verify);
            dialog.SetFileDialogRunner(
                [&](const FileDialogRequest&) { return FileDialogAnswer(image.c_str(), 0); });
            Press(Item(kIdBrowseOpen));
            QSignalSpy finished(&dialog, &CDiskImageDlg::jobFinished);
            Press(Item(kIdWrite));
            QTRY_VERIFY(!box->isEnabled());
            QVERIFY(finished.wait(30000));
            QTRY_VERIFY(box->isEnabled());
            QCOMPARE(m_watcher->messages.size(), 2);
            QCOMPARE(m_watcher->messages[0], Confirmation(image));
            const QString ending = m_watcher->messages[1];
            if (verify) {
                QVERIFY2(ending.startsWith("Verify Failed|The disk does not hold the image: 1 of 2880 "
                                           "sectors differs from it"),
                         qPrintable(ending));
                QVERIFY2(ending.contains("100"), qPrintable(ending));
                QVERIFY2(!ending.contains("Image Writting Completed"), qPrintable(ending));
            } else {
                // Nothing was read back, so no hash of the disk is given.
                QCOMPARE(ending, QString("Done!|Image Writting Completed"));
            }
            ExpectIdle(dialog, JobKind::Write);
        });
        qunsetenv("MIRVEL_LYING_DRIVE");
        qunsetenv("MIRVEL_LYING_DRIVE_SECTOR");
        // The drive really dropped the sector: it holds what it held before.
        const std::vector<std::uint8_t> disk = ReadWholeFile(m_drive->drivePath());
        const auto sector = [](const std::vector<std::uint8_t>& all, int n) {
            return std::vector<std::uint8_t>(all.begin() + n * 512, all.begin() + (n + 1) * 512);
        };
        QVERIFY(sector(disk, kDroppedSector) == sector(before, kDroppedSector));
        QVERIFY(sector(disk, kDroppedSector + 1) == sector(bytes, kDroppedSector + 1));
    }

    // The verify choice is kept for the next start: cleared with its
    // mnemonic, it stays cleared after a restart, and the next write trusts
    // the drive; checked again with Space, it is checked after a restart.
    void verifyChoiceSurvivesARestart()
    {
        RunProgram([&](CDiskImageDlg& dialog) {
            auto* box = qobject_cast<QCheckBox*>(Item(kIdVerifyAfterWrite));
            QVERIFY(box->isChecked());
            QCOMPARE(dialog.m_bVerify, 1);
            Key(Qt::Key_E, Qt::AltModifier);
            QTRY_VERIFY(!box->isChecked());
            QCOMPARE(QApplication::focusWidget(), box);
            QCOMPARE(dialog.m_bVerify, 0);
            QCOMPARE(m_watcher->messages, QStringList());
        });
        RunProgram([&](CDiskImageDlg& dialog) {
            auto* box = qobject_cast<QCheckBox*>(Item(kIdVerifyAfterWrite));
            QVERIFY(!box->isChecked());
            QCOMPARE(dialog.m_bVerify, 0);
            while (QApplication::focusWidget() != box)
                Key(Qt::Key_Tab);
            Key(Qt::Key_Space);
            QTRY_VERIFY(box->isChecked());
            QCOMPARE(dialog.m_bVerify, 1);
        });
        RunProgram([&](CDiskImageDlg& dialog) {
            QVERIFY(qobject_cast<QCheckBox*>(Item(kIdVerifyAfterWrite))->isChecked());
            QCOMPARE(dialog.m_bVerify, 1);
        });
    }

    // The Browse dialogs as the toolkit shows them: each opens in the folder
    // of its field's image, proposing its name, or else where the last
    // image was chosen, else in the start directory; never in the folder
    // of the drive that "Other..." chose (/dev, or a file's folder), so a
    // bare name typed there lands beside the images.
    void browseOpensWhereTheImagesAreNeverInTheDrivesFolder()
    {
        const QString images = QString::fromStdString(m_drive->PathFor("images"));
        const QString drives = QString::fromStdString(m_drive->PathFor("drives"));
        QVERIFY(QDir().mkpath(images) && QDir().mkpath(drives));
        const QString otherDrive = drives + "/other.bin";
        WriteWholeFile(otherDrive.toStdString(), VirtualDrive::Pattern(kBytesPerDisk));
        qputenv("XDG_CONFIG_HOME", m_drive->PathFor("config").c_str());
        RunProgram([&](CDiskImageDlg& dialog) {
            QString openedIn;
            QString proposed;
            const auto answer = [&](const QString& typed) {
                AnswerToolkitFileDialog([&, typed](QFileDialog& files) {
                    openedIn = files.directory().absolutePath();
                    proposed = files.selectedFiles().value(0);
                    TypeIntoFileDialog(files, typed);
                });
            };
            answer(images + "/first.img");
            Press(Item(kIdBrowseSave));
            QCOMPARE(openedIn, QDir::currentPath());
            QCOMPARE(TextOf(Item(kIdSavePath)), images + "/first.img");

            answer(otherDrive);
            Key(Qt::Key_V, Qt::AltModifier);
            Key(Qt::Key_End);
            QTRY_COMPARE(QString::fromStdString(DrivePath()), otherDrive);
            QCOMPARE(openedIn, QString("/dev"));

            answer({});
            Press(Item(kIdBrowseSave));
            QCOMPARE(openedIn, images);
            QCOMPARE(proposed, images + "/first.img");
            QCOMPARE(TextOf(Item(kIdSavePath)), QString());

            answer("out2.cim");
            Press(Item(kIdBrowseSave));
            QCOMPARE(openedIn, images);
            QCOMPARE(TextOf(Item(kIdSavePath)), images + "/out2.cim");
            QCOMPARE(dialog.m_bCompressed, 1);
        });
    }

    // The Write group's Browse is the toolkit's open dialog: it lists every
    // image kind and all files, refuses a name that is not there (saying
    // so, and staying open), and takes an image of any name, which is
    // then written.
    void writeBrowseIsAnOpenDialogForEveryImageKind()
    {
        const std::string image = m_drive->PathFor("disk.vfd");
        std::vector<std::uint8_t> bytes = VirtualDrive::Pattern(kBytesPerDisk);
        for (auto& byte : bytes)
            byte ^= 0x77;
        WriteWholeFile(image, bytes);
        const QString missing = QString::fromStdString(m_drive->PathFor("missing.img"));
        m_watcher->question = MessageBoxWatcher::QuestionAnswer::ClickYes;
        RunProgram([&](CDiskImageDlg& dialog) {
            QStringList filters;
            bool openForm = false;
            bool stillOpenAfterTheMissingName = false;
            AnswerToolkitFileDialog([&](QFileDialog& files) {
                filters = files.nameFilters();
                openForm = files.acceptMode() == QFileDialog::AcceptOpen &&
                           files.fileMode() == QFileDialog::ExistingFile;
                TypeIntoFileDialog(files, missing);
                QTRY_VERIFY(!m_watcher->messages.isEmpty());
                stillOpenAfterTheMissingName = files.isVisible();
                TypeIntoFileDialog(files, QString::fromStdString(image));
            });
            Press(Item(kIdBrowseOpen));
            QVERIFY(openForm);
            QVERIFY2(!filters.isEmpty() && filters.last() == "All files (*)", qPrintable(filters.join(";;")));
            for (const char* kind : {"*.img", "*.ima", "*.vfd", "*.bin", "*.cim", "*.exe"})
                QVERIFY2(filters.first().contains(kind), kind);
            QVERIFY(stillOpenAfterTheMissingName);
            QCOMPARE(m_watcher->messages.size(), 1);
            QVERIFY2(m_watcher->messages[0].contains("missing.img") &&
                         m_watcher->messages[0].contains("not found"),
                     qPrintable(m_watcher->messages[0]));
            QCOMPARE(TextOf(Item(kIdOpenPath)), QString::fromStdString(image));

            m_watcher->messages.clear();
            QSignalSpy finished(&dialog, &CDiskImageDlg::jobFinished);
            Press(Item(kIdWrite));
            QVERIFY(finished.wait(20000));
            QCOMPARE(m_watcher->messages, (QStringList{Confirmation(image), "Done!|Image Writting Completed"}));
        });
        QCOMPARE(ReadWholeFile(m_drive->drivePath()), bytes);
    }

    // An image that went away after it was chosen: Write says so and does
    // not ask whether to replace the disk, which stays as it was.
    void writeOfAMissingImageSaysSoBeforeAsking()
    {
        const std::string image = m_drive->PathFor("gone.img");
        WriteWholeFile(image, std::vector<std::uint8_t>(kBytesPerDisk, 0x3C));
        const std::vector<std::uint8_t> disk = ReadWholeFile(m_drive->drivePath());
        m_watcher->question = MessageBoxWatcher::QuestionAnswer::ClickYes;
        RunProgram([&](CDiskImageDlg& dialog) {
            dialog.SetFileDialogRunner(
                [&](const FileDialogRequest&) { return FileDialogAnswer(image.c_str(), 0); });
            Press(Item(kIdBrowseOpen));
            std::filesystem::remove(image);
            Press(Item(kIdWrite));
            QTRY_VERIFY(!m_watcher->messages.isEmpty());
            QTest::qWait(100);
            QCOMPARE(m_watcher->messages,
                     QStringList{QString::fromStdString("Unable to open|Invalid Image File Please Make sure "
                                                        "file is valid!!!\n" + image +
                                                        ": No such file or directory.")});
            QVERIFY(!dialog.IsJobAlive());
            QCOMPARE(QApplication::focusWidget(), Item(kIdWrite));
        });
        QCOMPARE(ReadWholeFile(m_drive->drivePath()), disk);
    }

    // A second Start over the image of the first asks before replacing it,
    // with No as the default answer: every answer but Yes, by mouse or key,
    // keeps the file byte for byte; Yes replaces it with the disk.
    void startOverAnExistingImageAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaces");
        using A = MessageBoxWatcher::QuestionAnswer;
        QTest::newRow("clickNo") << int(A::ClickNo) << false;
        QTest::newRow("enterOnTheDefault") << int(A::EnterKey) << false;
        QTest::newRow("spaceOnTheDefault") << int(A::SpaceKey) << false;
        QTest::newRow("escape") << int(A::EscapeKey) << false;
        QTest::newRow("clickYes") << int(A::ClickYes) << true;
    }

    void startOverAnExistingImageAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, replaces);
        const std::string image = m_drive->PathFor("again.img");
        const std::vector<std::uint8_t> earlier(kBytesPerDisk, 0x5A);
        RunProgram([&](CDiskImageDlg& dialog) {
            ChooseSavePath(dialog, "again.img");
            QSignalSpy finished(&dialog, &CDiskImageDlg::jobFinished);
            Press(Item(kIdStart));
            QVERIFY(finished.wait(20000));
            QCOMPARE(m_watcher->messages, QStringList{QString("Done|") + kReadDone});
            WriteWholeFile(image, earlier);

            m_watcher->messages.clear();
            m_watcher->question = MessageBoxWatcher::QuestionAnswer(answer);
            bool noByDefault = false;
            m_watcher->onShown = [&](const QString&, QMessageBox& box) {
                noByDefault = box.defaultButton() == box.button(QMessageBox::No) &&
                              box.escapeButton() == box.button(QMessageBox::No) &&
                              QApplication::focusWidget() == box.button(QMessageBox::No);
            };
            // The keyboard is back on Start once the box has gone.
            QTRY_COMPARE(QGuiApplication::focusWindow(), dialog.windowHandle());
            QTRY_COMPARE(QApplication::focusWidget(), Item(kIdStart));
            Key(Qt::Key_Space);
            QTRY_VERIFY(!m_watcher->messages.isEmpty());
            QCOMPARE(m_watcher->messages[0], Replacement(image));
            QVERIFY(noByDefault);
            m_watcher->onShown = nullptr;
            if (replaces)
                QVERIFY(finished.wait(20000));
            QTest::qWait(100);
            QTRY_VERIFY(!dialog.IsJobAlive());
            QCOMPARE(m_watcher->messages.size(), replaces ? 2 : 1);
            QCOMPARE(TextOf(Item(kIdStart)), QString("&Start"));
            QCOMPARE(QApplication::focusWidget(), Item(kIdStart));
        });
        QCOMPARE(ReadWholeFile(image), replaces ? VirtualDrive::Pattern(kBytesPerDisk) : earlier);
    }

    // While a job runs, the keyboard rests on its Cancel, however the job
    // was started: a real Space from the keyboard cancels it and opens no
    // web page.  For a write of a compressed image the keyboard comes back
    // to Write after the unpacking, which disables it; a rescue's window
    // has the keyboard, on its Stop, and the dialog's own focus is on
    // Start; once stopped, the window's keyboard is on Resume.
    void theKeyboardRestsOnCancelDuringAJob_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<int>("job");
        QTest::addColumn<QString>("how");
        QTest::newRow("readByMouse") << "read.img" << int(kIdStart) << "mouse";
        QTest::newRow("readBySpaceOnStart") << "read.img" << int(kIdStart) << "space";
        QTest::newRow("readByAltSFromBrowse") << "read.img" << int(kIdStart) << "alt";
        QTest::newRow("readByAltSFromTheVerifyBox") << "read.img" << int(kIdStart) << "altFromVerify";
        QTest::newRow("writeByMouse") << "source.img" << int(kIdWrite) << "mouse";
        QTest::newRow("writeOfAPackedImageBySpace") << "source.cim" << int(kIdWrite) << "space";
        QTest::newRow("rescueByAltU") << "rescue.img" << int(kIdRescue) << "alt";
    }

    void theKeyboardRestsOnCancelDuringAJob()
    {
        QFETCH(QString, image);
        QFETCH(int, job);
        QFETCH(QString, how);
        const std::string path = m_drive->PathFor(image.toStdString());
        if (image == "source.cim")
            MakeCompressedImage("source.cim");
        else if (job == kIdWrite)
            WriteWholeFile(path, std::vector<std::uint8_t>(kBytesPerDisk, 0x3C));
        int pagesOpened = 0;
        const CImageButton::UrlOpener previousOpener = CImageButton::SetUrlOpener([&](const QUrl&) {
            ++pagesOpened;
            return true;
        });
        m_watcher->question = MessageBoxWatcher::QuestionAnswer::ClickYes;
        RunProgram([&](CDiskImageDlg& dialog) {
            dialog.SetFileDialogRunner(
                [&](const FileDialogRequest&) { return FileDialogAnswer(path.c_str(), 0); });
            const int browse = job == kIdWrite ? kIdBrowseOpen : kIdBrowseSave;
            Press(Item(browse));
            QTRY_COMPARE(QApplication::focusWidget(), Item(browse));
            QWidget* focusMidJob = nullptr;
            QWidget* dialogFocusMidJob = nullptr;
            bool cancelled = false;
            connect(&dialog, &QWidget::windowTitleChanged, this, [&](const QString& title) {
                if (cancelled || !title.endsWith(" 10%"))
                    return;
                cancelled = true;
                focusMidJob = QApplication::focusWidget();
                dialogFocusMidJob = dialog.focusWidget();
                Key(Qt::Key_Space);
            });
            QSignalSpy finished(&dialog, &CDiskImageDlg::jobFinished);
            const int startKey = job == kIdRescue ? Qt::Key_U : Qt::Key_S;
            if (how == "mouse") {
                Press(Item(job));
            } else if (how == "space") {
                while (QApplication::focusWidget() != Item(job))
                    Key(Qt::Key_Tab);
                Key(Qt::Key_Space);
            } else {
                if (how == "altFromVerify") {
                    while (QApplication::focusWidget() != Item(kIdVerifyAfterWrite))
                        Key(Qt::Key_Tab);
                }
                Key(Qt::Key(startKey), Qt::AltModifier);
            }
            QVERIFY(finished.wait(30000));
            QVERIFY(cancelled);
            if (job == kIdRescue) {
                QVERIFY(dialog.RescueWindow() != nullptr);
                QCOMPARE(focusMidJob, static_cast<QWidget*>(dialog.RescueWindow()->CloseButton()));
                QCOMPARE(dialogFocusMidJob, Item(kIdStart));
                // Stopped with most of the disk not yet read: the keyboard
                // is on Resume, as in the Win32 window.
                QTRY_COMPARE(QApplication::focusWidget(),
                             static_cast<QWidget*>(dialog.RescueWindow()->ResumeButton()));
            } else {
                QCOMPARE(focusMidJob, Item(job));
            }
            QVERIFY2(m_watcher->messages.contains(job == kIdWrite ? "Stopped|Image Writting cancled by user"
                                                                  : "Alert!|Operation Cancelled."),
                     qPrintable(m_watcher->messages.join("; ")));
            QCOMPARE(pagesOpened, 0);
        });
        CImageButton::SetUrlOpener(previousOpener);
    }

    // The path fields take no typing and look so: drawn on the dialog's
    // face, not on the white of a field one types into; Enter there, where
    // a dialog would press its default button, Done, keeps the program
    // open, and Escape still closes it.
    void pathFieldsLookReadOnlyAndEnterThereKeepsTheDialog()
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

    // The image buttons draw a dotted focus rectangle inside their edge when
    // the keyboard is on them, at whatever scale the screen has (the test
    // runs at several): checked on the pixels of the button with and
    // without the focus.
    void imageButtonsShowTheFocus()
    {
        RunProgram([&](CDiskImageDlg&) {
            for (int id : {kIdStart, kIdWrite, kIdHomepage}) {
                QWidget* button = Item(id);
                while (QApplication::focusWidget() != button)
                    Key(Qt::Key_Tab);
                QTest::qWait(20);
                const QImage focused = PictureOf(button);
                Key(Qt::Key_Tab);
                QTRY_VERIFY(QApplication::focusWidget() != button);
                QTest::qWait(20);
                const QImage unfocused = PictureOf(button);
                QCOMPARE(focused.size(), unfocused.size());
                const qreal scale = focused.devicePixelRatio();
                const int inset = 3;
                const int w = button->width();
                const int h = button->height();
                // The rectangle's four sides differ in about every second
                // pixel; a line just outside it does not change.
                const auto changedAlongRow = [&](int y, int x0, int x1) {
                    return ChangedShare(focused, unfocused, scale, x0, x1, y, true);
                };
                const auto changedAlongColumn = [&](int x, int y0, int y1) {
                    return ChangedShare(focused, unfocused, scale, y0, y1, x, false);
                };
                const QString what = QString("button %1 at scale %2").arg(id).arg(scale);
                QVERIFY2(changedAlongRow(inset, inset, w - inset - 1) > 0.4, qPrintable(what));
                QVERIFY2(changedAlongRow(h - inset - 1, inset, w - inset - 1) > 0.4, qPrintable(what));
                QVERIFY2(changedAlongColumn(inset, inset, h - inset - 1) > 0.4, qPrintable(what));
                QVERIFY2(changedAlongColumn(w - inset - 1, inset, h - inset - 1) > 0.4, qPrintable(what));
                QVERIFY2(changedAlongRow(1, inset, w - inset - 1) < 0.1, qPrintable(what));
            }
        });
    }

    // The push buttons show the keyboard as the image buttons do, with a
    // dotted rectangle inside their edge, at every scale: Done with the
    // keyboard is told apart from Done as the default button while the
    // keyboard is on a field, where the style draws both alike.
    void pushButtonsShowTheFocus()
    {
        RunProgram([&](CDiskImageDlg&) {
            for (int id : {kIdBrowseSave, kIdBrowseOpen, kIdOk, kIdRescue}) {
                QWidget* button = Item(id);
                while (QApplication::focusWidget() != button)
                    Key(Qt::Key_Tab);
                QTest::qWait(20);
                const QImage focused = PictureOf(button);
                // To the next field, whence Enter presses Done as it would
                // with the keyboard on it.
                while (qobject_cast<QLineEdit*>(QApplication::focusWidget()) == nullptr)
                    Key(Qt::Key_Tab);
                QTest::qWait(20);
                const QImage unfocused = PictureOf(button);
                QCOMPARE(focused.size(), unfocused.size());
                const qreal scale = focused.devicePixelRatio();
                const int inset = 3;
                const int w = button->width();
                const int h = button->height();
                const QString what = QString("button %1 at scale %2").arg(id).arg(scale);
                QVERIFY2(ChangedShare(focused, unfocused, scale, inset, w - inset - 1, inset, true) > 0.4,
                         qPrintable(what));
                QVERIFY2(ChangedShare(focused, unfocused, scale, inset, w - inset - 1, h - inset - 1, true) > 0.4,
                         qPrintable(what));
                QVERIFY2(ChangedShare(focused, unfocused, scale, inset, h - inset - 1, inset, false) > 0.4,
                         qPrintable(what));
                QVERIFY2(ChangedShare(focused, unfocused, scale, inset, h - inset - 1, w - inset - 1, false) > 0.4,
                         qPrintable(what));
            }
        });
    }

private:
    // The share of logical pixels from..to along a row (or a column) at
    // logical place `at` whose device pixels differ between the two
    // pictures.
    static double ChangedShare(const QImage& a, const QImage& b, qreal scale, int from, int to, int at,
                               bool alongRow)
    {
        int changed = 0;
        for (int i = from; i <= to; ++i) {
            // The device pixel in the middle of the logical one.
            const int x = int(((alongRow ? i : at) + 0.5) * scale);
            const int y = int(((alongRow ? at : i) + 0.5) * scale);
            changed += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
        return double(changed) / (to - from + 1);
    }

    // Starts the program as main does, on the fixture's drive unless the
    // arguments name another; once its dialog is up runs script, then closes
    // whatever is still open, so that a failed check cannot leave the
    // program running.  A program that froze leaves exec() running and the
    // test ends by its time limit.
    void RunProgram(const std::function<void(CDiskImageDlg&)>& script, QStringList arguments = {},
                    bool withDrive = true)
    {
        if (withDrive && !arguments.contains("--drive"))
            arguments << "--drive" << QString::fromStdString(m_drive->drivePath());
        QTimer::singleShot(0, this, [&] {
            struct CloseAtEnd {
                ~CloseAtEnd() { CloseWhatIsStillOpen(); }
            } closeAtEnd;
            QTRY_VERIFY(qobject_cast<CDiskImageDlg*>(QApplication::activeModalWidget()) != nullptr);
            auto* dialog = qobject_cast<CDiskImageDlg*>(QApplication::activeModalWidget());
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            connect(dialog, &QDialog::finished, this, [this](int result) { m_closedWith = result; });
            m_dialog = dialog;
            script(*dialog);
        });
        m_app.InitInstance(QStringList{"mirvel"} + arguments);
        m_dialog = nullptr;
    }

    static void CloseWhatIsStillOpen()
    {
        for (int round = 0; round < 1000; ++round) {
            CDiskImageDlg* dialog = nullptr;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                    box->done(QMessageBox::Ok);
                if (auto* files = qobject_cast<QFileDialog*>(widget); files && files->isVisible())
                    files->reject();
                if (auto* found = qobject_cast<CDiskImageDlg*>(widget); found && found->isVisible())
                    dialog = found;
            }
            if (dialog == nullptr)
                return;
            dialog->reject();
            QTest::qWait(20);
        }
    }

    // Every cell of the picture has the colour of its sector's state in
    // the map, the rescue over.
    static void ExpectPictureShowsTheMap(CDiskMapCtrl& picture, const RescueMap& map)
    {
        QTRY_VERIFY(!picture.Map().HasDirtyCells());
        const QImage shown = picture.grab().toImage();
        for (int n = 0; n < map.Sectors(); ++n) {
            const Rect cell = picture.Painter().CellRect(n);
            const ColorRef color = FromQColor(
                shown.pixelColor((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
            QCOMPARE(color, picture.Painter().ColorOf(CellStateOf(map.State(n), true)));
        }
    }

    QWidget* Item(int id) const { return m_dialog->GetDlgItem(id); }

    // Once the toolkit's file dialog is up (with the keyboard), runs act on
    // it; the Browse or "Other..." that opens it returns only after it has
    // closed.
    void AnswerToolkitFileDialog(std::function<void(QFileDialog&)> act)
    {
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this, poll, act = std::move(act)] {
            auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (files == nullptr || !files->isVisible() || QGuiApplication::focusWindow() != files->windowHandle())
                return;
            poll->stop();
            poll->deleteLater();
            act(*files);
        });
        poll->start(10);
    }

    // Puts name in the file dialog's name field and presses Enter, as a
    // person types it; an empty name is Escape, cancelling the dialog.  The
    // keyboard goes to the dialog first, as a click on it would take it
    // there: not every window system gives it back after a box.
    static void TypeIntoFileDialog(QFileDialog& files, const QString& name)
    {
        files.activateWindow();
        QTRY_COMPARE(QGuiApplication::focusWindow(), files.windowHandle());
        if (name.isEmpty()) {
            Key(Qt::Key_Escape);
            return;
        }
        auto* field = files.findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(field != nullptr);
        // Set in one go: typed a letter at a time, the name would open the
        // completion list, which takes the Enter that follows.
        field->setText(name);
        field->setFocus();
        Key(Qt::Key_Return);
    }

    // The question before a write of image onto drive (the fixture's drive
    // unless named), as the watcher records it.
    QString Confirmation(const std::string& image, const std::string& drive = {}) const
    {
        return QString(kConfirmWriteCaption) + "|" +
               QString::fromStdString(
                   ConfirmWriteText(image, drive.empty() ? m_drive->drivePath() : drive));
    }

    // The question before a read replaces the file at image.
    QString Replacement(const std::string& image) const
    {
        return QString(kConfirmReplaceCaption) + "|" +
               QString::fromStdString(ConfirmReplaceText(image, m_drive->drivePath()));
    }

    void ChooseSavePath(CDiskImageDlg& dialog, const std::string& name)
    {
        const QString path = m_drive->PathFor(name).c_str();
        dialog.SetFileDialogRunner([path](const FileDialogRequest&) { return FileDialogAnswer(path, 0); });
        Press(Item(kIdBrowseSave));
        QCOMPARE(TextOf(Item(kIdSavePath)), path);
    }

    // A compressed image of the fixture's drive, made by the program's own
    // read.
    std::string MakeCompressedImage(const std::string& name)
    {
        RunProgram([&](CDiskImageDlg& dialog) {
            ChooseSavePath(dialog, name);
            QSignalSpy finished(&dialog, &CDiskImageDlg::jobFinished);
            Press(Item(kIdStart));
            QVERIFY(finished.wait(30000));
        });
        m_watcher->messages.clear();
        return m_drive->PathFor(name);
    }

    // Writes image onto a blank drive through the dialog and compares.
    void WriteBackAndCompare(const std::string& image)
    {
        WriteWholeFile(m_drive->drivePath(), std::vector<std::uint8_t>(kBytesPerDisk, 0));
        m_watcher->messages.clear();
        RunProgram([&](CDiskImageDlg& dialog) {
            dialog.SetFileDialogRunner(
                [&](const FileDialogRequest&) { return FileDialogAnswer(image.c_str(), 1); });
            Press(Item(kIdBrowseOpen));
            m_watcher->question = MessageBoxWatcher::QuestionAnswer::ClickYes;
            QSignalSpy finished(&dialog, &CDiskImageDlg::jobFinished);
            Press(Item(kIdWrite));
            QVERIFY(finished.wait(30000));
            QCOMPARE(m_watcher->messages,
                     (QStringList{Confirmation(image), "Done!|Image Writting Completed"}));
        });
        QCOMPARE(ReadWholeFile(m_drive->drivePath()), VirtualDrive::Pattern(kBytesPerDisk));
    }

    // The jobs' private working area (under TMPDIR, the fixture's directory)
    // holds nothing once they have ended.
    bool NoJobLeftovers() const
    {
        const std::filesystem::path area = m_drive->PathFor("mirvel-" + std::to_string(getuid()));
        return !std::filesystem::exists(area) || std::filesystem::is_empty(area);
    }

    void ExpectIdle(CDiskImageDlg& dialog, JobKind kind)
    {
        QVERIFY(!dialog.IsJobAlive());
        QCOMPARE(dialog.m_bRunning.load(), 0);
        QVERIFY(LockSetIs(dialog, kind, true));
        QCOMPARE(TextOf(Item(kIdStart)), QString("&Start"));
        QCOMPARE(TextOf(Item(kIdWrite)), QString("W&rite"));
        QCOMPARE(qobject_cast<QProgressBar*>(Item(kIdProgress))->value(), 0);
    }

    CDiskImageApp& m_app;
    const QString m_startDir = QDir::currentPath();
    const QByteArray m_configHome = qgetenv("XDG_CONFIG_HOME");
    std::unique_ptr<VirtualDrive> m_drive;
    std::unique_ptr<MessageBoxWatcher> m_watcher;
    CDiskImageDlg* m_dialog = nullptr;
    std::optional<int> m_closedWith;
};

int main(int argc, char** argv)
{
    CDiskImageApp app(argc, argv);
    DialogTest test(app);
    return QTest::qExec(&test, argc, argv);
}

#include "dialog_test.moc"
