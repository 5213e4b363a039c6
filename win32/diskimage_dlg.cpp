// The main dialog's window: construction, its messages and commands, the
// image buttons' set-up, and the mnemonics and keys its message filter takes.
// Its side of the shared logic is dialog_host.cpp, its job context
// dialog_job_context.cpp.
#include "win32/diskimage_dlg.h"

#include "dialog/accessible_names.h"
#include "dialog/control_ids.h"
#include "dialog/dialog_template.h"
#include "dialog/mnemonics.h"
#include "win32/dialog_settings.h"
#include "win32/file_dialog.h"
#include "win32/homepage.h"
#include "win32/controls/window_text.h"
#include "platform/system_text_win32.h"
#include "platform/utf8_path.h"
#include "resource_ids.h"

#include <commctrl.h>

#include <cctype>
#include <vector>

namespace {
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
