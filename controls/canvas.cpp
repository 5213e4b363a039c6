/*
 * Implements the canvas drawing calls. Every call clips before writing, either through Clipped for
 * rectangles and images or pixel by pixel through Plot. Lines are stepped with ScaledStep's
 * rounding, and rectangles are built from FillRect strips. Images are mixed in by Blend, which
 * always leaves alpha 0xFF, so the opaque invariant holds. Beyond the picture, the only state is
 * the pen and the current position.
 */
#include "controls/canvas.h"

#include <algorithm>
#include <cstdlib>

namespace {
// d * i / steps rounded to the nearest integer, halves upward.
int ScaledStep(int d, int i, int steps)
{
    // The rounding is computed as floor((2·d·i + steps) / (2·steps)) in 64 bits; C++ division
    // truncates toward zero, so an inexact negative quotient is stepped down. For example, d=-3,
    // i=1, steps=4 gives -2/8, which truncates to 0 and is corrected to -1, the nearest integer to
    // -0.75.
    const long long numerator = 2LL * d * i + steps;
    const long long denominator = 2LL * steps;
    long long quotient = numerator / denominator;
    if (numerator % denominator != 0 && numerator < 0)
        --quotient;  // floor for negative numerators
    return static_cast<int>(quotient);
}

std::uint32_t Blend(std::uint32_t under, std::uint32_t over)
{
    const std::uint32_t alpha = over >> 24;
    if (alpha == 0xFF)
        return over;
    if (alpha == 0)
        return under;
    // The result starts from kOpaque and ORs in each blended channel, so the output is opaque
    // whatever the alpha of `over`.
    std::uint32_t result = kOpaque;
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t a = over >> shift & 0xFF;
        const std::uint32_t b = under >> shift & 0xFF;
        // For example, an over channel of 200, an under channel of 100 and alpha 128 give (25600 +
        // 12700 + 127) / 255 = 150.
        result |= ((a * alpha + b * (255 - alpha) + 127) / 255) << shift;
    }
    return result;
}
}  // namespace

CCanvas::CCanvas(int width, int height, ColorRef background)
    : m_picture(width, height, PixelOf(background))
{
}

ColorRef CCanvas::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return kInvalidColor;
    return m_picture.ColorAt(x, y);
}

void CCanvas::SetPixel(int x, int y, ColorRef color)
{
    Plot(x, y, PixelOf(color));
}

void CCanvas::Plot(int x, int y, std::uint32_t pixel)
{
    // Points outside the picture are dropped silently, which is how lines and embossed ink get
    // clipped.
    if (x >= 0 && y >= 0 && x < Width() && y < Height())
        m_picture.At(x, y) = pixel;
}

ColorRef CCanvas::SelectPen(ColorRef color)
{
    const ColorRef previous = m_pen;
    m_pen = color;
    return previous;
}

void CCanvas::MoveTo(int x, int y)
{
    m_position = {x, y};
}

void CCanvas::LineTo(int x, int y)
{
    DrawLine(m_position, {x, y});
    m_position = {x, y};
}

void CCanvas::Polyline(std::initializer_list<Point> points)
{
    const Point* previous = nullptr;
    for (const Point& point : points) {
        if (previous)
            DrawLine(*previous, point);
        // Pointing into the initializer_list is valid here, because its elements live for the
        // whole call.
        previous = &point;
    }
}

void CCanvas::DrawLine(Point from, Point to)
{
    const int dx = to.x - from.x;
    const int dy = to.y - from.y;
    // Steps follow the longer axis and i stops before `steps`, so the end point is never drawn and
    // a zero-length line draws nothing. From (0,0) to (4,2) the pixels are (0,0), (1,1), (2,1) and
    // (3,2).
    const int steps = std::max(std::abs(dx), std::abs(dy));
    const Rect box{std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x) + 1,
                   std::max(from.y, to.y) + 1};
    // The box includes the end point and only skips lines that lie wholly outside; Plot still
    // clips each pixel.
    if (Clipped(box).IsEmpty())
        return;
    const std::uint32_t pixel = PixelOf(m_pen);
    for (int i = 0; i < steps; ++i)
        Plot(from.x + ScaledStep(dx, i, steps), from.y + ScaledStep(dy, i, steps), pixel);
}

Rect CCanvas::Clipped(const Rect& rect) const
{
    Rect clipped{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, Width()),
                 std::min(rect.bottom, Height())};
    if (clipped.IsEmpty())
        return {};
    return clipped;
}

void CCanvas::FillRect(const Rect& rect, ColorRef color)
{
    const Rect area = Clipped(rect);
    const std::uint32_t pixel = PixelOf(color);
    for (int y = area.top; y < area.bottom; ++y)
        std::fill_n(&m_picture.At(area.left, y), area.Width(), pixel);
}

void CCanvas::FrameRect(const Rect& rect, ColorRef color)
{
    if (rect.IsEmpty())
        return;
    // The four strips overlap at the corners, which is harmless, and for a one-pixel-wide
    // rectangle they coincide.
    FillRect({rect.left, rect.top, rect.right, rect.top + 1}, color);
    FillRect({rect.left, rect.bottom - 1, rect.right, rect.bottom}, color);
    FillRect({rect.left, rect.top, rect.left + 1, rect.bottom}, color);
    FillRect({rect.right - 1, rect.top, rect.right, rect.bottom}, color);
}

void CCanvas::Rectangle(const Rect& rect, ColorRef outline, ColorRef fill)
{
    Rect interior = rect;
    interior.Deflate(1, 1);
    // The interior is deflated by one pixel on each side, so the frame drawn next covers only the
    // edge pixels.
    FillRect(interior, fill);
    FrameRect(rect, outline);
}

void CCanvas::Draw3dRect(const Rect& rect, ColorRef topLeft, ColorRef bottomRight)
{
    if (rect.IsEmpty())
        return;
    // The topLeft strips stop one pixel short of the right and bottom edges, which leaves the
    // top-right and bottom-left corners to bottomRight.
    FillRect({rect.left, rect.top, rect.right - 1, rect.top + 1}, topLeft);
    FillRect({rect.left, rect.top, rect.left + 1, rect.bottom - 1}, topLeft);
    FillRect({rect.right - 1, rect.top, rect.right, rect.bottom}, bottomRight);
    FillRect({rect.left, rect.bottom - 1, rect.right, rect.bottom}, bottomRight);
}

void CCanvas::DrawFocusRect(const Rect& rect, int dot)
{
    // Forcing dot to at least 1 keeps the x / dot and y / dot divisions below from dividing by
    // zero.
    dot = std::max(dot, 1);
    const Rect area = Clipped(rect);
    const auto onFrame = [&](int x, int y) {
        // The frame test uses the unclipped rectangle, so a partly hidden rectangle keeps its true
        // frame position.
        return x < rect.left + dot || x >= rect.right - dot || y < rect.top + dot || y >= rect.bottom - dot;
    };
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (onFrame(x, y) && (x / dot + y / dot) % 2 == 0)
                m_picture.At(x, y) ^= 0x00FFFFFFu;
}

void CCanvas::DrawImage(int x, int y, const PixelImage& image)
{
    const Rect area = Clipped({x, y, x + image.width, y + image.height});
    for (int py = area.top; py < area.bottom; ++py)
        for (int px = area.left; px < area.right; ++px)
            m_picture.At(px, py) = Blend(m_picture.At(px, py), image.At(px - x, py - y));
}

void CCanvas::DrawMasked(int x, int y, const PixelImage& image, const PixelMask& mask)
{
    const Rect area = Clipped({x, y, x + image.width, y + image.height});
    for (int py = area.top; py < area.bottom; ++py)
        for (int px = area.left; px < area.right; ++px)
            if (mask.At(px - x, py - y) == 0)
                m_picture.At(px, py) = kOpaque | image.At(px - x, py - y);
}

void CCanvas::DrawEmbossed(int x, int y, const PixelMask& ink, ColorRef highlight, ColorRef shadow)
{
    // The highlight is drawn first at offset 1, and the shadow at offset 0 then overwrites it
    // wherever the two overlap.
    for (int offset = 1; offset >= 0; --offset) {
        const std::uint32_t pixel = PixelOf(offset ? highlight : shadow);
        for (int iy = 0; iy < ink.height; ++iy)
            for (int ix = 0; ix < ink.width; ++ix)
                if (ink.At(ix, iy))
                    Plot(x + ix + offset, y + iy + offset, pixel);
    }
}
