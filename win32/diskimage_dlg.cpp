// Construction, messages and data exchange of the main dialog.
#include "win32/diskimage_dlg.h"

#include "dialog/accessible_names.h"
#include "dialog/control_ids.h"
#include "dialog/dialog_template.h"
#include "dialog/mnemonics.h"
#include "win32/dialog_settings.h"
#include "win32/file_dialog.h"
#include "win32/homepage.h"
#include "platform/ownerless_message.h"
#include "platform/system_text_win32.h"
#include "platform/utf8_path.h"
#include "resource_ids.h"

#include <commctrl.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace {
// The dialog's own messages: a task to run now (sent, lParam points at a
// std::function that the sender keeps), and a wake-up for the tasks posted
// to run later, which the dialog keeps in its own queue.
constexpr UINT kRunTaskNow = WM_APP + 1;
constexpr UINT kRunPostedTasks = WM_APP + 2;

std::string StartDirectory()
{
    char buffer[kUtf8MaxPathBytes] = {};
    const DWORD length = GetCurrentDirectoryA(kUtf8MaxPathBytes, buffer);
    if (length == 0 || length >= kUtf8MaxPathBytes)
        return {};
    return buffer;
}

// The dialog whose mnemonics the thread's message filter handles; one
// dialog runs on a thread at a time.
thread_local CDiskImageDlg* t_filteredDialog = nullptr;

std::string WindowText(HWND control)
{
    const int length = GetWindowTextLengthA(control);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(control, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

std::string ItemText(HWND dialog, int controlId)
{
    return WindowText(GetDlgItem(dialog, controlId));
}
}  // namespace

CDiskImageDlg::CDiskImageDlg(const DriveName& drive) : m_commands(*this)
{
    m_drive = drive;
    m_strStartDir = StartDirectory();
    m_hIcon = static_cast<HICON>(
        LoadImageA(GetModuleHandleA(nullptr),
                   MAKEINTRESOURCEA(ResourceNumber(DialogIcon::FloppyWithSparkles)), IMAGE_ICON,
                   GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
}

CDiskImageDlg::~CDiskImageDlg()
{
    if (m_hIcon)
        DestroyIcon(m_hIcon);
}

INT_PTR CDiskImageDlg::DoModal()
{
    return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_MIRVEL_DIALOG), nullptr,
                           DialogProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CDiskImageDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CDiskImageDlg* self = nullptr;
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<CDiskImageDlg*>(lParam);
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        self->m_hWnd = window;
    } else {
        self = reinterpret_cast<CDiskImageDlg*>(GetWindowLongPtrA(window, DWLP_USER));
    }
    if (self == nullptr)
        return FALSE;
    return self->HandleMessage(message, wParam, lParam);
}

INT_PTR CDiskImageDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT reflected = 0;
    if (ReflectToControl(message, wParam, lParam, reflected)) {
        SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, reflected);
        return TRUE;
    }
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case kRunTaskNow:
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return TRUE;
    case kRunPostedTasks:
        RunPostedTasks();
        return TRUE;
    case WM_COMMAND:
        return OnCommand(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_PAINT:
        return OnPaintIconic() ? TRUE : FALSE;
    case WM_QUERYDRAGICON:
        return reinterpret_cast<INT_PTR>(m_hIcon);
    case WM_DESTROY:
        m_accessibleProps.Clear();
        if (m_hMessageFilter)
            UnhookWindowsHookEx(m_hMessageFilter);
        m_hMessageFilter = nullptr;
        t_filteredDialog = nullptr;
        return FALSE;
    default:
        return FALSE;
    }
}

BOOL CDiskImageDlg::OnInitDialog()
{
    m_progress.Attach(GetDlgItem(m_hWnd, kIdProgress));
    m_btnStart.Attach(GetDlgItem(m_hWnd, kIdStart));
    m_btnWrite.Attach(GetDlgItem(m_hWnd, kIdWrite));
    m_btnHomepage.Attach(GetDlgItem(m_hWnd, kIdHomepage));
    m_driveChooser.Attach(
        GetDlgItem(m_hWnd, kIdDriveChooser), m_drive,
        [this] {
            return AskForFile(m_hWnd, FileChoiceRequest{FileChoicePurpose::ExistingImage, kOtherDriveFilter, {}});
        },
        [this](std::function<void()> task) { PostToDialogThread(std::move(task)); });
    m_bVerify = RememberedVerifyAfterWrite() ? 1 : 0;
    m_commands.UpdateData(false);
    SendMessageA(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageA(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    ConfigureButtons();
    ShowWindow(GetDlgItem(m_hWnd, kIdCompressed), SW_HIDE);
    NameControls();
    t_filteredDialog = this;
    m_hMessageFilter = SetWindowsHookExA(WH_MSGFILTER, MessageFilter, nullptr, GetCurrentThreadId());
    return TRUE;  // the focus goes to the first tab stop, the Read group's Browse
}

void CDiskImageDlg::ConfigureButtons()
{
    for (const ImageButtonLook& look : ImageButtonLooks()) {
        CImageButton& button = ButtonOf(look.id);
        const bool jobButton = look.busyIcon != look.idleIcon;
        button.LoadIconPair(ResourceNumber(look.idleIcon), jobButton ? IB_OUT_GRAY : 0);
        button.ShiftStateColor(IB_COLOR_BK_HOT, look.hotColorShift, true);
        button.SetHoverBorder(look.hoverBorder, true);
        // A flat button draws no focus unless asked, and the keyboard must
        // show where Enter and Space go.
        button.SetFlatFocusRect(true, true);
        if (*look.tip != '\0') {
            button.UseBalloonTips();
            button.SetTipText(look.tip, true);
        }
    }
    m_btnHomepage.SetLinkUrl(HomepageUrl().c_str());
    m_btnHomepage.SetUrlFailureHandler(
        [this](const std::string& url, DWORD error) { ShowHomepageFailure(url, error); });
}

// Only the Browse buttons need more than their captions: a field takes its
// name from the label before it, a job button from its caption.
void CDiskImageDlg::NameControls()
{
    for (int id : {kIdBrowseSave, kIdBrowseOpen})
        m_accessibleProps.SetName(GetDlgItem(m_hWnd, id), AccessibleNameOf(id));
}

// True when the command was handled here.
bool CDiskImageDlg::OnCommand(WORD controlId, WORD notification)
{
    if (controlId == kIdDriveChooser) {
        m_driveChooser.OnNotify(notification);
        return true;
    }
    if (notification != BN_CLICKED)
        return false;
    switch (controlId) {
    case kIdBrowseOpen:
        m_commands.OnBrowseOpen();
        return true;
    case kIdBrowseSave:
        m_commands.OnBrowseSave();
        return true;
    case kIdStart:
        m_commands.OnStart();
        return true;
    case kIdWrite:
        m_commands.OnWrite();
        return true;
    case kIdRescue:
        m_commands.OnRescue();
        return true;
    case kIdVerifyAfterWrite:
        m_commands.OnVerifyAfterWriteClicked();
        return true;
    case IDOK:
        OnClose(IDOK);
        return true;
    case IDCANCEL:
        OnClose(IDCANCEL);
        return true;
    default:
        return false;
    }
}

// Done, Escape, the close box and the system menu's Close: at once when no
// job lives, else once its worker has ended (the job is asked to stop).
void CDiskImageDlg::OnClose(int result)
{
    if (m_commands.RequestClose(result))
        EndDialog(result);
}

// While minimised the dialog shows its icon in the middle of its client area.
bool CDiskImageDlg::OnPaintIconic()
{
    if (!IsIconic(m_hWnd))
        return false;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hWnd, &paint);
    SendMessageA(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, m_hIcon);
    EndPaint(m_hWnd, &paint);
    return true;
}

void CDiskImageDlg::ShowHomepageFailure(const std::string& url, DWORD error)
{
    ShowMessage(HomepageFailureText(url, SystemErrorText(error)), m_strAppName);
}

CImageButton& CDiskImageDlg::ButtonOf(int controlId)
{
    if (controlId == kIdStart)
        return m_btnStart;
    if (controlId == kIdWrite)
        return m_btnWrite;
    return m_btnHomepage;
}

// --- Mnemonics.

// Sees every message of the dialog's modal loop (and of a message box's)
// before the dialog manager does, the rescue window's too, which has no
// loop of its own: a mnemonic of the dialog's controls and a dialog key of
// the rescue window are handled here and go no further.
LRESULT CALLBACK CDiskImageDlg::MessageFilter(int code, WPARAM wParam, LPARAM lParam)
{
    MSG* message = reinterpret_cast<MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && t_filteredDialog != nullptr && message != nullptr &&
        (t_filteredDialog->OnMnemonic(*message) || t_filteredDialog->OnEscapeWithoutFocus(*message) ||
         t_filteredDialog->OnRescueWindowKey(*message)))
        return TRUE;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The window's dialog manager calls the filter again for the same message:
// that inner call goes on to it.
bool CDiskImageDlg::OnRescueWindowKey(MSG& message)
{
    if (m_inRescueWindowKey)
        return false;
    m_inRescueWindowKey = true;
    const bool handled = m_rescueDlg.PreTranslateMessage(message);
    m_inRescueWindowKey = false;
    return handled;
}

// Where no control has the focus (a job disables the one that had it), the
// keys come to the dialog itself, as WM_SYSKEYDOWN, and the dialog manager
// takes no Escape from there: it is Escape all the same, which closes the
// dialog or, during a job, stops the job first.  True when handled.
bool CDiskImageDlg::OnEscapeWithoutFocus(const MSG& message)
{
    if ((message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) || message.wParam != VK_ESCAPE ||
        message.hwnd != m_hWnd)
        return false;
    OnClose(IDCANCEL);
    return true;
}

// Alt+letter, or a letter alone where the focused control types none (a
// button), as the dialog manager takes them; true when handled.
bool CDiskImageDlg::OnMnemonic(const MSG& message)
{
    if (message.message != WM_SYSCHAR && message.message != WM_CHAR)
        return false;
    if (message.hwnd != m_hWnd && !IsChild(m_hWnd, message.hwnd))
        return false;
    const char letter = static_cast<char>(message.wParam);
    if (message.wParam > 0x7F || !std::isalnum(static_cast<unsigned char>(letter)))
        return false;
    HWND focus = GetFocus();
    if (message.message == WM_CHAR && focus != nullptr &&
        (SendMessageA(focus, WM_GETDLGCODE, message.wParam, reinterpret_cast<LPARAM>(&message)) &
         (DLGC_WANTCHARS | DLGC_WANTMESSAGE)) != 0)
        return false;

    std::vector<HWND> windows;
    std::vector<MnemonicControl> controls;
    int focusIndex = -1;
    for (HWND child = GetWindow(m_hWnd, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        const LONG style = GetWindowLongA(child, GWL_STYLE);
        const LRESULT code = SendMessageA(child, WM_GETDLGCODE, 0, 0);
        MnemonicControl control;
        control.caption = (code & (DLGC_BUTTON | DLGC_STATIC)) != 0 ? WindowText(child) : "";
        control.pressable = (code & DLGC_BUTTON) != 0 && (style & BS_TYPEMASK) != BS_GROUPBOX;
        control.takesFocus = (style & WS_TABSTOP) != 0;
        control.usable = IsWindowVisible(child) && IsWindowEnabled(child);
        if (child == focus || IsChild(child, focus))
            focusIndex = static_cast<int>(windows.size());
        windows.push_back(child);
        controls.push_back(control);
    }
    const MnemonicAction action = ResolveMnemonic(controls, focusIndex, letter);
    if (action.what == MnemonicAction::What::Nothing)
        return false;
    HWND target = windows[static_cast<std::size_t>(action.index)];
    if (action.what == MnemonicAction::What::Focus)
        SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(target), TRUE);
    else
        SendMessageA(target, BM_CLICK, 0, 0);
    return true;
}

// --- Hand-over to the dialog's thread.

void CDiskImageDlg::OnDialogThread(const std::function<void()>& task)
{
    if (GetWindowThreadProcessId(m_hWnd, nullptr) == GetCurrentThreadId())
        task();
    else
        SendMessageA(m_hWnd, kRunTaskNow, 0, reinterpret_cast<LPARAM>(&task));
}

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

// --- Job context.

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

// --- The windows' side of the shared logic (dialog thread only).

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
