// The rescue window driven as a person drives it: it follows a rescue
// that runs on another thread, Stop and Close by key and mouse, the report
// at the end with Resume, and a map that exists opened to look at.
#include "qt/rescue_dlg.h"
#include "qt/controls/disk_map_ctrl.h"
#include "qt/controls/qt_bridge.h"
#include "jobs/rescue_job.h"
#include "rescue/map_file.h"
#include "tests/support/fat_test_disk.h"
#include "tests/support/recording_context.h"
#include "tests/support/virtual_drive.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <thread>

namespace {
const DiskGeometry kHighDensity(80, 2, 18);
constexpr int kSectors = 2880;

ColorRef ShownColor(CDiskMapCtrl& map, int sector)
{
    const QImage picture = map.grab().toImage();
    const Rect cell = map.Painter().CellRect(sector);
    return FromQColor(picture.pixelColor((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
}

// The colour shown at a point of the map's own (unscaled) coordinates, at
// any scale factor.
ColorRef PixelAt(CDiskMapCtrl& map, int x, int y)
{
    const QImage picture = map.grab().toImage();
    const qreal scale = picture.devicePixelRatio();
    return FromQColor(picture.pixelColor(qRound(x * scale), qRound(y * scale)));
}

ColorRef ColorOf(CDiskMapCtrl& map, CellState state)
{
    return map.Painter().ColorOf(state);
}

void WriteMap(const std::string& path, const RescueMap& map)
{
    std::string error;
    QVERIFY2(WriteMapFile(path, map, {"mirvel-cli read --rescue disk.img", "2026-12-17 09:00:00"}, error),
             error.c_str());
}

RescueMap FinishedBut(std::initializer_list<int> bad, RescuePhase phase)
{
    RescueMap map(kSectors);
    for (int n = 0; n < kSectors; ++n)
        map.SetState(n, SectorState::Finished);
    for (const int n : bad)
        map.SetState(n, SectorState::Bad);
    map.SetPosition(phase, 1, 0);
    return map;
}
// A key as the window system delivers it, to the window with the keyboard.
void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindow* focused = QGuiApplication::focusWindow();
    QVERIFY2(focused != nullptr, "no window has the keyboard");
    QTest::keyClick(focused, key, modifiers);
}
}  // namespace

class RescueDlgTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_fixture = std::make_unique<VirtualDrive>();
        m_image = m_fixture->PathFor("disk.img");
        m_dialog = std::make_unique<CRescueDlg>();
        m_dialog->resize(900, 520);
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
        m_dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    }

    void cleanup()
    {
        m_dialog.reset();
        m_fixture.reset();
    }

    // A job thread changes the map while the window's thread keeps
    // answering: the picture follows, and the end shows the files' report.
    void followsARescueOnAnotherThread()
    {
        RescueMap map(kSectors);
        map.SetListener(&m_dialog->Start(m_image, "", kHighDensity, map));
        QCOMPARE(m_dialog->windowTitle(), QString("Rescue - disk.img"));
        QCOMPARE(m_dialog->CloseButton()->text(), QString("&Stop"));
        QVERIFY(!m_dialog->ResumeButton()->isEnabled());
        std::atomic<int> tracksDone{0};
        std::atomic<bool> goOn{true};
        std::thread job([&] {
            for (int track = 0; track < 160 && goOn; ++track) {
                map.SetPosition(RescuePhase::Copying, 1, track * 18);
                for (int n = track * 18; n < (track + 1) * 18; ++n)
                    map.SetState(n, track == 40 ? SectorState::NonTrimmed : SectorState::Finished);
                tracksDone = track + 1;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        CDiskMapCtrl& picture = *m_dialog->Map();
        QTRY_COMPARE(ShownColor(picture, 0), ColorOf(picture, CellState::Read));
        job.join();
        map.SetListener(nullptr);
        QTRY_COMPARE(ShownColor(picture, 40 * 18), ColorOf(picture, CellState::Failed));
        QTRY_COMPARE(ShownColor(picture, 2879), ColorOf(picture, CellState::Read));
        QVERIFY(m_dialog->StatusText().contains("2862 of 2880 sectors rescued"));

        // The job saved image and map and ended.
        WriteWholeFile(m_image, FatTestDisk());
        WriteMap(m_image + ".map", FinishedBut({kReadmeLastSector, 40 * 18}, RescuePhase::Finished));
        m_dialog->Ended(true, "Rescued 2,878 of 2,880 sectors in 48 s.\nMap: " + m_image + ".map\n");
        QTRY_COMPARE(ShownColor(picture, kReadmeLastSector), ColorOf(picture, CellState::Unreadable));
        QCOMPARE(ShownColor(picture, 40 * 18), ColorOf(picture, CellState::Unreadable));
        QCOMPARE(ShownColor(picture, 40 * 18 + 1), ColorOf(picture, CellState::Read));
        QVERIFY(m_dialog->ReportText().startsWith("Rescued 2,878 of 2,880 sectors in 48 s."));
        QVERIFY(m_dialog->ReportText().contains(QString::fromStdString("Map: " + m_image + ".map")));
        QCOMPARE(m_dialog->CloseButton()->text(), QString("&Close"));
        QVERIFY(m_dialog->ResumeButton()->isEnabled());

        // The mouse on a damaged sector names its file.
        QSignalSpy hovered(&picture, &CDiskMapCtrl::hoveredSectorChanged);
        const Rect cell = picture.Painter().CellRect(kReadmeLastSector);
        QTest::mouseMove(&picture, QPoint(cell.left + 1, cell.top + 1));
        QTRY_VERIFY(!hovered.isEmpty());
        QCOMPARE(hovered.last().at(1).toString(),
                 QString("Sector 34: cylinder 0, head 1, sector 17 (bad: unreadable) - /README.TXT"));
    }

    // A real rescue of a damaged stand-in drive (the bad drive library is
    // preloaded by the test's environment) into the window: every cell at
    // the end shows what the map file says.
    void aRescueOfADamagedDriveShowsWhatItsMapSays()
    {
        QVERIFY2(qEnvironmentVariable("LD_PRELOAD").contains("bad_drive"),
                 "run with the bad drive library preloaded");
        qputenv("MIRVEL_BAD_DRIVE", m_fixture->drivePath().c_str());
        qputenv("MIRVEL_BAD_SECTORS", "100,2000,2001");
        qputenv("MIRVEL_FLAKY_SECTORS", "500:1");
        RecordingContext context;
        context.m_drive = m_fixture->Name();
        context.Launch(JobKind::Read);
        context.m_strSavePath = m_image;
        RescueRequest request;
        request.retries = 1;
        request.listener = &m_dialog->StartLive(m_image, "");
        RescueResult result;
        std::atomic<bool> done{false};
        std::thread job([&] {
            result = RunRescueJob(context, request);
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 60000);
        job.join();
        m_dialog->Ended(result.outcome == JobOutcome::Succeeded, result.report);
        qunsetenv("MIRVEL_BAD_DRIVE");

        RescueMap map(kSectors);
        std::string error;
        QCOMPARE(ReadMapFile(m_image + ".map", map, error), MapReadResult::Read);
        QCOMPARE(map.SectorsIn(SectorState::Bad), (std::vector<int>{100, 2000, 2001}));
        CDiskMapCtrl& picture = *m_dialog->Map();
        QTRY_VERIFY(!picture.Map().HasDirtyCells());
        const QImage shown = picture.grab().toImage();
        for (int n = 0; n < kSectors; ++n) {
            const Rect cell = picture.Painter().CellRect(n);
            const ColorRef color = FromQColor(
                shown.pixelColor((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
            QCOMPARE(color, ColorOf(picture, CellStateOf(map.State(n), true)));
        }
        QVERIFY(m_dialog->ReportText().contains("sector 2001 (cylinder 55, head 1, sector 4)"));
        QVERIFY(m_dialog->ReportText().contains(QString::fromStdString("Map: " + m_image + ".map")));
        QVERIFY(m_dialog->ResumeButton()->isEnabled());
    }

    void stopByKeyboardKeepsTheWindowUntilTheEnd()
    {
        RescueMap map(kSectors);
        m_dialog->Start(m_image, "", kHighDensity, map);
        QSignalSpy stop(m_dialog.get(), &CRescueDlg::stopRequested);
        Key(Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(stop.count(), 1);
        QVERIFY(m_dialog->isVisible());
        QVERIFY(!m_dialog->CloseButton()->isEnabled());
        m_dialog->Ended(false, "");
        QVERIFY(m_dialog->CloseButton()->isEnabled());
        Key(Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(!m_dialog->isVisible());
        QCOMPARE(stop.count(), 1);
    }

    void closingDuringARescueStopsIt()
    {
        RescueMap map(kSectors);
        m_dialog->Start(m_image, "", kHighDensity, map);
        QSignalSpy stop(m_dialog.get(), &CRescueDlg::stopRequested);
        Key(Qt::Key_Escape);
        QCOMPARE(stop.count(), 1);
        QTRY_VERIFY(!m_dialog->isVisible());
    }

    void anExistingMapOpensAndResumes()
    {
        WriteWholeFile(m_image, FatTestDisk());
        WriteMap(m_image + ".map", FinishedBut({500, 501}, RescuePhase::Retrying));
        std::string error;
        QVERIFY2(m_dialog->OpenMap(m_image, "", error), error.c_str());
        CDiskMapCtrl& picture = *m_dialog->Map();
        QCOMPARE(m_dialog->windowTitle(), QString("Rescue map - disk.img"));
        QCOMPARE(ShownColor(picture, 500), ColorOf(picture, CellState::Failed));
        QCOMPARE(ShownColor(picture, 499), ColorOf(picture, CellState::Read));
        QCOMPARE(m_dialog->StatusText(), QString("2878 of 2880 sectors rescued, 2 not"));
        QVERIFY(m_dialog->ReportText().contains("sector 500 (cylinder 13, head 1, sector 15)"));

        QSignalSpy resume(m_dialog.get(), &CRescueDlg::resumeRequested);
        QTest::mouseClick(m_dialog->ResumeButton(), Qt::LeftButton);
        QCOMPARE(resume.count(), 1);
        QCOMPARE(resume.last().at(0).toString(), QString::fromStdString(m_image));
        QCOMPARE(resume.last().at(1).toString(), QString::fromStdString(m_image + ".map"));
    }

    // A rescue stopped after its first track: the window's report keeps
    // what was never tried apart from what could not be read, and wraps.
    void aStoppedRescueKeepsNotTriedApart()
    {
        OpenStoppedRescue();
        const QString report = m_dialog->ReportText();
        QVERIFY2(report.contains("1 unreadable, 2844 not tried (the rescue stopped before them)"),
                 qPrintable(report));
        QVERIFY2(report.contains("damaged file /README.TXT (1 of 2 sectors unreadable)"), qPrintable(report));
        QVERIFY2(report.contains("Not tried:\n  sectors 36 to 2879"), qPrintable(report));
        auto* text = m_dialog->findChild<QPlainTextEdit*>();
        QVERIFY(text != nullptr);
        QCOMPARE(text->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(text->horizontalScrollBar()->maximum(), 0);
    }

    // Tab reaches the map; the arrow keys move its focus cell, framed, and
    // the status line names the sector, its place and its state.
    void theKeyboardReachesTheMapAndMovesItsFocusCell()
    {
        OpenStoppedRescue();
        CDiskMapCtrl& picture = *m_dialog->Map();
        m_dialog->CloseButton()->setFocus();
        for (int tab = 0; tab < 6 && QApplication::focusWidget() != &picture; ++tab)
            Key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &picture);
        // The first arrow key picks the first sector.
        Key(Qt::Key_Right);
        QCOMPARE(picture.FocusedSector(), 0);
        Key(Qt::Key_Right);
        Key(Qt::Key_Down);
        QCOMPARE(picture.FocusedSector(), 37);
        QCOMPARE(m_dialog->SectorText(), QString("Sector 37: cylinder 1, head 0, sector 2 (not tried)"));
        Key(Qt::Key_Up);
        Key(Qt::Key_End);
        QCOMPARE(picture.FocusedSector(), 35);
        QCOMPARE(m_dialog->SectorText(), QString("Sector 35: cylinder 0, head 1, sector 18 (rescued)"));
        for (int n = 35; n > kReadmeLastSector; --n)
            Key(Qt::Key_Left);
        // Bad in a rescue that stopped before its retries: to be retried.
        QCOMPARE(m_dialog->SectorText(),
                 QString("Sector 34: cylinder 0, head 1, sector 17 (a read failed, to be retried) - /README.TXT"));

        // Framed on its grid line, in the text colour; the cell left
        // behind has its grid line again.
        const DiskMapColors& colors = picture.Painter().Colors();
        const Rect cell = picture.Painter().CellRect(kReadmeLastSector);
        const Rect left = picture.Painter().CellRect(35);
        QTRY_COMPARE(PixelAt(picture, cell.left - 1, cell.top - 1), colors.text);
        QCOMPARE(PixelAt(picture, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2),
                 ColorOf(picture, CellState::Failed));
        QCOMPARE(PixelAt(picture, left.right, left.top - 1), colors.grid);
        QCOMPARE(PixelAt(picture, left.left, left.top), ColorOf(picture, CellState::Read));
    }

    // The window as the program makes it, not resized by the test: it and
    // its frame fit the screen's free area, at any QT_SCALE_FACTOR.
    void fitsTheScreen()
    {
        m_dialog.reset();
        m_dialog = std::make_unique<CRescueDlg>();
        OpenStoppedRescue();
        const QRect room = m_dialog->screen()->availableGeometry();
        QVERIFY2(m_dialog->frameGeometry().width() <= room.width() &&
                     m_dialog->frameGeometry().height() <= room.height(),
                 qPrintable(QString("%1x%2 in %3x%4")
                                .arg(m_dialog->frameGeometry().width())
                                .arg(m_dialog->frameGeometry().height())
                                .arg(room.width())
                                .arg(room.height())));
        QVERIFY(m_dialog->minimumSizeHint().width() <= room.width());
        QVERIFY(m_dialog->minimumSizeHint().height() <= room.height());
        // The buttons are inside the window.
        QVERIFY(m_dialog->rect().contains(m_dialog->CloseButton()->geometry()));
    }

    void aMapThatDoesNotFitIsRefusedWithItsReason()
    {
        WriteWholeFile(m_image, FatTestDisk());
        std::string error;
        QVERIFY(!m_dialog->OpenMap(m_image, "", error));
        QVERIFY(QString::fromStdString(error).contains("disk.img.map"));
        QVERIFY(!m_dialog->ResumeButton()->isEnabled());
    }

private:
    // Shows the image and map of a rescue stopped after its first two
    // tracks, sector 34 (in /README.TXT) unreadable.
    void OpenStoppedRescue()
    {
        WriteWholeFile(m_image, FatTestDisk());
        RescueMap map(kSectors);
        for (int n = 0; n < 36; ++n)
            map.SetState(n, n == kReadmeLastSector ? SectorState::Bad : SectorState::Finished);
        map.SetPosition(RescuePhase::Copying, 1, 36);
        WriteMap(m_image + ".map", map);
        std::string error;
        QVERIFY2(m_dialog->OpenMap(m_image, "", error), error.c_str());
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
        m_dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    }

    std::unique_ptr<VirtualDrive> m_fixture;
    std::string m_image;
    std::unique_ptr<CRescueDlg> m_dialog;
};

QTEST_MAIN(RescueDlgTest)
#include "rescue_dlg_test.moc"
