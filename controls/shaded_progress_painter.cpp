/*
 * Paints the shaded progress bar onto a CCanvas. ComputeColors chains lighten and darken steps
 * from the base colour, and BarExtent turns a position into filled pixels. Paint lays down the
 * background, then the filled part in m_crLight3, then the 3-D edge or, in busy mode, the stripes
 * over it. The stripes are offset by m_nPhase, so each AdvancePhase shifts them one pixel; the
 * tones change only through SetBaseColor.
 */
#include "controls/shaded_progress_painter.h"

#include <algorithm>

namespace {
constexpr int kShadeStep = 51;
constexpr int kStripePeriod = 20;
// Equal to kStripePeriod, so a full cycle of phases shifts the stripes by exactly one period and
// the animation repeats without a jump.
constexpr int kPhaseCount = 20;
}  // namespace

BarShades ComputeColors(ColorRef base, const SystemColors& system)
{
    BarShades shades{};
    shades.m_crBase = base;
    shades.m_crLight1 = LightenColor(base, kShadeStep);
    shades.m_crLight2 = LightenColor(shades.m_crLight1, kShadeStep);
    shades.m_crLight3 = LightenColor(shades.m_crLight2, kShadeStep);
    shades.m_crDark1 = DarkenColor(base, kShadeStep);
    shades.m_crDark2 = DarkenColor(shades.m_crDark1, kShadeStep);
    shades.m_crDkShadow = system.darkShadow3d;
    shades.m_crShadow = system.buttonShadow;
    shades.m_crMidShadow = MidShadowColor(shades.m_crShadow, shades.m_crDkShadow);
    return shades;
}

int BarExtent(int position, int lower, int upper, int length)
{
    if (upper == lower || length <= 0)
        return 0;
    // Computed in double so that (position - lower) * length cannot overflow int. With lower 0,
    // upper 100, position 33 and length 150 the result is 49.5, truncated to 49. Positions outside
    // the range clamp to 0 or length, and a reversed range such as lower 100, upper 0 with
    // position 25 gives 112.
    const double extent = (static_cast<double>(position) - lower) * length /
                          (static_cast<double>(upper) - lower);
    return static_cast<int>(std::clamp(extent, 0.0, static_cast<double>(length)));
}

CShadedProgressPainter::CShadedProgressPainter(const SystemColors& system)
    : m_shades(ComputeColors(system.highlight, system))
{
}

void CShadedProgressPainter::SetBaseColor(ColorRef base, const SystemColors& system)
{
    m_shades = ComputeColors(base, system);
}

void CShadedProgressPainter::SetIndeterminate(int flag)
{
    m_bIndeterminate = flag;
    if (flag)
        m_nPhase = 0;
}

void CShadedProgressPainter::AdvancePhase()
{
    m_nPhase = (m_nPhase + 1) % kPhaseCount;
}

void CShadedProgressPainter::Paint(CCanvas& canvas, const BarPosition& bar, bool vertical,
                                   ColorRef background) const
{
    const Rect client{0, 0, canvas.Width(), canvas.Height()};
    canvas.FillRect(client, background);
    Rect filled = client;
    if (!m_bIndeterminate) {
        const int length = vertical ? client.Height() : client.Width();
        const int extent = BarExtent(bar.position, bar.lower, bar.upper, length);
        if (vertical)
            filled.top = filled.bottom - extent;
        else
            filled.right = filled.left + extent;
    }
    // Filled before the edge so that the edge's lines and the stripes overwrite it, while the gap
    // at stripe offset 5 shows this tone.
    canvas.FillRect(filled, m_shades.m_crLight3);
    if (vertical)
        DrawVerticalBar(canvas, filled);
    else
        DrawHorizontalBar(canvas, filled);
}

void CShadedProgressPainter::DrawStripe(CCanvas& canvas, Point first, Point step, Point run) const
{
    struct Line {
        int offset;
        ColorRef color;
    };
    // Symmetric around offset 5, which is not drawn. Dark2 sits at 0, then Dark1, Base, Light1 and
    // Light2 are paired inward from 1 and 9 to 4 and 6, so each stripe lightens toward a middle
    // line of the fill colour.
    const Line lines[] = {
        {0, m_shades.m_crDark2}, {1, m_shades.m_crDark1}, {9, m_shades.m_crDark1},
        {2, m_shades.m_crBase},  {8, m_shades.m_crBase},  {3, m_shades.m_crLight1},
        {7, m_shades.m_crLight1}, {4, m_shades.m_crLight2}, {6, m_shades.m_crLight2},
    };
    for (const Line& line : lines) {
        const Point start{first.x + step.x * line.offset, first.y + step.y * line.offset};
        canvas.SelectPen(line.color);
        canvas.MoveTo(start.x, start.y);
        canvas.LineTo(start.x + run.x, start.y + run.y);
    }
}

void CShadedProgressPainter::DrawHorizontalStripes(CCanvas& canvas, const Rect& r) const
{
    // The two extra stripes cover the remainder of the width and the stripe pushed left of r.left;
    // each runs at 45 degrees down and right for the bar's height.
    const int count = r.Width() / kStripePeriod + 2;
    for (int k = 0; k < count; ++k) {
        // The first stripe starts 19 - m_nPhase pixels left of r.left. Phase 0 gives starts at
        // r.left - 19, r.left + 1 and r.left + 21, and each phase moves every start one pixel
        // right.
        const int x0 = r.left + m_nPhase - 19 + kStripePeriod * k;
        DrawStripe(canvas, {x0, r.top}, {1, 0}, {r.Height(), r.Height()});
    }
}

void CShadedProgressPainter::DrawVerticalStripes(CCanvas& canvas, const Rect& r) const
{
    const int count = r.Height() / kStripePeriod + 2;
    for (int k = 0; k < count; ++k) {
        // Starts step upward from the bottom edge by the period, and a higher phase moves them up,
        // so the stripes travel the way the bar fills.
        const int y0 = r.bottom - m_nPhase - kStripePeriod * k;
        DrawStripe(canvas, {r.left, y0}, {0, 1}, {r.Width() + 1, r.Width() + 1});
    }
}

void CShadedProgressPainter::DrawHorizontalBar(CCanvas& c, const Rect& r) const
{
    if (r.Width() <= 0)
        return;
    if (m_bIndeterminate) {
        DrawHorizontalStripes(c, r);
        return;
    }
    const int L = r.left, T = r.top, R = r.right, B = r.bottom;
    const BarShades& s = m_shades;
    c.SelectPen(s.m_crLight1);
    c.MoveTo(L + 2, B - 4);
    c.LineTo(R - 2, B - 4);
    c.MoveTo(L + 2, T + 2);
    c.LineTo(R - 2, T + 2);
    c.SetPixel(L + 1, B - 3, s.m_crLight1);
    c.SetPixel(L + 1, T + 1, s.m_crLight1);
    c.SelectPen(s.m_crLight2);
    c.Polyline({{L + 2, B - 5}, {R - 3, B - 5}, {R - 3, T + 3}, {L + 1, T + 3}});
    c.SetPixel(L + 1, B - 4, s.m_crLight2);
    c.SetPixel(L + 1, T + 2, s.m_crLight2);
    c.SelectPen(s.m_crBase);
    c.Polyline({{L, B - 1}, {L, T}, {L + 2, T}});
    c.SetPixel(L + 1, B - 2, s.m_crBase);
    c.MoveTo(L + 2, B - 3);
    c.LineTo(R - 2, B - 3);
    c.MoveTo(L + 2, T + 1);
    c.LineTo(R - 1, T + 1);
    c.SelectPen(s.m_crDark1);
    c.Polyline({{L + 2, B - 2}, {R - 2, B - 2}, {R - 2, T + 1}});
    c.MoveTo(L + 2, T);
    c.LineTo(R, T);
    c.SetPixel(L + 1, B - 1, s.m_crDark1);
    c.SelectPen(s.m_crDark2);
    c.Polyline({{L + 2, B - 1}, {R - 1, B - 1}, {R - 1, T}});
    // A two-pixel shadow on the background just right of the filled part.
    c.SelectPen(s.m_crMidShadow);
    // Columns R and R + 1 lie outside r, whose right edge is exclusive.
    c.MoveTo(R, T);
    c.LineTo(R, B);
    c.SelectPen(s.m_crShadow);
    c.MoveTo(R + 1, T);
    c.LineTo(R + 1, B);
}

void CShadedProgressPainter::DrawVerticalBar(CCanvas& c, const Rect& r) const
{
    if (r.Height() <= 0)
        return;
    if (m_bIndeterminate) {
        DrawVerticalStripes(c, r);
        return;
    }
    const BarShades& s = m_shades;
    // A bar under four pixels high has no room for the inset lines, so it gets a plain rectangle
    // in Dark1 and Base.
    if (r.Height() < 4) {
        c.Rectangle(r, s.m_crDark1, s.m_crBase);
        return;
    }
    const int L = r.left, T = r.top, R = r.right, B = r.bottom;
    // The right-hand columns at R - 3 to R - 5 mirror the left ones at L + 1 to L + 3 in Base,
    // Light1 and Light2.
    c.SelectPen(s.m_crBase);
    c.Polyline({{L, T + 1}, {L, T}, {R, T}});
    c.MoveTo(L + 1, B - 2);
    c.LineTo(L + 1, T + 1);
    c.MoveTo(R - 3, B - 3);
    c.LineTo(R - 3, T + 1);
    c.SetPixel(R - 2, T + 1, s.m_crBase);
    c.SelectPen(s.m_crLight1);
    c.MoveTo(L + 2, B - 3);
    c.LineTo(L + 2, T + 1);
    c.MoveTo(R - 4, B - 3);
    c.LineTo(R - 4, T + 1);
    c.SetPixel(L + 1, T + 1, s.m_crLight1);
    c.SetPixel(R - 3, T + 1, s.m_crLight1);
    c.SelectPen(s.m_crLight2);
    c.MoveTo(L + 3, B - 3);
    c.LineTo(L + 3, T + 1);
    c.MoveTo(R - 5, B - 3);
    c.LineTo(R - 5, T + 1);
    c.SetPixel(L + 2, T + 1, s.m_crLight2);
    c.SetPixel(R - 4, T + 1, s.m_crLight2);
    c.SelectPen(s.m_crDark1);
    c.MoveTo(L, B - 1);
    c.LineTo(L, T + 1);
    c.Polyline({{L + 2, B - 2}, {R - 2, B - 2}, {R - 2, T + 1}});
    c.SetPixel(R - 1, T + 1, s.m_crDark1);
    c.SelectPen(s.m_crDark2);
    c.Polyline({{L + 1, B - 1}, {R - 1, B - 1}, {R - 1, T + 1}});
}
