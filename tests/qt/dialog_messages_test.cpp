// Messages and failures: an empty path, a Homepage that cannot open, a
// missing self-extractor stub, read and write errors and their boxes.
#include "tests/qt/dialog_test.h"

#include "tests/support/standard_disk.h"
#include "qt/controls/image_button.h"
#include "qt/rescue_dlg.h"
#include "sim/drive_model.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QSignalSpy>
#include <filesystem>

void DialogTest::aHomepageThatCannotOpenSaysSo()
{
    // The opener is swapped for one that always reports failure, so pressing Homepage takes the
    // failure path without starting a browser.
    RunProgram([&](CDiskImageDlg& dialog) {
        const CImageButton::UrlOpener previous =
            CImageButton::SetUrlOpener([](const QUrl&) { return false; });
        Press(Item(kIdHomepage));
        QTRY_COMPARE(m_watcher->messages.size(), 1);
        // Restored only after the box is recorded, so the failing opener was in place while the
        // press was handled; restoring before the checks keeps a failed check from leaving it
        // installed.
        CImageButton::SetUrlOpener(previous);
        QVERIFY(m_watcher->messages[0].startsWith("Mirvel|Unable to open the home page file://"));
        QVERIFY(m_watcher->messages[0].contains("No program to show web pages was found"));
        // Once the box is answered, the dialog is the active modal window again.
        QTRY_COMPARE(QApplication::activeModalWidget(), &dialog);
    });
}

// Two rows, one per job button; the column holds the control id as an int.
void DialogTest::emptyPathOnlyShowsAMessage_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("start") << int(kIdStart);
    QTest::newRow("write") << int(kIdWrite);
}

void DialogTest::emptyPathOnlyShowsAMessage()
{
    QFETCH(int, button);
    RunProgram([&](CDiskImageDlg& dialog) {
        Press(Item(button));
        QTRY_COMPARE(m_watcher->messages, QStringList{"Error|Please Select a path first!"});
        // No job may start when the path is empty; only the message appears.
        QVERIFY(!dialog.IsJobAlive());
        // The caption stays the idle one, with & marking the mnemonic letter, not the "Cancel" of
        // a running job.
        QCOMPARE(TextOf(Item(button)), QString(button == kIdStart ? "&Start" : "W&rite"));
        QVERIFY(LockSetIs(dialog, JobKind::Write, true));
    });
}

// A self-extracting read with no stub anywhere: one box, which says where
// the disk's data was kept, and the kept image holds the disk.
void DialogTest::missingStubGivesOneBoxNamingTheKeptImage()
{
    // The current directory becomes the drive's folder, where this test writes no SFX.exe, unlike
    // compressedReadsShowTheBusyStripes.
    QDir::setCurrent(QString::fromStdString(m_drive->PathFor("")));
    // The compressed data ends up beside the requested name, as disk.cim instead of disk.exe.
    const QString kept = QString::fromStdString(m_drive->PathFor("disk.cim"));
    RunProgram([&](CDiskImageDlg& dialog) {
        ChooseSavePath(dialog, "disk.exe");
        QSignalSpy finished(&dialog, &CDiskImageDlg::jobFinished);
        Press(Item(kIdStart));
        // Thirty seconds, since the read also compresses.
        QVERIFY(finished.wait(30000));
        QCOMPARE(m_watcher->messages.size(), 1);
        const QString box = m_watcher->messages[0];
        QVERIFY2(box.contains("|Please Download A selfextracting Module form Aurthor website"),
                 qPrintable(box));
        QVERIFY2(box.contains("kept as " + kept), qPrintable(box));
        ExpectIdle(dialog, JobKind::Read);
    });
    // The .exe never appears, and the kept .cim is written back to a blank disk and compared with
    // the original.
    QVERIFY(!FileExists(m_drive->PathFor("disk.exe")));
    QVERIFY(NoJobLeftovers());
    WriteBackAndCompare(kept.toStdString());
}

// Sector 40 cannot be read: the system error box can be answered by
// mouse or keyboard, and the dialog is usable afterwards (here: Escape
// ends the program).
void DialogTest::readErrorBoxIsAnsweredAndTheProgramEnds_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("clickOk") << int(MessageBoxWatcher::Answer::ClickOk);
    QTest::newRow("enter") << int(MessageBoxWatcher::Answer::EnterKey);
    QTest::newRow("escape") << int(MessageBoxWatcher::Answer::EscapeKey);
}

void DialogTest::readErrorBoxIsAnsweredAndTheProgramEnds()
{
    QFETCH(int, answer);
    // A modelled drive holding a full disk's pattern whose sector 40 fails to read.
    DriveModel model(DriveMechanics::BuiltIn(), VirtualDrive::Pattern(kBytesPerDisk));
    model.FailReadingAt(40);
    m_watcher->answer = MessageBoxWatcher::Answer(answer);
    RunProgram([&](CDiskImageDlg& dialog) {
        // The dialog's drive is replaced after it is built, keeping the real drive's path.
        dialog.m_drive = ModelDrive(model, m_drive->drivePath());
        ChooseSavePath(dialog, "short.img");
        bool boxOnTop = false;
        // Runs on every box, so boxOnTop ends up holding the check made for the last box shown.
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
        // Sectors 0 to 39 were read, so 40 of 2880 are kept.
        QVERIFY(m_watcher->messages[1].contains("it holds the first 40 of 2880 sectors."));
        QVERIFY(m_watcher->messages[1].endsWith(".map marks the rest as not read; a rescue into " +
                                                QString::fromStdString(m_drive->PathFor("short.img")) +
                                                " goes on from there."));
        QVERIFY(boxOnTop);
        // The rescue offer was answered No, so no rescue window exists.
        QVERIFY(dialog.RescueWindow() == nullptr);
        ExpectIdle(dialog, JobKind::Read);
        QTRY_COMPARE(QApplication::activeModalWidget(), &dialog);
        QTRY_COMPARE(QApplication::focusWidget(), Item(kIdStart));
        Key(Qt::Key_Escape);
        QTRY_VERIFY(!dialog.isVisible());
    });
    QCOMPARE(m_closedWith, std::optional<int>(QDialog::Rejected));
    // 40 sectors of 512 bytes: 20480 bytes in the short image.
    QCOMPARE(qint64(std::filesystem::file_size(m_drive->PathFor("short.img"))), qint64(40 * 512));
}

// The drive cannot take the image (here it does not exist): the system
// error box, then the dialog idle and usable.
void DialogTest::writeErrorIsReported()
{
    // A full disk's pattern as the image to write.
    const std::string image = m_drive->PathFor("source.img");
    WriteWholeFile(image, VirtualDrive::Pattern(kBytesPerDisk));
    // Never created; passed as --drive below, so the write has no drive to open.
    const std::string missingDrive = m_drive->PathFor("no-such-drive");
    m_watcher->answer = MessageBoxWatcher::Answer::EnterKey;
    RunProgram(
        [&](CDiskImageDlg& dialog) {
            dialog.SetFileDialogRunner(
                [&](const FileDialogRequest&) { return FileDialogAnswer(image.c_str(), 0); });
            Press(Item(kIdBrowseOpen));
            // The confirmation asked before writing is answered Yes, so the write really starts.
            m_watcher->question = MessageBoxWatcher::QuestionAnswer::ClickYes;
            QMessageBox::Icon errorIcon = QMessageBox::NoIcon;
            m_watcher->onShown = [&](const QString& message, QMessageBox& box) {
                // Only the error box's icon is kept, not the confirmation's.
                if (message.startsWith("Ooops!!! An Error|"))
                    errorIcon = box.icon();
            };
            QSignalSpy finished(&dialog, &CDiskImageDlg::jobFinished);
            Press(Item(kIdWrite));
            QVERIFY(finished.wait(20000));
            // Cleared so later boxes no longer call back into this lambda.
            m_watcher->onShown = nullptr;
            QCOMPARE(m_watcher->messages.size(), 2);
            QCOMPARE(m_watcher->messages[0], Confirmation(image, missingDrive));
            QVERIFY2(m_watcher->messages[1].startsWith("Ooops!!! An Error|"),
                     qPrintable(m_watcher->messages[1]));
            QVERIFY(m_watcher->messages[1].contains(
                QString::fromStdString("The drive " + missingDrive +
                                       " cannot be used: No such file or directory")));
            QCOMPARE(errorIcon, QMessageBox::Critical);
            // The idle status text ends with a space.
            QCOMPARE(TextOf(Item(kIdStatus)), QString("Ready "));
            ExpectIdle(dialog, JobKind::Write);
            Press(Item(kIdOk));
            QTRY_VERIFY(!dialog.isVisible());
        },
        {"--drive", QString::fromStdString(missingDrive)});
    // Closing with the Ok button gives Accepted, where Escape gives Rejected.
    QCOMPARE(m_closedWith, std::optional<int>(QDialog::Accepted));
    // The failed write leaves no file at the drive path.
    QVERIFY(!FileExists(missingDrive));
}
