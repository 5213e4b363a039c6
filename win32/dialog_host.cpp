// The main dialog as the host of the shared dialog logic, on the dialog's
// thread: its file dialogs, data exchange, the question, focus, the tasks
// posted to its thread, its end, and the rescue window it owns.
#include "win32/diskimage_dlg.h"

#include "dialog/control_ids.h"
#include "dialog/dialog_template.h"
#include "win32/dialog_settings.h"
#include "win32/file_dialog.h"
#include "win32/controls/window_text.h"

#include <algorithm>
#include <mutex>

FileChoice CDiskImageDlg::RunFileDialog(const FileChoiceRequest& request)
{
    return AskForFile(m_hWnd, request);
}

DialogControlValues CDiskImageDlg::ReadControlValues() const
{
    DialogControlValues values;
    values.savePath = ItemText(m_hWnd, kIdSavePath);
    values.openPath = ItemText(m_hWnd, kIdOpenPath);
    values.compressed = IsDlgButtonChecked(m_hWnd, kIdCompressed) == BST_CHECKED;
    values.status = ItemText(m_hWnd, kIdStatus);
    values.verifyAfterWrite = IsDlgButtonChecked(m_hWnd, kIdVerifyAfterWrite) == BST_CHECKED;
    return values;
}

void CDiskImageDlg::ShowControlValues(const DialogControlValues& values)
{
    SetDlgItemTextA(m_hWnd, kIdSavePath, values.savePath.c_str());
    SetDlgItemTextA(m_hWnd, kIdOpenPath, values.openPath.c_str());
    CheckDlgButton(m_hWnd, kIdCompressed, values.compressed ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemTextA(m_hWnd, kIdStatus, values.status.c_str());
    CheckDlgButton(m_hWnd, kIdVerifyAfterWrite, values.verifyAfterWrite ? BST_CHECKED : BST_UNCHECKED);
}

// A warning whose second button, No, is the default: Enter and Space on the
// box as it opens answer No.  A Yes/No box has no Escape answer.
bool CDiskImageDlg::AskYesNo(const std::string& text, const std::string& caption)
{
    return MessageBoxA(m_hWnd, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) ==
           IDYES;
}

// WM_NEXTDLGCTL moves the focus the dialog manager's way, default-button
// emphasis included.
void CDiskImageDlg::FocusControl(int controlId)
{
    if (HWND control = GetDlgItem(m_hWnd, controlId))
        SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

void CDiskImageDlg::EndDialog(int result)
{
    ::EndDialog(m_hWnd, result);
}

void CDiskImageDlg::RememberVerifyAfterWrite(bool on)
{
    ::RememberVerifyAfterWrite(on);
}

void CDiskImageDlg::OnJobEnded()
{
    EnableWindow(m_driveChooser.Handle(), TRUE);
}

// --- Tasks posted to the dialog's thread.

// The task waits in the dialog's queue, not in the message: a window that
// goes with wake-ups still queued takes its tasks with it.
void CDiskImageDlg::PostToDialogThread(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> hold(m_postedLock);
        m_posted.push_back(std::move(task));
    }
    PostMessageA(m_hWnd, kRunPostedTasks, 0, 0);
}

void CDiskImageDlg::RunPostedTasks()
{
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> hold(m_postedLock);
            if (m_posted.empty())
                return;
            task = std::move(m_posted.front());
            m_posted.pop_front();
        }
        task();
    }
}

// --- The rescue window (dialog thread only).

// Owned by the dialog, and placed to its right where the screen has room,
// else as far right as the screen allows, so that it covers as little of
// the dialog as it can.
bool CDiskImageDlg::MakeRescueWindow()
{
    if (m_rescueDlg.Handle() != nullptr)
        return true;
    if (!m_rescueDlg.Create(m_hWnd))
        return false;
    m_rescueDlg.onStop = [this] { m_commands.OnStopRescue(); };
    m_rescueDlg.onResume = [this](const std::string& image, const std::string&) {
        m_commands.OnResumeRescue(image);
    };
    RECT dialog{};
    RECT window{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetWindowRect(m_hWnd, &dialog) && GetWindowRect(m_rescueDlg.Handle(), &window) &&
        GetMonitorInfoA(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT& work = monitor.rcWork;
        const LONG width = window.right - window.left;
        const LONG height = window.bottom - window.top;
        LONG x = dialog.right + 8;
        if (x + width > work.right)
            x = std::max(work.left, work.right - width);
        const LONG y = std::max(work.top, std::min(dialog.top, work.bottom - height));
        SetWindowPos(m_rescueDlg.Handle(), nullptr, x, y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return true;
}

RescueMapListener& CDiskImageDlg::OpenRescueWindow(const std::string& imagePath,
                                                   const std::string& mapPath)
{
    const bool made = MakeRescueWindow();
    RescueMapListener& listener = m_rescueDlg.StartLive(imagePath, mapPath);
    if (made) {
        m_rescueDlg.Show();
        // The launch that follows disables the dialog's focused control,
        // which hands the activation back to the dialog: the window comes
        // to the front again once the launch is done.
        PostToDialogThread([this] {
            if (IsWindowVisible(m_rescueDlg.Handle()))
                m_rescueDlg.Show();
        });
    }
    return listener;
}

// Shown beside the dialog without the keyboard, which stays with the
// dialog's question.
void CDiskImageDlg::ShowRescueMap(const std::string& imagePath, const std::string& mapPath)
{
    std::string error;
    if (!MakeRescueWindow() || !m_rescueDlg.OpenMap(imagePath, mapPath, error))
        return;
    ShowWindow(m_rescueDlg.Handle(), SW_SHOWNOACTIVATE);
}

// A window the person closed during the rescue stays closed; one still
// open comes to the front with the keyboard, its report in view.
void CDiskImageDlg::ShowRescueEnded(bool complete, const std::string& report)
{
    m_rescueDlg.Ended(complete, report);
    if (m_rescueDlg.Handle() != nullptr && IsWindowVisible(m_rescueDlg.Handle()))
        m_rescueDlg.Show();
}
