// Takes the README's pictures of a rescue started from the dialog, on a
// damaged stand-in drive (a drive model whose disk holds a small FAT file
// system): the dialog and its rescue window in the middle of the rescue,
// and the window with its report at the end.
// Usage: mirvel_rescue_screenshots OUTPUT_DIRECTORY
#include "dialog/control_ids.h"
#include "qt/diskimage_dlg.h"
#include "qt/rescue_dlg.h"
#include "sim/drive_model.h"
#include "tests/support/fat_test_disk.h"
#include "tests/support/virtual_drive.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace {
// Holds the rescue's thread once, at its first read of a single sector
// from the middle of the disk on (the failed tracks read sector by
// sector), until the pictures of the middle are taken.
class TransferGate {
public:
    void OnTransfer(int first, int count)
    {
        if (m_held || count != 1 || first < 1400)
            return;
        m_held = true;
        std::unique_lock<std::mutex> lock(m_lock);
        m_paused = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
    }

    bool Paused()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_paused;
    }

    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_released = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_held = false;  // the rescue's thread's own
    bool m_paused = false;
    bool m_released = false;
};
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: mirvel_rescue_screenshots OUTPUT_DIRECTORY\n");
        return 2;
    }
    const QString directory = argv[1];
    VirtualDrive drive;
    // Bad sectors in a file, in the FAT's second copy and in free space.
    DriveModel model(DriveMechanics::BuiltIn(), FatTestDisk());
    for (int sector : {12, 34, 1500, 1501, 2600})
        model.FailReadingAt(sector);
    TransferGate gate;
    model.onTransfer = [&gate](int first, int count) { gate.OnTransfer(first, count); };

    CDiskImageDlg dialog(ModelDrive(model, drive.drivePath()));
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return 1;
    const QString image = drive.PathFor("letters.img").c_str();
    dialog.SetFileDialogRunner([image](const FileDialogRequest&) { return FileDialogAnswer(image, 0); });
    qobject_cast<QAbstractButton*>(dialog.GetDlgItem(kIdBrowseSave))->click();
    qobject_cast<QAbstractButton*>(dialog.GetDlgItem(kIdRescue))->click();
    CRescueDlg* window = dialog.RescueWindow();
    if (window == nullptr)
        return 1;
    while (!gate.Paused() && dialog.IsJobAlive())
        QTest::qWait(20);
    QTest::qWait(300);
    dialog.grab().save(directory + "/dialog-rescuing.png");
    window->grab().save(directory + "/rescue-running.png");
    gate.Release();
    while (dialog.IsJobAlive())
        QTest::qWait(20);
    QTest::qWait(300);
    window->grab().save(directory + "/rescue-done.png");
    return 0;
}
