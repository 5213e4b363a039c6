// Writing an image onto the drive through the dialog: whole writes, the
// question before a write and every key that might answer it, the verify
// box, and stopping while an image is unpacked.
#include "tests/qt/dialog_test.h"

#include "dialog/dialog_template.h"
#include "dialog/mnemonics.h"
#include "tests/support/standard_disk.h"
#include "qt/controls/image_button.h"
#include "qt/controls/shaded_progress_ctrl.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QSet>
#include <QSignalSpy>
#include <QTimer>
#include <filesystem>

void DialogTest::wholeWriteThroughTheButtons()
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
void DialogTest::cancelDuringUnpacking()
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

// A key pressed by accident, from every place the keyboard can be in
// the idle dialog with an image chosen for the Write group and an
// existing file for the Read group: none writes or replaces the file
// without its question, each question comes exactly when the key
// presses Write or Start, and its answer here (No) leaves the disk and
// the file as they were.
void DialogTest::noKeyWritesWithoutAsking_data()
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

void DialogTest::noKeyWritesWithoutAsking()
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
void DialogTest::onlyYesWrites_data()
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

void DialogTest::onlyYesWrites()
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
void DialogTest::afterAWriteEnterAsksAgain_data()
{
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("written") << false;
    QTest::newRow("cancelled") << true;
}

void DialogTest::afterAWriteEnterAsksAgain()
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
void DialogTest::verifyBoxDecidesWhetherALyingDriveIsCaught_data()
{
    QTest::addColumn<bool>("verify");
    QTest::newRow("checked") << true;
    QTest::newRow("clearedByAClick") << false;
}

void DialogTest::verifyBoxDecidesWhetherALyingDriveIsCaught()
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
void DialogTest::verifyChoiceSurvivesARestart()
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

// An image that went away after it was chosen: Write says so and does
// not ask whether to replace the disk, which stays as it was.
void DialogTest::writeOfAMissingImageSaysSoBeforeAsking()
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
