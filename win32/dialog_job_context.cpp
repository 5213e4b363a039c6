// The main dialog as the jobs' context.  Each operation may come from a
// job's worker thread; it is handed to the dialog's thread by a blocking
// SendMessage of the dialog's own message and returns once it has taken
// effect there.
#include "win32/diskimage_dlg.h"

#include "dialog/control_ids.h"
#include "dialog/dialog_template.h"
#include "platform/ownerless_message.h"

#include <commctrl.h>

void CDiskImageDlg::OnDialogThread(const std::function<void()>& task)
{
    if (GetWindowThreadProcessId(m_hWnd, nullptr) == GetCurrentThreadId())
        task();
    else
        SendMessageA(m_hWnd, kRunTaskNow, 0, reinterpret_cast<LPARAM>(&task));
}

void CDiskImageDlg::SetStatus(const std::string& text)
{
    OnDialogThread([this, &text] { m_commands.SetStatusText(text); });
}

void CDiskImageDlg::SetTitle(const std::string& text)
{
    OnDialogThread([this, &text] { SetWindowTextA(m_hWnd, text.c_str()); });
}

void CDiskImageDlg::SetProgressRange(int low, int high)
{
    OnDialogThread([this, low, high] {
        SendMessageA(m_progress.Handle(), PBM_SETRANGE, 0, MAKELPARAM(low, high));
    });
}

void CDiskImageDlg::SetProgressPos(int position)
{
    OnDialogThread([this, position] { SendMessageA(m_progress.Handle(), PBM_SETPOS, position, 0); });
}

void CDiskImageDlg::SetBusy(bool on)
{
    OnDialogThread([this, on] { m_progress.SetIndeterminate(on ? 1 : 0); });
}

void CDiskImageDlg::ShowMessage(const std::string& text, const std::string& caption)
{
    OnDialogThread([this, &text, &caption] { MessageBoxA(m_hWnd, text.c_str(), caption.c_str(), MB_OK); });
}

void CDiskImageDlg::ShowSystemError(const std::string& text)
{
    ShowPlatformOwnerlessMessage(text, kSystemErrorCaption);
}

bool CDiskImageDlg::OfferRescue(const std::string& text, const std::string& caption)
{
    bool yes = false;
    OnDialogThread([this, &text, &caption, &yes] { yes = AskYesNo(text, caption); });
    return yes;
}

void CDiskImageDlg::EnableControl(int controlId, bool on)
{
    OnDialogThread([this, controlId, on] {
        if (HWND control = GetDlgItem(m_hWnd, controlId))
            EnableWindow(control, on ? TRUE : FALSE);
        m_commands.OnControlEnabled(controlId, on);
    });
}

void CDiskImageDlg::SetJobButton(JobKind kind, JobButtonState state)
{
    OnDialogThread([this, kind, state] {
        const int id = kind == JobKind::Read ? kIdStart : kIdWrite;
        const ImageButtonLook& look = *ImageButtonLookOf(id);
        const bool busy = state == JobButtonState::Busy;
        SetWindowTextA(ButtonOf(id).Handle(), busy ? kBusyCaption : IdleCaption(kind));
        ButtonOf(id).LoadIconPair(ResourceNumber(busy ? look.busyIcon : look.idleIcon), IB_OUT_GRAY);
        // The drive stays as it is from the launch until the worker has
        // ended (OnJobEnded).
        if (busy)
            EnableWindow(m_driveChooser.Handle(), FALSE);
    });
}
