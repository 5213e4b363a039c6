#include "dialog/diskimage_dlg_logic.h"

#include "dialog/control_ids.h"
#include "dialog/dialog_template.h"
#include "dialog/file_choice.h"
#include "dialog/job_controls.h"
#include "dialog/rescue_launch.h"
#include "disk/drive_option.h"
#include "jobs/image_rejection.h"
#include "jobs/read_job.h"
#include "jobs/save_kind.h"
#include "jobs/unfinished_image.h"
#include "jobs/write_job.h"
#include "jobs/write_preparation.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

std::string ConfirmWriteText(const std::string& imagePath, const std::string& drivePath)
{
    return "Write the image\n" + imagePath + "\nonto the disk in drive " +
           DriveDisplayName(drivePath) + "?\n\nEverything on that disk will be replaced.";
}

std::string ConfirmReplaceText(const std::string& imagePath, const std::string& drivePath)
{
    return "The file\n" + imagePath + "\nexists already.\n\nReplace it with an image of the disk in drive " +
           DriveDisplayName(drivePath) + "?";
}

CDiskImageDlgLogic::CDiskImageDlgLogic(CDialogHost& host) : m_host(host) {}

CDiskImageDlgLogic::~CDiskImageDlgLogic()
{
    if (m_worker.joinable())
        m_worker.join();
}

void CDiskImageDlgLogic::UpdateData(bool saveAndValidate)
{
    if (!saveAndValidate) {
        m_host.ShowControlValues({m_host.m_strSavePath, m_host.m_strOpenPath,
                                  m_host.m_bCompressed != 0, m_strStatus, m_host.m_bVerify != 0});
        return;
    }
    const DialogControlValues values = m_host.ReadControlValues();
    m_strStatus = values.status;
    // The edits are disabled while a job lives, so nothing is lost by
    // leaving the inputs that its worker reads as they are.
    if (m_jobAlive)
        return;
    m_host.m_strSavePath = values.savePath;
    m_host.m_strOpenPath = values.openPath;
    m_host.m_bCompressed = values.compressed ? 1 : 0;
    m_host.m_bVerify = values.verifyAfterWrite ? 1 : 0;
}

void CDiskImageDlgLogic::SetStatusText(const std::string& text)
{
    m_strStatus = text;
    UpdateData(false);
}

void CDiskImageDlgLogic::SetBrowseControlsEnabled(bool on)
{
    for (int id : {kIdOpenPath, kIdSavePath, kIdBrowseOpen, kIdBrowseSave})
        m_host.EnableControl(id, on);
}

// Runs the file dialog with the Browse controls disabled, in the folder of
// the field's path (proposing its name) or else of the last image chosen.
// A cancelled dialog gives an empty path, which clears the earlier choice;
// in the save form a bare name takes the extension of the filter the
// person chose, while the open form gives only names of files that exist.
FileChoice CDiskImageDlgLogic::AskForPath(FileChoicePurpose purpose, const std::string& fieldPath)
{
    const bool save = purpose == FileChoicePurpose::NewImage;
    const char* filter = save ? kSaveFilter : kOpenFilter;
    SetBrowseControlsEnabled(false);
    FileChoice choice = m_host.RunFileDialog(
        {purpose, filter, save ? "img" : "",
         BrowseStartFolder(fieldPath, m_lastImageFolder, m_host.m_strStartDir), FileNameOf(fieldPath)});
    if (choice.path.empty())
        return choice;
    if (save) {
        std::string extension = FilterExtension(filter, choice.filterIndex);
        if (extension.empty())
            extension = "img";
        choice.path = WithExtensionIfBare(choice.path, extension);
    }
    m_lastImageFolder = FolderOf(choice.path);
    return choice;
}

void CDiskImageDlgLogic::OnBrowseSave()
{
    const FileChoice choice = AskForPath(FileChoicePurpose::NewImage, m_host.m_strSavePath);
    m_host.m_strSavePath = choice.path;
    ApplySaveExtensionRule(m_host, m_host.m_strSavePath);
    UpdateData(false);
    SetBrowseControlsEnabled(true);
    // Disabling the pressed button sent the focus elsewhere; it goes back
    // where it was, as in a Windows dialog.
    m_host.FocusControl(kIdBrowseSave);
}

void CDiskImageDlgLogic::OnBrowseOpen()
{
    const FileChoice choice = AskForPath(FileChoicePurpose::ExistingImage, m_host.m_strOpenPath);
    m_host.m_strOpenPath = choice.path;
    UpdateData(false);
    SetBrowseControlsEnabled(true);
    m_host.FocusControl(kIdBrowseOpen);
}

// The box is disabled while a job lives, so a click always finds the
// dialog idle.
void CDiskImageDlgLogic::OnVerifyAfterWriteClicked()
{
    UpdateData(true);
    m_host.RememberVerifyAfterWrite(m_host.m_bVerify != 0);
}

void CDiskImageDlgLogic::OnStart()
{
    UpdateData(true);
    OnJobButton(JobKind::Read, m_host.m_strSavePath);
}

void CDiskImageDlgLogic::OnWrite()
{
    OnJobButton(JobKind::Write, m_host.m_strOpenPath);
}

void CDiskImageDlgLogic::OnRescue()
{
    UpdateData(true);
    if (!MayLaunch(m_host.m_strSavePath))
        return;
    const std::string& image = m_host.m_strSavePath;
    const std::string notice = ResumeNotice(image);
    if (!notice.empty()) {
        m_host.ShowRescueMap(image, RescueMapPathOf(image));
        if (!m_host.AskYesNo(notice + "\n\nResume the rescue?", kRescueCaption))
            return;
    }
    LaunchRescue(std::nullopt);
}

void CDiskImageDlgLogic::OnResumeRescue(const std::string& imagePath)
{
    if (m_jobAlive || imagePath.empty())
        return;
    m_host.m_strSavePath = imagePath;
    ApplySaveExtensionRule(m_host, imagePath);
    UpdateData(false);
    LaunchRescue(std::nullopt);
}

void CDiskImageDlgLogic::OnStopRescue()
{
    if (m_jobAlive)
        m_host.m_bRunning = 0;
}

// An empty path only shows a message; while a job is alive (also after an
// earlier Cancel) a click asks it to stop and starts nothing.  True when
// the click may launch its job.
bool CDiskImageDlgLogic::MayLaunch(const std::string& path)
{
    if (path.empty()) {
        m_host.ShowMessage(kEmptyPathText, kEmptyPathCaption);
        return false;
    }
    if (m_host.m_bRunning != 0 || m_jobAlive) {
        m_host.m_bRunning = 0;
        return false;
    }
    return true;
}

// A read replaces a file at its image's name, and a write the disk, only
// once the person has said Yes.  A read may end in the offer of a rescue,
// which the worker's end starts.
void CDiskImageDlgLogic::OnJobButton(JobKind kind, const std::string& path)
{
    if (!MayLaunch(path))
        return;
    if (kind == JobKind::Read) {
        if (!ConfirmReplace())
            return;
        FocusCancelOf(JobKind::Read);
        LaunchJob(JobKind::Read, kIdStart,
                  [this] { RunReadJobOfferingRescue(m_host, m_goOnAsRescue); });
        return;
    }
    if (!ImageMayBeWritten() || !ConfirmWrite())
        return;
    FocusCancelOf(JobKind::Write);
    LaunchJob(JobKind::Write, kIdWrite, [this] { WriteDiskThreadProc(&m_host); });
}

// Asked whatever chose the name (Browse, whose save form asks nothing, or
// the name kept from an earlier read), before anything is read: no answer
// but Yes replaces the file.  A folder at the name is left to the read,
// which says it cannot make its file there.
bool CDiskImageDlgLogic::ConfirmReplace()
{
    const std::string& image = m_host.m_strSavePath;
    struct stat info {};
    if (stat(image.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return true;
    return m_host.AskYesNo(ConfirmReplaceText(image, m_host.m_drive.path), kConfirmReplaceCaption);
}

// What the write refuses whatever the disk, said before the question about
// the disk: an image that is not there, and the part of a disk that a read
// left unfinished.  The messages are the write job's own.
bool CDiskImageDlgLogic::ImageMayBeWritten()
{
    const std::string& image = m_host.m_strOpenPath;
    struct stat info {};
    if (stat(image.c_str(), &info) != 0) {
        ReportImageRejection(m_host, kImageCannotOpen, image + ": " + std::strerror(errno));
        return false;
    }
    if (const auto unfinished = FindUnfinishedImage(image)) {
        m_host.ShowMessage(UnfinishedImageText(image, *unfinished) + "\nNothing was written to the disk.",
                           kUnfinishedImageCaption);
        return false;
    }
    return true;
}

// No answer but Yes writes.
bool CDiskImageDlgLogic::ConfirmWrite()
{
    return m_host.AskYesNo(ConfirmWriteText(m_host.m_strOpenPath, m_host.m_drive.path),
                           kConfirmWriteCaption);
}

// The keyboard goes to the job's own button before the launch disables
// the control that had it, which would send it on along the tab order
// (to Homepage, where Space opens a web page instead of cancelling).
void CDiskImageDlgLogic::FocusCancelOf(JobKind kind)
{
    const int cancelButton = kind == JobKind::Read ? kIdStart : kIdWrite;
    m_host.FocusControl(cancelButton);
    m_keyboardOnCancel = cancelButton;
}

void CDiskImageDlgLogic::OnControlEnabled(int controlId, bool on)
{
    if (on && m_jobAlive && m_keyboardOnCancel == controlId)
        m_host.FocusControl(controlId);
}

// A rescue is a read that goes on past the sectors it cannot read: it
// locks what a read locks, and Start is its Cancel as for a read; the
// rescue window shows it and has its own Stop, which takes the keyboard
// (the dialog's own focus rests on Start).  seed: the sectors of the read
// it goes on from.
void CDiskImageDlgLogic::LaunchRescue(std::optional<RescueSeed> seed)
{
    const std::string& image = m_host.m_strSavePath;
    m_host.FocusControl(kIdStart);
    RescueRequest request;
    request.listener = &m_host.OpenRescueWindow(image, RescueMapPathOf(image));
    request.seed = std::move(seed);
    request.mapOption.clear();
    request.commandLine =
        m_host.m_strAppName + " dialog: rescue of " + DriveDisplayName(m_host.m_drive.path) + " into " + image;
    LaunchJob(JobKind::Read, kIdRescue,
              [this, request = std::move(request)] { m_rescueEnd = RunRescueJob(m_host, request); });
}

// Disables the kind's lock set (its Start or Write stays usable as
// "Cancel"), makes that button busy and disables the verify box, which is
// the worker's input until it ends; raises the running flag and starts the
// worker on `work`.  A worker that cannot start restores the dialog at
// once.  ownButton has the focus back when the job ends.
void CDiskImageDlgLogic::LaunchJob(JobKind kind, int ownButton, std::function<void()> work)
{
    const int cancelButton = kind == JobKind::Read ? kIdStart : kIdWrite;
    for (int id : LockSetOf(kind))
        if (id != cancelButton)
            m_host.EnableControl(id, false);
    m_host.SetJobButton(kind, JobButtonState::Busy);
    m_host.EnableControl(kIdVerifyAfterWrite, false);
    m_host.m_bRunning = 1;
    m_jobAlive = true;
    try {
        m_worker = std::thread([this, ownButton, work = std::move(work)] {
            work();
            m_host.PostToDialogThread([this, ownButton] { OnWorkerEnded(ownButton); });
        });
    } catch (const std::system_error&) {
        m_jobAlive = false;
        m_keyboardOnCancel.reset();
        m_host.RestoreAfterJob(kind);
        m_host.EnableControl(kIdVerifyAfterWrite, true);
    }
}

// The keyboard goes back to the job's own button: the job may have
// disabled it on the way, which sent the focus on to whatever came next
// (Homepage, where Enter opens a web page).  On Write, Enter asks first.
// A rescue's end then goes to its window, which may take the keyboard; a
// read the person chose to go on with starts its rescue now, unless the
// dialog is closing.
void CDiskImageDlgLogic::OnWorkerEnded(int ownButton)
{
    m_worker.join();
    m_jobAlive = false;
    m_keyboardOnCancel.reset();
    m_host.EnableControl(kIdVerifyAfterWrite, true);
    m_host.OnJobEnded();
    std::optional<RescueResult> rescue = std::exchange(m_rescueEnd, std::nullopt);
    std::optional<RescueSeed> seed = std::exchange(m_goOnAsRescue, std::nullopt);
    if (m_pendingClose) {
        const int result = *m_pendingClose;
        m_pendingClose.reset();
        m_host.EndDialog(result);
        return;
    }
    if (seed) {
        LaunchRescue(std::move(seed));
        return;
    }
    m_host.FocusControl(ownButton);
    if (rescue)
        m_host.ShowRescueEnded(rescue->outcome == JobOutcome::Succeeded, rescue->report);
}

// "&Done" reads the controls back first, as a dialog's OK does.  Closing
// while a job runs asks the job to stop and closes once it has
// ended, so the dialog never goes away under its worker.
bool CDiskImageDlgLogic::RequestClose(int result)
{
    if (result == kDialogAccepted)
        UpdateData(true);
    if (!m_jobAlive)
        return true;
    m_host.m_bRunning = 0;
    m_pendingClose = result;
    return false;
}
