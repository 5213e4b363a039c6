/*
 * Builds and runs the rescue window: a top-level window of its own class, holding the sector map,
 * a read-only report, Resume and Close buttons and two status lines. All it shows comes from
 * m_logic, whose shape and state callbacks feed the map. ShowLogic copies the logic's title,
 * status, report and button states onto the controls after each change. Start and StartLive run a
 * timer that refreshes the status line until Ended kills it. Keys reach the window only through
 * PreTranslateMessage, called from the owner's message filter.
 */
#include "win32/rescue_dlg.h"

#include <algorithm>

namespace {
constexpr const char* kClassName = "MirvelRescueWindow";
constexpr int kMargin = 8;
constexpr int kReportWidth = 340;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 26;
constexpr int kLineHeight = 20;
constexpr SIZE kWantedSize{920, 560};

// The window's size: kWantedSize where the desktop's work area has room
// for it, else nine tenths of the work area, so that the whole window,
// its frame included, fits the screen.
SIZE WindowSize()
{
    RECT work{};
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0))
        return kWantedSize;
    // With a 1024x768 work area this is min(920, 921) by min(560, 691), so 920x560. With 800x600
    // it is min(920, 720) by min(560, 540), so 720x540.
    return {std::min(kWantedSize.cx, (work.right - work.left) * 9 / 10),
            std::min(kWantedSize.cy, (work.bottom - work.top) * 9 / 10)};
}

// The edit control wants Windows line ends.
std::string WithCrLf(const std::string& text)
{
    std::string out;
    // Reserves room for one added CR per sixteen characters; more only costs a reallocation.
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        // Each LF gets a CR put before it.
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

HWND Child(HWND parent, const char* windowClass, const char* text, DWORD style, int id, HFONT font)
{
    // Made at a 10x10 placeholder; LayOut gives every child its real place.
    HWND child = CreateWindowExA(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10,
                                 parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleA(nullptr), nullptr);
    SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return child;
}

bool RegisterOnce()
{
    WNDCLASSA existing{};
    // The class stays registered after a window of it is destroyed, so a later Create finds it and
    // does not register it again.
    if (GetClassInfoA(GetModuleHandleA(nullptr), kClassName, &existing))
        return true;
    WNDCLASSA windowClass{};
    // DefWindowProcA handles the messages sent during CreateWindowExA. Create then stores this and
    // swaps in WindowProc, so WM_CREATE and the first sizing messages never reach HandleMessage.
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    return RegisterClassA(&windowClass) != 0;
}
}  // namespace

CRescueDlg::CRescueDlg()
    : m_logic([this](const DiskShape& shape) { m_map.SetShape(shape); },
              [this](int sector, CellState state) { m_map.SetState(sector, state); })
{
}

CRescueDlg::~CRescueDlg()
{
    // DestroyWindow ends in WM_NCDESTROY, whose handler clears m_hWnd. The font is deleted only
    // after the children that use it are gone.
    if (m_hWnd != nullptr)
        DestroyWindow(m_hWnd);
    if (m_font != nullptr)
        DeleteObject(m_font);
}

bool CRescueDlg::Create(HWND owner)
{
    if (!RegisterOnce())
        return false;
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    // If the metrics cannot be read, m_font stays null and CreateChildren falls back to the stock
    // GUI font.
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        m_font = CreateFontIndirectA(&metrics.lfMessageFont);
    const SIZE size = WindowSize();
    // WS_EX_CONTROLPARENT lets IsDialogMessageA's Tab handling walk into this window's child
    // controls.
    m_hWnd = CreateWindowExA(WS_EX_CONTROLPARENT, kClassName, "Rescue",
                             WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, size.cx,
                             size.cy, owner, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (m_hWnd == nullptr)
        return false;
    // The pointer is stored before the procedure is swapped, because WindowProc sends everything
    // to DefWindowProcA while it finds none.
    SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CRescueDlg::WindowProc));
    CreateChildren();
    LayOut();
    ShowLogic();
    return true;
}

void CRescueDlg::CreateChildren()
{
    HFONT font = m_font != nullptr ? m_font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    m_map.Create(m_hWnd, RECT{0, 0, 10, 10}, kIdMap);
    // The map asks the logic for each sector's owner. The same text goes to the sector line on
    // hover and on keyboard focus.
    m_map.SetSectorNamer([this](int sector) { return m_logic.OwnerOf(sector); });
    const auto showSector = [this](int, const std::string& text) {
        SetWindowTextA(m_sector, text.c_str());
    };
    m_map.SetHoverListener(showSector);
    m_map.SetFocusListener(showSector);
    // Without a horizontal scroll the edit wraps its lines to its width,
    // breaking a word longer than a line (the hash): nothing lies out of
    // sight.
    m_report = Child(m_hWnd, "EDIT", "",
                     WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                     kIdReport, font);
    // A report may list thousands of sectors: no limit but memory's.
    SendMessageA(m_report, EM_SETLIMITTEXT, 0, 0);
    m_resume = Child(m_hWnd, "BUTTON", "&Resume", WS_TABSTOP | BS_PUSHBUTTON, kIdResume, font);
    m_close = Child(m_hWnd, "BUTTON", "&Close", WS_TABSTOP | BS_PUSHBUTTON, kIdClose, font);
    m_status = Child(m_hWnd, "STATIC", "", SS_LEFTNOWORDWRAP | SS_NOPREFIX, kIdStatus, font);
    m_sector = Child(m_hWnd, "STATIC", "", SS_LEFTNOWORDWRAP | SS_NOPREFIX, kIdSector, font);
}

void CRescueDlg::LayOut()
{
    RECT client{};
    GetClientRect(m_hWnd, &client);
    // The client rectangle's left and top are 0, so right and bottom are the width and height.
    const int width = client.right;
    const int height = client.bottom;
    // The layout is built from the bottom up: two text lines, the button row above them, the
    // report at the right, and the map filling the left. With a 904x522 client area, linesTop =
    // 522-8-40 = 474, reportLeft = max(8, 904-8-340) = 556, and buttonsTop = 474-8-26 = 440.
    const int linesTop = height - kMargin - 2 * kLineHeight;
    const int reportLeft = std::max(kMargin, width - kMargin - kReportWidth);
    const int buttonsTop = linesTop - kMargin - kButtonHeight;
    // In that example the map is 540x458. The max(..., 1) calls keep every size positive when the
    // window is made very small.
    MoveWindow(m_map.Handle(), kMargin, kMargin, std::max(reportLeft - 2 * kMargin, 1),
               std::max(linesTop - 2 * kMargin, 1), TRUE);
    MoveWindow(m_report, reportLeft, kMargin, width - kMargin - reportLeft,
               std::max(buttonsTop - 2 * kMargin, 1), TRUE);
    MoveWindow(m_close, width - kMargin - kButtonWidth, buttonsTop, kButtonWidth, kButtonHeight, TRUE);
    // Resume sits one button and one margin left of Close: 904-2*(8+96) = 696, against Close at
    // 904-8-96 = 800.
    MoveWindow(m_resume, width - 2 * (kMargin + kButtonWidth), buttonsTop, kButtonWidth,
               kButtonHeight, TRUE);
    MoveWindow(m_status, kMargin, linesTop, width - 2 * kMargin, kLineHeight, TRUE);
    MoveWindow(m_sector, kMargin, linesTop + kLineHeight, width - 2 * kMargin, kLineHeight, TRUE);
}

void CRescueDlg::Show()
{
    ShowWindow(m_hWnd, SW_SHOW);
    SetForegroundWindow(m_hWnd);
    // A disabled Resume cannot take the focus, so Close gets it instead.
    SetFocus(IsWindowEnabled(m_resume) ? m_resume : m_close);
}

bool CRescueDlg::OpenMap(const std::string& imagePath, const std::string& mapPath, std::string& error)
{
    // On failure, error holds the logic's message and the controls keep what they showed.
    if (!m_logic.Open(imagePath, mapPath, error))
        return false;
    ShowLogic();
    return true;
}

RescueMapListener& CRescueDlg::Start(const std::string& imagePath, const std::string& mapPath,
                                     const DiskGeometry& geometry, const RescueMap& start)
{
    RescueMapListener& listener = m_logic.Start(imagePath, mapPath, geometry, start);
    // The timer drives Tick while the rescue runs; Ended kills it.
    SetTimer(m_hWnd, kTickTimer, kTickMs, nullptr);
    ShowLogic();
    return listener;
}

RescueMapListener& CRescueDlg::StartLive(const std::string& imagePath, const std::string& mapPath)
{
    RescueMapListener& listener = m_logic.StartLive(imagePath, mapPath);
    SetTimer(m_hWnd, kTickTimer, kTickMs, nullptr);
    ShowLogic();
    return listener;
}

void CRescueDlg::Ended(bool complete, const std::string& report)
{
    // The timer stops before the logic takes the end, so no Tick runs after it.
    KillTimer(m_hWnd, kTickTimer);
    m_logic.Ended(complete, report);
    ShowLogic();
}

void CRescueDlg::ShowLogic()
{
    SetWindowTextA(m_hWnd, m_logic.Title().c_str());
    SetWindowTextA(m_status, m_logic.StatusText().c_str());
    SetWindowTextA(m_report, WithCrLf(m_logic.ReportText()).c_str());
    EnableWindow(m_resume, m_logic.CanResume() ? TRUE : FALSE);
    const bool watching = m_logic.GetMode() == CRescueDlgLogic::Mode::Watching;
    SetWindowTextA(m_close, watching ? "&Stop" : "&Close");
    // While watching, Close reads Stop and its enabled state is left as OnCommand set it.
    // Otherwise it is enabled again.
    if (!watching)
        EnableWindow(m_close, TRUE);
}

bool CRescueDlg::PreTranslateMessage(MSG& message)
{
    // A window not yet made, or hidden, takes no keys, so those messages go on to the main
    // dialog's own dialog manager.
    if (m_hWnd == nullptr || !IsWindowVisible(m_hWnd))
        return false;
    // Only messages for this window or its children are handed to IsDialogMessageA.
    if (message.hwnd != m_hWnd && !IsChild(m_hWnd, message.hwnd))
        return false;
    return IsDialogMessageA(m_hWnd, &message) != FALSE;
}

void CRescueDlg::OnCommand(int id)
{
    // Resume acts only while the logic allows it; onResume gets the image and map paths.
    if (id == kIdResume && m_logic.CanResume()) {
        if (onResume)
            onResume(m_logic.ImagePath(), m_logic.MapPath());
        return;
    }
    if (id != kIdClose)
        return;
    if (m_logic.GetMode() == CRescueDlgLogic::Mode::Watching) {
        // Stop keeps the window, which shows the report once the job ends;
        // the title bar's close (no button behind it) hides it too.
        if (onStop)
            onStop();
        // Focus moves off Close before it is disabled, so it is not left on a disabled control.
        if (GetFocus() == m_close)
            SetFocus(m_report);
        EnableWindow(m_close, FALSE);
        return;
    }
    ShowWindow(m_hWnd, SW_HIDE);
}

LRESULT CALLBACK CRescueDlg::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The pointer is null until Create stores it; messages before then get default handling.
    auto* self = reinterpret_cast<CRescueDlg*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    return self->HandleMessage(message, wParam, lParam);
}

LRESULT CRescueDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        LayOut();
        return 0;
    case WM_TIMER:
        if (wParam == kTickTimer) {
            // Each tick updates only the status line; everything else changes through ShowLogic.
            m_logic.Tick();
            SetWindowTextA(m_status, m_logic.StatusText().c_str());
        }
        return 0;
    case WM_COMMAND:
        OnCommand(LOWORD(wParam));
        return 0;
    case WM_CLOSE:
        // The title bar's close stops a watched rescue as Stop does, and also hides the window. It
        // is not destroyed here, so the next rescue reuses it.
        if (m_logic.GetMode() == CRescueDlgLogic::Mode::Watching && onStop)
            onStop();
        ShowWindow(m_hWnd, SW_HIDE);
        return 0;
    case WM_NCDESTROY: {
        // m_hWnd is cleared before the default handling, so the destructor does not destroy a
        // window that is already gone.
        HWND window = m_hWnd;
        m_hWnd = nullptr;
        return DefWindowProcA(window, message, wParam, lParam);
    }
    default:
        return DefWindowProcA(m_hWnd, message, wParam, lParam);
    }
}
