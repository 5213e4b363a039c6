// An image button without a window for tests: it records the window
// services the button asks for and serves images from a small table.
#pragma once

#include "controls/image_button_core.h"

#include <map>
#include <string>
#include <vector>

// Classic desktop colours, distinct enough to tell every edge apart.
inline SystemColors TestSystemColors()
{
    SystemColors colors{};
    colors.highlight = MakeRgb(49, 106, 197);
    colors.buttonFace = MakeRgb(212, 208, 200);
    colors.buttonText = MakeRgb(0, 0, 0);
    colors.buttonHighlight = MakeRgb(255, 255, 255);
    colors.light3d = MakeRgb(230, 226, 220);
    colors.buttonShadow = MakeRgb(128, 128, 128);
    colors.darkShadow3d = MakeRgb(64, 64, 64);
    return colors;
}

class FakeButton : public CImageButtonCore {
public:
    FakeButton() : CImageButtonCore(TestSystemColors()) {}

    int repaints = 0;
    int focusTaken = 0;
    std::vector<std::string> openedUrls;
    Point size;
    std::map<unsigned, PixelImage> icons;
    std::map<unsigned, PixelImage> bitmaps;
    bool hasMenu = false;
    int menuChoice = 0;
    std::vector<std::string> menuEvents;  // "track (open)", "post 7 (closed)"
    std::optional<PixelImage> parentPixels;

    bool Hot() const { return m_bHot; }
    bool MenuOpen() const { return m_bMenuOpen; }

protected:
    void Invalidate() override { ++repaints; }
    void TakeFocus() override { ++focusTaken; }
    void ResizeWindow(int cx, int cy) override { size = {cx, cy}; }
    std::optional<PixelImage> LoadIconResource(unsigned id, int, int) override
    {
        auto found = icons.find(id);
        if (found == icons.end())
            return std::nullopt;
        return found->second;
    }
    std::optional<PixelImage> LoadBitmapResource(unsigned id) override
    {
        auto found = bitmaps.find(id);
        if (found == bitmaps.end())
            return std::nullopt;
        return found->second;
    }
    std::optional<PixelImage> CaptureParentPixels() override { return parentPixels; }
    bool HasDropMenu() const override { return hasMenu; }
    int TrackDropMenu() override
    {
        menuEvents.push_back(m_bMenuOpen ? "track (open)" : "track (closed)");
        return menuChoice;
    }
    void PostMenuCommand(int command) override
    {
        menuEvents.push_back("post " + std::to_string(command) +
                             (m_bMenuOpen ? " (open)" : " (closed)"));
    }
    void OpenUrl(const std::string& url) override { openedUrls.push_back(url); }
};

// A text service that draws nothing and records what it was asked: each
// caption measures 6 pixels a character by 10 pixels.
class RecordingTextRenderer : public CTextRenderer {
public:
    struct Call {
        std::string text;
        Rect rect;
        ColorRef color;
    };
    std::vector<Call> calls;

    Rect MeasureCaption(const std::string& text, const Rect& rect) override
    {
        return {rect.left, rect.top, rect.left + 6 * static_cast<int>(text.size()), rect.top + 10};
    }
    void DrawCaptionText(CCanvas&, const std::string& text, const Rect& rect, ColorRef color) override
    {
        calls.push_back({text, rect, color});
    }
};

// A square icon of one opaque colour.
inline PixelImage SolidIcon(int size, ColorRef color)
{
    return PixelImage(size, size, PixelOf(color));
}
