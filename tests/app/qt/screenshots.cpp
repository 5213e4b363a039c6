// Takes the README's pictures of the main dialog: idle, and in the middle of
// reading a virtual drive.  Usage: mirvel_screenshots OUTPUT_DIRECTORY
#include "app/qt/diskimage_dlg.h"
#include "jobs/control_ids.h"
#include "tests/app/qt/message_box_watcher.h"
#include "tests/support/virtual_drive.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // QApplication has already taken its own Qt options out of argc and argv, so only the output
    // directory may remain; any other count exits with status 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: mirvel_screenshots OUTPUT_DIRECTORY\n");
        return 2;
    }
    const QString directory = argv[1];
    VirtualDrive drive;
    CDiskImageDlg dialog;
    MessageBoxWatcher watcher;
    dialog.show();
    // Status 1 when the window is never exposed, so no picture is taken of an unshown dialog.
    if (!QTest::qWaitForWindowExposed(&dialog))
        return 1;
    dialog.grab().save(directory + "/dialog-idle.png");

    const QString target = drive.PathFor("disk.img").c_str();
    // The runner answers at once with the virtual drive's disk.img, so the click below chooses a
    // target with no person at the dialog.
    dialog.SetFileDialogRunner([target](const FileDialogRequest&) { return FileDialogAnswer(target, 0); });
    qobject_cast<QAbstractButton*>(dialog.GetDlgItem(kIdBrowseSave))->click();
    // Connected before Start is clicked so that no title change is missed; the picture is taken
    // only when the title equals that exact 40% text.
    QObject::connect(&dialog, &QWidget::windowTitleChanged, [&](const QString& title) {
        if (title == "Mirvel  40%")
            dialog.grab().save(directory + "/dialog-reading.png");
    });
    qobject_cast<QAbstractButton*>(dialog.GetDlgItem(kIdStart))->click();
    // qWait keeps processing events between checks, so the dialog keeps updating and the grab can
    // run while the job is alive.
    while (dialog.IsJobAlive())
        QTest::qWait(20);
    return 0;
}
