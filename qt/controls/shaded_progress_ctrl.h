// The dialog's progress bar: a QProgressBar that keeps Qt's range and
// position (setRange, setValue and the rest) but paints the whole control
// itself with CShadedProgressPainter: a shaded bar in tones of one base
// colour, or, in busy mode, diagonal stripes that move one pixel every 25 ms.
//
// Every paint draws the control into an off-screen canvas and copies it to
// the screen in one go.  The busy tick is restarted only after each redraw
// has finished, so ticks never pile up.  Use it on the user-interface thread
// only.
#pragma once

#include "controls/color.h"
#include "controls/shaded_progress_painter.h"

#include <QBasicTimer>
#include <QProgressBar>

class CShadedProgressCtrl : public QProgressBar {
    Q_OBJECT

public:
    // The base colour is the palette's highlight; busy mode is off.
    explicit CShadedProgressCtrl(QWidget* parent = nullptr);

    // Non-zero: busy mode, the stripes restarting at phase 0 and moving every
    // 25 ms.  Zero: back to the position, the phase kept.  Redraws at once.
    void SetIndeterminate(int flag);
    int IsIndeterminate() const { return m_painter.IsIndeterminate(); }

    // Derives the bar's tones from `color` (and the palette's shadows) and
    // redraws at once.
    void SetBaseColor(ColorRef color);
    ColorRef GetBaseColor() const { return m_painter.GetBaseColor(); }

    // The busy stripes' phase, 0..19.
    int Phase() const { return m_painter.Phase(); }

    // The busy tick's period.
    static constexpr int kBusyTickMs = 25;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    CShadedProgressPainter m_painter;
    QBasicTimer m_busyTimer;
};
