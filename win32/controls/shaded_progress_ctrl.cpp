/*
 * Paints a subclassed progress bar entirely itself. WM_PAINT reads the range and position that the
 * standard control still keeps, has the painter draw an off-screen canvas of the client size, and
 * copies that canvas out in one call. Busy mode runs on a one-shot timer: each tick kills the
 * timer, advances the painter's phase, redraws synchronously and rearms the timer only while busy
 * mode is still on. SetIndeterminate and SetBaseColor update the painter first, so they also work
 * before Attach, and they redraw only once a window is attached.
 */
#include "win32/controls/shaded_progress_ctrl.h"

#include "controls/canvas.h"
#include "win32/controls/win32_bridge.h"

#include <commctrl.h>

CShadedProgressCtrl::CShadedProgressCtrl() : m_painter(SystemColorsFromWindows()) {}

void CShadedProgressCtrl::SetIndeterminate(int flag)
{
    m_painter.SetIndeterminate(flag);
    if (m_hWnd == nullptr)
        return;
    if (flag) {
        // Draws the first busy frame at once, rather than after the first 25 ms tick.
        RedrawNow();
        SetTimer(m_hWnd, kBusyTimer, kBusyTickMs, nullptr);
    } else {
        KillTimer(m_hWnd, kBusyTimer);
        RedrawNow();
    }
}

void CShadedProgressCtrl::SetBaseColor(ColorRef color)
{
    m_painter.SetBaseColor(color, SystemColorsFromWindows());
    if (m_hWnd != nullptr)
        RedrawNow();
}

void CShadedProgressCtrl::RedrawNow()
{
    RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

LRESULT CShadedProgressCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return TRUE;  // the paint covers every pixel
    case WM_TIMER:
        if (wParam == kBusyTimer)
            OnBusyTick();
        return 0;
    default:
        return DefaultProc(message, wParam, lParam);
    }
}

void CShadedProgressCtrl::OnPaint()
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hWnd, &paint);
    RECT client{};
    GetClientRect(m_hWnd, &client);
    PBRANGE range{};
    // Range and position come from the standard control through DefaultProc, so values set with
    // PBM_SETRANGE and PBM_SETPOS by any code are the ones painted.
    DefaultProc(PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    const BarPosition bar{range.iLow, range.iHigh,
                          static_cast<int>(DefaultProc(PBM_GETPOS, 0, 0))};
    const bool vertical = (GetWindowLongA(m_hWnd, GWL_STYLE) & PBS_VERTICAL) != 0;
    CCanvas canvas(client.right - client.left, client.bottom - client.top);
    m_painter.Paint(canvas, bar, vertical, GetSysColor(COLOR_BTNFACE));
    PaintCanvas(dc, canvas);
    EndPaint(m_hWnd, &paint);
}

void CShadedProgressCtrl::OnBusyTick()
{
    KillTimer(m_hWnd, kBusyTimer);
    m_painter.AdvancePhase();
    RedrawNow();
    if (m_painter.IsIndeterminate())
        SetTimer(m_hWnd, kBusyTimer, kBusyTickMs, nullptr);
}
