/*
 * Checks the behaviour of CImageButtonCore that involves no drawing, through FakeButton, which
 * counts repaints and focus requests and records menu events and opened links instead of using a
 * window. A parameterised table pins the result code of single setter calls on a fresh button. The
 * other tests cover state colours and how a system colour change resets them, how the adopted
 * button type selects check mode and default emphasis, what a click does in each mode, hover
 * tracking, and how image setters and loaders replace one another. Most setters take a trailing
 * flag that asks for one repaint, which the tests count.
 */
#include "controls/image_button_core.h"
#include "tests/controls/fake_button.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Opaque colour for the solid test icons; its three channels differ, so greyed or dimmed copies
// can be told from it.
constexpr ColorRef kGreen = MakeRgb(47, 168, 79);

// Reads one of the six state colours. The non-fatal check records a failed read but still returns,
// so the caller's own expectation then compares whatever the getter left, starting from
// kInvalidColor.
ColorRef StateColor(const FakeButton& button, std::uint8_t index)
{
    ColorRef color = kInvalidColor;
    EXPECT_EQ(button.GetStateColor(index, &color), IB_OK);
    return color;
}

// One row of the result-code table: a name for the generated test, a call made on a fresh button,
// and the code that call must return.
struct CodeCase {
    const char* name;
    int (*call)(FakeButton&);
    int code;
};

// Lets googletest print a failing row by its name instead of dumping the struct's bytes; it is
// found by argument-dependent lookup because it sits in the same namespace as CodeCase.
void PrintTo(const CodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ResultCode : public testing::TestWithParam<CodeCase> {};

TEST_P(ResultCode, IsTheDocumentedOne)
{
    // A fresh button per row, so no earlier call can change which check fails first.
    FakeButton button;
    EXPECT_EQ(GetParam().call(button), GetParam().code);
}

// Accepted ranges read off these rows: colour index 0 to 5, shift -255 to 255, layout 0 to 3,
// press style 0 or 1. The first row passes both a bad index and a bad shift and expects the index
// error, so the index is checked before the amount. An image number that names nothing, such as 5
// for the out-icon or 7 for the out-bitmap, is a resource error, while IB_OUT_GRAY and IB_OUT_DARK
// are accepted.
const CodeCase kCodes[] = {
    {"shiftIndexCheckedBeforeShift", [](FakeButton& b) { return b.ShiftStateColor(6, 300, true); },
     IB_ERR_INDEX},
    {"shift256IsOutOfRange", [](FakeButton& b) { return b.ShiftStateColor(0, 256, true); },
     IB_ERR_PARAM},
    {"shiftMinus256IsOutOfRange", [](FakeButton& b) { return b.ShiftStateColor(0, -256, true); },
     IB_ERR_PARAM},
    {"shift255IsAccepted", [](FakeButton& b) { return b.ShiftStateColor(0, 255, true); }, IB_OK},
    {"shiftMinus255IsAccepted", [](FakeButton& b) { return b.ShiftStateColor(5, -255, true); },
     IB_OK},
    {"setColorIndex6", [](FakeButton& b) { return b.SetStateColor(6, 0, true); }, IB_ERR_INDEX},
    {"getColorIndex6",
     [](FakeButton& b) {
         // Left unset: index 6 is rejected, and the row checks only the returned code.
         ColorRef c;
         return b.GetStateColor(6, &c);
     },
     IB_ERR_INDEX},
    {"layout3IsLast", [](FakeButton& b) { return b.SetImageLayout(3, true); }, IB_OK},
    {"layout4", [](FakeButton& b) { return b.SetImageLayout(4, true); }, IB_ERR_LAYOUT},
    {"pressStyle1", [](FakeButton& b) { return b.SetPressStyle(1, true); }, IB_OK},
    {"pressStyle2", [](FakeButton& b) { return b.SetPressStyle(2, true); }, IB_ERR_PRESS_STYLE},
    {"resetColours", [](FakeButton& b) { return b.ResetStateColors(true); }, IB_OK},
    {"flatLook", [](FakeButton& b) { return b.SetFlatLook(false, true); }, IB_OK},
    {"hoverBorder", [](FakeButton& b) { return b.SetHoverBorder(false, true); }, IB_OK},
    {"flatFocusRect", [](FakeButton& b) { return b.SetFlatFocusRect(true, true); }, IB_OK},
    {"trackInactive", [](FakeButton& b) { return b.SetTrackWhenInactive(false); }, IB_OK},
    {"balloonTips", [](FakeButton& b) { return b.UseBalloonTips(); }, IB_OK},
    {"nullLink", [](FakeButton& b) { return b.SetLinkUrl(nullptr); }, IB_OK},
    {"noIcon", [](FakeButton& b) { return b.SetIconPair(std::nullopt); }, IB_OK},
    {"emptyIcon", [](FakeButton& b) { return b.SetIconPair(PixelImage{}); }, IB_ERR_RESOURCE},
    {"outIconNumberNamingNothing",
     [](FakeButton& b) { return b.SetIconPair(SolidIcon(4, kGreen), 5); }, IB_ERR_RESOURCE},
    {"emptyOutIcon",
     [](FakeButton& b) { return b.SetIconPair(SolidIcon(4, kGreen), PixelImage{}); },
     IB_ERR_RESOURCE},
    {"grayOutIcon", [](FakeButton& b) { return b.SetIconPair(SolidIcon(4, kGreen), IB_OUT_GRAY); },
     IB_OK},
    {"emptyBitmap", [](FakeButton& b) { return b.SetBitmapPair(PixelImage{}, 0); },
     IB_ERR_RESOURCE},
    {"outBitmapNumberNamingNothing",
     [](FakeButton& b) { return b.SetBitmapPair(SolidIcon(4, kGreen), 0, 7, 0); },
     IB_ERR_RESOURCE},
    {"darkOutBitmap",
     [](FakeButton& b) { return b.SetBitmapPair(SolidIcon(4, kGreen), 0, IB_OUT_DARK, 0); },
     IB_OK},
    {"captureOutsideParentMode",
     [](FakeButton& b) {
         // A valid picture still fails here because a new button is not in parent-background mode.
         const PixelImage parent(10, 10);
         return b.CaptureBackground(&parent, {0, 0, 5, 5});
     },
     IB_ERR_PARAM},
    {"captureWithoutPicture",
     [](FakeButton& b) {
         // Parent mode is on, so the failure comes from the null picture alone.
         b.UseParentBackground(false);
         return b.CaptureBackground(nullptr, {0, 0, 5, 5});
     },
     IB_ERR_PARAM},
};
// Uses each row's name as the test name; googletest accepts only letters, digits and underscores
// there, which the camel-case names keep to.
INSTANTIATE_TEST_SUITE_P(Cases, ResultCode, testing::ValuesIn(kCodes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageButtonColors, StartAsTheButtonFaceAndText)
{
    FakeButton button;
    const SystemColors system = TestSystemColors();
    // i takes 0, 2 and 4: each even index is a background colour starting as the button face, and
    // the odd index after it is its text colour.
    for (std::uint8_t i = 0; i < 6; i += 2) {
        EXPECT_EQ(StateColor(button, i), system.buttonFace);
        EXPECT_EQ(StateColor(button, i + 1), system.buttonText);
    }
}

// The whole colour moves by one amount, cut to what the channel nearest its limit allows. Raising
// (236, 233, 216) by 50: red can only climb 19 to 255, so every channel climbs 19, giving (255,
// 252, 235). Lowering (40, 100, 200) by 60: red can only fall 40, giving (0, 60, 160).
TEST(ImageButtonColors, ShiftIsLimitedByTheNearestChannel)
{
    FakeButton button;
    button.SetStateColor(IB_COLOR_BK_HOT, MakeRgb(236, 233, 216), false);
    EXPECT_EQ(button.ShiftStateColor(IB_COLOR_BK_HOT, 50, false), IB_OK);
    EXPECT_EQ(StateColor(button, IB_COLOR_BK_HOT), MakeRgb(255, 252, 235));
    button.SetStateColor(IB_COLOR_FG_NORMAL, MakeRgb(40, 100, 200), false);
    button.ShiftStateColor(IB_COLOR_FG_NORMAL, -60, false);
    EXPECT_EQ(StateColor(button, IB_COLOR_FG_NORMAL), MakeRgb(0, 60, 160));
}

TEST(ImageButtonColors, ShiftByZeroChangesNothingButStillRepaints)
{
    FakeButton button;
    const ColorRef before = StateColor(button, IB_COLOR_BK_HOT);
    // Reset the counter so only the repaints from the calls below are counted.
    button.repaints = 0;
    // With the repaint flag set, a zero shift repaints even though no colour changes; with it
    // clear, as two lines below, nothing is repainted.
    button.ShiftStateColor(IB_COLOR_BK_HOT, 0, true);
    EXPECT_EQ(StateColor(button, IB_COLOR_BK_HOT), before);
    EXPECT_EQ(button.repaints, 1);
    button.ShiftStateColor(IB_COLOR_BK_HOT, 0, false);
    EXPECT_EQ(button.repaints, 1);
}

TEST(ImageButtonColors, RejectedCallsChangeNothing)
{
    FakeButton button;
    const ColorRef before = StateColor(button, IB_COLOR_BK_HOT);
    button.repaints = 0;
    // Each call below is out of range and asks for a repaint; none may repaint or change the
    // colour.
    button.ShiftStateColor(IB_COLOR_BK_HOT, 256, true);
    button.SetImageLayout(4, true);
    button.SetPressStyle(2, true);
    EXPECT_EQ(StateColor(button, IB_COLOR_BK_HOT), before);
    EXPECT_EQ(button.repaints, 0);
}

TEST(ImageButtonColors, SystemColourChangeDropsTheCallersColours)
{
    FakeButton button;
    // Move one colour away from its system value first, so the reset below is visible.
    button.ShiftStateColor(IB_COLOR_BK_HOT, 50, false);
    SystemColors changed = TestSystemColors();
    changed.buttonFace = MakeRgb(236, 233, 216);
    button.repaints = 0;
    // Every state colour returns to the new system colours, the shifted one included, at the cost
    // of one repaint.
    button.OnSystemColorChange(changed);
    EXPECT_EQ(StateColor(button, IB_COLOR_BK_HOT), changed.buttonFace);
    EXPECT_EQ(StateColor(button, IB_COLOR_BK_NORMAL), changed.buttonFace);
    EXPECT_EQ(button.repaints, 1);
}

struct TypeCase {
    // Style word handed to AdoptButtonType; the two flags are what it must produce.
    unsigned style;
    bool checkMode;
    bool isDefault;
};

class AdoptedButtonType : public testing::TestWithParam<TypeCase> {};

TEST_P(AdoptedButtonType, SetsCheckModeByBitOneAndDefaultByType)
{
    FakeButton button;
    // Check mode cannot be read directly, so SetChecked(1) probes it: only a button in check mode
    // keeps the 1.
    button.AdoptButtonType(GetParam().style);
    EXPECT_EQ(button.IsDefaultButton(), GetParam().isDefault);
    button.SetChecked(1, false);
    EXPECT_EQ(button.GetChecked(), GetParam().checkMode ? 1 : 0);
}

// Check mode follows the bit of value 2, so 2, 3, 6, 7, 10 and 11 are in check mode; default
// emphasis follows style 1 only. The last row has 1 in its low byte and a high bit set, and still
// counts as default.
const TypeCase kTypes[] = {
    {0, false, false},  {1, false, true},  {2, true, false},   {3, true, false},
    {4, false, false},  {5, false, false}, {6, true, false},   {7, true, false},
    {8, false, false},  {9, false, false}, {10, true, false},  {11, true, false},
    {0x10001, false, true},  // only the low byte counts
};
// Names rows by their style number, so the last row becomes style65537.
INSTANTIATE_TEST_SUITE_P(Types, AdoptedButtonType, testing::ValuesIn(kTypes),
                         [](const auto& info) { return "style" + std::to_string(info.param.style); });

// The dialog moves the default-button emphasis by restyling: the default
// push type makes the button default, the plain push type takes it away,
// other types leave it as it was.
TEST(ImageButtonDefault, EmphasisFollowsTheDefaultAndPlainPushTypesOnly)
{
    FakeButton button;
    button.AdoptDefaultEmphasis(kButtonTypeDefaultPush);
    EXPECT_TRUE(button.IsDefaultButton());
    button.AdoptDefaultEmphasis(kButtonTypeAutoCheckBox);
    EXPECT_TRUE(button.IsDefaultButton());
    button.AdoptDefaultEmphasis(0x20 | kButtonTypePush);  // bits above the type do not count
    EXPECT_FALSE(button.IsDefaultButton());
    // The emphasis is already off after the previous step, so this only shows that type 11 does
    // not bring it back.
    button.AdoptDefaultEmphasis(11);  // owner-drawn
    EXPECT_FALSE(button.IsDefaultButton());
}

TEST(ImageButtonCheck, SetCheckedStoresOneForAnyNonZeroInCheckModeOnly)
{
    FakeButton push;
    // A push button accepts the value and returns IB_OK but keeps 0.
    EXPECT_EQ(push.SetChecked(5, true), IB_OK);
    EXPECT_EQ(push.GetChecked(), 0);

    FakeButton check;
    check.AdoptButtonType(kButtonTypeAutoCheckBox);
    check.repaints = 0;
    // In check mode any non-zero value is stored as 1, and the repaint flag costs exactly one
    // repaint; the call below with the flag clear adds none.
    EXPECT_EQ(check.SetChecked(5, true), IB_OK);
    EXPECT_EQ(check.GetChecked(), 1);
    EXPECT_EQ(check.repaints, 1);
    check.SetChecked(0, false);
    EXPECT_EQ(check.GetChecked(), 0);
    EXPECT_EQ(check.repaints, 1);
}

TEST(ImageButtonCheck, CheckStateTwoChecksAndThreeUnchecks)
{
    FakeButton check;
    check.AdoptButtonType(kButtonTypeAutoCheckBox);
    // SetCheckState treats 1 and 2 as checked and 3 as unchecked; the push button at the end
    // ignores it.
    check.SetCheckState(2);
    EXPECT_EQ(check.GetChecked(), 1);
    check.SetCheckState(3);
    EXPECT_EQ(check.GetChecked(), 0);
    check.SetCheckState(1);
    EXPECT_EQ(check.GetChecked(), 1);

    FakeButton push;
    push.SetCheckState(1);
    EXPECT_EQ(push.GetChecked(), 0);
}

TEST(ImageButtonClick, CheckModeOnlyTogglesEvenWithMenuAndLink)
{
    FakeButton button;
    button.AdoptButtonType(kButtonTypeAutoCheckBox);
    button.hasMenu = true;
    button.menuChoice = 7;
    button.SetLinkUrl("https://example.org/");
    // In check mode a click only toggles and takes focus; the menu and the link set up above are
    // ignored.
    button.HandleClick();
    EXPECT_EQ(button.GetChecked(), 1);
    button.HandleClick();
    EXPECT_EQ(button.GetChecked(), 0);
    EXPECT_EQ(button.focusTaken, 2);
    EXPECT_TRUE(button.menuEvents.empty());
    EXPECT_TRUE(button.openedUrls.empty());
}

TEST(ImageButtonClick, MenuComesBeforeTheLinkAndItsCommandAfterItCloses)
{
    FakeButton button;
    button.hasMenu = true;
    // The high bits of the choice are dropped: 0x10007 is posted as 7.
    button.menuChoice = 0x10007;
    button.SetLinkUrl("https://example.org/");
    button.HandleClick();
    EXPECT_EQ(button.focusTaken, 1);
    // The fake tags each event with the menu-open flag: tracking runs while the flag is set and
    // the command is posted only after it is cleared. The link stays unopened because the menu
    // takes precedence.
    EXPECT_EQ(button.menuEvents, (std::vector<std::string>{"track (open)", "post 7 (closed)"}));
    EXPECT_TRUE(button.openedUrls.empty());
    EXPECT_FALSE(button.MenuOpen());
}

TEST(ImageButtonClick, MenuClosedWithoutChoicePostsNothing)
{
    FakeButton button;
    button.hasMenu = true;
    // menuChoice keeps its 0, and a choice of 0 posts no command after tracking.
    button.HandleClick();
    EXPECT_EQ(button.menuEvents, (std::vector<std::string>{"track (open)"}));
}

TEST(ImageButtonClick, LinkOpensWhenThereIsNoMenu)
{
    FakeButton button;
    button.SetLinkUrl("https://example.org/mirvel");
    button.HandleClick();
    EXPECT_EQ(button.openedUrls, (std::vector<std::string>{"https://example.org/mirvel"}));
    // An empty link opens nothing, but the click still takes focus, hence two focus requests
    // below.
    button.SetLinkUrl("");
    button.HandleClick();
    EXPECT_EQ(button.openedUrls.size(), 1u);
    EXPECT_EQ(button.focusTaken, 2);
}

TEST(ImageButtonLink, KeepsAtMost259Bytes)
{
    FakeButton button;
    // 20 bytes of prefix plus 280 letters make 300 bytes; only the first 259 are kept.
    const std::string url = "https://example.org/" + std::string(280, 'a');
    ASSERT_EQ(url.size(), 300u);
    EXPECT_EQ(button.SetLinkUrl(url.c_str()), IB_OK);
    EXPECT_EQ(button.LinkUrl(), url.substr(0, 259));
    // A null link clears the stored one rather than failing.
    button.SetLinkUrl(nullptr);
    EXPECT_EQ(button.LinkUrl(), "");
}

TEST(ImageButtonHover, MovingOverAFlatButtonMakesItHotOnce)
{
    FakeButton button;
    // Arguments as these tests use them: left button held, pointer over the button, application
    // active.
    button.OnMouseMove(false, true, true);
    EXPECT_TRUE(button.Hot());
    EXPECT_EQ(button.repaints, 1);
    button.OnMouseMove(false, true, true);
    EXPECT_EQ(button.repaints, 1) << "already hot: no repaint";
    // Moving off repaints again to drop the hot look.
    button.OnMouseMove(false, false, true);
    EXPECT_FALSE(button.Hot());
    EXPECT_EQ(button.repaints, 2);
}

TEST(ImageButtonHover, HeldLeftButtonDoesNotLightButKeepsAHotButtonHot)
{
    FakeButton button;
    // A held left button keeps a resting button from lighting, yet a button already hot stays hot
    // while held until the pointer leaves it.
    button.OnMouseMove(true, true, true);
    EXPECT_FALSE(button.Hot());
    button.OnMouseMove(false, true, true);
    button.OnMouseMove(true, true, true);
    EXPECT_TRUE(button.Hot());
    button.OnMouseMove(true, false, true);
    EXPECT_FALSE(button.Hot()) << "a hot button dragged off goes back to rest";
}

TEST(ImageButtonHover, ThreeDButtonNeverGetsHot)
{
    FakeButton button;
    // The 3D look ignores hover: no hot state and no repaint.
    button.SetFlatLook(false, false);
    button.OnMouseMove(false, true, true);
    EXPECT_FALSE(button.Hot());
    EXPECT_EQ(button.repaints, 0);
}

TEST(ImageButtonHover, InactiveApplicationLightsOnlyWhenTrackingInactive)
{
    FakeButton button;
    button.OnMouseMove(false, true, false);
    EXPECT_TRUE(button.Hot()) << "tracking while inactive is the default";

    FakeButton strict;
    // With tracking while inactive switched off, a move reporting an inactive application neither
    // lights the button nor keeps it hot.
    strict.SetTrackWhenInactive(false);
    strict.OnMouseMove(false, true, false);
    EXPECT_FALSE(strict.Hot());
    strict.OnMouseMove(false, true, true);
    EXPECT_TRUE(strict.Hot());
    strict.OnMouseMove(false, true, false);
    EXPECT_FALSE(strict.Hot()) << "deactivation while over the button ends hover";
}

TEST(ImageButtonHover, EndHoverRepaintsOnlyAHotButton)
{
    FakeButton button;
    // A resting button is not repainted; the hot one below is repainted once on lighting and once
    // on EndHover, making two.
    button.EndHover();
    EXPECT_EQ(button.repaints, 0);
    button.OnMouseMove(false, true, true);
    button.EndHover();
    EXPECT_FALSE(button.Hot());
    EXPECT_EQ(button.repaints, 2);
}

TEST(ImageButtonImages, BitmapsReplaceIconsAndTheReverse)
{
    FakeButton button;
    // Each kind of image setter drops the other kind, so FitToImage sizes to the last one set.
    ASSERT_EQ(button.SetIconPair(SolidIcon(32, kGreen), IB_OUT_GRAY), IB_OK);
    button.FitToImage();
    EXPECT_EQ(button.size, (Point{32, 32}));
    ASSERT_EQ(button.SetBitmapPair(PixelImage(20, 10), kBlack), IB_OK);
    button.FitToImage();
    EXPECT_EQ(button.size, (Point{20, 10})) << "the icons are gone";
    ASSERT_EQ(button.SetIconPair(SolidIcon(16, kGreen)), IB_OK);
    button.FitToImage();
    EXPECT_EQ(button.size, (Point{16, 16})) << "the bitmaps are gone";
}

TEST(ImageButtonImages, FailedSetterLeavesNoImage)
{
    FakeButton button;
    ASSERT_EQ(button.SetIconPair(SolidIcon(32, kGreen)), IB_OK);
    // 9 names no out-image, so the setter fails and the 32-pixel icon set before is gone too,
    // leaving size at its default.
    EXPECT_EQ(button.SetIconPair(SolidIcon(16, kGreen), 9), IB_ERR_RESOURCE);
    button.FitToImage();
    EXPECT_EQ(button.size, (Point{0, 0})) << "no image: FitToImage does nothing";
}

TEST(ImageButtonImages, LoadingAMissingIconClearsTheImageWithoutError)
{
    FakeButton button;
    button.icons[129] = SolidIcon(32, kGreen);
    ASSERT_EQ(button.LoadIconPair(129, IB_OUT_GRAY), IB_OK);
    button.FitToImage();
    EXPECT_EQ(button.size, (Point{32, 32}));
    // Clear the recorded size so the next FitToImage has to show that it resized nothing.
    button.size = {};
    // 999 is not in the fake's table: the load returns IB_OK yet leaves no image.
    EXPECT_EQ(button.LoadIconPair(999, IB_OUT_GRAY), IB_OK);
    button.FitToImage();
    EXPECT_EQ(button.size, (Point{0, 0}));
}

TEST(ImageButtonImages, LoadingUsesTheLow16BitsOfTheId)
{
    FakeButton button;
    button.icons[134] = SolidIcon(24, kGreen);
    // 0x10000 + 134 finds the icon stored under 134, so the bits above the low 16 never reach
    // LoadIconResource.
    EXPECT_EQ(button.LoadIconPair(0x10000 + 134, 0), IB_OK);
    button.FitToImage();
    EXPECT_EQ(button.size, (Point{24, 24}));
}

TEST(ImageButtonImages, LoadBitmapPairMakesTheCopyFromTheInBitmap)
{
    FakeButton button;
    button.bitmaps[300] = PixelImage(8, 6, PixelOf(kGreen));
    // Only number 300 is looked up; IB_OUT_DARK makes the out-image a darkened copy of that
    // in-bitmap.
    EXPECT_EQ(button.LoadBitmapPair(300, kBlack, IB_OUT_DARK, kWhite), IB_OK);
    button.FitToImage();
    EXPECT_EQ(button.size, (Point{8, 6}));
    EXPECT_EQ(button.LoadBitmapPair(301, kBlack, 0, kBlack), IB_OK) << "missing: no image, no error";
}

TEST(ImageButtonImages, FitToImageDropsTheMargin)
{
    FakeButton button;
    button.SetIconPair(SolidIcon(32, kGreen));
    button.FitToImage();
    Rect textRect{0, 0, 80, 40};
    // After FitToImage the left layout puts the image at 0 and the caption right after it at 32,
    // where a button that was not fitted uses a 3-pixel margin and starts the caption at 35.
    const Rect place = button.PlaceImage(true, {0, 0, 80, 40}, &textRect, false, 32, 32);
    EXPECT_EQ(place.left, 0);
    EXPECT_EQ(textRect.left, 32);
}
}  // namespace
