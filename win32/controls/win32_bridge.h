// Conversions between the toolkit-free controls and Win32: the system
// colour table, pictures from icons and bitmaps, and copying a canvas onto a
// device context in one go.
#pragma once

#include "controls/canvas.h"
#include "controls/pixel_image.h"
#include "controls/system_colors.h"

#include <windows.h>

#include <optional>

// The desktop colours the controls paint with, from GetSysColor.
SystemColors SystemColorsFromWindows();

// Copies the whole canvas to (x, y) of the device context with one
// SetDIBitsToDevice call.
void PaintCanvas(HDC dc, const CCanvas& canvas, int x = 0, int y = 0);

// The icon's pixels with straight alpha: its own alpha where it has one,
// else opaque except where its mask marks a transparent pixel.  Nothing when
// the icon cannot be queried.
std::optional<PixelImage> PixelImageFromIcon(HICON icon);

// The bitmap's pixels, opaque.  Nothing when it cannot be read.
std::optional<PixelImage> PixelImageFromBitmap(HBITMAP bitmap);

// The pixels of a window's client area at rect (client coordinates), as
// they are on the screen now.
std::optional<PixelImage> CaptureClientPixels(HWND window, const RECT& rect);
