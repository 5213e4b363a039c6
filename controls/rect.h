// Points and rectangles in pixel coordinates, as the platform's drawing calls
// take them: a rectangle includes its left and top edges and excludes its
// right and bottom edges.
#pragma once

struct Point {
    int x = 0;
    int y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }

    // Moves the rectangle by (dx, dy).
    void Offset(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }

    // Moves every edge inward by (dx, dy); negative values grow the rectangle.
    void Deflate(int dx, int dy)
    {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
    }

    friend bool operator==(const Rect&, const Rect&) = default;
};
