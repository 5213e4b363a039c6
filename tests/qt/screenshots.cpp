// Takes the README's pictures of the main dialog: idle with the keyboard on
// Write, asking before a write (the question drawn over the dialog), and in
// the middle of reading a virtual drive.
// Usage: mirvel_screenshots OUTPUT_DIRECTORY
#include "dialog/control_ids.h"
#include "dialog/diskimage_dlg_logic.h"
#include "qt/diskimage_dlg.h"
#include "tests/qt/message_box_watcher.h"
#include "tests/support/virtual_drive.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QTest>

namespace {
// The dialog with the box drawn over its middle, as the screen shows them.
QImage DialogWithBox(QWidget& dialog, QWidget& box)
{
    QImage picture = dialog.grab().toImage();
    const QImage boxPicture = box.grab().toImage();
    QPainter painter(&picture);
    const QSize logicalBox = boxPicture.size() / boxPicture.devicePixelRatio();
    painter.drawImage(QPoint((dialog.width() - logicalBox.width()) / 2,
                             (dialog.height() - logicalBox.height()) / 2),
                      boxPicture);
    painter.setPen(Qt::black);
    painter.drawRect(QRect(QPoint((dialog.width() - logicalBox.width()) / 2 - 1,
                                  (dialog.height() - logicalBox.height()) / 2 - 1),
                           logicalBox + QSize(1, 1)));
    return picture;
}
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: mirvel_screenshots OUTPUT_DIRECTORY\n");
        return 2;
    }
    const QString directory = argv[1];
    VirtualDrive drive;
    CDiskImageDlg dialog(drive.Name());
    MessageBoxWatcher watcher;
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return 1;

    // The keyboard on Write, with an image chosen for it.
    const QString image = drive.PathFor("backup.img").c_str();
    WriteWholeFile(image.toStdString(), VirtualDrive::Pattern(1474560));
    dialog.SetFileDialogRunner([image](const FileDialogRequest&) { return FileDialogAnswer(image, 0); });
    qobject_cast<QAbstractButton*>(dialog.GetDlgItem(kIdBrowseOpen))->click();
    dialog.GetDlgItem(kIdWrite)->setFocus(Qt::TabFocusReason);
    QTest::qWait(50);
    dialog.grab().save(directory + "/dialog-idle.png");

    // The question before a write; the watcher answers No.
    watcher.onShown = [&](const QString& message, QMessageBox& box) {
        if (!message.startsWith(kConfirmWriteCaption))
            return;
        QTest::qWait(50);
        DialogWithBox(dialog, box).save(directory + "/dialog-confirm.png");
    };
    qobject_cast<QAbstractButton*>(dialog.GetDlgItem(kIdWrite))->click();

    const QString target = drive.PathFor("disk.img").c_str();
    dialog.SetFileDialogRunner([target](const FileDialogRequest&) { return FileDialogAnswer(target, 0); });
    qobject_cast<QAbstractButton*>(dialog.GetDlgItem(kIdBrowseSave))->click();
    QObject::connect(&dialog, &QWidget::windowTitleChanged, [&](const QString& title) {
        if (title == "Mirvel  40%")
            dialog.grab().save(directory + "/dialog-reading.png");
    });
    qobject_cast<QAbstractButton*>(dialog.GetDlgItem(kIdStart))->click();
    while (dialog.IsJobAlive())
        QTest::qWait(20);
    return 0;
}
