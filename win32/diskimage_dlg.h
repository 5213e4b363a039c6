// The main dialog on Win32: dialog 102 of the program's resources, run
// modally, hosting the shared dialog logic (CDiskImageDlgLogic) and serving as
// the jobs' context.
//
// Every job-context operation may come from a job's worker thread: it is
// handed to the dialog's thread by a blocking SendMessage of the dialog's
// own message, so it has taken effect when it returns.  The dialog never
// closes while a job's worker lives: a close asks the job to stop and
// happens once its worker has ended.
//
// A rescue shows in the rescue window, a modeless window the dialog owns:
// made at the first rescue, kept for the next, and destroyed with the
// dialog.  The dialog's modal loop hands it its dialog keys through the
// thread's message filter.
//
// Its parts, as in the Qt dialog: the window with its messages
// (diskimage_dlg.cpp), the windows' side of the shared logic
// (dialog_host.cpp) and the job context (dialog_job_context.cpp).
#pragma once

#include "dialog/diskimage_dlg_logic.h"
#include "dialog/dialog_host.h"
#include "win32/accessible_props.h"
#include "win32/drive_chooser.h"
#include "win32/rescue_dlg.h"
#include "win32/controls/image_button.h"
#include "win32/controls/shaded_progress_ctrl.h"

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>
#include <string>

class CDiskImageDlg : public CDialogHost {
public:
    // Records the current directory as the start directory.
    // A dialog that works on `drive` until the person chooses another.
    explicit CDiskImageDlg(const DriveName& drive);
    ~CDiskImageDlg() override;

    // Runs the dialog modally, without a parent; returns IDOK or IDCANCEL
    // (or -1 when it could not be created).
    INT_PTR DoModal();

    // Job context, callable from the worker thread; each returns once its
    // effect is in place.
    void SetStatus(const std::string& text) override;
    void SetTitle(const std::string& text) override;
    void SetProgressRange(int low, int high) override;
    void SetProgressPos(int position) override;
    void SetBusy(bool on) override;
    void ShowMessage(const std::string& text, const std::string& caption) override;
    // A box without an owner, shown from the job's thread, so that the
    // dialog stays usable meanwhile.
    void ShowSystemError(const std::string& text) override;
    // A question owned by the dialog, as AskYesNo asks it.
    bool OfferRescue(const std::string& text, const std::string& caption) override;
    void EnableControl(int controlId, bool on) override;
    void SetJobButton(JobKind kind, JobButtonState state) override;

    // The windows' side of the shared logic.
    FileChoice RunFileDialog(const FileChoiceRequest& request) override;
    DialogControlValues ReadControlValues() const override;
    void ShowControlValues(const DialogControlValues& values) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;
    void FocusControl(int controlId) override;
    void PostToDialogThread(std::function<void()> task) override;
    void EndDialog(int result) override;
    void OnJobEnded() override;
    void RememberVerifyAfterWrite(bool on) override;
    RescueMapListener& OpenRescueWindow(const std::string& imagePath,
                                        const std::string& mapPath) override;
    void ShowRescueMap(const std::string& imagePath, const std::string& mapPath) override;
    void ShowRescueEnded(bool complete, const std::string& report) override;

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL OnInitDialog();
    void ConfigureButtons();
    bool OnCommand(WORD controlId, WORD notification);
    void OnClose(int result);
    bool OnPaintIconic();
    void ShowHomepageFailure(const std::string& url, DWORD error);
    // The image button with that number: Start, Write or else Homepage.
    CImageButton& ButtonOf(int controlId);

    // Mnemonics the way Qt treats them (dialog/mnemonics.h): the dialog
    // manager's own way presses "W&rite" for Alt+R, the "&Read" group's key.
    static LRESULT CALLBACK MessageFilter(int code, WPARAM wParam, LPARAM lParam);
    bool OnMnemonic(const MSG& message);
    bool OnEscapeWithoutFocus(const MSG& message);
    // The rescue window's dialog keys; true when handled.
    bool OnRescueWindowKey(MSG& message);
    // The two Browse buttons say which is which to assistive technology.
    void NameControls();
    // Makes the rescue window at its first use, beside the dialog; false
    // when it cannot be made.
    bool MakeRescueWindow();

    // The dialog's own messages: a task to run now (sent, lParam points at
    // a std::function that the sender keeps), and a wake-up for the tasks
    // posted to run later, which the dialog keeps in its own queue.
    static constexpr UINT kRunTaskNow = WM_APP + 1;
    static constexpr UINT kRunPostedTasks = WM_APP + 2;

    // Runs task on the dialog's thread and returns once it has run.
    void OnDialogThread(const std::function<void()>& task);

    // Runs the posted tasks in the order they came, on the dialog's thread.
    void RunPostedTasks();

    HWND m_hWnd = nullptr;
    HHOOK m_hMessageFilter = nullptr;
    bool m_inRescueWindowKey = false;
    HICON m_hIcon = nullptr;
    CImageButton m_btnStart;
    CImageButton m_btnWrite;
    CImageButton m_btnHomepage;
    CShadedProgressCtrl m_progress;
    CDriveChooser m_driveChooser;
    CAccessibleProps m_accessibleProps;
    // Before the commands: a rescue's worker, which the commands end,
    // feeds the window's listener.
    CRescueDlg m_rescueDlg;
    CDiskImageDlgLogic m_commands;
    // Tasks posted to the dialog's thread and not yet run; any thread may
    // add one.  They go with the dialog if its window goes first.
    std::mutex m_postedLock;
    std::deque<std::function<void()>> m_posted;
};
