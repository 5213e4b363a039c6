// The image button: a QPushButton that paints itself with
// CImageButtonCore (icon or bitmap, caption, flat or 3-D look, hover
// feedback) and can toggle like a check box, drop down a menu or open a web
// address when clicked.  The operations inherited from CImageButtonCore
// (LoadIconPair, ShiftStateColor, SetHoverBorder, UseBalloonTips,
// SetLinkUrl and the rest) keep their result codes; this class adds those
// that need the toolkit: tooltip, hover cursor and drop menu.
//
// Behaviour in Qt terms:
//  - hover: the mouse moving over a flat button makes it hot, unless the left
//    button is held while it was not hot yet; leaving it, losing the focus,
//    the window being deactivated or the button disabled ends hover;
//  - a click takes the focus, then toggles the check state (check mode),
//    else shows the drop menu, else opens the link; connections to
//    clicked() made by others run after this handling;
//  - a double click counts as two clicks;
//  - disabling the button hands the keyboard focus to the next widget in the
//    tab order after it (or to the parent), wherever the focus was;
//  - a palette change resets the six state colours to the palette's;
//  - the tooltip is Qt's own; Qt draws no balloon tips, so UseBalloonTips
//    only records the wish;
//  - the button paints in device pixels: on a screen with a device pixel
//    ratio of 1.5 or 2 its canvas, its icons (drawn from their outlines at
//    that size, again when the ratio changes) and its caption are as sharp
//    as the toolkit's own labels.
//
// Images, cursors and icons are found by id through the resource table.
#pragma once

#include "controls/image_button_core.h"

#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class CImageButton : public QPushButton, public CImageButtonCore {
    Q_OBJECT

public:
    // buttonType is the platform's button type: kButtonTypePush,
    // kButtonTypeDefaultPush (the dialog's default button) or a check-box
    // type (check mode).
    explicit CImageButton(QWidget* parent = nullptr, unsigned buttonType = kButtonTypePush);
    CImageButton(const QString& text, QWidget* parent, unsigned buttonType = kButtonTypePush);
    ~CImageButton() override;

    // The core's image operations.  Icons loaded by id are drawn for the
    // device pixel ratio of the screen the button is painted on, and again
    // when it changes; bitmaps loaded by id are enlarged by the ratio of the
    // moment, pixel for pixel.  Images given as pictures are taken as
    // device pixels.
    int LoadIconPair(unsigned nIconIn, int cxIn, int cyIn, int nIconOut, int cxOut, int cyOut);
    int LoadIconPair(unsigned nIconIn, int nIconOut);
    int SetIconPair(std::optional<PixelImage> iconIn, OutImage iconOut = 0);
    int SetBitmapPair(std::optional<PixelImage> bitmapIn, ColorRef crTransparentIn,
                      OutImage bitmapOut = 0, ColorRef crTransparentOut = 0);
    int LoadBitmapPair(unsigned nBitmapIn, ColorRef crTransparentIn, int nBitmapOut,
                       ColorRef crTransparentOut);

    using CImageButtonCore::CaptureBackground;
    // Takes the parent background from a picture of the parent's client
    // area at the button's place.  IB_ERR_PARAM outside parent-background
    // mode or without a picture.
    int CaptureBackground(const QImage* parentPicture);

    // The default-button emphasis as Qt's dialog logic moves it.
    bool IsDefaultButton() const override { return isDefault(); }

    // The cursor shown over the button, by resource id; 0 for none.  The old
    // cursor is gone either way; IB_ERR_RESOURCE when the id names none.
    int SetHoverCursor(unsigned nCursorId, bool bRepaint);

    // Sets the tooltip text (NULL: does nothing) and shows or silences the
    // tooltip.
    void SetTipText(const char* lpszText, bool bActivate);
    void SetTipText(const std::string& text, bool bActivate) { SetTipText(text.c_str(), bActivate); }
    // Shows or silences the tooltip once it has a text.
    void ActivateTip(bool bActivate);

    // Gives the button a menu that drops down below it when clicked (the
    // button owns it from now on; nullptr removes the current one).  The
    // chosen action's command id is its data() as an int; a non-zero id is
    // emitted by MenuCommand after the menu has closed.  Always IB_OK.
    int SetDropMenu(std::unique_ptr<QMenu> menu, bool bRepaint);
    // Called with the menu just before it opens, so that its owner can
    // adjust it.  Always IB_OK.
    int SetMenuNotify(std::function<void(QMenu& menu)> notify);

    // Opens a link and tells whether something took it; QDesktopServices::
    // openUrl unless replaced.
    using UrlOpener = std::function<bool(const QUrl& url)>;
    // Replaces how links are opened (for tests); returns the previous way.
    static UrlOpener SetUrlOpener(UrlOpener opener);

signals:
    // A command chosen from the drop menu, delivered after the menu closed.
    void MenuCommand(int command);
    // The link could not be opened: nothing on this system shows it.
    void LinkFailed(const QUrl& url);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

    void Invalidate() override;
    void TakeFocus() override;
    void ResizeWindow(int cx, int cy) override;
    std::optional<PixelImage> LoadIconResource(unsigned id, int cx, int cy) override;
    std::optional<PixelImage> LoadBitmapResource(unsigned id) override;
    std::optional<PixelImage> CaptureParentPixels() override;
    bool HasDropMenu() const override { return m_menu != nullptr; }
    int TrackDropMenu() override;
    void PostMenuCommand(int command) override;
    void OpenUrl(const std::string& url) override;

private:
    // The arguments of the last LoadIconPair, while its icons are shown.
    struct IconRequest {
        unsigned in;
        int cxIn, cyIn;
        int out;
        int cxOut, cyOut;
    };
    // Loads the icons of the last LoadIconPair again when the device pixel
    // ratio differs from the one they were drawn for.
    void FollowDevicePixelRatio();

    std::optional<IconRequest> m_iconRequest;
    double m_imageScale = 1.0;  // the device pixel ratio the images are loaded for
    QMenu* m_menu = nullptr;  // owned, as a Qt child of the button
    std::function<void(QMenu&)> m_menuNotify;
    QString m_tipText;
    bool m_hasTip = false;
};
