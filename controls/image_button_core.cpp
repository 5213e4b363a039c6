/*
 * Keeps the state of an image button apart from any window. That state is an in-image and an
 * out-image (icons or bitmaps), the state colours, look flags, check state, a drop menu's open
 * flag, a link URL and a cached copy of the parent's background. Setting either pair first frees
 * both, so a button never holds icons and bitmaps together, and any failure leaves it with
 * neither. Setters report IB_ codes and repaint only when bRepaint asks. The event handlers change
 * the hover, check and menu state and call Invalidate themselves.
 */
#include "controls/image_button_core.h"

#include "controls/image_copies.h"

#include <utility>

namespace {
constexpr std::size_t kMaxUrlBytes = 259;
// Resource numbers keep only their low 16 bits.
constexpr unsigned kResourceIdMask = 0xFFFF;

bool IsCopyRequest(int out)
{
    // These two numbers ask for a copy made from the in-image instead of a resource.
    return out == IB_OUT_GRAY || out == IB_OUT_DARK;
}

// Fills in an icon's size; false when the icon cannot be queried.
bool QueryIcon(IconImage& icon)
{
    if (!icon.image.IsValid())
        return false;
    icon.cx = static_cast<std::uint32_t>(icon.image.width);
    icon.cy = static_cast<std::uint32_t>(icon.image.height);
    return true;
}

// Fills in a bitmap's size and makes its mask.
int QueryAndMask(BitmapImage& bitmap)
{
    if (!bitmap.image.IsValid())
        return IB_ERR_RESOURCE;
    bitmap.cx = static_cast<std::uint32_t>(bitmap.image.width);
    bitmap.cy = static_cast<std::uint32_t>(bitmap.image.height);
    auto mask = MakeMask(bitmap.image, bitmap.image.width, bitmap.image.height, bitmap.crTransparent);
    // MakeMask failing fails the pair with IB_ERR_MASK rather than IB_ERR_RESOURCE.
    if (!mask)
        return IB_ERR_MASK;
    bitmap.mask = std::move(*mask);
    return IB_OK;
}
}  // namespace

CImageButtonCore::CImageButtonCore(const SystemColors& system) : m_system(system)
{
    // Starts from the system's colours without asking for a repaint.
    ResetStateColors(false);
}

void CImageButtonCore::RepaintIf(bool bRepaint)
{
    if (bRepaint)
        Invalidate();
}

void CImageButtonCore::FreeImages()
{
    for (IconImage& icon : m_icons)
        icon = IconImage{};
    for (BitmapImage& bitmap : m_bitmaps)
        bitmap = BitmapImage{};
}

int CImageButtonCore::SetIconPair(std::optional<PixelImage> iconIn, OutImage iconOut)
{
    // Freeing both kinds first means icons set here also drop any bitmaps.
    FreeImages();
    // No in-icon clears the button and is not an error.
    if (!iconIn) {
        Invalidate();
        return IB_OK;
    }
    m_icons[0].image = std::move(*iconIn);
    if (!QueryIcon(m_icons[0])) {
        FreeImages();
        return IB_ERR_RESOURCE;
    }
    // iconOut holds a finished image, 0 for no out-icon, or IB_OUT_DARK or IB_OUT_GRAY for a copy
    // of the in-icon. Any other nonzero number makes no image and leaves the freed second slot for
    // QueryIcon to judge.
    if (const int* out = std::get_if<int>(&iconOut); !out || *out != 0) {
        std::optional<PixelImage> outImage;
        if (!out)
            outImage = std::move(std::get<PixelImage>(iconOut));
        else if (*out == IB_OUT_DARK)
            outImage = MakeDarkIcon(m_icons[0].image);
        else if (*out == IB_OUT_GRAY)
            outImage = MakeGrayIcon(m_icons[0].image);
        if (outImage)
            m_icons[1].image = std::move(*outImage);
        if (!QueryIcon(m_icons[1])) {
            FreeImages();
            return IB_ERR_RESOURCE;
        }
    }
    Invalidate();
    return IB_OK;
}

int CImageButtonCore::LoadIconPair(unsigned nIconIn, int cxIn, int cyIn, int nIconOut, int cxOut,
                                   int cyOut)
{
    std::optional<PixelImage> iconIn = LoadIconResource(nIconIn & kResourceIdMask, cxIn, cyIn);
    // A failed load of the out-icon leaves 0, so the pair is set without it; a failed in-icon
    // clears the button instead.
    OutImage iconOut = 0;
    if (IsCopyRequest(nIconOut)) {
        iconOut = nIconOut;
    } else if (nIconOut != 0) {
        std::optional<PixelImage> loaded =
            LoadIconResource(static_cast<unsigned>(nIconOut) & kResourceIdMask, cxOut, cyOut);
        if (loaded)
            iconOut = std::move(*loaded);
    }
    return SetIconPair(std::move(iconIn), std::move(iconOut));
}

int CImageButtonCore::LoadIconPair(unsigned nIconIn, int nIconOut)
{
    // Zero sizes are passed on to LoadIconResource as they are.
    return LoadIconPair(nIconIn, 0, 0, nIconOut, 0, 0);
}

int CImageButtonCore::SetBitmapPair(std::optional<PixelImage> bitmapIn, ColorRef crTransparentIn,
                                    OutImage bitmapOut, ColorRef crTransparentOut)
{
    FreeImages();
    if (!bitmapIn) {
        Invalidate();
        return IB_OK;
    }
    BitmapImage& in = m_bitmaps[0];
    in.image = std::move(*bitmapIn);
    in.crTransparent = crTransparentIn;
    if (!in.image.IsValid()) {
        FreeImages();
        return IB_ERR_RESOURCE;
    }

    // The copies are made from the in-bitmap's pixels before its mask
    // blackens the transparent ones.
    std::optional<PixelImage> out;
    if (const int* request = std::get_if<int>(&bitmapOut)) {
        if (IsCopyRequest(*request)) {
            const int cx = in.image.width;
            const int cy = in.image.height;
            out = *request == IB_OUT_DARK ? MakeDarkBitmap(in.image, cx, cy, crTransparentIn)
                                          : MakeGrayBitmap(in.image, cx, cy, crTransparentIn);
            // A copy takes the in-bitmap's transparent colour, replacing crTransparentOut.
            crTransparentOut = crTransparentIn;
        } else if (*request != 0) {
            // LoadBitmapPair turns a failed load into 0, but a number passed here directly sets an
            // empty image for QueryAndMask to judge.
            out = PixelImage{};  // a number that names no bitmap
        }
    } else {
        out = std::move(std::get<PixelImage>(bitmapOut));
    }

    // The out-bitmap is measured and masked only after the in-bitmap succeeds; either failure
    // frees both and returns that code.
    int result = QueryAndMask(in);
    if (result == IB_OK && out) {
        m_bitmaps[1].image = std::move(*out);
        m_bitmaps[1].crTransparent = crTransparentOut;
        result = QueryAndMask(m_bitmaps[1]);
    }
    if (result != IB_OK) {
        FreeImages();
        return result;
    }
    Invalidate();
    return IB_OK;
}

int CImageButtonCore::LoadBitmapPair(unsigned nBitmapIn, ColorRef crTransparentIn, int nBitmapOut,
                                     ColorRef crTransparentOut)
{
    std::optional<PixelImage> bitmapIn = LoadBitmapResource(nBitmapIn & kResourceIdMask);
    OutImage bitmapOut = 0;
    if (IsCopyRequest(nBitmapOut)) {
        bitmapOut = nBitmapOut;
    } else if (nBitmapOut != 0) {
        std::optional<PixelImage> loaded =
            LoadBitmapResource(static_cast<unsigned>(nBitmapOut) & kResourceIdMask);
        if (loaded)
            bitmapOut = std::move(*loaded);
    }
    return SetBitmapPair(std::move(bitmapIn), crTransparentIn, std::move(bitmapOut),
                         crTransparentOut);
}

void CImageButtonCore::FitToImage()
{
    // The in-icon wins over the in-bitmap; the margin is zeroed only when the window was resized.
    if (m_icons[0].image.IsValid())
        ResizeWindow(static_cast<int>(m_icons[0].cx), static_cast<int>(m_icons[0].cy));
    else if (m_bitmaps[0].image.IsValid())
        ResizeWindow(static_cast<int>(m_bitmaps[0].cx), static_cast<int>(m_bitmaps[0].cy));
    else
        return;
    m_ptMargin = {0, 0};
}

int CImageButtonCore::SetStateColor(std::uint8_t nIndex, ColorRef cr, bool bRepaint)
{
    if (nIndex >= kStateColorCount)
        return IB_ERR_INDEX;
    m_crStates[nIndex] = cr;
    RepaintIf(bRepaint);
    return IB_OK;
}

int CImageButtonCore::GetStateColor(std::uint8_t nIndex, ColorRef* pcr) const
{
    if (nIndex >= kStateColorCount)
        return IB_ERR_INDEX;
    if (pcr)
        *pcr = m_crStates[nIndex];
    return IB_OK;
}

int CImageButtonCore::ShiftStateColor(std::uint8_t nIndex, short nShift, bool bRepaint)
{
    if (nIndex >= kStateColorCount)
        return IB_ERR_INDEX;
    // Shifts beyond 255 either way are refused before ShiftColor sees them.
    if (nShift < -255 || nShift > 255)
        return IB_ERR_PARAM;
    m_crStates[nIndex] = ShiftColor(m_crStates[nIndex], nShift);
    RepaintIf(bRepaint);
    return IB_OK;
}

int CImageButtonCore::ResetStateColors(bool bRepaint)
{
    // Colours come in pairs: each even index takes the button face and the odd one after it the
    // button text.
    for (int i = 0; i < kStateColorCount; i += 2) {
        m_crStates[i] = m_system.buttonFace;
        m_crStates[i + 1] = m_system.buttonText;
    }
    RepaintIf(bRepaint);
    return IB_OK;
}

int CImageButtonCore::SetFlatLook(bool bFlat, bool bRepaint)
{
    m_bFlat = bFlat;
    RepaintIf(bRepaint);
    return IB_OK;
}

int CImageButtonCore::SetHoverBorder(bool bEnable, bool bRepaint)
{
    m_bHoverBorder = bEnable;
    RepaintIf(bRepaint);
    return IB_OK;
}

int CImageButtonCore::SetFlatFocusRect(bool bEnable, bool bRepaint)
{
    m_bFlatFocusRect = bEnable;
    RepaintIf(bRepaint);
    return IB_OK;
}

int CImageButtonCore::SetImageLayout(std::uint8_t nLayout, bool bRepaint)
{
    if (nLayout > IB_LAYOUT_OVERLAP)
        return IB_ERR_LAYOUT;
    m_nLayout = nLayout;
    RepaintIf(bRepaint);
    return IB_OK;
}

int CImageButtonCore::SetPressStyle(std::uint8_t nStyle, bool bRepaint)
{
    // Only these two styles are accepted; any other is refused, leaving the offset as it was and
    // asking for no repaint.
    if (nStyle == IB_PRESS_DIAGONAL)
        m_ptPressOffset = {1, 1};
    else if (nStyle == IB_PRESS_DOWN)
        m_ptPressOffset = {0, 2};
    else
        return IB_ERR_PRESS_STYLE;
    RepaintIf(bRepaint);
    return IB_OK;
}

int CImageButtonCore::SetTrackWhenInactive(bool bTrack)
{
    m_bTrackInactive = bTrack;
    return IB_OK;
}

int CImageButtonCore::SetChecked(int nCheck, bool bRepaint)
{
    // Outside check mode the call changes nothing yet still reports IB_OK.
    if (m_bCheckMode) {
        m_nChecked = nCheck != 0 ? 1 : 0;
        RepaintIf(bRepaint);
    }
    return IB_OK;
}

void CImageButtonCore::SetCheckState(int state)
{
    if (!m_bCheckMode)
        return;
    // States 1 and 2 both count as checked; any other value clears the check.
    m_nChecked = state == 1 || state == 2 ? 1 : 0;
    Invalidate();
}

int CImageButtonCore::UseBalloonTips()
{
    m_dwTipStyle |= IB_TIP_BALLOON;
    return IB_OK;
}

int CImageButtonCore::SetLinkUrl(const char* lpszUrl)
{
    m_szUrl.clear();
    if (!lpszUrl)
        return IB_OK;
    std::size_t length = 0;
    // Stops at the terminator or after 259 bytes, so a longer URL is cut and no more than that is
    // read.
    while (length < kMaxUrlBytes && lpszUrl[length] != '\0')
        ++length;
    m_szUrl.assign(lpszUrl, length);
    return IB_OK;
}

void CImageButtonCore::UseParentBackground(bool bRepaint)
{
    m_bParentBackground = true;
    // The old cache is dropped; CaptureBackground must fill it again.
    m_background.reset();
    RepaintIf(bRepaint);
}

int CImageButtonCore::CaptureBackground(const PixelImage* parentPicture, const Rect& placeInParent)
{
    if (!m_bParentBackground || !parentPicture)
        return IB_ERR_PARAM;
    // Parts of the button outside the parent's picture stay black; copied pixels are made opaque
    // with kOpaque.
    PixelImage cache(placeInParent.Width(), placeInParent.Height(), PixelOf(kBlack));
    for (int y = 0; y < cache.height; ++y)
        for (int x = 0; x < cache.width; ++x) {
            const int px = placeInParent.left + x;
            const int py = placeInParent.top + y;
            if (px >= 0 && py >= 0 && px < parentPicture->width && py < parentPicture->height)
                cache.At(x, y) = kOpaque | parentPicture->At(px, py);
        }
    m_background = std::move(cache);
    return IB_OK;
}

void CImageButtonCore::AdoptButtonType(unsigned style)
{
    const unsigned low = style & 0xFF;
    // Bit 0x02 turns check mode on; nothing here turns it off.
    if (low & 0x02)
        m_bCheckMode = true;
    // The low five bits are the button type.
    if ((low & 0x1F) == kButtonTypeDefaultPush)
        m_bDefault = true;
}

void CImageButtonCore::AdoptDefaultEmphasis(unsigned buttonType)
{
    // Types other than push and default push leave the emphasis as it was.
    if ((buttonType & 0x1F) == kButtonTypeDefaultPush)
        m_bDefault = true;
    else if ((buttonType & 0x1F) == kButtonTypePush)
        m_bDefault = false;
}

void CImageButtonCore::OnMouseMove(bool leftButtonDown, bool overButton, bool applicationActive)
{
    // Dragging onto the button with the left button held does not light it.
    if (leftButtonDown && !m_bHot)
        return;
    // Only the flat look tracks hover.
    if (!m_bFlat)
        return;
    // m_bTrackInactive lets the button light up while its application is not active.
    const bool activityAllows = m_bTrackInactive || applicationActive;
    if (overButton && activityAllows) {
        if (!m_bHot) {
            m_bHot = true;
            Invalidate();
        }
        return;
    }
    // Leaving the button, or the application becoming inactive, ends the hover.
    EndHover();
}

void CImageButtonCore::EndHover()
{
    // Repaints only when the hot state actually changes.
    if (m_bFlat && m_bHot) {
        m_bHot = false;
        Invalidate();
    }
}

void CImageButtonCore::OnSystemColorChange(const SystemColors& system)
{
    m_system = system;
    // The cached parent background is dropped, and any custom state colours give way to the new
    // system ones.
    m_background.reset();
    ResetStateColors(false);
    Invalidate();
}

void CImageButtonCore::HandleClick()
{
    TakeFocus();
    // In check mode a click only toggles; the menu and the URL are not used.
    if (m_bCheckMode) {
        m_nChecked = m_nChecked == 0 ? 1 : 0;
        Invalidate();
        return;
    }
    if (HasDropMenu()) {
        // m_bMenuOpen stays set while TrackDropMenu runs, with a repaint before and after, so
        // paints during the menu see it.
        m_bMenuOpen = true;
        Invalidate();
        const int command = TrackDropMenu();
        m_bMenuOpen = false;
        Invalidate();
        // A command of 0 posts nothing; otherwise only its low 16 bits are posted.
        if (command != 0)
            PostMenuCommand(command & 0xFFFF);
        return;
    }
    // With no drop menu and no URL, a click only takes the focus.
    if (!m_szUrl.empty())
        OpenUrl(m_szUrl);
}
