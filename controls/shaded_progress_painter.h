// The painter of the shaded progress bar: a filled part with a shaded 3-D
// edge in tones of one base colour and, in busy mode, diagonal stripes that
// move one pixel per tick.  It paints onto a CCanvas and knows nothing of
// windows or timers; a front end hosts it in its progress-bar control, calls
// AdvancePhase on every busy tick and copies the canvas to the screen.
#pragma once

#include "controls/canvas.h"
#include "controls/color.h"
#include "controls/rect.h"
#include "controls/system_colors.h"

// The tones of the bar.  Every one but the two system shadows derives from
// the base colour.
struct BarShades {
    ColorRef m_crBase;
    ColorRef m_crLight1;    // LightenColor(base, 51)
    ColorRef m_crLight2;    // LightenColor(light1, 51)
    ColorRef m_crLight3;    // LightenColor(light2, 51): the fill of the bar
    ColorRef m_crDark1;     // DarkenColor(base, 51)
    ColorRef m_crDark2;     // DarkenColor(dark1, 51)
    ColorRef m_crDkShadow;  // the system's dark 3-D shadow
    ColorRef m_crMidShadow; // halfway from the shadow to the dark shadow
    ColorRef m_crShadow;    // the system's button shadow
};

// Derives the tones from `base` and the system's two shadows.
BarShades ComputeColors(ColorRef base, const SystemColors& system);

// The filled length of a bar `length` pixels long: (position - lower) *
// length / (upper - lower) in floating point, truncated toward zero and kept
// within 0..length.  Equal bounds give 0, an empty bar.
int BarExtent(int position, int lower, int upper, int length);

// Range and position of the bar as the hosting control holds them.
struct BarPosition {
    int lower = 0;
    int upper = 100;
    int position = 0;
};

class CShadedProgressPainter {
public:
    // Busy mode off, phase 0, base colour the system highlight.
    explicit CShadedProgressPainter(const SystemColors& system);

    // Takes a new base colour and derives the tones again, reading the two
    // shadows from `system`.
    void SetBaseColor(ColorRef base, const SystemColors& system);
    ColorRef GetBaseColor() const { return m_shades.m_crBase; }
    const BarShades& Shades() const { return m_shades; }

    // Busy mode on (nonzero) restarts the stripes at phase 0; off keeps the
    // phase.
    void SetIndeterminate(int flag);
    int IsIndeterminate() const { return m_bIndeterminate; }

    // The stripes' phase, 0..19.  AdvancePhase moves it on by one, back to 0
    // after 19, so the picture repeats every 20 ticks.
    int Phase() const { return m_nPhase; }
    void AdvancePhase();

    // Paints the whole control, `canvas` being its client area: the
    // background, then the filled part (all of it in busy mode) with its
    // edge or stripes.  Vertical bars fill upward.
    void Paint(CCanvas& canvas, const BarPosition& bar, bool vertical, ColorRef background) const;

    // The edge or stripes of a horizontal or vertical bar whose rectangle
    // has already been filled with m_crLight3.  A zero extent draws nothing.
    void DrawHorizontalBar(CCanvas& canvas, const Rect& rect) const;
    void DrawVerticalBar(CCanvas& canvas, const Rect& rect) const;

private:
    void DrawHorizontalStripes(CCanvas& canvas, const Rect& rect) const;
    void DrawVerticalStripes(CCanvas& canvas, const Rect& rect) const;
    // One stripe: nine parallel diagonals at offsets 0-4 and 6-9 from `first`,
    // each running by `run` from its start.
    void DrawStripe(CCanvas& canvas, Point first, Point step, Point run) const;

    int m_nPhase = 0;
    int m_bIndeterminate = 0;
    BarShades m_shades{};
};
