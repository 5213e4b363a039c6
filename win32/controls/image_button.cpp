/*
 * Binds the button logic of CImageButtonCore to a real Win32 button. Attach subclasses the button
 * and makes it owner-drawn. Reflected WM_DRAWITEM and BN_CLICKED become DrawItem and HandleClick,
 * and mouse, focus, colour and enable messages feed the core's hover and state handling. The class
 * also supplies the Win32 resources the core uses: hover cursor, tooltip, drop menu, icon and
 * bitmap loading, parent pixels and URL opening. The hover cursor and menu handles are owned here
 * and destroyed with the object.
 */
#include "win32/controls/image_button.h"

#include "controls/canvas.h"
#include "win32/controls/gdi_text_renderer.h"
#include "win32/controls/tooltip_relay.h"
#include "win32/controls/win32_bridge.h"
#include "win32/controls/window_text.h"

#include <commctrl.h>
#include <shellapi.h>

#include <string>

namespace {
// The style bits that Attach clears before setting BS_OWNERDRAW, after the core has read the
// button type from them.
constexpr UINT kButtonTypeMask = 0x1F;
constexpr UINT_PTR kTipToolId = 1;
constexpr int kTipMaxWidth = 400;

// Every resource id is loaded from the process's executable module.
HINSTANCE ResourceModule()
{
    return GetModuleHandleA(nullptr);
}

}  // namespace

CImageButton::CImageButton() : CImageButtonCore(SystemColorsFromWindows()) {}

CImageButton::~CImageButton()
{
    if (m_hHoverCursor)
        DestroyCursor(m_hHoverCursor);
    if (m_hMenu)
        DestroyMenu(m_hMenu);
}

bool CImageButton::Attach(HWND button)
{
    if (!CSubclassedWindow::Attach(button))
        return false;
    const LONG style = GetWindowLongA(button, GWL_STYLE);
    // The core reads the original type before the style becomes BS_OWNERDRAW, at which point the
    // original type is lost.
    AdoptButtonType(static_cast<unsigned>(style));
    SetWindowLongA(button, GWL_STYLE, (style & ~static_cast<LONG>(kButtonTypeMask)) | BS_OWNERDRAW);
    // SWP_FRAMECHANGED makes the system apply the changed style without moving, sizing or
    // activating the button.
    SetWindowPos(button, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return true;
}

int CImageButton::SetHoverCursor(unsigned nCursorId, bool bRepaint)
{
    // The old cursor is destroyed first, so id 0 only removes the hover cursor and returns IB_OK.
    if (m_hHoverCursor)
        DestroyCursor(m_hHoverCursor);
    m_hHoverCursor = nullptr;
    if (nCursorId == 0)
        return IB_OK;
    // Only the low 16 bits of the id are used; for example, 0x10065 loads resource 0x65.
    m_hHoverCursor = static_cast<HCURSOR>(LoadImageA(ResourceModule(), MAKEINTRESOURCEA(nCursorId & 0xFFFF),
                                                     IMAGE_CURSOR, 0, 0, LR_DEFAULTCOLOR));
    if (bRepaint)
        Invalidate();
    // On failure m_hHoverCursor stays null, so WM_SETCURSOR falls back to the link cursor or the
    // default one.
    return m_hHoverCursor ? IB_OK : IB_ERR_RESOURCE;
}

void CImageButton::CreateTip()
{
    // The tip is made at most once, and only after the window exists, since m_hWnd is its owner.
    if (m_tip != nullptr || m_hWnd == nullptr)
        return;
    m_tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                            WS_POPUP | TTS_ALWAYSTIP | TipStyle(), CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr, ResourceModule(), nullptr);
    if (m_tip == nullptr)
        return;
    // Starts inactive; SetTipText activates it when asked to.
    SendMessageA(m_tip, TTM_ACTIVATE, FALSE, 0);
    SendMessageA(m_tip, TTM_SETMAXTIPWIDTH, 0, kTipMaxWidth);
}

void CImageButton::SetTipText(const char* lpszText, bool bActivate)
{
    if (lpszText == nullptr)
        return;
    CreateTip();
    if (m_tip == nullptr)
        return;
    TTTOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = m_hWnd;
    tool.uId = kTipToolId;
    tool.hinst = ResourceModule();
    tool.lpszText = const_cast<char*>(lpszText);
    // The single tool is added on the first call and covers the client rectangle as it is at that
    // moment. Later calls only change its text.
    if (SendMessageA(m_tip, TTM_GETTOOLCOUNT, 0, 0) == 0) {
        GetClientRect(m_hWnd, &tool.rect);
        SendMessageA(m_tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
    SendMessageA(m_tip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageA(m_tip, TTM_ACTIVATE, bActivate ? TRUE : FALSE, 0);
}

void CImageButton::ActivateTip(bool bActivate)
{
    // No tool means no text was ever set, so there is nothing to activate.
    if (m_tip != nullptr && SendMessageA(m_tip, TTM_GETTOOLCOUNT, 0, 0) != 0)
        SendMessageA(m_tip, TTM_ACTIVATE, bActivate ? TRUE : FALSE, 0);
}

int CImageButton::SetDropMenu(unsigned nMenuId, HWND hCommandWnd, bool bRepaint)
{
    // The earlier menu, its target and the open flag are reset before loading, so a failed load
    // leaves no menu rather than the old one.
    if (m_hMenu)
        DestroyMenu(m_hMenu);
    m_hMenu = nullptr;
    m_hMenuTarget = nullptr;
    m_bMenuOpen = false;
    if (nMenuId != 0) {
        m_hMenu = LoadMenuA(ResourceModule(), MAKEINTRESOURCEA(nMenuId & 0xFFFF));
        if (m_hMenu == nullptr)
            return IB_ERR_RESOURCE;
        // The command window later receives the chosen item through PostMenuCommand.
        m_hMenuTarget = hCommandWnd;
    }
    if (bRepaint)
        Invalidate();
    return IB_OK;
}

int CImageButton::SetMenuNotify(HWND hWnd, UINT nMessage, LPARAM lParam)
{
    m_menuNotifyWnd = hWnd;
    m_menuNotifyMessage = nMessage;
    m_menuNotifyParam = lParam;
    return IB_OK;
}

void CImageButton::SetUrlFailureHandler(std::function<void(const std::string&, DWORD)> handler)
{
    m_urlFailure = std::move(handler);
}

LRESULT CImageButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Owner-draw and click notifications arrive here reflected, offset by kReflectBase.
    case kReflectBase + WM_DRAWITEM:
        return OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case kReflectBase + WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED)
            HandleClick();
        return 0;
    case WM_SETCURSOR:
        // A hover cursor set through SetHoverCursor wins; next comes the hand cursor for a link;
        // otherwise the default procedure chooses.
        if (m_hHoverCursor) {
            SetCursor(m_hHoverCursor);
            return TRUE;
        }
        if (SetLinkCursor())
            return TRUE;
        return DefaultProc(message, wParam, lParam);
    case WM_KILLFOCUS:
    case WM_CANCELMODE: {
        // EndHover runs after the default handling, once the button has lost focus or mouse mode.
        const LRESULT result = DefaultProc(message, wParam, lParam);
        EndHover();
        return result;
    }
    case WM_MOUSEMOVE: {
        RelayToTooltip(m_tip, m_hWnd, message, wParam, lParam);
        const LRESULT result = DefaultProc(message, wParam, lParam);
        // The hover logic runs after the default procedure, so the button's own press state
        // already reflects this move.
        OnMouseMoveMessage(wParam, lParam);
        return result;
    }
    case WM_LBUTTONDBLCLK:
        RelayToTooltip(m_tip, m_hWnd, message, wParam, lParam);
        // A double click is passed on as a plain press, so a fast second click presses the button
        // again.
        return DefaultProc(WM_LBUTTONDOWN, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        RelayToTooltip(m_tip, m_hWnd, message, wParam, lParam);
        return DefaultProc(message, wParam, lParam);
    case WM_MOUSELEAVE:
        EndHover();
        return 0;
    case WM_SYSCOLORCHANGE: {
        const LRESULT result = DefaultProc(message, wParam, lParam);
        OnSystemColorChange(SystemColorsFromWindows());
        return result;
    }
    case WM_ENABLE: {
        const LRESULT result = DefaultProc(message, wParam, lParam);
        // Only disabling needs work; enabling leaves focus and hover as they are.
        if (!wParam)
            OnDisabled();
        return result;
    }
    case WM_GETDLGCODE:
        // Adds the default or non-default push-button code, chosen by the core's emphasis, so the
        // dialog manager handles Enter and the default frame for this owner-drawn button.
        return DefaultProc(message, wParam, lParam) |
               (IsDefaultButton() ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case BM_SETSTYLE: {
        // The core records whether the new style asks for default emphasis. The style actually
        // passed on has bits 0x14 cleared and BS_OWNERDRAW set, so the button stays owner-drawn.
        AdoptDefaultEmphasis(static_cast<unsigned>(wParam) & kButtonTypeMask);
        const WPARAM ownerDrawn = (wParam & ~static_cast<WPARAM>(0x14)) | BS_OWNERDRAW;
        return DefaultProc(message, ownerDrawn, lParam);
    }
    case BM_SETCHECK:
        // The check state lives in the core; BM_SETCHECK and BM_GETCHECK never reach the default
        // procedure.
        SetCheckState(static_cast<int>(wParam));
        return 0;
    case BM_GETCHECK:
        return GetChecked();
    default:
        return DefaultProc(message, wParam, lParam);
    }
}

LRESULT CImageButton::OnDrawItem(const DRAWITEMSTRUCT& item)
{
    const RECT& r = item.rcItem;
    // The canvas matches the item rectangle and starts in the button-face colour. Drawing uses
    // coordinates from 0,0, and PaintCanvas then places the result at the item's left and top.
    CCanvas canvas(r.right - r.left, r.bottom - r.top, GetSysColor(COLOR_BTNFACE));
    DrawItemState state;
    state.rcItem = {0, 0, r.right - r.left, r.bottom - r.top};
    state.selected = (item.itemState & ODS_SELECTED) != 0;
    state.disabled = (item.itemState & ODS_DISABLED) != 0;
    state.focused = (item.itemState & ODS_FOCUS) != 0;
    CGdiTextRenderer captions(reinterpret_cast<HFONT>(SendMessageA(m_hWnd, WM_GETFONT, 0, 0)));
    DrawItem(canvas, state, WindowText(m_hWnd), captions);
    PaintCanvas(item.hDC, canvas, r.left, r.top);
    // TRUE tells the parent that the item was drawn.
    return TRUE;
}

void CImageButton::OnMouseMoveMessage(WPARAM keys, LPARAM point)
{
    POINT screen{static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))};
    // Screen coordinates let WindowFromPoint tell whether the pointer is really over this button
    // and not over a window on top of it.
    ClientToScreen(m_hWnd, &screen);
    const bool overButton = WindowFromPoint(screen) == m_hWnd;
    const bool wasHot = m_bHot;
    // The third argument is whether this thread has an active window.
    OnMouseMove((keys & MK_LBUTTON) != 0, overButton, GetActiveWindow() != nullptr);
    // Leave tracking is asked for only when the button turns hot, so a later WM_MOUSELEAVE ends
    // the hover.
    if (m_bHot && !wasHot) {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = m_hWnd;
        TrackMouseEvent(&track);
    }
}

// The keyboard, when the button had it, moves on past the disabled button,
// as the dialog's keyboard would; the system has taken it away from the
// button by now.  Where another control has it (the job's Cancel, or the
// rescue window), it stays there.
void CImageButton::OnDisabled()
{
    if (GetFocus() != nullptr) {
        EndHover();
        return;
    }
    HWND parent = GetParent(m_hWnd);
    // GetNextDlgTabItem can return the button itself when it is the only tab stop; in that case
    // the parent takes the focus.
    HWND next = parent ? GetNextDlgTabItem(parent, m_hWnd, FALSE) : nullptr;
    if (next != nullptr && next != m_hWnd)
        SetFocus(next);
    else if (parent != nullptr)
        SetFocus(parent);
    EndHover();
}


bool CImageButton::SetLinkCursor()
{
    // Only a button with a link URL shows the hand cursor.
    if (LinkUrl().empty())
        return false;
    HCURSOR hand = LoadCursorA(nullptr, MAKEINTRESOURCEA(32649));  // IDC_HAND
    if (hand == nullptr)
        return false;
    SetCursor(hand);
    return true;
}

void CImageButton::Invalidate()
{
    // TRUE erases the background before the owner-draw paint.
    if (m_hWnd != nullptr)
        InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CImageButton::TakeFocus()
{
    SetFocus(m_hWnd);
}

void CImageButton::ResizeWindow(int cx, int cy)
{
    // SWP_NOREDRAW leaves repainting to the caller.
    SetWindowPos(m_hWnd, nullptr, 0, 0, cx, cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}

std::optional<PixelImage> CImageButton::LoadIconResource(unsigned id, int cx, int cy)
{
    HICON icon = static_cast<HICON>(
        LoadImageA(ResourceModule(), MAKEINTRESOURCEA(id & 0xFFFF), IMAGE_ICON, cx, cy, LR_DEFAULTCOLOR));
    if (icon == nullptr)
        return std::nullopt;
    // The icon handle is destroyed after conversion, so the caller gets only the pixel copy, or
    // nullopt if either step failed.
    std::optional<PixelImage> image = PixelImageFromIcon(icon);
    DestroyIcon(icon);
    return image;
}

std::optional<PixelImage> CImageButton::LoadBitmapResource(unsigned id)
{
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageA(ResourceModule(), MAKEINTRESOURCEA(id & 0xFFFF), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    if (bitmap == nullptr)
        return std::nullopt;
    std::optional<PixelImage> image = PixelImageFromBitmap(bitmap);
    DeleteObject(bitmap);
    return image;
}

std::optional<PixelImage> CImageButton::CaptureParentPixels()
{
    HWND parent = GetParent(m_hWnd);
    if (parent == nullptr)
        return std::nullopt;
    RECT place{};
    GetWindowRect(m_hWnd, &place);
    // Maps both corners of the button's screen rectangle into the parent's client coordinates,
    // giving the area of the parent behind the button.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
    return CaptureClientPixels(parent, place);
}

int CImageButton::TrackDropMenu()
{
    RECT place{};
    GetWindowRect(m_hWnd, &place);
    // The first popup of the menu resource is the one shown. With no popup, 0 is returned, the
    // same as when nothing is chosen.
    HMENU popup = GetSubMenu(m_hMenu, 0);
    if (popup == nullptr)
        return 0;
    // The notify window receives the popup in wParam before the popup is shown.
    if (m_menuNotifyWnd != nullptr)
        SendMessageA(m_menuNotifyWnd, m_menuNotifyMessage, reinterpret_cast<WPARAM>(popup),
                     m_menuNotifyParam);
    // TPM_RETURNCMD returns the chosen id, or 0 when the menu is dismissed, and TPM_NONOTIFY stops
    // WM_COMMAND, so PostMenuCommand delivers the choice. The menu opens at the button's
    // bottom-left corner.
    return static_cast<int>(TrackPopupMenuEx(popup, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                             place.left, place.bottom, m_hMenuTarget, nullptr));
}

void CImageButton::PostMenuCommand(int command)
{
    // Posted rather than sent, so the command runs after the current message has returned.
    PostMessageA(m_hMenuTarget, WM_COMMAND, MAKEWPARAM(command & 0xFFFF, 0), 0);
}

void CImageButton::OpenUrl(const std::string& url)
{
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    // SEE_MASK_FLAG_NO_UI suppresses the system's error dialog. A failure goes to the handler with
    // GetLastError instead, and is silent when no handler is set.
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.hwnd = GetParent(m_hWnd);
    info.lpVerb = "open";
    info.lpFile = url.c_str();
    info.nShow = SW_SHOWMAXIMIZED;
    if (!ShellExecuteExA(&info) && m_urlFailure)
        m_urlFailure(url, GetLastError());
}
