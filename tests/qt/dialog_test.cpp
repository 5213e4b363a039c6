// What the dialog's tests share: the free helpers and the fixture's
// members declared in dialog_test.h, and the program's main.
#include "tests/qt/dialog_test.h"

#include "controls/canvas.h"
#include "dialog/job_controls.h"
#include "dialog/rescue_feed.h"
#include "tests/support/standard_disk.h"
#include "qt/controls/disk_map_ctrl.h"
#include "qt/controls/qt_bridge.h"
#include "rescue/rescue_map.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <unistd.h>

// Walks LockSetOf(kind) and returns false at the first control whose enabled state differs from
// enabled; the job's own button is left out. An empty set gives true.
bool LockSetIs(CDiskImageDlg& dialog, JobKind kind, bool enabled)
{
    // Any kind other than Read counts as a write, whose own button is kIdWrite.
    const int ownButton = kind == JobKind::Read ? kIdStart : kIdWrite;
    for (int id : LockSetOf(kind))
        if (id != ownButton && dialog.GetDlgItem(id)->isEnabled() != enabled)
            return false;
    return true;
}

// A new drive and watcher for each case, and m_closedWith cleared, so nothing one case leaves
// behind reaches the next.
void DialogTest::init()
{
    // Every case starts with the settings' defaults (verify on).
    QSettings("Mirvel", "Mirvel").remove("verifyAfterWrite");
    m_drive = std::make_unique<VirtualDrive>();
    m_watcher = std::make_unique<MessageBoxWatcher>();
    m_closedWith.reset();
}

// Puts back the config home and the working directory as they were when the fixture was built.
void DialogTest::cleanup()
{
    qputenv("XDG_CONFIG_HOME", m_configHome);
    m_watcher.reset();
    m_drive.reset();
    QDir::setCurrent(m_startDir);
}

// Samples one device pixel per logical pixel. With scale 2, i = 3 on a row gives x = int(3.5 * 2)
// = 7. For from = 0, to = 9 with 3 pixels that differ, the result is 3 / 10 = 0.3.
double DialogTest::ChangedShare(const QImage& a, const QImage& b, qreal scale, int from, int to,
                                int at, bool alongRow)
{
    int changed = 0;
    for (int i = from; i <= to; ++i) {
        // The device pixel in the middle of the logical one.
        const int x = int(((alongRow ? i : at) + 0.5) * scale);
        const int y = int(((alongRow ? at : i) + 0.5) * scale);
        changed += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
    return double(changed) / (to - from + 1);
}

void DialogTest::RunProgram(const std::function<void(CDiskImageDlg&)>& script, QStringList arguments,
                            bool withDrive)
{
    if (withDrive && !arguments.contains("--drive"))
        arguments << "--drive" << QString::fromStdString(m_drive->drivePath());
    // Queued with delay 0, the lambda runs only once InitInstance has started its event loop.
    // Capturing by reference is sound because InitInstance blocks until that loop ends.
    QTimer::singleShot(0, this, [&] {
        // Its destructor also runs when a failed QVERIFY returns early from the lambda, so exec()
        // still gets its dialog closed and InitInstance returns.
        struct CloseAtEnd {
            ~CloseAtEnd() { CloseWhatIsStillOpen(); }
        } closeAtEnd;
        QTRY_VERIFY(qobject_cast<CDiskImageDlg*>(QApplication::activeModalWidget()) != nullptr);
        auto* dialog = qobject_cast<CDiskImageDlg*>(QApplication::activeModalWidget());
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // Records the dialog's result code for cases that check how it was closed.
        connect(dialog, &QDialog::finished, this, [this](int result) { m_closedWith = result; });
        m_dialog = dialog;
        script(*dialog);
    });
    // Blocks until the program ends; "mirvel" stands in argv[0]'s place.
    m_app.InitInstance(QStringList{"mirvel"} + arguments);
    // The dialog is gone by now, and Item would otherwise reach through a dangling pointer.
    m_dialog = nullptr;
}

void DialogTest::CloseWhatIsStillOpen()
{
    // Each round answers open boxes with Ok, rejects file dialogs, then rejects a visible dialog
    // and waits 20 ms for it to go. The loop ends once no dialog is visible, or after 1000 rounds.
    for (int round = 0; round < 1000; ++round) {
        CDiskImageDlg* dialog = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                box->done(QMessageBox::Ok);
            if (auto* files = qobject_cast<QFileDialog*>(widget); files && files->isVisible())
                files->reject();
            if (auto* found = qobject_cast<CDiskImageDlg*>(widget); found && found->isVisible())
                dialog = found;
        }
        if (dialog == nullptr)
            return;
        dialog->reject();
        QTest::qWait(20);
    }
}

void DialogTest::ExpectPictureShowsTheMap(CDiskMapCtrl& picture, const RescueMap& map)
{
    // The grab is taken only after every dirty cell is painted. Otherwise a correct map could
    // still show old colours.
    QTRY_VERIFY(!picture.Map().HasDirtyCells());
    const QImage shown = picture.grab().toImage();
    // Compares the pixel at each cell's centre with the colour painted for its map state.
    for (int n = 0; n < map.Sectors(); ++n) {
        const Rect cell = picture.Painter().CellRect(n);
        const ColorRef color = FromQColor(
            shown.pixelColor((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
        QCOMPARE(color, picture.Painter().ColorOf(CellStateOf(map.State(n), true)));
    }
}

void DialogTest::AnswerToolkitFileDialog(std::function<void(QFileDialog&)> act)
{
    // Polls every 10 ms because the Browse that opens the dialog blocks in its own loop. It acts
    // only once the dialog holds the focus window, so keys reach it.
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this, poll, act = std::move(act)] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (files == nullptr || !files->isVisible() || QGuiApplication::focusWindow() != files->windowHandle())
            return;
        // Stopped before act, since act may spin the event loop (QTRY) and the timer must not fire
        // a second time.
        poll->stop();
        poll->deleteLater();
        act(*files);
    });
    poll->start(10);
}

void DialogTest::TypeIntoFileDialog(QFileDialog& files, const QString& name)
{
    files.activateWindow();
    // Key events go to the focus window, so typing waits until the file dialog has it.
    QTRY_COMPARE(QGuiApplication::focusWindow(), files.windowHandle());
    if (name.isEmpty()) {
        Key(Qt::Key_Escape);
        return;
    }
    auto* field = files.findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(field != nullptr);
    // Set in one go: typed a letter at a time, the name would open the
    // completion list, which takes the Enter that follows.
    field->setText(name);
    field->setFocus();
    Key(Qt::Key_Return);
}

QString DialogTest::Confirmation(const std::string& image, const std::string& drive) const
{
    // Built as "caption|text", the form in which the watcher records each box.
    return QString(kConfirmWriteCaption) + "|" +
           QString::fromStdString(
               ConfirmWriteText(image, drive.empty() ? m_drive->drivePath() : drive));
}

QString DialogTest::Replacement(const std::string& image) const
{
    return QString(kConfirmReplaceCaption) + "|" +
           QString::fromStdString(ConfirmReplaceText(image, m_drive->drivePath()));
}

void DialogTest::ChooseSavePath(CDiskImageDlg& dialog, const std::string& name)
{
    const QString path = m_drive->PathFor(name).c_str();
    // The runner answers every request with path and index 0 without showing a dialog. The check
    // after it proves Browse took the answer.
    dialog.SetFileDialogRunner([path](const FileDialogRequest&) { return FileDialogAnswer(path, 0); });
    Press(Item(kIdBrowseSave));
    QCOMPARE(TextOf(Item(kIdSavePath)), path);
}

std::string DialogTest::MakeCompressedImage(const std::string& name)
{
    RunProgram([&](CDiskImageDlg& dialog) {
        ChooseSavePath(dialog, name);
        QSignalSpy finished(&dialog, &CDiskImageDlg::jobFinished);
        Press(Item(kIdStart));
        QVERIFY(finished.wait(30000));
    });
    // Cleared so that the next RunProgram's message checks start from an empty list.
    m_watcher->messages.clear();
    return m_drive->PathFor(name);
}

void DialogTest::WriteBackAndCompare(const std::string& image)
{
    // Zeroes the drive so that a write that never happened fails the final comparison.
    WriteWholeFile(m_drive->drivePath(), std::vector<std::uint8_t>(kBytesPerDisk, 0));
    m_watcher->messages.clear();
    RunProgram([&](CDiskImageDlg& dialog) {
        dialog.SetFileDialogRunner(
            [&](const FileDialogRequest&) { return FileDialogAnswer(image.c_str(), 1); });
        Press(Item(kIdBrowseOpen));
        m_watcher->question = MessageBoxWatcher::QuestionAnswer::ClickYes;
        QSignalSpy finished(&dialog, &CDiskImageDlg::jobFinished);
        Press(Item(kIdWrite));
        QVERIFY(finished.wait(30000));
        QCOMPARE(m_watcher->messages,
                 (QStringList{Confirmation(image), "Done!|Image Writting Completed"}));
    });
    QCOMPARE(ReadWholeFile(m_drive->drivePath()), VirtualDrive::Pattern(kBytesPerDisk));
}

bool DialogTest::NoJobLeftovers() const
{
    // The area is named with the user id. A missing area counts the same as an empty one.
    const std::filesystem::path area = m_drive->PathFor("mirvel-" + std::to_string(getuid()));
    return !std::filesystem::exists(area) || std::filesystem::is_empty(area);
}

void DialogTest::ExpectIdle(CDiskImageDlg& dialog, JobKind kind)
{
    QVERIFY(!dialog.IsJobAlive());
    // No job running, the lock set enabled again, both buttons back to their idle labels and the
    // progress bar at 0.
    QCOMPARE(dialog.m_bRunning.load(), 0);
    QVERIFY(LockSetIs(dialog, kind, true));
    QCOMPARE(TextOf(Item(kIdStart)), QString("&Start"));
    QCOMPARE(TextOf(Item(kIdWrite)), QString("W&rite"));
    QCOMPARE(qobject_cast<QProgressBar*>(Item(kIdProgress))->value(), 0);
}

int main(int argc, char** argv)
{
    // QTest::qExec runs each private slot in turn, with init before it and cleanup after it, all
    // inside this one application object.
    CDiskImageApp app(argc, argv);
    DialogTest test(app);
    return QTest::qExec(&test, argc, argv);
}
