// What a toolkit's main dialog gives the shared dialog logic (CDiskImageDlgLogic):
// the job context operations, each handed over to the dialog's thread, and the
// windows' side of the commands: file dialogs, data exchange with the
// controls, enabling them, focus, the hand-over of a task to the dialog's
// thread, and the end of the dialog.  The Qt and the Win32 dialog each
// implement it; a job's phases it turns into controls itself.
//
// Every function here except EnableControl and PostToDialogThread is called
// on the dialog's thread only.
#pragma once

#include "jobs/job_context.h"
#include "rescue/rescue_map.h"

#include <functional>
#include <string>

// The result a dialog closes with after "&Done": IDOK on Win32, and
// QDialog::Accepted in Qt, which are both 1.
inline constexpr int kDialogAccepted = 1;

// What the person chooses a file for: a new image to create (the Read
// group), or an existing file to open (the Write group's image, the drive
// "Other..." names).
enum class FileChoicePurpose { NewImage, ExistingImage };

// The platform's file dialog, owned by the main dialog: its save form for a
// new image, which asks nothing before an existing file (the dialog logic
// asks at Start); its open form, which takes only a file that exists, for
// an existing one.
struct FileChoiceRequest {
    FileChoicePurpose purpose = FileChoicePurpose::NewImage;
    // Pairs of description and pattern separated by "|", ending in "|" or
    // "||": "Image file (*.img)|*.img|Compressed Image (*.cim)|*.cim||".
    std::string filter;
    std::string defaultExtension;  // without its dot: "img"; empty for none
    // The folder the dialog opens in; empty: the platform's choice.
    std::string startFolder = {};
    // The file name it proposes in that folder; empty for none.
    std::string proposedName = {};
};

struct FileChoice {
    std::string path;      // as the file dialog reports it; empty when cancelled
    int filterIndex = -1;  // the filter entry chosen last (0-based), -1 unknown
};

// What the exchanged controls show: edits 1001 and 1004, the hidden check
// box 1002, the status line 1005 and the Write group's check box that asks
// for a read back after a write (kIdVerifyAfterWrite).
struct DialogControlValues {
    std::string savePath;
    std::string openPath;
    bool compressed = false;
    std::string status;
    bool verifyAfterWrite = true;
};

class CDialogHost : public CJobContext {
public:
    // Switches the controls the phase names (ControlSwitchesOf,
    // dialog/job_controls.h), in their order, through EnableControl.
    void SetJobPhase(JobPhase phase) final;

    // Enables or disables the control with that number, then tells the
    // dialog logic (CDiskImageDlgLogic::OnControlEnabled).  Callable from
    // any thread: from a job's worker it is handed over to the dialog's
    // thread and returns once it has taken effect.
    virtual void EnableControl(int controlId, bool on) = 0;

    // Runs the file dialog modally and returns the person's choice.
    virtual FileChoice RunFileDialog(const FileChoiceRequest& request) = 0;

    // Data exchange: the controls' current contents, and showing new ones.
    virtual DialogControlValues ReadControlValues() const = 0;
    virtual void ShowControlValues(const DialogControlValues& values) = 0;

    // Asks a question owned by the dialog, with a Yes and a No button, and
    // waits for the answer: true for Yes.  No is the default answer (Enter
    // and Space on the box as it opens), and Escape or closing the box, where
    // the platform allows them, answer No.
    virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;

    // Gives the keyboard focus to the control with that number, and the
    // keyboard to the dialog.
    virtual void FocusControl(int controlId) = 0;

    // Callable from any thread: runs task on the dialog's thread later and
    // returns at once.
    virtual void PostToDialogThread(std::function<void()> task) = 0;

    // Closes the dialog with that result; the logic has allowed the close.
    virtual void EndDialog(int result) = 0;

    // A job's worker has ended and the dialog is idle again.
    virtual void OnJobEnded() {}

    // Opens the rescue window (or brings it back) for a rescue into
    // imagePath, its map at mapPath, that starts now, with the keyboard on
    // its Stop, and returns the listener to give the job: it lives until
    // the next call, which comes only after the job holding it has ended.
    virtual RescueMapListener& OpenRescueWindow(const std::string& imagePath,
                                                const std::string& mapPath) = 0;

    // Shows the rescue window with the image and its map as they are, to
    // look at (an earlier rescue's, mirvel-cli's or GNU ddrescue's), while
    // no rescue runs.  When they cannot be read the window is left as it
    // was: the rescue that may follow says why.
    virtual void ShowRescueMap(const std::string& imagePath, const std::string& mapPath) = 0;

    // The rescue's job has ended: the window shows its report.  complete:
    // every pass ran (not cancelled, not failed); report: the job's own,
    // empty when it had none.
    virtual void ShowRescueEnded(bool complete, const std::string& report) = 0;

    // Keeps the person's choice of a read back after every write for the
    // next start, in the platform's settings; a failure only means it is
    // not kept.
    virtual void RememberVerifyAfterWrite(bool on) = 0;
};
