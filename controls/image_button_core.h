// The toolkit-free heart of the image button: its state, its public
// operations with their result codes, the decisions behind hover tracking
// and clicks, and its painting onto a CCanvas.
//
// A front end derives its button window class from both its toolkit's push
// button and this class, and supplies the few window services listed under
// "Window services" (repaint, focus, resources, menu, link).  It forwards
// mouse moves, the loss of focus or activation, palette changes and clicks
// to the handlers below, and paints by calling DrawItem on a canvas of the
// button's size.
//
// Invariants: the button holds icons or bitmaps, never both; an out-image
// exists only together with its in-image; m_bHot is only ever TRUE in the
// flat look.
#pragma once

#include "controls/canvas.h"
#include "controls/color.h"
#include "controls/pixel_image.h"
#include "controls/rect.h"
#include "controls/system_colors.h"
#include "controls/text_renderer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

// Result codes of the operations.
constexpr int IB_OK = 0;
constexpr int IB_ERR_RESOURCE = 1;     // an image, cursor or menu could not be loaded or queried
constexpr int IB_ERR_MASK = 2;         // the mask of a bitmap could not be made
constexpr int IB_ERR_INDEX = 3;        // colour index above 5
constexpr int IB_ERR_LAYOUT = 4;       // layout above 3
constexpr int IB_ERR_PARAM = 5;        // colour shift outside -255..255; bad background capture
constexpr int IB_ERR_PRESS_STYLE = 6;  // press style other than 0 or 1

// In place of an out-image: a grey or a darker copy of the in-image.
constexpr int IB_OUT_GRAY = -2;
constexpr int IB_OUT_DARK = -3;

// Indexes of the state colours.
constexpr std::uint8_t IB_COLOR_BK_HOT = 0;     // background, hot or pressed
constexpr std::uint8_t IB_COLOR_FG_HOT = 1;     // caption, hot or pressed
constexpr std::uint8_t IB_COLOR_BK_NORMAL = 2;  // background at rest
constexpr std::uint8_t IB_COLOR_FG_NORMAL = 3;  // caption at rest
constexpr std::uint8_t IB_COLOR_BK_FOCUS = 4;   // background, focused at rest
constexpr std::uint8_t IB_COLOR_FG_FOCUS = 5;   // caption, focused at rest
constexpr int kStateColorCount = 6;

// Placement of image and caption.
constexpr std::uint8_t IB_LAYOUT_IMAGE_LEFT = 0;
constexpr std::uint8_t IB_LAYOUT_IMAGE_TOP = 1;
constexpr std::uint8_t IB_LAYOUT_IMAGE_RIGHT = 2;
constexpr std::uint8_t IB_LAYOUT_OVERLAP = 3;

// How image and caption move while the button is drawn pressed.
constexpr std::uint8_t IB_PRESS_DIAGONAL = 0;  // by (1, 1)
constexpr std::uint8_t IB_PRESS_DOWN = 1;      // by (0, 2)

// Tooltip style bit for balloon tips.
constexpr std::uint32_t IB_TIP_BALLOON = 0x40;

// Push-button types of the platform's button styles, for AdoptButtonType.
constexpr unsigned kButtonTypePush = 0;
constexpr unsigned kButtonTypeDefaultPush = 1;
constexpr unsigned kButtonTypeAutoCheckBox = 3;

struct IconImage {
    PixelImage image;  // the icon, transparency in its alpha; empty when none
    std::uint32_t cx = 0;
    std::uint32_t cy = 0;
};

struct BitmapImage {
    PixelImage image;  // opaque; its transparent pixels are black once masked
    std::uint32_t cx = 0;
    std::uint32_t cy = 0;
    PixelMask mask;    // 1 marks a transparent pixel
    ColorRef crTransparent = 0;
};

// What fills the out-image slot: 0 (none), IB_OUT_GRAY, IB_OUT_DARK, or an
// image of its own.  Any other number stands for an image that cannot be
// queried.
using OutImage = std::variant<int, PixelImage>;

// What the toolkit tells about the button for one paint.
struct DrawItemState {
    Rect rcItem;            // the client rectangle, origin (0, 0), in device pixels
    // Device pixels per layout pixel (the screen's device pixel ratio, 1.5
    // or 2 on a scaled screen): margins and offsets grow by it, while the
    // canvas, rcItem, the images and the caption's renderer are in device
    // pixels already.
    double scale = 1.0;
    bool selected = false;  // held down
    bool disabled = false;
    bool focused = false;
};

class CImageButtonCore {
public:
    explicit CImageButtonCore(const SystemColors& system);
    virtual ~CImageButtonCore() = default;
    CImageButtonCore(const CImageButtonCore&) = delete;
    CImageButtonCore& operator=(const CImageButtonCore&) = delete;

    // --- Images.  Setting icons frees any bitmaps and the reverse; an image
    // given to the button is the button's even when the call fails, and a
    // failing call leaves the button without any image.

    // Takes an in-icon (none: the button shows no image) and an out-icon
    // shown at rest.  IB_ERR_RESOURCE when an icon is empty or the out-slot
    // holds an unknown number.
    int SetIconPair(std::optional<PixelImage> iconIn, OutImage iconOut = 0);
    // Loads the icons by resource id (size 0: the resource's own) and sets
    // them.  A missing in-icon leaves the button without image and gives
    // IB_OK; a missing out-icon means none.
    int LoadIconPair(unsigned nIconIn, int cxIn, int cyIn, int nIconOut, int cxOut, int cyOut);
    int LoadIconPair(unsigned nIconIn, int nIconOut);
    // Takes an in-bitmap whose pixels of colour crTransparentIn are
    // transparent, and an out-bitmap.  A grey or dark copy uses the
    // in-bitmap's transparent colour; a copy that cannot be made leaves the
    // in-bitmap alone with IB_OK.  IB_ERR_RESOURCE for an empty bitmap,
    // IB_ERR_MASK when a mask cannot be made.
    int SetBitmapPair(std::optional<PixelImage> bitmapIn, ColorRef crTransparentIn,
                      OutImage bitmapOut = 0, ColorRef crTransparentOut = 0);
    int LoadBitmapPair(unsigned nBitmapIn, ColorRef crTransparentIn, int nBitmapOut,
                       ColorRef crTransparentOut);
    // Resizes the window to the in-icon's (else the in-bitmap's) size and
    // drops the margin; with no image nothing happens.
    void FitToImage();

    // --- Colours and looks.  bRepaint asks for a repaint after the change.

    int SetStateColor(std::uint8_t nIndex, ColorRef cr, bool bRepaint);
    int GetStateColor(std::uint8_t nIndex, ColorRef* pcr) const;
    // Moves the three channels of a state colour together by up to nShift
    // (-255..255), as far as the channel nearest its bound allows.  The index
    // is checked first.
    int ShiftStateColor(std::uint8_t nIndex, short nShift, bool bRepaint);
    // The six colours back to the desktop's button face and text.
    int ResetStateColors(bool bRepaint);
    int SetFlatLook(bool bFlat, bool bRepaint);
    int SetHoverBorder(bool bEnable, bool bRepaint);
    int SetFlatFocusRect(bool bEnable, bool bRepaint);
    int SetImageLayout(std::uint8_t nLayout, bool bRepaint);
    int SetPressStyle(std::uint8_t nStyle, bool bRepaint);
    // Whether hover feedback shows while the application has no active
    // window.  Never repaints.
    int SetTrackWhenInactive(bool bTrack);

    // --- Check mode (buttons adopted with a check-box type).

    // Stores 1 for a non-zero nCheck, else 0; outside check mode nothing
    // happens.  Always IB_OK.
    int SetChecked(int nCheck, bool bRepaint);
    int GetChecked() const { return m_nChecked; }
    // A check-state request as the platform's check-box message carries it:
    // 1 (checked) and 2 (indeterminate) check, anything else unchecks; only
    // in check mode, with a repaint.
    void SetCheckState(int state);

    virtual bool IsDefaultButton() const { return m_bDefault; }

    // --- Tooltip style and link.

    // Balloon tips for the tooltip made later; always IB_OK.
    int UseBalloonTips();
    // The address opened on click; NULL or "" for none.  At most 259 bytes
    // are kept.  Always IB_OK.
    int SetLinkUrl(const char* lpszUrl);
    const std::string& LinkUrl() const { return m_szUrl; }

    // --- Parent background.

    // Paints the parent's pixels under the button instead of a colour fill
    // from now on, capturing them afresh at the next paint.
    void UseParentBackground(bool bRepaint);
    // Takes the background from `parentPicture` (the parent's client area)
    // at `placeInParent`.  IB_ERR_PARAM outside parent-background mode or
    // without a picture.
    int CaptureBackground(const PixelImage* parentPicture, const Rect& placeInParent);

    // --- Handlers the front end calls.

    // Reads the platform's button type (the low five bits of its style):
    // bit 1 set selects check mode, the default push button type marks the
    // button as default.
    void AdoptButtonType(unsigned style);
    // The dialog moved the default-button emphasis (the platform's button
    // style message): the default push button type marks the button as
    // default, the plain push button type as not default, others change
    // nothing.
    void AdoptDefaultEmphasis(unsigned buttonType);
    // The mouse moved: whether the left button is held, whether the point is
    // over this button, whether the application has an active window.
    void OnMouseMove(bool leftButtonDown, bool overButton, bool applicationActive);
    // The mouse left, the focus was lost, the application was deactivated
    // or the button disabled: a hot flat button goes back to rest.
    void EndHover();
    // The desktop's colours changed: forget the captured background and the
    // caller's state colours, and repaint.
    void OnSystemColorChange(const SystemColors& system);
    // The button was clicked: takes the focus, then toggles the check state
    // in check mode, else drops the menu down when there is one, else opens
    // the link when there is one.
    void HandleClick();

    // --- Painting.

    // Paints the whole button into `canvas`.
    void DrawItem(CCanvas& canvas, const DrawItemState& item, const std::string& caption,
                  CTextRenderer& text);
    // The layers of a paint, for a derived class to repaint any of them.
    // DrawBackground may shrink *pRect by the default-button frame.
    virtual int DrawBackground(CCanvas& canvas, Rect* pRect);
    virtual int DrawFrame(CCanvas& canvas, const Rect* pRect);
    virtual void DrawIconImage(CCanvas& canvas, bool bHasText, const Rect& itemRect, Rect* pTextRect,
                               bool bPressed, bool bDisabled);
    virtual void DrawBitmapImage(CCanvas& canvas, bool bHasText, const Rect& itemRect,
                                 Rect* pTextRect, bool bPressed, bool bDisabled);
    virtual void DrawCaption(CCanvas& canvas, CTextRenderer& text, const std::string& caption,
                             const Rect& itemRect, Rect* pTextRect, bool bPressed, bool bDisabled);
    // Where an image of cx by cy goes for the current layout; narrows
    // *pTextRect to the caption's room beside it.  Margins and offsets are
    // those of the last paint's scale.
    Rect PlaceImage(bool bHasText, const Rect& itemRect, Rect* pTextRect, bool bPressed,
                    std::uint32_t cx, std::uint32_t cy) const;

protected:
    // --- Window services of the front end.

    // Asks for a repaint of the whole button (soon, not necessarily now).
    virtual void Invalidate() = 0;
    virtual void TakeFocus() = 0;
    virtual void ResizeWindow(int cx, int cy) = 0;
    // An icon or bitmap resource by id; nothing when there is none.  A size
    // of 0 means the resource's own.
    virtual std::optional<PixelImage> LoadIconResource(unsigned id, int cx, int cy) = 0;
    virtual std::optional<PixelImage> LoadBitmapResource(unsigned id) = 0;
    // The parent's pixels under the button, button-sized; nothing when the
    // button has no parent.
    virtual std::optional<PixelImage> CaptureParentPixels() = 0;
    virtual bool HasDropMenu() const = 0;
    // Tells the menu's owner, shows the menu below the button's lower-left
    // corner and returns the chosen command, 0 when none.
    virtual int TrackDropMenu() = 0;
    // Hands the chosen command to its target after the menu has closed.
    virtual void PostMenuCommand(int command) = 0;
    // Opens the address with the desktop's default handler; failures are
    // not reported.
    virtual void OpenUrl(const std::string& url) = 0;

    std::uint32_t TipStyle() const { return m_dwTipStyle; }

    // The state of the last paint.
    bool m_bPressed = false;
    bool m_bFocused = false;
    bool m_bDisabled = false;
    bool m_bHot = false;
    bool m_bMenuOpen = false;

private:
    void FreeImages();
    const IconImage* ChooseIcon(bool bPressed) const;
    const BitmapImage* ChooseBitmap(bool bPressed) const;
    bool ShowsInImage(bool bPressed) const;
    void PaintParentBackground(CCanvas& canvas);
    // A length in layout pixels as device pixels at the last paint's scale.
    int Scaled(int length) const;
    void RepaintIf(bool bRepaint);
    // The background and caption colours for the current state.
    ColorRef BackgroundColor() const;
    ColorRef CaptionColor() const;

    Point m_ptMargin{3, 3};
    Point m_ptPressOffset{1, 1};
    double m_scale = 1.0;
    bool m_bFlat = true;
    bool m_bParentBackground = false;
    bool m_bDefault = false;
    bool m_bCheckMode = false;
    std::uint8_t m_nLayout = IB_LAYOUT_IMAGE_LEFT;
    bool m_bHoverBorder = true;
    bool m_bFlatFocusRect = false;
    ColorRef m_crStates[kStateColorCount];
    bool m_bTrackInactive = true;
    int m_nChecked = 0;
    std::uint32_t m_dwTipStyle = 0;
    std::string m_szUrl;
    IconImage m_icons[2];
    BitmapImage m_bitmaps[2];
    std::optional<PixelImage> m_background;  // the cached parent background
    SystemColors m_system;
};
