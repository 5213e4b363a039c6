// The one drawing service the controls leave to the toolkit: captions.  A
// front end implements it with its own text call so that captions look like
// the rest of the desktop, drawing into the same canvas as everything else.
#pragma once

#include "controls/canvas.h"
#include "controls/color.h"
#include "controls/rect.h"

#include <string>

class CTextRenderer {
public:
    virtual ~CTextRenderer() = default;

    // The bounding box of `text` word-wrapped to the width of `rect`: its
    // left and top are rect's, its width and height the wrapped text's.  A
    // word wider than `rect` makes the box wider.
    virtual Rect MeasureCaption(const std::string& text, const Rect& rect) = 0;

    // Draws `text` in `color`, word-wrapped to the width of `rect`, from its
    // top, each line centred, over whatever the canvas holds.  An "&" is not
    // shown and underlines the character after it; "&&" shows one "&".
    virtual void DrawCaptionText(CCanvas& canvas, const std::string& text, const Rect& rect,
                                 ColorRef color) = 0;
};
