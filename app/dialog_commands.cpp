#include "app/dialog_commands.h"

#include "app/dialog_template.h"
#include "app/file_choice.h"
#include "app/rescue_launch.h"
#include "disk/drive_option.h"
#include "disk/sector_layer.h"
#include "jobs/control_ids.h"
#include "jobs/read_job.h"
#include "jobs/save_kind.h"
#include "jobs/write_job.h"

#include <system_error>
#include <utility>

std::string ConfirmWriteText(const std::string& imagePath, const std::string& drivePath)
{
    return "Write the image\n" + imagePath + "\nonto the disk in drive " +
           DriveDisplayName(drivePath) + "?\n\nEverything on that disk will be replaced.";
}

CDialogCommands::CDialogCommands(CDialogHost& host) : m_host(host) {}

CDialogCommands::~CDialogCommands()
{
    if (m_worker.joinable())
        m_worker.join();
}

void CDialogCommands::UpdateData(bool saveAndValidate)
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

void CDialogCommands::SetStatusText(const std::string& text)
{
    m_strStatus = text;
    UpdateData(false);
}

void CDialogCommands::SetBrowseControlsEnabled(bool on)
{
    for (int id : {kIdOpenPath, kIdSavePath, kIdBrowseOpen, kIdBrowseSave})
        m_host.EnableControl(id, on);
}

// Runs the file dialog with the Browse controls disabled.  A cancelled
// dialog gives an empty path, which clears the earlier choice; a bare name
// takes the extension of the filter the person chose.
FileChoice CDialogCommands::AskForPath(FileChoicePurpose purpose)
{
    const char* filter = purpose == FileChoicePurpose::NewImage ? kSaveFilter : kOpenFilter;
    SetBrowseControlsEnabled(false);
    FileChoice choice = m_host.RunFileDialog({purpose, filter, "img"});
    std::string extension = FilterExtension(filter, choice.filterIndex);
    if (extension.empty())
        extension = "img";
    choice.path = WithExtensionIfBare(choice.path, extension);
    return choice;
}

void CDialogCommands::OnBrowseSave()
{
    const FileChoice choice = AskForPath(FileChoicePurpose::NewImage);
    m_host.m_strSavePath = choice.path;
    ApplySaveExtensionRule(m_host, m_host.m_strSavePath);
    UpdateData(false);
    SetBrowseControlsEnabled(true);
    // Disabling the pressed button sent the focus elsewhere; it goes back
    // where it was, as in a Windows dialog.
    m_host.FocusControl(kIdBrowseSave);
}

void CDialogCommands::OnBrowseOpen()
{
    const FileChoice choice = AskForPath(FileChoicePurpose::ExistingImage);
    m_host.m_strOpenPath = choice.path;
    UpdateData(false);
    SetBrowseControlsEnabled(true);
    m_host.FocusControl(kIdBrowseOpen);
}

// The box is disabled while a job lives, so a click always finds the
// dialog idle.
void CDialogCommands::OnVerifyAfterWriteClicked()
{
    UpdateData(true);
    m_host.RememberVerifyAfterWrite(m_host.m_bVerify != 0);
}

void CDialogCommands::OnStart()
{
    UpdateData(true);
    OnJobButton(JobKind::Read, m_host.m_strSavePath);
}

void CDialogCommands::OnWrite()
{
    OnJobButton(JobKind::Write, m_host.m_strOpenPath);
}

void CDialogCommands::OnRescue()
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

void CDialogCommands::OnResumeRescue(const std::string& imagePath)
{
    if (m_jobAlive || imagePath.empty())
        return;
    m_host.m_strSavePath = imagePath;
    ApplySaveExtensionRule(m_host, imagePath);
    UpdateData(false);
    LaunchRescue(std::nullopt);
}

void CDialogCommands::OnStopRescue()
{
    if (m_jobAlive)
        m_host.m_bRunning = 0;
}

// An empty path only shows a message; while a job is alive (also after an
// earlier Cancel) a click asks it to stop and starts nothing.  True when
// the click may launch its job.
bool CDialogCommands::MayLaunch(const std::string& path)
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

// A read may end in the offer of a rescue, which the worker's end starts;
// a write goes only once the person has said Yes.
void CDialogCommands::OnJobButton(JobKind kind, const std::string& path)
{
    if (!MayLaunch(path))
        return;
    if (kind == JobKind::Read) {
        LaunchJob(JobKind::Read, kIdStart,
                  [this] { RunReadJobOfferingRescue(m_host, m_goOnAsRescue); });
        return;
    }
    if (!ConfirmWrite())
        return;
    LaunchJob(JobKind::Write, kIdWrite, [this] { WriteDiskThreadProc(&m_host); });
}

// No answer but Yes writes.
bool CDialogCommands::ConfirmWrite()
{
    return m_host.AskYesNo(ConfirmWriteText(m_host.m_strOpenPath, DrivePath()),
                           kConfirmWriteCaption);
}

// A rescue is a read that goes on past the sectors it cannot read: it
// locks what a read locks, and Start is its Cancel as for a read; the
// rescue window shows it and has its own Stop.  seed: the sectors of the
// read it goes on from.
void CDialogCommands::LaunchRescue(std::optional<RescueSeed> seed)
{
    const std::string& image = m_host.m_strSavePath;
    RescueRequest request;
    request.listener = &m_host.OpenRescueWindow(image, RescueMapPathOf(image));
    request.seed = std::move(seed);
    request.mapOption.clear();
    request.commandLine =
        m_host.m_strAppName + " dialog: rescue of " + DriveDisplayName(DrivePath()) + " into " + image;
    LaunchJob(JobKind::Read, kIdRescue,
              [this, request = std::move(request)] { m_rescueEnd = RunRescueJob(m_host, request); });
}

// Disables the kind's lock set (its Start or Write stays usable as
// "Cancel"), makes that button busy and disables the verify box, which is
// the worker's input until it ends; raises the running flag and starts the
// worker on `work`.  A worker that cannot start restores the dialog at
// once.  ownButton has the focus back when the job ends.
void CDialogCommands::LaunchJob(JobKind kind, int ownButton, std::function<void()> work)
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
void CDialogCommands::OnWorkerEnded(int ownButton)
{
    m_worker.join();
    m_jobAlive = false;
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
bool CDialogCommands::RequestClose(int result)
{
    if (result == kDialogAccepted)
        UpdateData(true);
    if (!m_jobAlive)
        return true;
    m_host.m_bRunning = 0;
    m_pendingClose = result;
    return false;
}
