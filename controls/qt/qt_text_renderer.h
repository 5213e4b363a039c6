// Captions drawn with Qt's text call straight into a control's canvas.
#pragma once

#include "controls/text_renderer.h"

#include <QFont>

class CQtTextRenderer : public CTextRenderer {
public:
    explicit CQtTextRenderer(const QFont& font) : m_font(font) {}

    Rect MeasureCaption(const std::string& text, const Rect& rect) override;
    void DrawCaptionText(CCanvas& canvas, const std::string& text, const Rect& rect,
                         ColorRef color) override;

private:
    QFont m_font;
};
