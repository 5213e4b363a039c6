// The main dialog's logic, shared by its toolkit hosts: the Browse commands
// with the extension rule, Start, Rescue and Write with the empty-path
// message, the launch and Cancel, the rescue a failed read may go on as,
// and closing while a job runs.
//
// Invariants:
// - m_jobAlive is true from a launch until the host's dialog thread has run
//   the worker's end; while it is true no second job starts and the dialog
//   does not close.
// - The job's inputs (the host's m_strSavePath, m_strOpenPath, m_bCompressed,
//   m_bSelfExtract, m_bVerify, m_strStartDir) change only on the dialog's thread and
//   only while no job is alive: they are fixed before the worker starts, and
//   the worker reads them without a lock.
#pragma once

#include "app/dialog_host.h"
#include "jobs/rescue_job.h"

#include <functional>
#include <optional>
#include <string>
#include <thread>

inline constexpr const char* kSaveFilter =
    "Image file (*.img)|*.img|Compressed Image (*.cim)|*.cim|Self Extracting Image (*.exe)|*.exe|";
inline constexpr const char* kOpenFilter =
    "Image file (*.img)|*.img|Compressed Image (*.cim)|*.cim||";
inline constexpr const char* kEmptyPathText = "Please Select a path first!";
inline constexpr const char* kEmptyPathCaption = "Error";
inline constexpr const char* kConfirmWriteCaption = "Replace the Disk?";

// The question asked before an image goes onto a disk: it names the image
// and the drive and says that the disk's contents will be replaced.
std::string ConfirmWriteText(const std::string& imagePath, const std::string& drivePath);

class CDialogCommands {
public:
    explicit CDialogCommands(CDialogHost& host);
    // Waits for a worker that is still alive.  A host closes only through
    // RequestClose, so this is a last resort.
    ~CDialogCommands();
    CDialogCommands(const CDialogCommands&) = delete;
    CDialogCommands& operator=(const CDialogCommands&) = delete;

    // The five commands, each a click on its button.
    void OnBrowseSave();
    void OnBrowseOpen();
    void OnStart();
    void OnWrite();
    // A rescue of the drive into the Read group's image, in the rescue
    // window.  An earlier rescue's map beside the image is shown in the
    // window, and continued once the person has agreed to it; on No it
    // stays there to look at.
    void OnRescue();

    // The rescue window's Resume: the rescue of imagePath goes on from its
    // map; the Read group takes that image.  Nothing while a job runs.
    void OnResumeRescue(const std::string& imagePath);
    // The rescue window's Stop, or the window closed during a rescue: the
    // rescue stops, keeping everything it read.
    void OnStopRescue();

    // A click on the Write group's verify box: the next write reads the disk
    // back or not, and the choice is remembered.
    void OnVerifyAfterWriteClicked();

    // Asked by the host before it closes with result: true when it may close
    // now; kDialogAccepted ("&Done") first reads the controls back into the
    // members (UpdateData(true)).  Otherwise the job is asked to stop and the host's EndDialog(result)
    // follows once its worker has ended.
    bool RequestClose(int result);

    // True from a job's launch until its worker has ended.
    bool IsJobAlive() const { return m_jobAlive; }

    // false: the controls show the members; true: the members take the
    // controls' contents (the job's inputs only while no job is alive).
    void UpdateData(bool saveAndValidate);

    // The status line's text, shown at once.
    void SetStatusText(const std::string& text);
    const std::string& StatusText() const { return m_strStatus; }

private:
    FileChoice AskForPath(FileChoicePurpose purpose);
    void SetBrowseControlsEnabled(bool on);
    bool MayLaunch(const std::string& path);
    void OnJobButton(JobKind kind, const std::string& path);
    bool ConfirmWrite();
    void LaunchRescue(std::optional<RescueSeed> seed);
    void LaunchJob(JobKind kind, int ownButton, std::function<void()> work);
    void OnWorkerEnded(int ownButton);

    CDialogHost& m_host;
    std::string m_strStatus;
    std::thread m_worker;
    bool m_jobAlive = false;
    std::optional<int> m_pendingClose;
    // Set by the worker, read once it has ended: the sectors of a read the
    // person chose to go on with as a rescue, and how a rescue ended.
    std::optional<RescueSeed> m_goOnAsRescue;
    std::optional<RescueResult> m_rescueEnd;
};
