// Painting of the image button: the layers of DrawItem and the placement of
// image and caption.
#include "controls/image_button_core.h"

#include "controls/image_copies.h"

#include <cmath>

// Records the state of this paint first, because every layer and PlaceImage read m_bPressed,
// m_bFocused and m_scale. Then it paints the background, the frame, the image (which narrows
// textRect), the caption, and last the focus rectangle.
void CImageButtonCore::DrawItem(CCanvas& canvas, const DrawItemState& item,
                                const std::string& caption, CTextRenderer& text)
{
    // In check mode the checked state keeps the button drawn in. Otherwise an open drop menu does.
    if (m_bCheckMode)
        m_bPressed = item.selected || m_nChecked != 0;
    else
        m_bPressed = item.selected || (HasDropMenu() && m_bMenuOpen);
    m_bFocused = item.focused;
    m_bDisabled = item.disabled;
    // A scale of zero or less falls back to 1, or Scaled(3) would give 0 or a negative margin.
    m_scale = item.scale > 0 ? item.scale : 1.0;

    // DrawBackground may shrink itemRect by its black default frame. The frame and focus rectangle
    // use the shrunk rectangle, while the images and caption are placed in the whole item.rcItem.
    Rect itemRect = item.rcItem;
    if (m_bParentBackground)
        PaintParentBackground(canvas);
    else
        DrawBackground(canvas, &itemRect);
    DrawFrame(canvas, &itemRect);

    // The caption's room starts as the whole button, and PlaceImage narrows it beside the image.
    // Icons and bitmaps are never both held, so at most one narrows it.
    Rect textRect = item.rcItem;
    const bool hasText = !caption.empty();
    if (m_icons[0].image.IsValid())
        DrawIconImage(canvas, hasText, item.rcItem, &textRect, m_bPressed, m_bDisabled);
    if (m_bitmaps[0].image.IsValid())
        DrawBitmapImage(canvas, hasText, item.rcItem, &textRect, m_bPressed, m_bDisabled);
    if (hasText)
        DrawCaption(canvas, text, caption, item.rcItem, &textRect, m_bPressed, m_bDisabled);

    if (m_bFocused && (!m_bFlat || m_bFlatFocusRect)) {
        Rect focus = itemRect;
        focus.Deflate(Scaled(3), Scaled(3));
        canvas.DrawFocusRect(focus, Scaled(1));
    }
}

ColorRef CImageButtonCore::BackgroundColor() const
{
    // Hot or pressed wins over focused, so a focused button held down uses the hot colour.
    if (m_bHot || m_bPressed)
        return m_crStates[IB_COLOR_BK_HOT];
    if (m_bFocused)
        return m_crStates[IB_COLOR_BK_FOCUS];
    return m_crStates[IB_COLOR_BK_NORMAL];
}

ColorRef CImageButtonCore::CaptionColor() const
{
    if (m_bHot || m_bPressed)
        return m_crStates[IB_COLOR_FG_HOT];
    if (m_bFocused)
        return m_crStates[IB_COLOR_FG_FOCUS];
    return m_crStates[IB_COLOR_FG_NORMAL];
}

int CImageButtonCore::DrawBackground(CCanvas& canvas, Rect* pRect)
{
    // The black outline is one device pixel at every scale. The fill, frame and focus rectangle
    // all move inside it.
    if (!m_bFlat && (m_bFocused || IsDefaultButton())) {
        canvas.FrameRect(*pRect, kBlack);
        pRect->Deflate(1, 1);
    }
    canvas.FillRect(*pRect, BackgroundColor());
    return 0;
}

int CImageButtonCore::DrawFrame(CCanvas& canvas, const Rect* pRect)
{
    const Rect& r = *pRect;
    // Flat look: with the hover border on, pressed draws a sunken edge, hot a raised one, and rest
    // nothing.
    if (m_bFlat) {
        if (!m_bHoverBorder)
            return 0;
        if (m_bPressed)
            canvas.Draw3dRect(r, m_system.buttonShadow, m_system.buttonHighlight);
        else if (m_bHot)
            canvas.Draw3dRect(r, m_system.buttonHighlight, m_system.buttonShadow);
        return 0;
    }
    if (m_bPressed) {
        canvas.FrameRect(r, m_system.buttonShadow);
        return 0;
    }
    // The raised edge at rest is highlight outside and light3d inside on the left and top, dark
    // shadow outside and shadow inside on the bottom and right. The caller's pen is put back at
    // the end.
    const ColorRef previousPen = canvas.SelectPen(m_system.buttonHighlight);
    canvas.MoveTo(r.left, r.bottom - 1);
    canvas.LineTo(r.left, r.top);
    canvas.LineTo(r.right, r.top);
    canvas.SelectPen(m_system.light3d);
    canvas.MoveTo(r.left + 1, r.bottom - 1);
    canvas.LineTo(r.left + 1, r.top + 1);
    canvas.LineTo(r.right, r.top + 1);
    canvas.SelectPen(m_system.darkShadow3d);
    canvas.MoveTo(r.left, r.bottom - 1);
    canvas.LineTo(r.right - 1, r.bottom - 1);
    canvas.LineTo(r.right - 1, r.top - 1);
    canvas.SelectPen(m_system.buttonShadow);
    canvas.MoveTo(r.left + 1, r.bottom - 2);
    canvas.LineTo(r.right - 2, r.bottom - 2);
    canvas.LineTo(r.right - 2, r.top);
    canvas.SelectPen(previousPen);
    return 0;
}

// Callers use only the returned left and top. For example, with the image left, text, a 100 by 30
// button, a 16 by 16 image and scale 1, the image goes to (3, 7) and the caption's left edge moves
// to 19.
Rect CImageButtonCore::PlaceImage(bool bHasText, const Rect& itemRect, Rect* pTextRect,
                                  bool bPressed, std::uint32_t cx, std::uint32_t cy) const
{
    const int width = static_cast<int>(cx);
    const int height = static_cast<int>(cy);
    Rect image = itemRect;
    // The image rectangle still has itemRect's height here, since only its top moves.
    auto centreVertically = [&] { image.top += (image.Height() - height) / 2; };
    switch (m_nLayout) {
    case IB_LAYOUT_IMAGE_LEFT:
        if (!bHasText) {
            image.left += (image.Width() - width) / 2;
        } else {
            image.left += Scaled(m_ptMargin.x);
            pTextRect->left += Scaled(m_ptMargin.x) + width;
        }
        centreVertically();
        break;
    case IB_LAYOUT_IMAGE_TOP:
        image.left += (image.Width() - width) / 2;
        if (!bHasText) {
            centreVertically();
        } else {
            // itemRect's origin is (0, 0), so the margin alone is the image's top. The caption's
            // room moves down by the image's height only.
            image.top = Scaled(m_ptMargin.y);
            pTextRect->top += height;
        }
        break;
    case IB_LAYOUT_IMAGE_RIGHT:
        if (!bHasText) {
            image.left += (image.Width() - width) / 2;
        } else {
            // Right must be computed before left is overwritten, since it uses the old left. For a
            // 0..100 room, a margin of 3 and a 16-wide image, the caption's room becomes 3..81 and
            // the image goes at 81.
            pTextRect->right = pTextRect->right - pTextRect->left - Scaled(m_ptMargin.x) - width;
            pTextRect->left = Scaled(m_ptMargin.x);
            image.left = itemRect.right - Scaled(m_ptMargin.x) - width;
            centreVertically();
        }
        break;
    default:  // IB_LAYOUT_OVERLAP: the image in the top-left corner, the caption over all
        break;
    }
    // A checked button keeps its image still. At scale 2 the diagonal offset (1, 1) becomes (2,
    // 2).
    if (bPressed && !m_bCheckMode)
        image.Offset(Scaled(m_ptPressOffset.x), Scaled(m_ptPressOffset.y));
    return image;
}

bool CImageButtonCore::ShowsInImage(bool bPressed) const
{
    // In check mode only a held or checked button shows the in-image; otherwise hovering shows it
    // too.
    if (m_bCheckMode)
        return bPressed;
    return bPressed || m_bHot;
}

const IconImage* CImageButtonCore::ChooseIcon(bool bPressed) const
{
    // Without a valid out-image, the in-image shows in every state.
    if (!ShowsInImage(bPressed) && m_icons[1].image.IsValid())
        return &m_icons[1];
    return &m_icons[0];
}

const BitmapImage* CImageButtonCore::ChooseBitmap(bool bPressed) const
{
    if (!ShowsInImage(bPressed) && m_bitmaps[1].image.IsValid())
        return &m_bitmaps[1];
    return &m_bitmaps[0];
}

void CImageButtonCore::DrawIconImage(CCanvas& canvas, bool bHasText, const Rect& itemRect,
                                     Rect* pTextRect, bool bPressed, bool bDisabled)
{
    const IconImage& icon = *ChooseIcon(bPressed);
    const Rect place = PlaceImage(bHasText, itemRect, pTextRect, bPressed, icon.cx, icon.cy);
    if (bDisabled)
        canvas.DrawEmbossed(place.left, place.top, DisabledInk(icon.image),
                            m_system.buttonHighlight, m_system.buttonShadow);
    else
        canvas.DrawImage(place.left, place.top, icon.image);
}

void CImageButtonCore::DrawBitmapImage(CCanvas& canvas, bool bHasText, const Rect& itemRect,
                                       Rect* pTextRect, bool bPressed, bool bDisabled)
{
    const BitmapImage& bitmap = *ChooseBitmap(bPressed);
    const Rect place = PlaceImage(bHasText, itemRect, pTextRect, bPressed, bitmap.cx, bitmap.cy);
    if (!bDisabled) {
        canvas.DrawMasked(place.left, place.top, bitmap.image, bitmap.mask);
        return;
    }
    // The bitmap on a white ground, embossed.
    CCanvas onWhite(bitmap.image.width, bitmap.image.height, kWhite);
    onWhite.DrawMasked(0, 0, bitmap.image, bitmap.mask);
    canvas.DrawEmbossed(place.left, place.top, DisabledInk(onWhite.Picture()),
                        m_system.buttonHighlight, m_system.buttonShadow);
}

void CImageButtonCore::DrawCaption(CCanvas& canvas, CTextRenderer& text, const std::string& caption,
                                   const Rect& /*itemRect*/, Rect* pTextRect, bool /*bPressed*/,
                                   bool bDisabled)
{
    Rect& r = *pTextRect;
    // Reads the state DrawItem recorded, so the caption moves with the image by the same scaled
    // offset.
    if (m_bPressed && !m_bCheckMode)
        r.Offset(Scaled(m_ptPressOffset.x), Scaled(m_ptPressOffset.y));
    const Rect area = r;
    r = text.MeasureCaption(caption, r);
    // Centres the measured text in the room. An 81 by 30 room and 40 by 14 text move it by (20,
    // 8).
    r.Offset((area.Width() - r.Width()) / 2, (area.Height() - r.Height()) / 2);
    if (bDisabled) {
        const int emboss = Scaled(1);
        // Highlight one scaled pixel down-right, then shadow at the place itself, giving the
        // engraved disabled look. The unshifted place stays in *pTextRect.
        r.Offset(emboss, emboss);
        text.DrawCaptionText(canvas, caption, r, m_system.buttonHighlight);
        r.Offset(-emboss, -emboss);
        text.DrawCaptionText(canvas, caption, r, m_system.buttonShadow);
        return;
    }
    text.DrawCaptionText(canvas, caption, r, CaptionColor());
}

int CImageButtonCore::Scaled(int length) const
{
    // Rounds to nearest, halves away from zero, so 3 at scale 1.5 gives 5.
    return static_cast<int>(std::lround(length * m_scale));
}

void CImageButtonCore::PaintParentBackground(CCanvas& canvas)
{
    // The capture is kept across paints until something clears it. When it gives nothing, nothing
    // is drawn and the next paint tries again.
    if (!m_background)
        m_background = CaptureParentPixels();
    if (m_background)
        canvas.DrawImage(0, 0, *m_background);
}
