// Choosing files and drives: the Browse buttons and their file dialogs (the
// image kind, the folder they open in, Enter there), and the drive chooser.
#include "tests/qt/dialog_test.h"

#include "dialog/dialog_template.h"
#include "tests/support/standard_disk.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSignalSpy>

// Each row gives the name typed into the save dialog, the filter index chosen (0 .img, 1 .cim, 2
// .exe, in the order of the filter string), the expected path, and the expected compressed and
// self-extract flags.
void DialogTest::browseSaveSetsTheKind_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("compressed");
    QTest::addColumn<int>("selfExtract");
    QTest::newRow("exeIsSelfExtracting") << "disk.exe" << 0 << "disk.exe" << 1 << 1;
    QTest::newRow("cimIsCompressed") << "disk.cim" << 0 << "disk.cim" << 1 << 0;
    QTest::newRow("imgIsRaw") << "disk.img" << 1 << "disk.img" << 0 << 0;
    // The extension is matched case-sensitively, so ".CIM" counts as a raw image even with the
    // .cim filter chosen, and the name gets no suffix added.
    QTest::newRow("upperCaseCimIsRaw") << "disk.CIM" << 1 << "disk.CIM" << 0 << 0;
    // A name without an extension takes the chosen filter's suffix: filter 2 gives "typed.exe",
    // self-extracting and so compressed as well.
    QTest::newRow("bareNameTakesTheExeFilter") << "typed" << 2 << "typed.exe" << 1 << 1;
    QTest::newRow("bareNameTakesTheCimFilter") << "typed" << 1 << "typed.cim" << 1 << 0;
    // An empty answer cancels the dialog, which clears the path and both flags.
    QTest::newRow("cancelledDialogClearsThePath") << "" << 2 << "" << 0 << 0;
}

void DialogTest::browseSaveSetsTheKind()
{
    QFETCH(QString, typed);
    QFETCH(int, filter);
    QFETCH(QString, expected);
    QFETCH(int, compressed);
    QFETCH(int, selfExtract);
    RunProgram([&](CDiskImageDlg& dialog) {
        // Starts each flag at the opposite of its expected value, so a passing row proves the
        // Browse set it rather than left it as it was.
        dialog.m_bCompressed = 1 - compressed;
        dialog.m_bSelfExtract = 1 - selfExtract;
        const QString base = QString::fromStdString(m_drive->PathFor(""));
        FileDialogRequest seen;
        bool browseDisabledMeanwhile = false;
        dialog.SetFileDialogRunner([&](const FileDialogRequest& request) {
            seen = request;
            // Recorded while the file dialog is open: both Browse buttons and both path fields
            // must be disabled for as long as it runs.
            browseDisabledMeanwhile =
                !Item(kIdBrowseSave)->isEnabled() && !Item(kIdBrowseOpen)->isEnabled() &&
                !Item(kIdSavePath)->isEnabled() && !Item(kIdOpenPath)->isEnabled();
            // Empty typed text is answered with an empty path, which the dialog treats as a
            // cancel.
            return FileDialogAnswer(typed.isEmpty() ? QString() : base + typed, filter);
        });
        Press(Item(kIdBrowseSave));
        QCOMPARE(TextOf(Item(kIdSavePath)), expected.isEmpty() ? QString() : base + expected);
        QCOMPARE(dialog.m_bCompressed, compressed);
        QCOMPARE(dialog.m_bSelfExtract, selfExtract);
        QCOMPARE(qobject_cast<QCheckBox*>(Item(kIdCompressed))->isChecked(), compressed == 1);
        QVERIFY(browseDisabledMeanwhile);
        QVERIFY(Item(kIdBrowseSave)->isEnabled());
        // The request carries a filter string of alternating description and pattern separated by
        // "|", with a trailing "|".
        QCOMPARE(seen.filter, QString("Image file (*.img)|*.img|Compressed Image (*.cim)|*.cim|"
                                      "Self Extracting Image (*.exe)|*.exe|"));
        QCOMPARE(seen.defaultSuffix, QString("img"));
        QCOMPARE(seen.owner, &dialog);
        QVERIFY(!seen.mustExist);
        // No image has been chosen yet, so the dialog starts in the current directory.
        QCOMPARE(seen.startDirectory, QDir::currentPath());
    });
}

void DialogTest::browseOpenNeverChangesTheKind()
{
    RunProgram([&](CDiskImageDlg& dialog) {
        dialog.m_bCompressed = 1;
        dialog.m_bSelfExtract = 1;
        FileDialogRequest seen;
        dialog.SetFileDialogRunner([&](const FileDialogRequest& request) {
            seen = request;
            // An .img answer would make a saved image raw, but the Open Browse must leave both
            // flags at 1.
            return FileDialogAnswer("/somewhere/disk.img", 0);
        });
        Press(Item(kIdBrowseOpen));
        QCOMPARE(TextOf(Item(kIdOpenPath)), QString("/somewhere/disk.img"));
        QCOMPARE(dialog.m_bCompressed, 1);
        QCOMPARE(dialog.m_bSelfExtract, 1);
        QCOMPARE(seen.filter, QString(kOpenFilter));
        // Unlike the save dialog, the open request requires an existing file and proposes no
        // suffix.
        QVERIFY(seen.mustExist);
        QCOMPARE(seen.defaultSuffix, QString());
    });
}

// After a Browse, however it was pressed, the focus is back on that
// Browse button: Enter presses it again instead of closing the program,
// Tab goes on to its edit, and Escape still closes.
void DialogTest::browseThenEnterNeverQuits_data()
{
    QTest::addColumn<int>("browse");
    QTest::addColumn<bool>("byKeyboard");
    // Each row names a Browse button and whether it is pressed with the mouse or reached and
    // pressed from the keyboard.
    QTest::newRow("saveByMouse") << int(kIdBrowseSave) << false;
    QTest::newRow("saveBySpace") << int(kIdBrowseSave) << true;
    QTest::newRow("openByMouse") << int(kIdBrowseOpen) << false;
    QTest::newRow("openByMnemonicAndSpace") << int(kIdBrowseOpen) << true;
}

void DialogTest::browseThenEnterNeverQuits()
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
            // Alt+W reaches the Open Browse; the Save Browse already has the focus when the
            // program starts.
            if (browse == kIdBrowseOpen)
                Key(Qt::Key_W, Qt::AltModifier);
            QTRY_COMPARE(QApplication::focusWidget(), Item(browse));
            Key(Qt::Key_Space);
        }
        QTRY_COMPARE(asked, 1);
        // QTRY waits because the focus comes back to the button only after the file dialog has
        // finished.
        QTRY_COMPARE(QApplication::focusWidget(), Item(browse));
        Key(Qt::Key_Return);
        // Return presses the Browse button again, opening a second file dialog, instead of
        // accepting the dialog.
        QTRY_COMPARE(asked, 2);
        QVERIFY(dialog.isVisible());
        Key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(),
                 Item(browse == kIdBrowseSave ? kIdSavePath : kIdOpenPath));
        Key(Qt::Key_Escape);
        QTRY_VERIFY(!dialog.isVisible());
    });
    // Escape closed the program, so it ended with Rejected.
    QCOMPARE(m_closedWith, std::optional<int>(QDialog::Rejected));
}

// The Browse dialogs as the toolkit shows them: each opens in the folder
// of its field's image, proposing its name, or else where the last
// image was chosen, else in the start directory; never in the folder
// of the drive that "Other..." chose (/dev, or a file's folder), so a
// bare name typed there lands beside the images.
void DialogTest::browseOpensWhereTheImagesAreNeverInTheDrivesFolder()
{
    const QString images = QString::fromStdString(m_drive->PathFor("images"));
    const QString drives = QString::fromStdString(m_drive->PathFor("drives"));
    QVERIFY(QDir().mkpath(images) && QDir().mkpath(drives));
    const QString otherDrive = drives + "/other.bin";
    // A disk-sized file in its own folder serves as the drive that "Other..." chooses.
    WriteWholeFile(otherDrive.toStdString(), VirtualDrive::Pattern(kBytesPerDisk));
    // Points the settings location into the test's folder, so the remembered last folder starts
    // empty and does not touch the user's settings.
    qputenv("XDG_CONFIG_HOME", m_drive->PathFor("config").c_str());
    RunProgram([&](CDiskImageDlg& dialog) {
        QString openedIn;
        QString proposed;
        const auto answer = [&](const QString& typed) {
            // typed is captured by value because the callback runs after answer has returned and
            // its parameter is gone.
            AnswerToolkitFileDialog([&, typed](QFileDialog& files) {
                openedIn = files.directory().absolutePath();
                proposed = files.selectedFiles().value(0);
                TypeIntoFileDialog(files, typed);
            });
        };
        answer(images + "/first.img");
        Press(Item(kIdBrowseSave));
        // With no image chosen yet, the first save dialog opens in the current directory.
        QCOMPARE(openedIn, QDir::currentPath());
        QCOMPARE(TextOf(Item(kIdSavePath)), images + "/first.img");

        answer(otherDrive);
        // Alt+V focuses the drive chooser and End selects its last entry, "Other...", which opens
        // a file dialog starting in /dev.
        Key(Qt::Key_V, Qt::AltModifier);
        Key(Qt::Key_End);
        QTRY_COMPARE(QString::fromStdString(dialog.m_drive.path), otherDrive);
        QCOMPARE(openedIn, QString("/dev"));

        // An empty answer cancels. The dialog still opened beside the first image and proposed its
        // name, yet cancelling clears the save path.
        answer({});
        Press(Item(kIdBrowseSave));
        QCOMPARE(openedIn, images);
        QCOMPARE(proposed, images + "/first.img");
        QCOMPARE(TextOf(Item(kIdSavePath)), QString());

        // A bare name typed in that dialog lands in the images folder, not the drive's, and its
        // .cim extension marks the image compressed.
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
void DialogTest::writeBrowseIsAnOpenDialogForEveryImageKind()
{
    const std::string image = m_drive->PathFor("disk.vfd");
    std::vector<std::uint8_t> bytes = VirtualDrive::Pattern(kBytesPerDisk);
    for (auto& byte : bytes)
        byte ^= 0x77;
    WriteWholeFile(image, bytes);
    const QString missing = QString::fromStdString(m_drive->PathFor("missing.img"));
    // Answers Yes to the confirmation asked before writing.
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
            // Waits until the not-found message appears before checking that the dialog stayed
            // open and typing the real name.
            QTRY_VERIFY(!m_watcher->messages.isEmpty());
            stillOpenAfterTheMissingName = files.isVisible();
            TypeIntoFileDialog(files, QString::fromStdString(image));
        });
        Press(Item(kIdBrowseOpen));
        QVERIFY(openForm);
        QVERIFY2(!filters.isEmpty() && filters.last() == "All files (*)", qPrintable(filters.join(";;")));
        // The first filter lists every image kind; the last filter matches all files.
        for (const char* kind : {"*.img", "*.ima", "*.vfd", "*.bin", "*.cim", "*.exe"})
            QVERIFY2(filters.first().contains(kind), kind);
        QVERIFY(stillOpenAfterTheMissingName);
        // Only the missing name produced a message; the .vfd image was accepted without one.
        QCOMPARE(m_watcher->messages.size(), 1);
        QVERIFY2(m_watcher->messages[0].contains("missing.img") &&
                     m_watcher->messages[0].contains("not found"),
                 qPrintable(m_watcher->messages[0]));
        QCOMPARE(TextOf(Item(kIdOpenPath)), QString::fromStdString(image));

        m_watcher->messages.clear();
        QSignalSpy finished(&dialog, &CDiskImageDlg::jobFinished);
        Press(Item(kIdWrite));
        QVERIFY(finished.wait(20000));
        // The write asks for confirmation and then reports completion, in that order.
        QCOMPARE(m_watcher->messages, (QStringList{Confirmation(image), "Done!|Image Writting Completed"}));
    });
    // The drive's file now holds exactly the XORed image bytes.
    QCOMPARE(ReadWholeFile(m_drive->drivePath()), bytes);
}

// The drive in use is shown; "Other..." takes any path, from the
// keyboard; the next read reads that drive, and the next start without
// --drive uses it again, while --drive still decides when given.
void DialogTest::driveChooserTakesAnyPathAndRemembersIt()
{
    qputenv("XDG_CONFIG_HOME", m_drive->PathFor("config").c_str());
    // Clears the environment variable so that it plays no part in which drive is chosen.
    qunsetenv("MIRVEL_DRIVE");
    const std::string other = m_drive->PathFor("other-drive.bin");
    std::vector<std::uint8_t> bytes = VirtualDrive::Pattern(kBytesPerDisk);
    for (auto& byte : bytes)
        byte ^= 0x33;
    WriteWholeFile(other, bytes);
    RunProgram([&](CDiskImageDlg& dialog) {
        auto* combo = Item(kIdDriveChooser)->findChild<QComboBox*>();
        QCOMPARE(combo->currentData().toString(), QString::fromStdString(m_drive->drivePath()));
        // "Other..." is always the last entry of the chooser.
        QCOMPARE(combo->itemText(combo->count() - 1), QString("Other..."));
        FileDialogRequest seen;
        int asked = 0;
        dialog.SetFileDialogRunner([&](const FileDialogRequest& request) {
            seen = request;
            ++asked;
            return FileDialogAnswer(QString::fromStdString(other), 0);
        });
        // Alt+V puts the keyboard on the combo box, and End selects "Other...", which asks for a
        // file that must exist.
        Key(Qt::Key_V, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), combo);
        Key(Qt::Key_End);
        QTRY_COMPARE(asked, 1);
        QVERIFY(seen.mustExist);
        QCOMPARE(seen.owner, &dialog);
        QCOMPARE(combo->currentData().toString(), QString::fromStdString(other));
        // The chosen path becomes the current entry, shown as its own text.
        QCOMPARE(combo->currentText(), QString::fromStdString(other));

        ChooseSavePath(dialog, "from-other.img");
        QSignalSpy finished(&dialog, &CDiskImageDlg::jobFinished);
        Press(Item(kIdStart));
        QVERIFY(finished.wait(20000));
        QCOMPARE(m_watcher->messages, QStringList{QString("Done|") + kReadDone});
    });
    // The image read from the chosen drive holds that drive's XORed bytes.
    QCOMPARE(ReadWholeFile(m_drive->PathFor("from-other.img")), bytes);

    // This start, with the arguments {} and false, must show the drive remembered from the
    // previous run.
    RunProgram(
        [&](CDiskImageDlg&) {
            auto* combo = Item(kIdDriveChooser)->findChild<QComboBox*>();
            QCOMPARE(combo->currentData().toString(), QString::fromStdString(other));
        },
        {}, false);
    // A start with the default arguments shows the test's own drive again, not the remembered one.
    RunProgram([&](CDiskImageDlg&) {
        auto* combo = Item(kIdDriveChooser)->findChild<QComboBox*>();
        QCOMPARE(combo->currentData().toString(), QString::fromStdString(m_drive->drivePath()));
    });
}

// Cancelling "Other..." keeps the drive in use.
void DialogTest::cancelledOtherKeepsTheDrive()
{
    RunProgram([&](CDiskImageDlg& dialog) {
        auto* combo = Item(kIdDriveChooser)->findChild<QComboBox*>();
        // An empty answer is a cancel; the chooser must go back to the drive in use and the
        // dialog's drive path must not change.
        dialog.SetFileDialogRunner([&](const FileDialogRequest&) { return FileDialogAnswer(); });
        Key(Qt::Key_V, Qt::AltModifier);
        Key(Qt::Key_End);
        QTRY_COMPARE(combo->currentData().toString(), QString::fromStdString(m_drive->drivePath()));
        QCOMPARE(QString::fromStdString(dialog.m_drive.path), QString::fromStdString(m_drive->drivePath()));
    });
}
