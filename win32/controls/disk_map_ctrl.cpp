/*
 * Runs the disk map window. CDiskMap holds each sector's state and the set of changed cells, and
 * CDiskMapPainter lays out and paints cells into the cached canvas m_picture. The window procedure
 * turns paint, timer, mouse and key messages into calls on these two objects. The canvas is
 * rebuilt whole when it is missing or has another size; otherwise the redraw timer repaints only
 * the dirty cells that the map hands over. Hover and focus changes go through Describe to the
 * tooltip and the listeners.
 */
#include "win32/controls/disk_map_ctrl.h"

#include "win32/controls/gdi_text_renderer.h"
#include "win32/controls/tooltip_relay.h"
#include "win32/controls/win32_bridge.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>

namespace {
// CreateTip and Hover share this one tool id, and both must name the same tool for
// TTM_UPDATETIPTEXTA to find it.
constexpr UINT_PTR kTipToolId = 1;
constexpr int kTipMaxWidth = 500;

HFONT FontOf(HWND window)
{
    return reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
}
}  // namespace

CDiskMapCtrl::CDiskMapCtrl() : m_painter(SystemColorsFromWindows()) {}

CDiskMapCtrl::~CDiskMapCtrl()
{
    if (m_tip != nullptr)
        DestroyWindow(m_tip);
}

bool CDiskMapCtrl::Create(HWND parent, const RECT& rect, int id)
{
    // A static control with SS_NOTIFY takes the mouse; everything it would
    // draw, this class draws instead.
    HWND window = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | SS_NOTIFY, rect.left,
                                  rect.top, rect.right - rect.left, rect.bottom - rect.top, parent,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                  reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(parent, GWLP_HINSTANCE)),
                                  nullptr);
    if (window == nullptr)
        return false;
    // Takes the parent's font so that captions measured by CGdiTextRenderer match the dialog.
    // FALSE skips a redraw that the first paint does anyway.
    SendMessageA(window, WM_SETFONT, SendMessageA(parent, WM_GETFONT, 0, 0), FALSE);
    // If subclassing fails, the window is destroyed so that no half-made control stays in the
    // parent.
    if (!Attach(window)) {
        DestroyWindow(window);
        return false;
    }
    // The tip is made after Attach, because it needs m_hWnd as both its owner and its tool window.
    CreateTip();
    return true;
}

void CDiskMapCtrl::SetShape(const DiskShape& shape)
{
    m_map.SetShape(shape);
    // Dropping the picture forces PaintWhole at the next WM_PAINT, since the layout depends on the
    // shape. Hover and focus are reset because old sector numbers may not exist on the new disk.
    m_picture.reset();
    m_hovered = -1;
    m_focused = -1;
    m_painter.SetFocusCell(-1);
    if (m_hWnd != nullptr)
        InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CDiskMapCtrl::SetState(int sector, CellState state)
{
    m_map.SetState(sector, state);
    // The timer is started only once while changes are pending. RedrawChangedCells stops it when
    // nothing is dirty, so an idle control takes no ticks.
    if (m_hWnd != nullptr && m_map.HasDirtyCells() && !m_timerRunning) {
        SetTimer(m_hWnd, kRedrawTimer, kRedrawMs, nullptr);
        m_timerRunning = true;
    }
}

void CDiskMapCtrl::SetSectorNamer(std::function<std::string(int)> namer)
{
    m_namer = std::move(namer);
}

void CDiskMapCtrl::SetHoverListener(std::function<void(int, const std::string&)> listener)
{
    m_hoverListener = std::move(listener);
}

void CDiskMapCtrl::SetFocusListener(std::function<void(int, const std::string&)> listener)
{
    m_focusListener = std::move(listener);
}

int CDiskMapCtrl::SectorAt(POINT point) const
{
    // Without a picture, Arrange has not laid anything out yet, so no point can hit a cell.
    if (!m_picture)
        return -1;
    return m_painter.SectorAt({point.x, point.y});
}

std::string CDiskMapCtrl::Describe(int sector) const
{
    // The range check also covers the -1 from SectorAt and Hover, which yields the empty text that
    // listeners receive when the mouse leaves.
    if (sector < 0 || sector >= m_map.Sectors())
        return {};
    return DescribeSector(m_map.Shape(), sector, m_map.State(sector),
                          m_namer ? m_namer(sector) : std::string());
}

LRESULT CDiskMapCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return TRUE;  // the paint covers every pixel
    case WM_SIZE:
    case WM_SYSCOLORCHANGE:
    case WM_SETFONT:
        // These messages change the size, colours or font that the layout depends on, so the
        // cached picture is dropped and repainted whole. The default procedure still sees each
        // message.
        m_picture.reset();
        InvalidateRect(m_hWnd, nullptr, FALSE);
        return DefaultProc(message, wParam, lParam);
    case WM_TIMER:
        if (wParam == kRedrawTimer)
            RedrawChangedCells();
        return 0;
    case WM_MOUSEMOVE:
        RelayToTooltip(m_tip, m_hWnd, message, wParam, lParam);
        OnMouseMove(lParam);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        OnKeyDown(wParam);
        return 0;
    case WM_SETFOCUS:  // the first arrow key chooses the focus cell
        if (m_focused >= 0)
            ShowFocusCell(m_focused, true);
        return DefaultProc(message, wParam, lParam);
    case WM_KILLFOCUS:
        // Unframes without clearing m_focused, so the next WM_SETFOCUS frames the same cell again.
        ShowFocusCell(m_focused, false);
        return DefaultProc(message, wParam, lParam);
    case WM_LBUTTONDOWN:
        // Clicking gives the control the keyboard focus so that arrow keys reach it.
        SetFocus(m_hWnd);
        RelayToTooltip(m_tip, m_hWnd, message, wParam, lParam);
        return DefaultProc(message, wParam, lParam);
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        RelayToTooltip(m_tip, m_hWnd, message, wParam, lParam);
        return DefaultProc(message, wParam, lParam);
    case WM_MOUSELEAVE:
        // The system ends tracking once it has sent WM_MOUSELEAVE, so the flag is reset for
        // OnMouseMove to ask again.
        m_trackingLeave = false;
        Hover(-1);
        return 0;
    default:
        return DefaultProc(message, wParam, lParam);
    }
}

void CDiskMapCtrl::PaintWhole(int width, int height)
{
    // Colours are read fresh from the system at each whole paint; this is how WM_SYSCOLORCHANGE
    // takes effect.
    m_painter.SetColors(DiskMapColorsFor(SystemColorsFromWindows()));
    CGdiTextRenderer text(FontOf(m_hWnd));
    // Clamps the size to at least 1 by 1 so the canvas is never empty.
    m_picture.emplace(width > 0 ? width : 1, height > 0 ? height : 1);
    m_painter.Arrange(m_map.Shape(), m_picture->Width(), m_picture->Height(), text);
    m_painter.PaintAll(*m_picture, m_map, text);
    // PaintAll has drawn every cell in its current state, so the pending changes are taken and
    // discarded. Otherwise the timer would paint them a second time.
    m_map.TakeDirtyCells();
}

void CDiskMapCtrl::OnPaint()
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hWnd, &paint);
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    // Rebuilds only when there is no picture or the client size differs. Otherwise the cached
    // picture is copied as it is, whatever region was invalidated.
    if (!m_picture || m_picture->Width() != width || m_picture->Height() != height)
        PaintWhole(width, height);
    PaintCanvas(dc, *m_picture);
    EndPaint(m_hWnd, &paint);
}

void CDiskMapCtrl::RedrawChangedCells()
{
    // With nothing pending, the timer is stopped and m_timerRunning cleared so that the next
    // SetState can start it again.
    if (!m_map.HasDirtyCells()) {
        KillTimer(m_hWnd, kRedrawTimer);
        m_timerRunning = false;
        return;
    }
    if (!m_picture) {  // a whole paint is due anyway
        InvalidateRect(m_hWnd, nullptr, FALSE);
        return;
    }
    const std::vector<int> cells = m_map.TakeDirtyCells();
    Invalidate(m_painter.PaintCells(*m_picture, m_map, cells));
    // The focus listener is told only when the focused cell itself changed state, so a status line
    // showing that cell follows its new state.
    if (m_focused >= 0 && m_focusListener &&
        std::find(cells.begin(), cells.end(), m_focused) != cells.end())
        m_focusListener(m_focused, Describe(m_focused));
}

void CDiskMapCtrl::Invalidate(const Rect& changed)
{
    if (changed.IsEmpty())
        return;
    // Converts the painter's Rect to a Win32 RECT. FALSE means no erase, since the picture covers
    // the whole area.
    const RECT area{changed.left, changed.top, changed.right, changed.bottom};
    InvalidateRect(m_hWnd, &area, FALSE);
}

void CDiskMapCtrl::OnKeyDown(WPARAM key)
{
    // The high bit of GetKeyState is set while Ctrl is down, which selects the disk-wide moves for
    // Home and End.
    const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    std::optional<CellMove> move;
    switch (key) {
    case VK_LEFT: move = CellMove::Left; break;
    case VK_RIGHT: move = CellMove::Right; break;
    case VK_UP: move = CellMove::Up; break;
    case VK_DOWN: move = CellMove::Down; break;
    case VK_HOME: move = control ? CellMove::First : CellMove::RowStart; break;
    case VK_END: move = control ? CellMove::Last : CellMove::RowEnd; break;
    default: break;
    }
    // Keys other than these six leave move empty, and an empty disk has no cell to move to.
    // m_focused may still be -1 here and is passed to MoveCell as it is.
    if (move && !m_map.Shape().IsEmpty())
        ShowFocusCell(MoveCell(m_map.Shape(), m_focused, *move), true);
}

void CDiskMapCtrl::ShowFocusCell(int sector, bool framed)
{
    // The previously framed cell (or -1) is read before it changes, so both the old and the new
    // framed cell are repainted. When framed is false the new frame cell is -1, and only the old
    // cell is redrawn.
    const int left = m_painter.FocusCell();
    m_focused = sector;
    m_painter.SetFocusCell(framed ? sector : -1);
    // Without a picture, the next whole paint draws the frame instead.
    if (m_picture)
        Invalidate(m_painter.PaintCells(*m_picture, m_map, {left, m_painter.FocusCell()}));
    if (framed && sector >= 0 && m_focusListener)
        m_focusListener(sector, Describe(sector));
}

void CDiskMapCtrl::OnMouseMove(LPARAM lParam)
{
    // Leave tracking is requested once per entry. If TrackMouseEvent fails, m_trackingLeave stays
    // false and the next move tries again.
    if (!m_trackingLeave) {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = m_hWnd;
        m_trackingLeave = TrackMouseEvent(&track) != FALSE;
    }
    // Coordinates go through short so that positions left of or above the client area come out
    // negative rather than as large values.
    const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    Hover(SectorAt(point));
}

void CDiskMapCtrl::Hover(int sector)
{
    // Repeated moves inside one cell return here, so the tooltip and the listener are told only
    // when the sector changes.
    if (sector == m_hovered)
        return;
    m_hovered = sector;
    const std::string text = Describe(sector);
    if (m_tip != nullptr) {
        TTTOOLINFOA tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = m_hWnd;
        tool.uId = kTipToolId;
        tool.lpszText = const_cast<char*>(text.c_str());
        SendMessageA(m_tip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
        // Deactivating at -1 hides the tip over gaps between cells and after the mouse has left.
        SendMessageA(m_tip, TTM_ACTIVATE, sector >= 0 ? TRUE : FALSE, 0);
    }
    if (m_hoverListener)
        m_hoverListener(sector, text);
}

void CDiskMapCtrl::CreateTip()
{
    // The control window owns the popup; the destructor destroys it if it was made.
    m_tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd,
                            nullptr, nullptr, nullptr);
    if (m_tip == nullptr)
        return;
    // A maximum width makes long sector descriptions wrap at 500 pixels instead of running on one
    // line.
    SendMessageA(m_tip, TTM_SETMAXTIPWIDTH, 0, kTipMaxWidth);
    TTTOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = m_hWnd;
    tool.uId = kTipToolId;
    tool.lpszText = const_cast<char*>("");
    // The whole control is one tool whose text follows the sector under
    // the mouse; a tool as big as any window will ever be.
    tool.rect = {0, 0, 0x7FFF, 0x7FFF};
    SendMessageA(m_tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    // Starts inactive, because there is no text until the mouse is over a sector.
    SendMessageA(m_tip, TTM_ACTIVATE, FALSE, 0);
}

