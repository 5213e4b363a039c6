/*
 * Implements the text renderer with GDI. MeasureCaption has DrawTextA compute the wrapped, centred
 * bounds in a memory DC. DrawCaptionText copies the canvas into a 32-bit DIB section, draws into
 * it and copies the pixels back. Both select the given font, if any, and put the previous font
 * back before the DC is deleted.
 */
#include "win32/controls/gdi_text_renderer.h"

#include <cstring>

namespace {
constexpr UINT kCaptionFormat = DT_WORDBREAK | DT_CENTER;
}  // namespace

Rect CGdiTextRenderer::MeasureCaption(const std::string& text, const Rect& rect)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previousFont = m_font ? SelectObject(dc, m_font) : nullptr;
    RECT bounds{rect.left, rect.top, rect.right, rect.bottom};
    // DT_CALCRECT only adjusts bounds and draws nothing. With DT_WORDBREAK the width is kept and
    // the bottom moves to fit the wrapped lines.
    DrawTextA(dc, text.c_str(), -1, &bounds, kCaptionFormat | DT_CALCRECT);
    if (previousFont)
        SelectObject(dc, previousFont);
    DeleteDC(dc);
    // Only the size is taken from DrawTextA, anchored at rect's top-left. For example, a 60 by 16
    // caption in a rect at left 10, top 5 gives 10,5 to 70,21.
    return {rect.left, rect.top, rect.left + (bounds.right - bounds.left),
            rect.top + (bounds.bottom - bounds.top)};
}

// GDI draws into a device-independent section that holds a copy of the
// canvas; the result goes back with every pixel opaque again (GDI's text
// calls leave the alpha byte of the pixels they touch at zero).
void CGdiTextRenderer::DrawCaptionText(CCanvas& canvas, const std::string& text, const Rect& rect,
                                       ColorRef color)
{
    PixelImage& picture = canvas.Picture();
    if (picture.width <= 0 || picture.height <= 0)
        return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    // A negative height makes the DIB top-down, so row 0 is the top row, matching the row order
    // that the plain memcpy relies on.
    info.bmiHeader.biHeight = -picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section == nullptr) {
        DeleteDC(dc);
        return;
    }
    const std::size_t bytes = picture.pixels.size() * sizeof(std::uint32_t);
    std::memcpy(bits, picture.pixels.data(), bytes);
    HGDIOBJ previousBitmap = SelectObject(dc, section);
    HGDIOBJ previousFont = m_font ? SelectObject(dc, m_font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color);
    RECT area{rect.left, rect.top, rect.right, rect.bottom};
    DrawTextA(dc, text.c_str(), -1, &area, kCaptionFormat);
    // GDI may batch its drawing; the flush makes sure the text is in bits before they are copied
    // back.
    GdiFlush();
    std::memcpy(picture.pixels.data(), bits, bytes);
    for (std::uint32_t& pixel : picture.pixels)
        pixel |= kOpaque;
    if (previousFont)
        SelectObject(dc, previousFont);
    SelectObject(dc, previousBitmap);
    DeleteObject(section);
    DeleteDC(dc);
}
