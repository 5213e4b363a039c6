/*
 * Paints FakeButton onto an 80 by 40 canvas filled beforehand with an odd colour and checks single
 * pixels, so each test pins where something is drawn and in which colour. Placement is checked
 * without painting through PlaceImage, which returns the image rectangle and narrows the caption
 * rectangle. The other tests call DrawItem through Paint with a draw state that is pressed,
 * focused, disabled or plain, after configuring colours, frame style, hover and images with
 * setters and MakeHot. Captions are never rendered: RecordingTextRenderer keeps each call's text,
 * rectangle and colour for comparison.
 */
#include "controls/image_button_core.h"
#include "tests/controls/fake_button.h"

#include <gtest/gtest.h>

#include <string>

namespace {
constexpr ColorRef kGreen = MakeRgb(47, 168, 79);
// Fills the canvas before painting, so any pixel the button leaves undrawn keeps this colour and
// fails a comparison.
constexpr ColorRef kUnpainted = MakeRgb(1, 2, 3);
constexpr int kWidth = 80;
constexpr int kHeight = 40;

const SystemColors kSystem = TestSystemColors();

// Paints on a fresh canvas with the item rectangle forced to the whole canvas; tests that inspect
// the caption pass their own renderer, otherwise a local one absorbs the calls.
CCanvas Paint(FakeButton& button, DrawItemState state = {}, const std::string& caption = "",
              RecordingTextRenderer* text = nullptr)
{
    RecordingTextRenderer ownText;
    CCanvas canvas(kWidth, kHeight, kUnpainted);
    state.rcItem = {0, 0, kWidth, kHeight};
    button.DrawItem(canvas, state, caption, text ? *text : ownText);
    return canvas;
}

DrawItemState Pressed()
{
    DrawItemState state;
    state.selected = true;
    return state;
}

DrawItemState Focused()
{
    DrawItemState state;
    state.focused = true;
    return state;
}

DrawItemState Disabled()
{
    DrawItemState state;
    state.disabled = true;
    return state;
}

void MakeHot(FakeButton& button)
{
    // Left button up, pointer over the button, application active: a flat button lights up.
    button.OnMouseMove(false, true, true);
}

ColorRef Inverted(ColorRef color)
{
    // XOR with 0xFFFFFF flips all 24 colour bits, giving the colour expected at a focus-rectangle
    // dot over a given background.
    return color ^ 0xFFFFFFu;
}

// --- Placement of image and caption.

struct PlaceCase {
    const char* name;
    std::uint8_t layout;
    bool hasText;
    bool pressed;
    std::uint8_t pressStyle;
    bool checkMode;
    int buttonSize;  // square when not 0, else 80 by 40
    // Expected top-left corner of the 32 by 32 image.
    Point image;
    // Expected caption rectangle after PlaceImage narrows it.
    Rect text;
};

void PrintTo(const PlaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlaceImageFor : public testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceImageFor, PutsTheImageAndNarrowsTheCaption)
{
    const PlaceCase& c = GetParam();
    FakeButton button;
    if (c.checkMode)
        button.AdoptButtonType(kButtonTypeAutoCheckBox);
    ASSERT_EQ(button.SetImageLayout(c.layout, false), IB_OK);
    ASSERT_EQ(button.SetPressStyle(c.pressStyle, false), IB_OK);
    // buttonSize 0 means the usual 80 by 40 button; the caption rectangle starts as the whole
    // button.
    const Rect item = c.buttonSize ? Rect{0, 0, c.buttonSize, c.buttonSize} : Rect{0, 0, 80, 40};
    Rect text = item;
    const Rect place = button.PlaceImage(c.hasText, item, &text, c.pressed, 32, 32);
    EXPECT_EQ((Point{place.left, place.top}), c.image);
    EXPECT_EQ(text, c.text);
}

// For a 32-pixel image in 80 by 40: alone it is centred at ((80-32)/2, (40-32)/2) = (24, 4). With
// a caption on the left it sits 3 pixels in and the caption starts at 3 + 32 = 35; on the right it
// ends 3 pixels from the edge at 80 - 3 - 32 = 45, where the caption ends. The diagonal press adds
// (1, 1), the downward press (0, 2), and a checked check-mode button stays put. Oversized images
// go negative: (20-32)/2 = -6, and (29-32)/2 = -1 because integer division truncates.
const PlaceCase kPlaceCases[] = {
    {"leftAloneIsCentred", IB_LAYOUT_IMAGE_LEFT, false, false, 0, false, 0, {24, 4}, {0, 0, 80, 40}},
    {"leftWithCaptionAtTheMargin", IB_LAYOUT_IMAGE_LEFT, true, false, 0, false, 0, {3, 4},
     {35, 0, 80, 40}},
    {"topAloneIsCentred", IB_LAYOUT_IMAGE_TOP, false, false, 0, false, 0, {24, 4}, {0, 0, 80, 40}},
    {"topWithCaptionBelow", IB_LAYOUT_IMAGE_TOP, true, false, 0, false, 0, {24, 3},
     {0, 32, 80, 40}},
    {"rightAloneTouchesTheTop", IB_LAYOUT_IMAGE_RIGHT, false, false, 0, false, 0, {24, 0},
     {0, 0, 80, 40}},
    {"rightWithCaptionBeforeIt", IB_LAYOUT_IMAGE_RIGHT, true, false, 0, false, 0, {45, 4},
     {3, 0, 45, 40}},
    {"overlapInTheCorner", IB_LAYOUT_OVERLAP, true, false, 0, false, 0, {0, 0}, {0, 0, 80, 40}},
    {"pressedDiagonal", IB_LAYOUT_IMAGE_LEFT, true, true, IB_PRESS_DIAGONAL, false, 0, {4, 5},
     {35, 0, 80, 40}},
    {"pressedDown", IB_LAYOUT_IMAGE_LEFT, true, true, IB_PRESS_DOWN, false, 0, {3, 6},
     {35, 0, 80, 40}},
    {"checkedDoesNotMove", IB_LAYOUT_IMAGE_LEFT, true, true, 0, true, 0, {3, 4}, {35, 0, 80, 40}},
    {"largerThanTheButtonMovesUpLeft", IB_LAYOUT_IMAGE_LEFT, false, false, 0, false, 20, {-6, -6},
     {0, 0, 20, 20}},
    {"oddExcessTruncatesTheHalf", IB_LAYOUT_IMAGE_LEFT, false, false, 0, false, 29, {-1, -1},
     {0, 0, 29, 29}},
};
INSTANTIATE_TEST_SUITE_P(Layouts, PlaceImageFor, testing::ValuesIn(kPlaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageButtonPaint, RejectedLayoutAndPressStyleKeepThePlacement)
{
    FakeButton button;
    button.SetPressStyle(IB_PRESS_DOWN, false);
    EXPECT_EQ(button.SetImageLayout(4, false), IB_ERR_LAYOUT);
    EXPECT_EQ(button.SetPressStyle(2, false), IB_ERR_PRESS_STYLE);
    Rect text{0, 0, 80, 40};
    // The rejected calls keep the earlier press style: the image still takes the downward (0, 2)
    // offset, from (3, 4) to (3, 6).
    const Rect place = button.PlaceImage(true, {0, 0, 80, 40}, &text, true, 32, 32);
    EXPECT_EQ((Point{place.left, place.top}), (Point{3, 6}));
}

// --- Frames per look and state.

TEST(ImageButtonFrame, FlatWithHoverBorderShowsNoneAtRest)
{
    FakeButton button;
    // A new button is flat with the hover border; at rest even the corners show plain face.
    const CCanvas canvas = Paint(button);
    EXPECT_EQ(canvas.GetPixel(0, 0), kSystem.buttonFace);
    EXPECT_EQ(canvas.GetPixel(kWidth - 1, kHeight - 1), kSystem.buttonFace);
}

TEST(ImageButtonFrame, FlatWithHoverBorderIsRaisedWhileHot)
{
    FakeButton button;
    MakeHot(button);
    const CCanvas canvas = Paint(button);
    // A one-pixel raised frame: highlight on top and left down to one pixel above the bottom,
    // shadow on right and bottom including the top-right corner.
    EXPECT_EQ(canvas.GetPixel(0, 0), kSystem.buttonHighlight);
    EXPECT_EQ(canvas.GetPixel(0, kHeight - 2), kSystem.buttonHighlight);
    EXPECT_EQ(canvas.GetPixel(kWidth - 1, 0), kSystem.buttonShadow);
    EXPECT_EQ(canvas.GetPixel(kWidth - 1, kHeight - 1), kSystem.buttonShadow);
    EXPECT_EQ(canvas.GetPixel(1, 1), kSystem.buttonFace) << "one pixel wide";
}

TEST(ImageButtonFrame, FlatWithHoverBorderIsSunkenWhilePressed)
{
    FakeButton button;
    // Pressing swaps the colours: shadow at the top-left, highlight at the bottom-right.
    const CCanvas canvas = Paint(button, Pressed());
    EXPECT_EQ(canvas.GetPixel(0, 0), kSystem.buttonShadow);
    EXPECT_EQ(canvas.GetPixel(kWidth - 1, kHeight - 1), kSystem.buttonHighlight);
    EXPECT_EQ(canvas.GetPixel(1, 1), kSystem.buttonFace);
}

TEST(ImageButtonFrame, FlatWithoutHoverBorderNeverShowsOne)
{
    FakeButton button;
    button.SetHoverBorder(false, false);
    // A distinctive hot colour shows that the corners are filled with background rather than a
    // frame in both the hot and the pressed state.
    button.SetStateColor(IB_COLOR_BK_HOT, MakeRgb(250, 240, 230), false);
    MakeHot(button);
    for (const DrawItemState& state : {DrawItemState{}, Pressed()}) {
        const CCanvas canvas = Paint(button, state);
        EXPECT_EQ(canvas.GetPixel(0, 0), MakeRgb(250, 240, 230));
        EXPECT_EQ(canvas.GetPixel(kWidth - 1, kHeight - 1), MakeRgb(250, 240, 230));
    }
}

TEST(ImageButtonFrame, ThreeDAtRestHasTheRaisedTwoPixelBorder)
{
    FakeButton button;
    button.SetFlatLook(false, false);
    // Two rings: an outer highlight on top and left against a dark-shadow right and bottom that
    // take both far corners, and an inner light tone against the button shadow.
    const CCanvas canvas = Paint(button);
    EXPECT_EQ(canvas.GetPixel(0, 0), kSystem.buttonHighlight);
    EXPECT_EQ(canvas.GetPixel(kWidth - 2, 0), kSystem.buttonHighlight);
    EXPECT_EQ(canvas.GetPixel(1, 1), kSystem.light3d);
    EXPECT_EQ(canvas.GetPixel(1, kHeight - 3), kSystem.light3d);
    EXPECT_EQ(canvas.GetPixel(kWidth - 1, 0), kSystem.darkShadow3d) << "right edge up to the top";
    EXPECT_EQ(canvas.GetPixel(0, kHeight - 1), kSystem.darkShadow3d) << "bottom edge from the left";
    EXPECT_EQ(canvas.GetPixel(kWidth - 1, kHeight - 1), kSystem.darkShadow3d);
    EXPECT_EQ(canvas.GetPixel(kWidth - 2, kHeight - 2), kSystem.buttonShadow);
    EXPECT_EQ(canvas.GetPixel(1, kHeight - 2), kSystem.buttonShadow);
    EXPECT_EQ(canvas.GetPixel(kWidth - 2, 1), kSystem.buttonShadow);
    EXPECT_EQ(canvas.GetPixel(2, 2), kSystem.buttonFace);
    EXPECT_EQ(canvas.GetPixel(4, 4), kSystem.buttonFace) << "no focus rectangle";
}

TEST(ImageButtonFrame, ThreeDFocusedHasABlackFrameTheBorderAndTheFocusRectangle)
{
    FakeButton button;
    button.SetFlatLook(false, false);
    // Focus adds a black one-pixel frame, shifts both rings one pixel inward, and draws a dotted
    // rectangle 4 pixels inside: (4, 4) is inverted, its neighbour (5, 4) is not.
    const CCanvas canvas = Paint(button, Focused());
    EXPECT_EQ(canvas.GetPixel(0, 0), kBlack);
    EXPECT_EQ(canvas.GetPixel(kWidth - 1, kHeight - 1), kBlack);
    EXPECT_EQ(canvas.GetPixel(1, 1), kSystem.buttonHighlight);
    EXPECT_EQ(canvas.GetPixel(2, 2), kSystem.light3d);
    EXPECT_EQ(canvas.GetPixel(kWidth - 2, kHeight - 2), kSystem.darkShadow3d);
    EXPECT_EQ(canvas.GetPixel(4, 4), Inverted(kSystem.buttonFace)) << "focus 4 pixels inside";
    EXPECT_EQ(canvas.GetPixel(5, 4), kSystem.buttonFace) << "dotted";
    EXPECT_EQ(canvas.GetPixel(3, 3), kSystem.buttonFace);
}

TEST(ImageButtonFrame, ThreeDDefaultHasTheBlackFrameWithoutFocusRectangle)
{
    FakeButton button;
    button.SetFlatLook(false, false);
    // A default button gets the same black frame as a focused one, but no focus rectangle.
    button.AdoptButtonType(kButtonTypeDefaultPush);
    const CCanvas canvas = Paint(button);
    EXPECT_EQ(canvas.GetPixel(0, 0), kBlack);
    EXPECT_EQ(canvas.GetPixel(1, 1), kSystem.buttonHighlight);
    EXPECT_EQ(canvas.GetPixel(4, 4), kSystem.buttonFace);
}

TEST(ImageButtonFrame, ThreeDPressedHasAShadowFrame)
{
    FakeButton button;
    button.SetFlatLook(false, false);
    // Pressed 3D draws a single shadow ring and plain face inside it, without the raised rings.
    const CCanvas canvas = Paint(button, Pressed());
    EXPECT_EQ(canvas.GetPixel(0, 0), kSystem.buttonShadow);
    EXPECT_EQ(canvas.GetPixel(kWidth - 1, kHeight - 1), kSystem.buttonShadow);
    EXPECT_EQ(canvas.GetPixel(1, 1), kSystem.buttonFace);
}

TEST(ImageButtonFrame, FlatFocusRectangleOnlyWhenAskedThreePixelsInside)
{
    FakeButton button;
    // Without SetFlatFocusRect a focused flat button shows no rectangle; with it, the dotted
    // rectangle runs 3 pixels inside, one pixel nearer the edge than the 3D one.
    EXPECT_EQ(Paint(button, Focused()).GetPixel(3, 3), kSystem.buttonFace);
    button.SetFlatFocusRect(true, false);
    const CCanvas canvas = Paint(button, Focused());
    EXPECT_EQ(canvas.GetPixel(3, 3), Inverted(kSystem.buttonFace));
    EXPECT_EQ(canvas.GetPixel(kWidth - 4, kHeight - 4), Inverted(kSystem.buttonFace));
}

// --- Background colours per state.

TEST(ImageButtonPaint, BackgroundColourFollowsTheState)
{
    FakeButton button;
    button.SetHoverBorder(false, false);
    button.SetStateColor(IB_COLOR_BK_HOT, MakeRgb(1, 0, 0), false);
    button.SetStateColor(IB_COLOR_BK_NORMAL, MakeRgb(2, 0, 0), false);
    button.SetStateColor(IB_COLOR_BK_FOCUS, MakeRgb(3, 0, 0), false);
    // At rest the normal colour, focused the focus colour, pressed the hot colour; once hot, the
    // hot colour wins over focus.
    EXPECT_EQ(Paint(button).GetPixel(10, 10), MakeRgb(2, 0, 0));
    EXPECT_EQ(Paint(button, Focused()).GetPixel(10, 10), MakeRgb(3, 0, 0));
    EXPECT_EQ(Paint(button, Pressed()).GetPixel(10, 10), MakeRgb(1, 0, 0));
    MakeHot(button);
    EXPECT_EQ(Paint(button, Focused()).GetPixel(10, 10), MakeRgb(1, 0, 0));
}

// --- Choice of image.

TEST(ImageButtonPaint, GreyOutIconAtRestColouredWhileHotOrPressed)
{
    FakeButton button;  // configured as Start and Write are
    button.SetIconPair(SolidIcon(32, kGreen), IB_OUT_GRAY);
    button.SetHoverBorder(false, false);
    // Centre of the image placed at (24, 4): 24 + 16 and 4 + 16 for a 32-pixel icon.
    const Point centre{24 + 16, 4 + 16};
    EXPECT_EQ(Paint(button).GetPixel(centre.x, centre.y), GrayColor(kGreen));
    EXPECT_EQ(Paint(button, Pressed()).GetPixel(centre.x, centre.y), kGreen);
    MakeHot(button);
    EXPECT_EQ(Paint(button).GetPixel(centre.x, centre.y), kGreen);
}

TEST(ImageButtonPaint, DarkOutIconIsDimmed)
{
    FakeButton button;
    button.SetIconPair(SolidIcon(32, kGreen), IB_OUT_DARK);
    // (40, 20) is the same centre; at rest IB_OUT_DARK shows the icon dimmed by DimColor with
    // factor 0.25.
    EXPECT_EQ(Paint(button).GetPixel(40, 20), DimColor(kGreen, 0.25));
}

TEST(ImageButtonPaint, CheckedShowsTheInImageAndSunkenBorderWithoutMoving)
{
    FakeButton button;
    button.AdoptButtonType(kButtonTypeAutoCheckBox);
    button.SetIconPair(SolidIcon(32, kGreen), IB_OUT_GRAY);
    MakeHot(button);
    // In check mode hover does not pick the image; only the checked state shows the in-image, and
    // the frame turns sunken.
    EXPECT_EQ(Paint(button).GetPixel(24, 4), GrayColor(kGreen)) << "unchecked: out-image even hot";
    button.SetChecked(1, false);
    const CCanvas canvas = Paint(button);
    EXPECT_EQ(canvas.GetPixel(24, 4), kGreen) << "the image has not moved";
    EXPECT_EQ(canvas.GetPixel(0, 0), kSystem.buttonShadow);
}

TEST(ImageButtonPaint, PressedImageMovesByThePressOffset)
{
    FakeButton button;
    button.SetIconPair(SolidIcon(32, kGreen));
    // The default press style moves the image one pixel right and down, so its old corner shows
    // face and the new one green.
    const CCanvas canvas = Paint(button, Pressed());
    EXPECT_EQ(canvas.GetPixel(24, 4), kSystem.buttonFace);
    EXPECT_EQ(canvas.GetPixel(25, 5), kGreen);
}

TEST(ImageButtonPaint, DisabledIconIsEmbossed)
{
    FakeButton button;
    button.SetIconPair(SolidIcon(32, kGreen), IB_OUT_GRAY);
    // The 32-pixel image at (24, 4) covers columns 24 to 55 and rows 4 to 35 in shadow; the
    // highlight copy one pixel right and down shows only beyond that, at column 56 and row 36.
    const CCanvas canvas = Paint(button, Disabled());
    EXPECT_EQ(canvas.GetPixel(24, 4), kSystem.buttonShadow);
    EXPECT_EQ(canvas.GetPixel(55, 35), kSystem.buttonShadow);
    EXPECT_EQ(canvas.GetPixel(56, 36), kSystem.buttonHighlight) << "highlight one pixel down-right";
    EXPECT_EQ(canvas.GetPixel(56, 5), kSystem.buttonHighlight);
    EXPECT_EQ(canvas.GetPixel(23, 4), kSystem.buttonFace);
}

TEST(ImageButtonPaint, BitmapShowsTheBackgroundThroughItsTransparentColour)
{
    constexpr ColorRef kMagenta = MakeRgb(255, 0, 255);
    PixelImage bitmap(32, 32, PixelOf(kGreen));
    // One pixel in the transparent colour at the image's top-left corner.
    bitmap.At(0, 0) = PixelOf(kMagenta);
    FakeButton button;
    ASSERT_EQ(button.SetBitmapPair(bitmap, kMagenta, IB_OUT_GRAY, kBlack), IB_OK);
    MakeHot(button);
    const CCanvas hot = Paint(button);
    // Hot shows the in-bitmap, with face through the transparent pixel.
    EXPECT_EQ(hot.GetPixel(24, 4), kSystem.buttonFace);
    EXPECT_EQ(hot.GetPixel(25, 4), kGreen);
    // Back at rest, the grey out-copy is drawn.
    button.EndHover();
    const CCanvas rest = Paint(button);
    EXPECT_EQ(rest.GetPixel(24, 4), kSystem.buttonFace) << "the grey copy keeps the transparent colour";
    EXPECT_EQ(rest.GetPixel(25, 4), GrayColor(kGreen));
}

TEST(ImageButtonPaint, DisabledBitmapIsEmbossedWithoutItsTransparentPixels)
{
    constexpr ColorRef kMagenta = MakeRgb(255, 0, 255);
    PixelImage bitmap(32, 32, PixelOf(kGreen));
    bitmap.At(0, 0) = PixelOf(kMagenta);
    FakeButton button;
    button.SetBitmapPair(bitmap, kMagenta);
    const CCanvas canvas = Paint(button, Disabled());
    // The transparent pixel is left out of both the shadow and the highlight copy.
    EXPECT_EQ(canvas.GetPixel(24, 4), kSystem.buttonFace);
    EXPECT_EQ(canvas.GetPixel(25, 4), kSystem.buttonShadow);
    EXPECT_EQ(canvas.GetPixel(56, 36), kSystem.buttonHighlight);
}

// --- Caption.

TEST(ImageButtonCaption, IsCentredInItsAreaInTheStateColour)
{
    FakeButton button;
    button.SetStateColor(IB_COLOR_FG_NORMAL, MakeRgb(9, 9, 9), false);
    RecordingTextRenderer text;
    // The recorder measures 6 pixels per character by 10, so Abc is 18 by 10 and is centred at
    // ((80-18)/2, (40-10)/2) = (31, 15).
    Paint(button, {}, "Abc", &text);
    ASSERT_EQ(text.calls.size(), 1u);
    EXPECT_EQ(text.calls[0].text, "Abc");
    EXPECT_EQ(text.calls[0].rect, (Rect{31, 15, 49, 25}));
    EXPECT_EQ(text.calls[0].color, MakeRgb(9, 9, 9));
}

TEST(ImageButtonCaption, SitsBesideTheImageAndMovesWhenPressed)
{
    FakeButton button;
    button.SetIconPair(SolidIcon(32, kGreen));
    button.SetStateColor(IB_COLOR_FG_HOT, MakeRgb(7, 7, 7), false);
    RecordingTextRenderer text;
    // Beside a left image the caption area is 35 to 80, 45 wide: 35 + (45-18)/2 = 35 + 13 = 48.
    // Pressed moves it one pixel right and down and uses the hot foreground colour.
    Paint(button, {}, "Abc", &text);
    Paint(button, Pressed(), "Abc", &text);
    ASSERT_EQ(text.calls.size(), 2u);
    EXPECT_EQ(text.calls[0].rect, (Rect{48, 15, 66, 25})) << "centred in 35..80";
    EXPECT_EQ(text.calls[1].rect, (Rect{49, 16, 67, 26}));
    EXPECT_EQ(text.calls[1].color, MakeRgb(7, 7, 7));
}

TEST(ImageButtonCaption, DisabledDrawsAHighlightCopyOnePixelDownRightFirst)
{
    FakeButton button;
    RecordingTextRenderer text;
    // A disabled caption is drawn twice: first the highlight copy one pixel down and right, then
    // the shadow copy at the normal place over it.
    Paint(button, Disabled(), "Abc", &text);
    ASSERT_EQ(text.calls.size(), 2u);
    EXPECT_EQ(text.calls[0].rect, (Rect{32, 16, 50, 26}));
    EXPECT_EQ(text.calls[0].color, kSystem.buttonHighlight);
    EXPECT_EQ(text.calls[1].rect, (Rect{31, 15, 49, 25}));
    EXPECT_EQ(text.calls[1].color, kSystem.buttonShadow);
}

// --- Parent background.

TEST(ImageButtonBackground, ParentPixelsAreCapturedOnceAndDroppedOnColourChange)
{
    FakeButton button;
    // Parent mode without an explicit capture: the first paint asks the fake for parent pixels and
    // keeps them, so a later change to parentPixels shows only after a system colour change drops
    // the cache.
    button.UseParentBackground(false);
    button.parentPixels = PixelImage(kWidth, kHeight, PixelOf(MakeRgb(5, 6, 7)));
    EXPECT_EQ(Paint(button).GetPixel(10, 10), MakeRgb(5, 6, 7));
    button.parentPixels = PixelImage(kWidth, kHeight, PixelOf(MakeRgb(8, 8, 8)));
    EXPECT_EQ(Paint(button).GetPixel(10, 10), MakeRgb(5, 6, 7)) << "the cache is kept";
    button.OnSystemColorChange(kSystem);
    EXPECT_EQ(Paint(button).GetPixel(10, 10), MakeRgb(8, 8, 8));
}

TEST(ImageButtonBackground, CaptureTakesThePixelsAtTheButtonsPlace)
{
    FakeButton button;
    button.UseParentBackground(false);
    PixelImage parent(200, 100, PixelOf(MakeRgb(1, 1, 1)));
    parent.At(60, 30) = PixelOf(MakeRgb(200, 100, 50));
    // The picture is cut at the button's rectangle, so parent pixel (60, 30) lands at (60 - 50, 30
    // - 20) = (10, 10).
    ASSERT_EQ(button.CaptureBackground(&parent, {50, 20, 50 + kWidth, 20 + kHeight}), IB_OK);
    const CCanvas canvas = Paint(button);
    EXPECT_EQ(canvas.GetPixel(10, 10), MakeRgb(200, 100, 50));
    EXPECT_EQ(canvas.GetPixel(11, 10), MakeRgb(1, 1, 1));
}
}  // namespace
