// The dialog, started as main starts it, run by a user who has no right to
// the drive, with udisks2 and a stand-in polkit on a private system bus
// (tests/udisks/udisks_access.sh starts them, gives the drive in
// MIRVEL_TEST_DRIVE and a folder of the user's in MIRVEL_TEST_DIR, and runs
// this program as that user).  polkit's answers are chosen through its mock
// interface, as the person's would be: granted, refused, or kept waiting.
// The case listChooserShowsUdisksNames runs against a stand-in udisks2 that
// knows floppy drives (tests/udisks/fake_udisks.py).
#include "dialog/control_ids.h"
#include "qt/diskimage_app.h"
#include "qt/diskimage_dlg.h"
#include "tests/qt/message_box_watcher.h"
#include "tests/qt/widget_input.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {
QString Env(const char* name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A call of the stand-in polkit's mock interface, as busctl makes it.
bool Polkit(const QStringList& call)
{
    QProcess busctl;
    busctl.start("busctl", QStringList{"--address=" + Env("DBUS_SYSTEM_BUS_ADDRESS"), "call",
                                       "org.freedesktop.PolicyKit1",
                                       "/org/freedesktop/PolicyKit1/Authority",
                                       "org.freedesktop.DBus.Mock"} +
                               call);
    return busctl.waitForFinished(10000) && busctl.exitCode() == 0;
}

bool Grant(bool yes)
{
    if (yes)
        return Polkit({"SetAllowed", "as", "2", "org.freedesktop.udisks2.open-device",
                       "org.freedesktop.udisks2.open-device-system"});
    return Polkit({"SetAllowed", "as", "0"});
}

// polkit keeps every request unanswered (a person thinking) or answers
// them all.
bool KeepWaiting(bool wait)
{
    return Polkit({"SimulateHang", "b", wait ? "true" : "false"}) &&
           (wait || Polkit({"ReleaseHangingCalls"}));
}
}  // namespace

class UdisksDialogTest : public QObject {
    Q_OBJECT
public:
    explicit UdisksDialogTest(CDiskImageApp& app) : m_app(app) {}

private slots:
    void init();
    void cleanup();
    void readThroughUdisks();
    void verifiedWriteThroughUdisks();
    void waitingForPermissionCanBeCancelled();
    void refusalSaysWhyAndWritesNothing();
    void listChooserShowsUdisksNames();

private:
    // Starts the program as main does on the drive; once its dialog is up,
    // runs script, then closes what is still open.
    void RunProgram(const std::function<void(CDiskImageDlg&)>& script);
    QWidget* Item(int id) const { return m_dialog->GetDlgItem(id); }
    void ChooseImage(CDiskImageDlg& dialog, int browseId, const QString& path);
    // Chooses `image` with the group's Browse, presses the group's job
    // button and waits for the job's end.
    void RunJob(CDiskImageDlg& dialog, int browseId, const QString& image, int buttonId);

    CDiskImageApp& m_app;
    const QString m_drive = Env("MIRVEL_TEST_DRIVE");
    const QString m_dir = Env("MIRVEL_TEST_DIR");
    std::unique_ptr<MessageBoxWatcher> m_watcher;
    CDiskImageDlg* m_dialog = nullptr;
};

void UdisksDialogTest::init()
{
    m_watcher = std::make_unique<MessageBoxWatcher>();
    QVERIFY(Grant(true));
}

void UdisksDialogTest::cleanup()
{
    m_watcher.reset();
    QVERIFY(KeepWaiting(false));
}

void UdisksDialogTest::RunProgram(const std::function<void(CDiskImageDlg&)>& script)
{
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(qobject_cast<CDiskImageDlg*>(QApplication::activeModalWidget()) != nullptr);
        m_dialog = qobject_cast<CDiskImageDlg*>(QApplication::activeModalWidget());
        script(*m_dialog);
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<CDiskImageDlg*>(widget); dialog && dialog->isVisible())
                dialog->reject();
    });
    m_app.InitInstance(QStringList{"mirvel", "--drive", m_drive});
    m_dialog = nullptr;
}

void UdisksDialogTest::ChooseImage(CDiskImageDlg& dialog, int browseId, const QString& path)
{
    dialog.SetFileDialogRunner([path](const FileDialogRequest&) { return FileDialogAnswer(path, 0); });
    Press(Item(browseId));
}

void UdisksDialogTest::RunJob(CDiskImageDlg& dialog, int browseId, const QString& image, int buttonId)
{
    ChooseImage(dialog, browseId, image);
    QSignalSpy finished(&dialog, &CDiskImageDlg::jobFinished);
    Press(Item(buttonId));
    QVERIFY(finished.wait(60000));
}

void UdisksDialogTest::readThroughUdisks()
{
    const QString image = m_dir + "/dialog-read.img";
    RunProgram([&](CDiskImageDlg& dialog) {
        RunJob(dialog, kIdBrowseSave, image, kIdStart);
        QCOMPARE(m_watcher->messages.size(), 1);
        QVERIFY2(m_watcher->messages[0].startsWith("Done|Image creation successful."),
                 qPrintable(m_watcher->messages[0]));
    });
    QCOMPARE(ReadAll(image), ReadAll(m_dir + "/disk-now.img"));
}

void UdisksDialogTest::verifiedWriteThroughUdisks()
{
    const QString image = m_dir + "/to-write.img";
    m_watcher->question = MessageBoxWatcher::QuestionAnswer::ClickYes;
    RunProgram([&](CDiskImageDlg& dialog) {
        RunJob(dialog, kIdBrowseOpen, image, kIdWrite);
        QCOMPARE(m_watcher->messages.size(), 2);
        QVERIFY2(m_watcher->messages[1].startsWith("Done!|Image Writting Completed"),
                 qPrintable(m_watcher->messages[1]));
    });
    // The shell script compares the drive with the image afterwards: this
    // user cannot read the drive.
}

// While polkit waits for the person, the status says so and the dialog
// answers: Cancel ends the job at once, and nothing is saved.
void UdisksDialogTest::waitingForPermissionCanBeCancelled()
{
    const QString image = m_dir + "/never.img";
    QVERIFY(KeepWaiting(true));
    RunProgram([&](CDiskImageDlg& dialog) {
        ChooseImage(dialog, kIdBrowseSave, image);
        QSignalSpy finished(&dialog, &CDiskImageDlg::jobFinished);
        Press(Item(kIdStart));
        QTRY_COMPARE_WITH_TIMEOUT(TextOf(Item(kIdStatus)),
                                  "Waiting for permission to open " + m_drive + " ...", 20000);
        QTest::qWait(500);
        QVERIFY(finished.isEmpty());
        QCOMPARE(TextOf(Item(kIdStart)), QString("Cancel"));
        Press(Item(kIdStart));
        QVERIFY(finished.wait(5000));
        QCOMPARE(m_watcher->messages, QStringList{"Alert!|Operation Cancelled."});
    });
    QVERIFY(!QFile::exists(image));
}

void UdisksDialogTest::refusalSaysWhyAndWritesNothing()
{
    const QString image = m_dir + "/to-write.img";
    QVERIFY(Grant(false));
    m_watcher->question = MessageBoxWatcher::QuestionAnswer::ClickYes;
    RunProgram([&](CDiskImageDlg& dialog) {
        RunJob(dialog, kIdBrowseOpen, image, kIdWrite);
        QCOMPARE(m_watcher->messages.size(), 2);
        QCOMPARE(m_watcher->messages[1],
                 "Ooops!!! An Error|Permission denied: udisks2 did not let Mirvel open " + m_drive +
                     " for reading (Not authorized to perform operation). Who may is decided by "
                     "polkit's rules for org.freedesktop.udisks2.open-device; ask an "
                     "administrator.\nNothing was written to the disk.");
    });
}

// udisks2's floppy drives with their makers' names, its other disks and
// the parts of a disk left out, what it says made safe to show.
void UdisksDialogTest::listChooserShowsUdisksNames()
{
    RunProgram([&](CDiskImageDlg& dialog) {
        auto* combo = dialog.findChild<QComboBox*>();
        QVERIFY(combo != nullptr);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        const QStringList expected{
            m_drive,
            "/dev/fd0 (floppy drive, no disk)",
            "/dev/sdb (TEAC FD-05PUB, 1.44 MB)",
            "/dev/sdc (?[31mEVIL?" + QString(30, 'A') + " two?lines, a disk of no floppy format)",
            "Other...",
        };
        QCOMPARE(items, expected);
    });
}

int main(int argc, char** argv)
{
    CDiskImageApp app(argc, argv);
    UdisksDialogTest test(app);
    return QTest::qExec(&test, argc, argv);
}

#include "udisks_dialog_test.moc"
