// Captions drawn with Qt's text call straight into a control's canvas.
#pragma once

#include "controls/text_renderer.h"

#include <QFont>

class CQtTextRenderer : public CTextRenderer {
public:
    // devicePixelRatio: canvas pixels per layout pixel.  The canvas's
    // rectangles are in its own pixels; the font keeps its layout size and
    // is drawn at the canvas's resolution.
    explicit CQtTextRenderer(const QFont& font, double devicePixelRatio = 1.0)
        : m_font(font), m_ratio(devicePixelRatio)
    {
    }

    Rect MeasureCaption(const std::string& text, const Rect& rect) override;
    void DrawCaptionText(CCanvas& canvas, const std::string& text, const Rect& rect,
                         ColorRef color) override;

private:
    QFont m_font;
    double m_ratio;
};
