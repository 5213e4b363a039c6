// Rescues started from the dialog: by keyboard alone and resumed, the
// rescue window closed midway, and a read error that goes on as a rescue.
#include "tests/qt/dialog_test.h"

#include "dialog/rescue_launch.h"
#include "tests/support/standard_disk.h"
#include "qt/rescue_dlg.h"
#include "rescue/disk_image_loader.h"
#include "rescue/map_file.h"
#include "sim/drive_model.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>

// A rescue of a damaged stand-in drive from the dialog by keyboard
// alone: Browse by Space, Alt+U; the rescue window opens and takes the
// keyboard, and at the end shows every sector as the map file says, its
// report naming the bad sectors and the map.  Escape closes it, the
// keyboard is back on Rescue, and Space there shows the map again and
// resumes once the disk reads (Alt+Y to the question), taking only
// what is missing.
void DialogTest::rescueByKeyboardAloneAndResume()
{
    const std::vector<int> bad{100, 2000, 2001};
    DriveModel model(DriveMechanics::BuiltIn(), VirtualDrive::Pattern(kBytesPerDisk));
    for (int n : bad)
        model.FailReadingAt(n);
    const std::string image = m_drive->PathFor("rescued.img");
    RunProgram([&](CDiskImageDlg& dialog) {
        dialog.m_drive = ModelDrive(model, m_drive->drivePath());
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
void DialogTest::closingTheRescueWindowStopsAndKeepsWhatWasRead()
{
    DriveModel model(DriveMechanics::BuiltIn(), VirtualDrive::Pattern(kBytesPerDisk));
    model.FailReadingAt(100);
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
        dialog.m_drive = ModelDrive(model, m_drive->drivePath());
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
void DialogTest::readErrorGoesOnAsARescue()
{
    DriveModel model(DriveMechanics::BuiltIn(), VirtualDrive::Pattern(kBytesPerDisk));
    model.FailReadingAt(40);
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
        dialog.m_drive = ModelDrive(model, m_drive->drivePath());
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
