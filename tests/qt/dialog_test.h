// The fixture of the Qt dialog's tests: the program as people run it,
// started through its own start-up path (the application object runs the
// dialog with exec(), application-modal), and driven with mouse and key
// events that go through the window system, so that a window the program
// blocks does not answer.  A regular file in a private directory stands in
// for the drive.  The cases live in one file per family, named beside
// their slots below; this file and dialog_test.cpp hold what they share.
#pragma once

#include "dialog/control_ids.h"
#include "jobs/job_context.h"
#include "qt/diskimage_app.h"
#include "qt/diskimage_dlg.h"
#include "tests/qt/message_box_watcher.h"
#include "tests/qt/widget_input.h"
#include "tests/support/virtual_drive.h"

#include <QDir>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class CDiskMapCtrl;
class QFileDialog;
class RescueMap;

// What a read of the standard stand-in drive ends with: the success and the
// disk's format.
inline constexpr const char* kReadDone =
    "Image creation successful.\nThe disk: 1.44 MB, 3.5-inch high density (2880 sectors).";

// Every control of kind's lock set but the job's own button is enabled (or
// every one disabled).
bool LockSetIs(CDiskImageDlg& dialog, JobKind kind, bool enabled);

class DialogTest : public QObject {
    Q_OBJECT
public:
    explicit DialogTest(CDiskImageApp& app) : m_app(app) {}

private slots:
    void init();
    void cleanup();

    // The dialog's look (dialog_look_test.cpp)
    void dialogUnitsFollowTheFont();
    void opensIdleWithTheFocusOnBrowse();
    void theDialogLooksLikeItsTemplate();
    void imageButtonsAreDrawnAtTheDevicePixelRatio();
    void everyControlHasAnAccessibleName();
    void buttonsCarryTheirTipsAndLink();
    void pathFieldsLookReadOnlyAndEnterThereKeepsTheDialog();

    // The keyboard and the focus (dialog_keyboard_test.cpp)
    void tabOrderIsTemplateOrder();
    void mnemonicsReachTheirControls();
    void theKeyboardRestsOnCancelDuringAJob_data();
    void theKeyboardRestsOnCancelDuringAJob();
    void imageButtonsShowTheFocus();
    void pushButtonsShowTheFocus();

    // Reading (dialog_read_test.cpp)
    void wholeReadThroughTheButtons();
    void completionBoxShowsTheDisksHashToCopy();
    void compressedReadsShowTheBusyStripes_data();
    void compressedReadsShowTheBusyStripes();
    void cancelInTheMiddleOfARead();
    void aClickWhileStoppingStartsNoSecondJob();
    void doubleClickOnStartEndsCancelled();
    void closingWhileAJobRunsWaitsForItsEnd_data();
    void closingWhileAJobRunsWaitsForItsEnd();
    void startOverAnExistingImageAsksFirst_data();
    void startOverAnExistingImageAsksFirst();

    // Writing and its question (dialog_write_test.cpp)
    void wholeWriteThroughTheButtons();
    void cancelDuringUnpacking();
    void noKeyWritesWithoutAsking_data();
    void noKeyWritesWithoutAsking();
    void onlyYesWrites_data();
    void onlyYesWrites();
    void afterAWriteEnterAsksAgain_data();
    void afterAWriteEnterAsksAgain();
    void verifyBoxDecidesWhetherALyingDriveIsCaught_data();
    void verifyBoxDecidesWhetherALyingDriveIsCaught();
    void verifyChoiceSurvivesARestart();
    void writeOfAMissingImageSaysSoBeforeAsking();

    // Rescues from the dialog (dialog_rescue_test.cpp)
    void rescueByKeyboardAloneAndResume();
    void closingTheRescueWindowStopsAndKeepsWhatWasRead();
    void readErrorGoesOnAsARescue();

    // File dialogs, Browse and the drive chooser (dialog_files_test.cpp)
    void browseSaveSetsTheKind_data();
    void browseSaveSetsTheKind();
    void browseOpenNeverChangesTheKind();
    void browseThenEnterNeverQuits_data();
    void browseThenEnterNeverQuits();
    void browseOpensWhereTheImagesAreNeverInTheDrivesFolder();
    void writeBrowseIsAnOpenDialogForEveryImageKind();
    void driveChooserTakesAnyPathAndRemembersIt();
    void cancelledOtherKeepsTheDrive();

    // Messages and failures (dialog_messages_test.cpp)
    void aHomepageThatCannotOpenSaysSo();
    void emptyPathOnlyShowsAMessage_data();
    void emptyPathOnlyShowsAMessage();
    void missingStubGivesOneBoxNamingTheKeptImage();
    void readErrorBoxIsAnsweredAndTheProgramEnds_data();
    void readErrorBoxIsAnsweredAndTheProgramEnds();
    void writeErrorIsReported();

private:
    // The share of logical pixels from..to along a row (or a column) at
    // logical place `at` whose device pixels differ between the two
    // pictures.
    static double ChangedShare(const QImage& a, const QImage& b, qreal scale, int from, int to, int at,
                               bool alongRow);

    // Starts the program as main does, on the fixture's drive unless the
    // arguments name another; once its dialog is up runs script, then closes
    // whatever is still open, so that a failed check cannot leave the
    // program running.  A program that froze leaves exec() running and the
    // test ends by its time limit.
    void RunProgram(const std::function<void(CDiskImageDlg&)>& script, QStringList arguments = {},
                    bool withDrive = true);
    static void CloseWhatIsStillOpen();

    // Every cell of the picture has the colour of its sector's state in
    // the map, the rescue over.
    static void ExpectPictureShowsTheMap(CDiskMapCtrl& picture, const RescueMap& map);

    QWidget* Item(int id) const { return m_dialog->GetDlgItem(id); }

    // Once the toolkit's file dialog is up (with the keyboard), runs act on
    // it; the Browse or "Other..." that opens it returns only after it has
    // closed.
    void AnswerToolkitFileDialog(std::function<void(QFileDialog&)> act);

    // Puts name in the file dialog's name field and presses Enter, as a
    // person types it; an empty name is Escape, cancelling the dialog.  The
    // keyboard goes to the dialog first, as a click on it would take it
    // there: not every window system gives it back after a box.
    static void TypeIntoFileDialog(QFileDialog& files, const QString& name);

    // The question before a write of image onto drive (the fixture's drive
    // unless named), as the watcher records it.
    QString Confirmation(const std::string& image, const std::string& drive = {}) const;

    // The question before a read replaces the file at image.
    QString Replacement(const std::string& image) const;

    void ChooseSavePath(CDiskImageDlg& dialog, const std::string& name);

    // A compressed image of the fixture's drive, made by the program's own
    // read.
    std::string MakeCompressedImage(const std::string& name);

    // Writes image onto a blank drive through the dialog and compares.
    void WriteBackAndCompare(const std::string& image);

    // The jobs' private working area (under TMPDIR, the fixture's directory)
    // holds nothing once they have ended.
    bool NoJobLeftovers() const;

    void ExpectIdle(CDiskImageDlg& dialog, JobKind kind);

    CDiskImageApp& m_app;
    const QString m_startDir = QDir::currentPath();
    const QByteArray m_configHome = qgetenv("XDG_CONFIG_HOME");
    std::unique_ptr<VirtualDrive> m_drive;
    std::unique_ptr<MessageBoxWatcher> m_watcher;
    CDiskImageDlg* m_dialog = nullptr;
    std::optional<int> m_closedWith;
};
