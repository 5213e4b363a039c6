// The main dialog used as a person would: Browse, Start, Write and Cancel
// clicked on real widgets, message boxes answered, against a virtual drive.
#include "app/qt/diskimage_dlg.h"
#include "app/qt/dialog_units.h"
#include "controls/qt/image_button.h"
#include "disk/geometry.h"
#include "jobs/control_ids.h"
#include "tests/app/qt/message_box_watcher.h"
#include "tests/support/virtual_drive.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>

namespace {
bool Enabled(const CDiskImageDlg& dialog, int id)
{
    return dialog.GetDlgItem(id)->isEnabled();
}

// A button gives its caption and a line edit its text; any other id is taken to be a label.
QString TextOf(const CDiskImageDlg& dialog, int id)
{
    QWidget* widget = dialog.GetDlgItem(id);
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    return qobject_cast<QLabel*>(widget)->text();
}

// True when every control in the kind's lock set is enabled; with exceptOwnButton the kind's own
// button (Start for a read, Write for a write) is left unchecked.
bool LockSetEnabled(const CDiskImageDlg& dialog, JobKind kind, bool exceptOwnButton)
{
    const int ownButton = kind == JobKind::Read ? kIdStart : kIdWrite;
    for (int id : LockSetOf(kind))
        if (!(exceptOwnButton && id == ownButton) && !Enabled(dialog, id))
            return false;
    return true;
}

// True when every control in the lock set except the kind's own button is disabled; the own button
// is skipped because during a job it reads Cancel and stops the job.
bool LockSetDisabled(const CDiskImageDlg& dialog, JobKind kind)
{
    const int ownButton = kind == JobKind::Read ? kIdStart : kIdWrite;
    for (int id : LockSetOf(kind))
        if (id != ownButton && Enabled(dialog, id))
            return false;
    return true;
}

void Click(const CDiskImageDlg& dialog, int id)
{
    QTest::mouseClick(dialog.GetDlgItem(id), Qt::LeftButton);
}

// Sends the event straight to the widget at its centre; on a release no button is held any more,
// so the buttons state is NoButton.
void SendMouse(QWidget* widget, QEvent::Type type)
{
    const QPointF at(widget->width() / 2, widget->height() / 2);
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The picture of a job button at rest showing iconId and caption, drawn by a
// button configured as the dialog configures Start and Write.
QImage JobButtonPicture(CDiskImageDlg& dialog, unsigned iconId, const QString& caption)
{
    // The reference button takes Start's geometry so that its grabbed image has the real button's
    // size and the two can be compared pixel for pixel.
    CImageButton reference(caption, &dialog);
    reference.setGeometry(dialog.GetDlgItem(kIdStart)->geometry());
    reference.LoadIconPair(iconId, IB_OUT_GRAY);
    reference.ShiftStateColor(IB_COLOR_BK_HOT, 0, true);
    reference.SetHoverBorder(false, true);
    return reference.grab().toImage();
}

QImage PictureOf(const CDiskImageDlg& dialog, int id)
{
    return dialog.GetDlgItem(id)->grab().toImage();
}

// What the window system delivers for a double click: a press and a
// release, then a double-click event in place of the second press.
void DoubleClick(const CDiskImageDlg& dialog, int id)
{
    QWidget* widget = dialog.GetDlgItem(id);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
        SendMouse(widget, type);
}
}  // namespace

class DialogTest : public QObject {
    Q_OBJECT

private slots:
    // Each test gets a fresh drive, dialog and watcher; the dialog must be exposed before clicks
    // and grabs act on it.
    void init()
    {
        m_drive = std::make_unique<VirtualDrive>();
        m_dialog = std::make_unique<CDiskImageDlg>();
        m_watcher = std::make_unique<MessageBoxWatcher>();
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    }

    // Waits until no job is alive before tearing anything down, then destroys the objects in
    // reverse order of creation.
    void cleanup()
    {
        QTRY_VERIFY(!m_dialog->IsJobAlive());
        m_watcher.reset();
        m_dialog.reset();
        m_drive.reset();
    }

    void dialogUnitsFollowTheFont()
    {
        // The classic 8-point dialog font: 6 by 13 pixel base units.
        const DialogBaseUnits classic{6, 13};
        // Horizontal units are a quarter of the base width and vertical units an eighth of the
        // base height, rounded: 320*6/4 = 480, and 186*13/8 = 302.25 gives 302.
        QCOMPARE(DialogUnitsToPixels(classic, 0, 0, 320, 186), QRect(0, 0, 480, 302));
        // Halves round up: 245*6/4 = 367.5 gives 368, and 43*13/8 = 69.875 gives 70; 15*13/8 =
        // 24.375 gives 24.
        QCOMPARE(DialogUnitsToPixels(classic, 245, 43, 50, 15), QRect(368, 70, 75, 24));
        QCOMPARE(DialogUnitsToPixels(classic, 1, 175, 318, 10), QRect(2, 284, 477, 16));
    }

    // The progress bar must sit one pixel inside the dialog's QFrame on each side (the last QFrame
    // child is used if there are several); Start matches Browse in size and column and lies below
    // it; the window has a fixed size and no minimize or maximize button.
    void layoutKeepsTheTemplatesRelations()
    {
        const CDiskImageDlg& dialog = *m_dialog;
        QRect frameUnderBar;
        for (QObject* child : dialog.children())
            if (QString(child->metaObject()->className()) == "QFrame")
                frameUnderBar = static_cast<QWidget*>(child)->geometry();
        QCOMPARE(dialog.GetDlgItem(kIdProgress)->geometry(), frameUnderBar.adjusted(1, 1, -1, -1));
        const QRect start = dialog.GetDlgItem(kIdStart)->geometry();
        const QRect browse = dialog.GetDlgItem(kIdBrowseSave)->geometry();
        QCOMPARE(start.size(), browse.size());
        QCOMPARE(start.left(), browse.left());
        QVERIFY(start.top() > browse.bottom());
        const QRect homepage = dialog.GetDlgItem(kIdHomepage)->geometry();
        QVERIFY(homepage.height() > 2 * start.height());
        QVERIFY(dialog.GetDlgItem(kIdStatus)->geometry().bottom() < dialog.height());
        QVERIFY(dialog.rect().contains(homepage));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    }

    // Walks the focus chain from the Save Browse button, collecting the object names, which hold
    // the control ids, of the visible, enabled, tab-focusable widgets; the cap of 20 ends the loop
    // if the chain never returns to its start.
    void tabOrderIsTemplateOrder()
    {
        QList<int> visited;
        QWidget* widget = m_dialog->GetDlgItem(kIdBrowseSave);
        do {
            if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus))
                visited << widget->objectName().toInt();
            widget = widget->nextInFocusChain();
        } while (widget != m_dialog->GetDlgItem(kIdBrowseSave) && visited.size() < 20);
        const QList<int> expected = {kIdBrowseSave, kIdSavePath, kIdBrowseOpen, kIdOpenPath,
                                     kIdOk,         kIdStart,    kIdWrite,      kIdHomepage};
        // Only the first eight visited ids are compared, so widgets later in the chain do not
        // matter.
        QCOMPARE(visited.mid(0, expected.size()), expected);
    }

    void opensIdle()
    {
        QCOMPARE(m_dialog->windowTitle(), QString("Mirvel"));
        QCOMPARE(TextOf(*m_dialog, kIdStatus), QString());
        QCOMPARE(TextOf(*m_dialog, kIdStart), QString("&Start"));
        QCOMPARE(TextOf(*m_dialog, kIdWrite), QString("W&rite"));
        QVERIFY(!m_dialog->GetDlgItem(kIdCompressed)->isVisible());
        QCOMPARE(m_dialog->focusWidget(), m_dialog->GetDlgItem(kIdBrowseSave));
        QCOMPARE(m_dialog->m_bRunning.load(), 0);
    }

    void buttonsCarryTheirTipsAndLink()
    {
        QCOMPARE(m_dialog->GetDlgItem(kIdStart)->toolTip(),
                 QString("Start/Stop Making Image from Floppy"));
        QCOMPARE(m_dialog->GetDlgItem(kIdWrite)->toolTip(),
                 QString("Start/Stop Writing Selected Image to Floppy"));
        QCOMPARE(m_dialog->GetDlgItem(kIdHomepage)->toolTip(), QString());

        // The URL opener is swapped for a recorder so that the click opens nothing, and it is
        // restored afterwards; the link must point at an existing local homepage/index.html.
        QList<QUrl> opened;
        const CImageButton::UrlOpener previous =
            CImageButton::SetUrlOpener([&](const QUrl& url) { opened << url; });
        Click(*m_dialog, kIdHomepage);
        CImageButton::SetUrlOpener(previous);
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened[0].isLocalFile());
        QVERIFY(opened[0].toLocalFile().endsWith("/homepage/index.html"));
        QVERIFY(QFile::exists(opened[0].toLocalFile()));
    }

    // Each row gives a chosen file name and the kind flags it must produce; the extension match is
    // case sensitive, so .CIM counts as raw, and an empty name stands for a cancelled file dialog.
    void browseSaveSetsTheKindFromTheExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("compressed");
        QTest::addColumn<int>("selfExtract");
        QTest::newRow("exeIsSelfExtracting") << "disk.exe" << 1 << 1;
        QTest::newRow("cimIsCompressed") << "disk.cim" << 1 << 0;
        QTest::newRow("imgIsRaw") << "disk.img" << 0 << 0;
        QTest::newRow("upperCaseCimIsRaw") << "disk.CIM" << 0 << 0;
        QTest::newRow("cancelledDialogClearsThePath") << "" << 0 << 0;
    }

    void browseSaveSetsTheKindFromTheExtension()
    {
        QFETCH(QString, name);
        QFETCH(int, compressed);
        QFETCH(int, selfExtract);
        // The flags start at the opposite of the expected values, so each comparison proves that
        // Browse set them.
        m_dialog->m_bCompressed = 1 - compressed;
        m_dialog->m_bSelfExtract = 1 - selfExtract;
        const QString path = name.isEmpty() ? QString() : m_drive->PathFor(name.toStdString()).c_str();
        FileDialogRequest seen;
        bool browseDisabledMeanwhile = false;
        // The runner takes the real file dialog's place; while it runs, it records the request and
        // whether both Browse buttons and both path fields are disabled.
        m_dialog->SetFileDialogRunner([&](const FileDialogRequest& request) {
            seen = request;
            browseDisabledMeanwhile = !Enabled(*m_dialog, kIdBrowseSave) &&
                                      !Enabled(*m_dialog, kIdBrowseOpen) &&
                                      !Enabled(*m_dialog, kIdSavePath) &&
                                      !Enabled(*m_dialog, kIdOpenPath);
            return path;
        });
        Click(*m_dialog, kIdBrowseSave);
        QCOMPARE(m_dialog->m_bCompressed, compressed);
        QCOMPARE(m_dialog->m_bSelfExtract, selfExtract);
        QCOMPARE(TextOf(*m_dialog, kIdSavePath), path);
        QCOMPARE(qobject_cast<QCheckBox*>(m_dialog->GetDlgItem(kIdCompressed))->isChecked(),
                 compressed == 1);
        QVERIFY(browseDisabledMeanwhile);
        QVERIFY(Enabled(*m_dialog, kIdBrowseSave));
        // The filter is a list of description|pattern pairs; the save filter adds the
        // self-extracting kind.
        QCOMPARE(seen.filter, QString("Image file (*.img)|*.img|Compressed Image (*.cim)|*.cim|"
                                      "Self Extracting Image (*.exe)|*.exe|"));
        QCOMPARE(seen.defaultSuffix, QString("img"));
    }

    // Opening an image keeps both kind flags as they were and offers only the raw and compressed
    // kinds.
    void browseOpenNeverChangesTheKind()
    {
        m_dialog->m_bCompressed = 1;
        m_dialog->m_bSelfExtract = 1;
        FileDialogRequest seen;
        m_dialog->SetFileDialogRunner([&](const FileDialogRequest& request) {
            seen = request;
            return QString("/somewhere/disk.img");
        });
        Click(*m_dialog, kIdBrowseOpen);
        QCOMPARE(TextOf(*m_dialog, kIdOpenPath), QString("/somewhere/disk.img"));
        QCOMPARE(m_dialog->m_bCompressed, 1);
        QCOMPARE(m_dialog->m_bSelfExtract, 1);
        QCOMPARE(seen.filter, QString("Image file (*.img)|*.img|Compressed Image (*.cim)|*.cim||"));
    }

    void emptyPathOnlyShowsAMessage_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("start") << int(kIdStart);
        QTest::newRow("write") << int(kIdWrite);
    }

    // With no path chosen, either button only shows an error box: no job starts, the caption stays
    // and the write lock set stays enabled.
    void emptyPathOnlyShowsAMessage()
    {
        QFETCH(int, button);
        Click(*m_dialog, button);
        QCOMPARE(m_watcher->messages, QStringList{"Error|Please Select a path first!"});
        QVERIFY(!m_dialog->IsJobAlive());
        QCOMPARE(TextOf(*m_dialog, button), QString(button == kIdStart ? "&Start" : "W&rite"));
        QVERIFY(LockSetEnabled(*m_dialog, JobKind::Write, false));
    }

    void wholeReadThroughTheButtons()
    {
        // Reads the whole virtual drive into copy.img; afterwards the file must hold the drive's
        // pattern and the dialog must be idle again.
        ChooseSavePath("copy.img");
        QStringList titles;
        connect(m_dialog.get(), &QWidget::windowTitleChanged, this,
                [&](const QString& title) { titles << title; });
        // Icon 129 with the idle caption and icon 130 with Cancel; the two pictures must differ,
        // or the comparisons below would prove nothing.
        const QImage idlePicture = JobButtonPicture(*m_dialog, 129, "&Start");
        const QImage busyPicture = JobButtonPicture(*m_dialog, 130, "Cancel");
        QVERIFY(idlePicture != busyPicture);
        QCOMPARE(PictureOf(*m_dialog, kIdStart), idlePicture);
        bool busyDuringJob = false;
        QImage pictureDuringJob;
        // The done box appears while the job is still alive, so this hook sees the busy state: the
        // lock set disabled, Start reading Cancel and showing the busy picture.
        m_watcher->onShown = [&](const QString&) {
            busyDuringJob = LockSetDisabled(*m_dialog, JobKind::Read) &&
                            TextOf(*m_dialog, kIdStart) == "Cancel" && m_dialog->IsJobAlive();
            pictureDuringJob = PictureOf(*m_dialog, kIdStart);
        };
        QSignalSpy finished(m_dialog.get(), &CDiskImageDlg::jobFinished);
        Click(*m_dialog, kIdStart);
        QVERIFY(finished.wait(20000));

        QCOMPARE(m_watcher->messages, QStringList{"Done|Image creation successful."});
        QVERIFY(busyDuringJob);
        QCOMPARE(pictureDuringJob, busyPicture);
        QCOMPARE(PictureOf(*m_dialog, kIdStart), idlePicture);
        QCOMPARE(ReadWholeFile(m_drive->PathFor("copy.img")), VirtualDrive::Pattern(kBytesPerDisk));
        // The title has a space and then the percentage padded to three places: 0 comes after
        // three spaces in all, 50 after two and 100 after one.
        QVERIFY(titles.contains("Mirvel   0%"));
        QVERIFY(titles.contains("Mirvel  50%"));
        QVERIFY(titles.contains("Mirvel 100%"));
        ExpectIdle(JobKind::Read);
        QCOMPARE(m_dialog->windowTitle(), QString("Mirvel"));
        QCOMPARE(TextOf(*m_dialog, kIdStatus), QString("Ready "));
    }

    void wholeWriteThroughTheButtons()
    {
        const std::string image = m_drive->PathFor("source.img");
        // Every byte of the pattern is XORed with 0x5A, so the image differs from the pattern the
        // read test finds on the drive and a write that changed nothing would fail the comparison.
        std::vector<std::uint8_t> bytes = VirtualDrive::Pattern(kBytesPerDisk);
        for (auto& byte : bytes)
            byte ^= 0x5A;
        WriteWholeFile(image, bytes);
        m_dialog->SetFileDialogRunner([&](const FileDialogRequest&) { return QString(image.c_str()); });
        Click(*m_dialog, kIdBrowseOpen);

        bool busyDuringJob = false;
        m_watcher->onShown = [&](const QString&) {
            busyDuringJob = LockSetDisabled(*m_dialog, JobKind::Write) &&
                            TextOf(*m_dialog, kIdWrite) == "Cancel";
        };
        QSignalSpy finished(m_dialog.get(), &CDiskImageDlg::jobFinished);
        Click(*m_dialog, kIdWrite);
        QVERIFY(finished.wait(20000));

        QCOMPARE(m_watcher->messages, QStringList{"Done!|Image Writting Completed"});
        QVERIFY(busyDuringJob);
        QCOMPARE(ReadWholeFile(m_drive->drivePath()), bytes);
        ExpectIdle(JobKind::Write);
        QCOMPARE(TextOf(*m_dialog, kIdStatus), QString("Ready "));
    }

    void cancelInTheMiddleOfARead()
    {
        ChooseSavePath("cancelled.img");
        // Clicking Start again when the title reaches 10% cancels the read, and a cancelled read
        // leaves no image file.
        connect(m_dialog.get(), &QWidget::windowTitleChanged, this, [&](const QString& title) {
            if (title == "Mirvel  10%")
                Click(*m_dialog, kIdStart);
        });
        QSignalSpy finished(m_dialog.get(), &CDiskImageDlg::jobFinished);
        Click(*m_dialog, kIdStart);
        QVERIFY(finished.wait(20000));
        QCOMPARE(m_watcher->messages, QStringList{"Alert!|Operation Cancelled."});
        QVERIFY(!FileExists(m_drive->PathFor("cancelled.img")));
        ExpectIdle(JobKind::Read);
    }

    void aClickWhileStoppingStartsNoSecondJob()
    {
        ChooseSavePath("once.img");
        // The cancel ending shows its message after it has made the button
        // "&Start" again, but before the job has ended: a click then must
        // not launch a second read.
        auto* start = qobject_cast<QAbstractButton*>(m_dialog->GetDlgItem(kIdStart));
        // Start is clicked twice: at 5% to cancel, and again while the cancel message is up; after
        // that, exactly one job may have finished.
        m_watcher->onShown = [&](const QString&) { start->click(); };
        connect(m_dialog.get(), &QWidget::windowTitleChanged, this, [&](const QString& title) {
            if (title == "Mirvel   5%")
                start->click();
        });
        QSignalSpy finished(m_dialog.get(), &CDiskImageDlg::jobFinished);
        Click(*m_dialog, kIdStart);
        QVERIFY(finished.wait(20000));
        // Leaves time for a second job, had one started, to finish and raise the count.
        QTest::qWait(200);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(m_watcher->messages, QStringList{"Alert!|Operation Cancelled."});
        ExpectIdle(JobKind::Read);
    }

    void doubleClickOnStartEndsCancelled()
    {
        ChooseSavePath("double.img");
        QSignalSpy finished(m_dialog.get(), &CDiskImageDlg::jobFinished);
        // The second press arrives as a double-click event; the expected outcome is a read that
        // starts and ends cancelled with no file.
        DoubleClick(*m_dialog, kIdStart);
        QVERIFY(finished.wait(20000));
        QCOMPARE(m_watcher->messages, QStringList{"Alert!|Operation Cancelled."});
        QVERIFY(!FileExists(m_drive->PathFor("double.img")));
        ExpectIdle(JobKind::Read);
    }

    // Rejecting the dialog at 10% cancels the job, but the dialog stays visible until the job has
    // ended; only then does it close, with Rejected as its result.
    void closingWhileAJobRunsWaitsForItsEnd()
    {
        ChooseSavePath("closing.img");
        bool stillOpenWhenAsked = false;
        connect(m_dialog.get(), &QWidget::windowTitleChanged, this, [&](const QString& title) {
            if (title == "Mirvel  10%") {
                m_dialog->reject();
                stillOpenWhenAsked = m_dialog->isVisible();
            }
        });
        QSignalSpy finished(m_dialog.get(), &CDiskImageDlg::jobFinished);
        Click(*m_dialog, kIdStart);
        QVERIFY(finished.wait(20000));
        QVERIFY(stillOpenWhenAsked);
        QCOMPARE(m_watcher->messages, QStringList{"Alert!|Operation Cancelled."});
        QTRY_VERIFY(!m_dialog->isVisible());
        QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    }

    void readErrorBoxLeavesTheDialogUsable()
    {
        // A drive of 40 sectors of 512 bytes, so the read gets none of the bytes of sector 40 and
        // the image keeps the 20480 bytes read before it; while the error box is up, no modal
        // widget is active, so the dialog still takes input.
        VirtualDrive shortDrive(40 * 512);
        ChooseSavePath("short.img");
        bool dialogUsable = false;
        m_watcher->onShown = [&](const QString&) {
            dialogUsable = QApplication::activeModalWidget() == nullptr;
        };
        QSignalSpy finished(m_dialog.get(), &CDiskImageDlg::jobFinished);
        Click(*m_dialog, kIdStart);
        QVERIFY(finished.wait(20000));
        QCOMPARE(m_watcher->messages.size(), 1);
        QVERIFY(m_watcher->messages[0].startsWith("Ooops!!! An Error|Only 0 of 512 bytes of sector 40"));
        QVERIFY(dialogUsable);
        QCOMPARE(qint64(std::filesystem::file_size(m_drive->PathFor("short.img"))), qint64(40 * 512));
        ExpectIdle(JobKind::Read);
    }

private:
    // Picks the save path through a stubbed file dialog and checks that it reached the path field
    // before the test goes on.
    void ChooseSavePath(const std::string& name)
    {
        const QString path = m_drive->PathFor(name).c_str();
        m_dialog->SetFileDialogRunner([path](const FileDialogRequest&) { return path; });
        Click(*m_dialog, kIdBrowseSave);
        QCOMPARE(TextOf(*m_dialog, kIdSavePath), path);
    }

    // The state every job must leave behind: no job alive, the running flag at 0, the lock set
    // enabled, both captions restored and the progress bar back at 0.
    void ExpectIdle(JobKind kind)
    {
        QVERIFY(!m_dialog->IsJobAlive());
        QCOMPARE(m_dialog->m_bRunning.load(), 0);
        QVERIFY(LockSetEnabled(*m_dialog, kind, false));
        QCOMPARE(TextOf(*m_dialog, kIdStart), QString("&Start"));
        QCOMPARE(TextOf(*m_dialog, kIdWrite), QString("W&rite"));
        QCOMPARE(qobject_cast<QProgressBar*>(m_dialog->GetDlgItem(kIdProgress))->value(), 0);
    }

    std::unique_ptr<VirtualDrive> m_drive;
    std::unique_ptr<CDiskImageDlg> m_dialog;
    std::unique_ptr<MessageBoxWatcher> m_watcher;
};

QTEST_MAIN(DialogTest)
#include "dialog_test.moc"
