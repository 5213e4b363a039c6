// Reading the drive through the dialog: whole reads of each image kind, the
// completion box, stopping a read (Cancel, a double click, the close box),
// and the question before a read replaces a file.
#include "tests/qt/dialog_test.h"

#include "dialog/dialog_template.h"
#include "tests/support/standard_disk.h"
#include "qt/controls/shaded_progress_ctrl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

void DialogTest::wholeReadThroughTheButtons()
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
void DialogTest::completionBoxShowsTheDisksHashToCopy()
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
void DialogTest::compressedReadsShowTheBusyStripes_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("cim") << "disk.cim";
    QTest::newRow("exe") << "disk.exe";
}

void DialogTest::compressedReadsShowTheBusyStripes()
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

void DialogTest::cancelInTheMiddleOfARead()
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

void DialogTest::aClickWhileStoppingStartsNoSecondJob()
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

void DialogTest::doubleClickOnStartEndsCancelled()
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
void DialogTest::closingWhileAJobRunsWaitsForItsEnd_data()
{
    QTest::addColumn<bool>("byCloseBox");
    QTest::newRow("escape") << false;
    QTest::newRow("closeBox") << true;
}

void DialogTest::closingWhileAJobRunsWaitsForItsEnd()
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

// A second Start over the image of the first asks before replacing it,
// with No as the default answer: every answer but Yes, by mouse or key,
// keeps the file byte for byte; Yes replaces it with the disk.
void DialogTest::startOverAnExistingImageAsksFirst_data()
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

void DialogTest::startOverAnExistingImageAsksFirst()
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
        // The box's own keyboard focus, which it has once the window
        // manager activates it: checked as the box shows, before any window
        // manager has had its turn.
        m_watcher->onShown = [&](const QString&, QMessageBox& box) {
            noByDefault = box.defaultButton() == box.button(QMessageBox::No) &&
                          box.escapeButton() == box.button(QMessageBox::No) &&
                          box.focusWidget() == box.button(QMessageBox::No);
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
