// The main dialog's logic, shared by its toolkit hosts: the Browse commands
// with the extension rule and the folder they open in, Start, Rescue and
// Write with the empty-path message and the questions before a file or a
// disk is replaced, the launch and Cancel with the keyboard on Cancel, the
// rescue a failed read may go on as, and closing while a job runs.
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

#include "dialog/dialog_host.h"
#include "jobs/rescue_job.h"

#include <functional>
#include <optional>
#include <string>
#include <thread>

inline constexpr const char* kSaveFilter =
    "Image file (*.img)|*.img|Compressed Image (*.cim)|*.cim|Self Extracting Image (*.exe)|*.exe|";
// Every kind of image a write takes: raw images under the names other
// programs give them too, then each kind alone, then any file (a raw image
// may have any name).
inline constexpr const char* kOpenFilter =
    "Disk images (*.img;*.ima;*.vfd;*.flp;*.bin;*.cim;*.exe)|*.img;*.ima;*.vfd;*.flp;*.bin;*.cim;*.exe|"
    "Image file (*.img)|*.img|Compressed Image (*.cim)|*.cim|Self Extracting Image (*.exe)|*.exe|"
    "All files (*)|*||";
inline constexpr const char* kEmptyPathText = "Please Select a path first!";
inline constexpr const char* kEmptyPathCaption = "Error";
inline constexpr const char* kConfirmWriteCaption = "Replace the Disk?";
inline constexpr const char* kConfirmReplaceCaption = "Replace the Image?";

// The question asked before an image goes onto a disk: it names the image
// and the drive and says that the disk's contents will be replaced.
std::string ConfirmWriteText(const std::string& imagePath, const std::string& drivePath);

// The question asked before a read replaces a file that is at its image's
// name: it names the file and the drive.
std::string ConfirmReplaceText(const std::string& imagePath, const std::string& drivePath);

class CDiskImageDlgLogic {
public:
    explicit CDiskImageDlgLogic(CDialogHost& host);
    // Waits for a worker that is still alive.  A host closes only through
    // RequestClose, so this is a last resort.
    ~CDiskImageDlgLogic();
    CDiskImageDlgLogic(const CDiskImageDlgLogic&) = delete;
    CDiskImageDlgLogic& operator=(const CDiskImageDlgLogic&) = delete;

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

    // The host has enabled or disabled a control (the job's own button
    // while a step runs that cannot be cancelled): the job's own button,
    // enabled again, takes back the keyboard that disabling it sent on.
    void OnControlEnabled(int controlId, bool on);

    // false: the controls show the members; true: the members take the
    // controls' contents (the job's inputs only while no job is alive).
    void UpdateData(bool saveAndValidate);

    // The status line's text, shown at once.
    void SetStatusText(const std::string& text);
    const std::string& StatusText() const { return m_strStatus; }

private:
    FileChoice AskForPath(FileChoicePurpose purpose, const std::string& fieldPath);
    void SetBrowseControlsEnabled(bool on);
    bool MayLaunch(const std::string& path);
    void OnJobButton(JobKind kind, const std::string& path);
    bool ConfirmReplace();
    bool ImageMayBeWritten();
    bool ConfirmWrite();
    void FocusCancelOf(JobKind kind);
    void LaunchRescue(std::optional<RescueSeed> seed);
    void LaunchJob(JobKind kind, int ownButton, std::function<void()> work);
    void OnWorkerEnded(int ownButton);

    CDialogHost& m_host;
    std::string m_strStatus;
    std::thread m_worker;
    bool m_jobAlive = false;
    std::optional<int> m_pendingClose;
    // The folder of the image the person chose last in either group; where
    // a Browse opens when its field names none.
    std::string m_lastImageFolder;
    // The busy button that holds the keyboard while its job runs; none
    // while no job runs, or a rescue runs (its window holds the keyboard).
    std::optional<int> m_keyboardOnCancel;
    // Set by the worker, read once it has ended: the sectors of a read the
    // person chose to go on with as a rescue, and how a rescue ended.
    std::optional<RescueSeed> m_goOnAsRescue;
    std::optional<RescueResult> m_rescueEnd;
};
