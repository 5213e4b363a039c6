/*
 * Converts between GDI objects and the toolkit-free PixelImage and CCanvas types, always through a
 * top-down 32-bit layout, so that rows map straight onto the pixel vector. ReadPixels underlies
 * both the icon and the bitmap conversions, and the icon path picks either the colour bitmap's own
 * alpha or its mask. CaptureClientPixels copies screen pixels through a DIB section, and
 * PaintCanvas writes a canvas back out. Bitmap and screen results are forced opaque with kOpaque.
 */
#include "win32/controls/win32_bridge.h"

#include "controls/image_copies.h"

#include <algorithm>
#include <cstring>

namespace {
// A top-down 32-bit device-independent layout: the canvas's own.
BITMAPINFO TopDownInfo(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height selects a top-down DIB, in which row 0 is the top line, as in the canvas.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// Reads a bitmap as top-down 32-bit pixels; nothing when it cannot.
std::optional<PixelImage> ReadPixels(HBITMAP bitmap)
{
    BITMAP header{};
    if (bitmap == nullptr || GetObjectA(bitmap, sizeof header, &header) == 0 ||
        header.bmWidth <= 0 || header.bmHeight <= 0)
        return std::nullopt;
    PixelImage image(header.bmWidth, header.bmHeight, 0);
    BITMAPINFO info = TopDownInfo(image.width, image.height);
    HDC screen = GetDC(nullptr);
    const int lines = GetDIBits(screen, bitmap, 0, static_cast<UINT>(image.height),
                                image.pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // A short read is treated as a failure rather than returned as a partly filled image.
    if (lines != image.height)
        return std::nullopt;
    return image;
}
}  // namespace

SystemColors SystemColorsFromWindows()
{
    SystemColors colors{};
    colors.highlight = GetSysColor(COLOR_HIGHLIGHT);
    colors.buttonFace = GetSysColor(COLOR_BTNFACE);
    colors.buttonText = GetSysColor(COLOR_BTNTEXT);
    colors.buttonHighlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    colors.light3d = GetSysColor(COLOR_3DLIGHT);
    colors.buttonShadow = GetSysColor(COLOR_BTNSHADOW);
    colors.darkShadow3d = GetSysColor(COLOR_3DDKSHADOW);
    return colors;
}

void PaintCanvas(HDC dc, const CCanvas& canvas, int x, int y)
{
    const PixelImage& picture = canvas.Picture();
    const BITMAPINFO info = TopDownInfo(picture.width, picture.height);
    SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(picture.width), static_cast<DWORD>(picture.height),
                      0, 0, 0, static_cast<UINT>(picture.height), picture.pixels.data(), &info,
                      DIB_RGB_COLORS);
}

std::optional<PixelImage> PixelImageFromIcon(HICON icon)
{
    ICONINFO parts{};
    if (icon == nullptr || !GetIconInfo(icon, &parts))
        return std::nullopt;
    std::optional<PixelImage> colors = ReadPixels(parts.hbmColor);
    std::optional<PixelImage> mask = ReadPixels(parts.hbmMask);
    // GetIconInfo returns bitmaps that the caller owns, so both are deleted whether or not reading
    // them worked.
    if (parts.hbmColor)
        DeleteObject(parts.hbmColor);
    if (parts.hbmMask)
        DeleteObject(parts.hbmMask);
    // A monochrome icon has no colour bitmap, so no image results. The mask may be taller than the
    // colour image, and only its top rows are used.
    if (!colors || !mask || mask->width != colors->width || mask->height < colors->height)
        return std::nullopt;
    // Any non-zero alpha byte means the icon carries its own per-pixel alpha, which is returned
    // unchanged.
    const bool hasAlpha = std::any_of(colors->pixels.begin(), colors->pixels.end(),
                                      [](std::uint32_t pixel) { return AlphaOf(pixel) != 0; });
    if (hasAlpha)
        return colors;
    // No alpha: the mask says which pixels are transparent (white in it).
    PixelMask transparent{colors->width, colors->height, {}};
    transparent.bits.resize(colors->pixels.size());
    for (int y = 0; y < colors->height; ++y)
        for (int x = 0; x < colors->width; ++x)
            transparent.bits[static_cast<std::size_t>(y) * colors->width + x] =
                (mask->At(x, y) & 0x00FFFFFFu) != 0 ? 1 : 0;
    return IconWithMask(*colors, transparent);
}

std::optional<PixelImage> PixelImageFromBitmap(HBITMAP bitmap)
{
    std::optional<PixelImage> image = ReadPixels(bitmap);
    if (image)
        for (std::uint32_t& pixel : image->pixels)
            pixel |= kOpaque;
    return image;
}

std::optional<PixelImage> CaptureClientPixels(HWND window, const RECT& rect)
{
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (window == nullptr || width <= 0 || height <= 0)
        return std::nullopt;
    HDC source = GetDC(window);
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info = TopDownInfo(width, height);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::optional<PixelImage> image;
    if (section != nullptr) {
        HGDIOBJ previous = SelectObject(memory, section);
        BitBlt(memory, 0, 0, width, height, source, rect.left, rect.top, SRCCOPY);
        // Ensures that the BitBlt has finished writing the section's memory before it is copied.
        GdiFlush();
        image = PixelImage(width, height);
        std::memcpy(image->pixels.data(), bits, image->pixels.size() * sizeof(std::uint32_t));
        for (std::uint32_t& pixel : image->pixels)
            pixel |= kOpaque;
        // The old bitmap is selected back first, because a bitmap still selected into a DC cannot
        // be deleted.
        SelectObject(memory, previous);
        DeleteObject(section);
    }
    DeleteDC(memory);
    ReleaseDC(window, source);
    return image;
}
