// Captions drawn with GDI's DrawTextA in the control's font, straight into
// a control's canvas, so that they look like every other caption of the
// desktop.
#pragma once

#include "controls/text_renderer.h"

#include <windows.h>

class CGdiTextRenderer : public CTextRenderer {
public:
    // font: the control's font (WM_GETFONT); NULL means the system font.
    explicit CGdiTextRenderer(HFONT font) : m_font(font) {}

    Rect MeasureCaption(const std::string& text, const Rect& rect) override;
    void DrawCaptionText(CCanvas& canvas, const std::string& text, const Rect& rect,
                         ColorRef color) override;

private:
    HFONT m_font;
};
