// The dialog's progress bar on Win32: a msctls_progress32 window taken over
// by subclassing.  The standard control keeps its range and position
// (PBM_SETRANGE, PBM_SETPOS and the rest work as always); this class paints
// the whole control with CShadedProgressPainter, a shaded bar or, in busy
// mode, diagonal stripes moving one pixel per 25 ms tick of timer 100.
//
// Every paint draws into an off-screen canvas and copies it to the window
// with one SetDIBitsToDevice; the background is never erased separately, so
// nothing flickers.  The tick is started again only after each redraw, so
// ticks never pile up.  Use it on the thread that owns the window.
#pragma once

#include "controls/color.h"
#include "controls/shaded_progress_painter.h"
#include "win32/controls/subclass.h"

class CShadedProgressCtrl : public CSubclassedWindow {
public:
    // Busy mode off; the base colour is the system highlight.
    CShadedProgressCtrl();

    // Non-zero: busy mode, the stripes restarting at phase 0; zero: back to
    // the position, the phase kept.  Redraws at once.
    void SetIndeterminate(int flag);
    int IsIndeterminate() const { return m_painter.IsIndeterminate(); }

    // Derives the tones from colour and the system's shadows; redraws.
    void SetBaseColor(ColorRef color);
    ColorRef GetBaseColor() const { return m_painter.GetBaseColor(); }

    static constexpr UINT_PTR kBusyTimer = 100;
    static constexpr UINT kBusyTickMs = 25;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnPaint();
    void OnBusyTick();
    void RedrawNow();

    CShadedProgressPainter m_painter;
};
