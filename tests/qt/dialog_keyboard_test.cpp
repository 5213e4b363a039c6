// The keyboard: the tab order, the mnemonics, where the keyboard rests
// during a job, and the focus drawn on the buttons.
#include "tests/qt/dialog_test.h"

#include "dialog/dialog_template.h"
#include "tests/support/standard_disk.h"
#include "qt/controls/image_button.h"
#include "qt/rescue_dlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>

void DialogTest::tabOrderIsTemplateOrder()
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

// "&Read" and "&Write" lead into their groups; "&Done" closes.
void DialogTest::mnemonicsReachTheirControls()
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

// While a job runs, the keyboard rests on its Cancel, however the job
// was started: a real Space from the keyboard cancels it and opens no
// web page.  For a write of a compressed image the keyboard comes back
// to Write after the unpacking, which disables it; a rescue's window
// has the keyboard, on its Stop, and the dialog's own focus is on
// Start; once stopped, the window's keyboard is on Resume.
void DialogTest::theKeyboardRestsOnCancelDuringAJob_data()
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

void DialogTest::theKeyboardRestsOnCancelDuringAJob()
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

// The image buttons draw a dotted focus rectangle inside their edge when
// the keyboard is on them, at whatever scale the screen has (the test
// runs at several): checked on the pixels of the button with and
// without the focus.
void DialogTest::imageButtonsShowTheFocus()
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
void DialogTest::pushButtonsShowTheFocus()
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
