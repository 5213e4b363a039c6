// The part of the main window that a disk job may see: the user's choices
// (the drive among them), the running flag, and the operations that report
// progress and results.  A job speaks to the person only through it.
//
// Every operation is called from the job's worker thread and returns once its
// effect is in place; ShowMessage returns once the message has been
// dismissed.  Only m_bRunning is shared with the user-interface thread
// directly; the other members are only read while a job runs.
#pragma once

#include "disk/drive_name.h"

#include <atomic>
#include <string>

enum class JobKind { Read, Write };
enum class JobButtonState { Idle, Busy };

// Where a job stands, for whoever shows it: the steps during which it cannot
// be cancelled, and its end.  A dialog decides what each changes on screen;
// a console shows none.
enum class JobPhase {
    CheckingImage,     // a write judges its image, which cannot be cancelled
    ImageChecked,      // the write's image may go onto the disk: it can be cancelled again
    Compressing,       // a read packs its image, which cannot be cancelled
    CompressionEnded,  // the packing is over, made or failed
    ReadEnded,         // a read or a rescue has ended: the dialog takes commands again
    WriteEnded,        // a write has ended: the dialog takes commands again
};

// "SHA-256: HASH", the line that shows a disk's hash after a job.
std::string DiskHashLine(const std::string& sha256);

// The status while a drive waits for the person's permission to open the
// device (polkit asking through udisks2).
std::string WaitingForPermissionText(const std::string& device);

// The caption of the system error report (CJobContext::ShowSystemError).
inline constexpr const char* kSystemErrorCaption = "Ooops!!! An Error";

// Button captions of the two job kinds.
const char* IdleCaption(JobKind kind);
inline constexpr const char* kBusyCaption = "Cancel";

class CJobContext {
public:
    virtual ~CJobContext() = default;

    // The drive the job works on; the job opens it when it starts and
    // releases it when it ends.
    DriveName m_drive = DriveAtPath(DefaultDrivePath());
    std::string m_strSavePath;  // image to create
    std::string m_strOpenPath;  // image to write to the floppy
    int m_bCompressed = 0;      // read into the temporary raw image, then compress
    int m_bSelfExtract = 0;     // make a self-extracting program of the compressed image
    std::string m_strStartDir;  // where the self-extractor stub is looked for first
    // The stub installed with the program, taken when the start directory
    // holds no SFX.exe; empty when the program has none.
    std::string m_strInstalledStub;
    // Set by a self-extracting read once its program is made: the stub it
    // was made from.
    std::string m_strStubUsed;
    std::atomic<int> m_bRunning{0};  // a job runs and has not been asked to stop
    // The write job reads the disk back and compares it with the image
    // after writing; on unless the user turned it off.
    int m_bVerify = 1;
    // Caption of the messages that speak for the program as a whole: the
    // program file's name without its extension.
    std::string m_strAppName = "Mirvel";

    virtual void SetStatus(const std::string& text) = 0;
    virtual void SetTitle(const std::string& text) = 0;
    virtual void SetProgressRange(int low, int high) = 0;
    virtual void SetProgressPos(int position) = 0;
    virtual void SetBusy(bool on) = 0;
    virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
    // Shows the report of a failure at the drive (the system's text, or why
    // the drive cannot be used) with the caption kSystemErrorCaption, each
    // front end its own way, and returns once it is shown.
    virtual void ShowSystemError(const std::string& text) = 0;
    // Shows the message that ends a job that succeeded, as ShowMessage
    // does, with the SHA-256 of the disk the job read or wrote (lowercase
    // hexadecimal) after the text, where a person can copy it.  By default
    // the hash is a line of the message's text.
    virtual void ShowCompletion(const std::string& text, const std::string& caption,
                                const std::string& sha256);
    // Asks, after a read stopped at a sector it could not read, whether to
    // go on as a rescue; text holds the read's error and the question, and
    // No is the default answer.  True for Yes.  Where no rescue can follow,
    // nothing is asked: false.
    virtual bool OfferRescue(const std::string& text, const std::string& caption);
    // The drive is about to ask for the person's permission to open
    // `device` (disk/permission_request.h); returns once they can be asked.
    // By default the status says so (WaitingForPermissionText); a front end
    // that must provide the means of asking (a terminal's text agent) does
    // so too.
    virtual void AskingPermission(const std::string& device);
    // The job enters the phase: a dialog switches its controls for it.
    virtual void SetJobPhase(JobPhase phase) = 0;
    // Shows the kind's idle caption ("&Start", "W&rite") or "Cancel", with
    // the matching icon.
    virtual void SetJobButton(JobKind kind, JobButtonState state) = 0;

    // Title "Mirvel", status "Ready ".
    void ShowReady();

    // Sets the kind's ended phase, puts its button back to idle, shows the
    // ready state (write job only), empties the progress bar and clears
    // m_bRunning, in that order.
    void RestoreAfterJob(JobKind kind);
};
