// A small drawing surface of our own: a picture of 32-bit pixels and the
// drawing calls the controls paint with, following the platform's rules so
// that a picture comes out pixel for pixel the same on every front end:
//
//  - pens are one pixel wide and solid;
//  - LineTo draws from the current position up to, but not including, its
//    end point, which becomes the new current position; a 45-degree line
//    steps one pixel on both axes at each pixel, other slopes round to the
//    nearest pixel on the minor axis;
//  - a rectangle covers its left and top edges and stops short of its right
//    and bottom edges;
//  - everything outside the picture is clipped.
//
// Invariant: every pixel of the picture is opaque (alpha 0xFF).
#pragma once

#include "controls/color.h"
#include "controls/pixel_image.h"
#include "controls/rect.h"

#include <initializer_list>

// What GetPixel returns for a point outside the picture.
constexpr ColorRef kInvalidColor = 0xFFFFFFFFu;

class CCanvas {
public:
    // A width by height picture filled with `background`, the pen black, the
    // current position (0, 0).
    CCanvas(int width, int height, ColorRef background = kBlack);

    int Width() const { return m_picture.width; }
    int Height() const { return m_picture.height; }
    const PixelImage& Picture() const { return m_picture; }
    // Writable pixels, for a front end that draws text into the same picture.
    PixelImage& Picture() { return m_picture; }

    // The colour at (x, y), or kInvalidColor outside the picture.
    ColorRef GetPixel(int x, int y) const;
    void SetPixel(int x, int y, ColorRef color);

    // Makes `color` the pen of the line calls; returns the previous pen.
    ColorRef SelectPen(ColorRef color);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    // Lines from each point to the next, each stopping short of its end point,
    // so every point but the last is drawn.  Leaves the current position alone.
    void Polyline(std::initializer_list<Point> points);

    void FillRect(const Rect& rect, ColorRef color);
    // A one-pixel frame just inside the rectangle's edges.
    void FrameRect(const Rect& rect, ColorRef color);
    // A frame of `outline` around an interior filled with `fill`.
    void Rectangle(const Rect& rect, ColorRef outline, ColorRef fill);
    // A one-pixel 3-D border: top and left edges in `topLeft`, right and bottom
    // edges (including the top-right and bottom-left corners) in
    // `bottomRight`.  Light on top gives a raised border, dark on top a sunken
    // one.
    void Draw3dRect(const Rect& rect, ColorRef topLeft, ColorRef bottomRight);
    // The keyboard-focus marker: inverts every other dot of a frame `dot`
    // pixels wide just inside the rectangle, the dots `dot` pixels square
    // (on a scaled screen it is as thick as one layout pixel); drawing it
    // twice removes it.
    void DrawFocusRect(const Rect& rect, int dot = 1);

    // Blends `image` onto the picture at (x, y) by its alpha.
    void DrawImage(int x, int y, const PixelImage& image);
    // Copies the pixels of `image` whose mask bit is 0 to (x, y); pixels
    // whose bit is 1 leave the picture as it was.  Image and mask have the
    // same size.
    void DrawMasked(int x, int y, const PixelImage& image, const PixelMask& mask);
    // The disabled look of an image: `ink` (1 = a pixel of the image, 0 =
    // background) drawn in `highlight` one pixel down and right, then in
    // `shadow` at (x, y).
    void DrawEmbossed(int x, int y, const PixelMask& ink, ColorRef highlight, ColorRef shadow);

private:
    void Plot(int x, int y, std::uint32_t pixel);
    void DrawLine(Point from, Point to);
    // The part of `rect` inside the picture (empty when none).
    Rect Clipped(const Rect& rect) const;

    PixelImage m_picture;
    ColorRef m_pen = kBlack;
    Point m_position;
};
