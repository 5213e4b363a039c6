/*
 * The Qt side of the image button. It feeds the core the toolkit's palette, mouse, focus and
 * activation events, and answers the core's callbacks for repainting, focus, resizing, resources,
 * parent pixels, the drop menu and links. Every paint builds a fresh canvas in device pixels, lets
 * DrawItem fill it with a Qt text renderer for the caption, and hands it to the screen at that
 * ratio. Icons loaded by id keep their request, and m_imageScale keeps the ratio they were drawn
 * for, so paintEvent can load them again after the ratio changes; pictures and bitmaps clear that
 * request.
 */
#include "qt/controls/image_button.h"

#include "controls/canvas.h"
#include "qt/controls/qt_bridge.h"
#include "qt/controls/qt_text_renderer.h"
#include "qt/controls/resource_table.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
// Shared by every button: a function-local static built on the first call, which SetUrlOpener
// replaces for all of them at once.
CImageButton::UrlOpener& CurrentUrlOpener()
{
    static CImageButton::UrlOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}
}  // namespace

CImageButton::CImageButton(QWidget* parent, unsigned buttonType)
    : CImageButton(QString(), parent, buttonType)
{
}

CImageButton::CImageButton(const QString& text, QWidget* parent, unsigned buttonType)
    : QPushButton(text, parent), CImageButtonCore(SystemColorsFromPalette(palette()))
{
    AdoptButtonType(buttonType);
    // The low five bits hold the button type. The default push type also gets Qt's default-button
    // emphasis, which IsDefaultButton reports back to the core.
    if ((buttonType & 0x1F) == kButtonTypeDefaultPush)
        setDefault(true);
    // Without mouse tracking, Qt delivers moves only while a button is held, and the hover logic
    // would see none of them.
    setMouseTracking(true);
    // Connected first, so the button's own handling runs before the
    // owner's handlers of clicked().
    connect(this, &QAbstractButton::clicked, this, [this] { HandleClick(); });
}

CImageButton::~CImageButton() = default;

int CImageButton::LoadIconPair(unsigned nIconIn, int cxIn, int cyIn, int nIconOut, int cxOut, int cyOut)
{
    // LoadIconResource renders at m_imageScale, so it must hold the present ratio before the core
    // loads anything.
    m_imageScale = devicePixelRatioF();
    const int result = CImageButtonCore::LoadIconPair(nIconIn, cxIn, cyIn, nIconOut, cxOut, cyOut);
    // Remembered so that FollowDevicePixelRatio can repeat the same load when the ratio changes.
    m_iconRequest = IconRequest{nIconIn, cxIn, cyIn, nIconOut, cxOut, cyOut};
    return result;
}

int CImageButton::LoadIconPair(unsigned nIconIn, int nIconOut)
{
    return LoadIconPair(nIconIn, 0, 0, nIconOut, 0, 0);
}

int CImageButton::SetIconPair(std::optional<PixelImage> iconIn, OutImage iconOut)
{
    // Pictures given directly cannot be drawn again at another ratio, so the remembered icon
    // request is dropped.
    m_iconRequest.reset();
    return CImageButtonCore::SetIconPair(std::move(iconIn), std::move(iconOut));
}

int CImageButton::SetBitmapPair(std::optional<PixelImage> bitmapIn, ColorRef crTransparentIn,
                                OutImage bitmapOut, ColorRef crTransparentOut)
{
    m_iconRequest.reset();
    return CImageButtonCore::SetBitmapPair(std::move(bitmapIn), crTransparentIn, std::move(bitmapOut),
                                           crTransparentOut);
}

int CImageButton::LoadBitmapPair(unsigned nBitmapIn, ColorRef crTransparentIn, int nBitmapOut,
                                 ColorRef crTransparentOut)
{
    // A bitmap is enlarged once, at load time, and never reloaded, so no request is kept.
    // m_imageScale still sets how much LoadBitmapResource enlarges it.
    m_iconRequest.reset();
    m_imageScale = devicePixelRatioF();
    return CImageButtonCore::LoadBitmapPair(nBitmapIn, crTransparentIn, nBitmapOut, crTransparentOut);
}

void CImageButton::FollowDevicePixelRatio()
{
    // Returns at once for pictures, for bitmaps and for an unchanged ratio. Example: icons loaded
    // at 1.0, then painted on a screen of ratio 2, are loaded again at 2.
    if (!m_iconRequest || devicePixelRatioF() == m_imageScale)
        return;
    // A copy, because LoadIconPair assigns m_iconRequest again.
    const IconRequest request = *m_iconRequest;
    LoadIconPair(request.in, request.cxIn, request.cyIn, request.out, request.cxOut, request.cyOut);
}

int CImageButton::CaptureBackground(const QImage* parentPicture)
{
    if (!parentPicture)
        return CImageButtonCore::CaptureBackground(nullptr, {});
    const PixelImage picture = PixelImageFromQImage(*parentPicture);
    // geometry() is in the parent's coordinates, so it places the button within the parent's
    // picture. It is passed as left, top, right, bottom: 80x30 at (10, 20) gives {10, 20, 90, 50}.
    const QRect place = geometry();
    return CImageButtonCore::CaptureBackground(
        &picture, {place.left(), place.top(), place.left() + place.width(), place.top() + place.height()});
}

int CImageButton::SetHoverCursor(unsigned nCursorId, bool bRepaint)
{
    // The old cursor goes first, so an unknown id leaves the widget with the default cursor.
    unsetCursor();
    if (nCursorId == 0)
        return IB_OK;
    const std::optional<QCursor> cursor = CursorFromResources(nCursorId);
    if (!cursor)
        return IB_ERR_RESOURCE;
    setCursor(*cursor);
    if (bRepaint)
        Invalidate();
    return IB_OK;
}

void CImageButton::SetTipText(const char* lpszText, bool bActivate)
{
    if (!lpszText)
        return;
    // The text is kept apart from Qt's tooltip, so that ActivateTip can bring it back after
    // silencing it.
    m_tipText = QString::fromUtf8(lpszText);
    m_hasTip = true;
    ActivateTip(bActivate);
}

void CImageButton::ActivateTip(bool bActivate)
{
    // Silencing sets an empty tooltip, which Qt does not show. Before the first SetTipText this
    // does nothing.
    if (m_hasTip)
        setToolTip(bActivate ? m_tipText : QString());
}

int CImageButton::SetDropMenu(std::unique_ptr<QMenu> menu, bool bRepaint)
{
    // The previous menu is destroyed here; deleting a null pointer does nothing.
    delete m_menu;
    m_menu = menu.release();
    // Becoming a child makes Qt delete the menu with the button. setParent with flags replaces the
    // widget's window flags, so passing its own keeps it a popup.
    if (m_menu)
        m_menu->setParent(this, m_menu->windowFlags());
    m_bMenuOpen = false;
    if (bRepaint)
        Invalidate();
    return IB_OK;
}

int CImageButton::SetMenuNotify(std::function<void(QMenu& menu)> notify)
{
    m_menuNotify = std::move(notify);
    return IB_OK;
}

CImageButton::UrlOpener CImageButton::SetUrlOpener(UrlOpener opener)
{
    // Returned so that a test can put the previous opener back.
    UrlOpener previous = std::move(CurrentUrlOpener());
    CurrentUrlOpener() = std::move(opener);
    return previous;
}

// The canvas covers the button in device pixels; the picture goes to the
// screen at the same ratio, one canvas pixel to one device pixel.
void CImageButton::paintEvent(QPaintEvent*)
{
    // Runs before painting, so that icons follow the button to a screen with another ratio.
    FollowDevicePixelRatio();
    const double ratio = devicePixelRatioF();
    // Rounded up, so the canvas covers partly used device pixels. Example: 75 pixels wide at ratio
    // 1.5 is 112.5, which gives 113.
    const int deviceWidth = static_cast<int>(std::ceil(width() * ratio));
    const int deviceHeight = static_cast<int>(std::ceil(height() * ratio));
    const SystemColors system = SystemColorsFromPalette(palette());
    CCanvas canvas(deviceWidth, deviceHeight, system.buttonFace);
    DrawItemState state;
    state.rcItem = {0, 0, deviceWidth, deviceHeight};
    state.scale = ratio;
    state.selected = isDown();
    state.disabled = !isEnabled();
    state.focused = hasFocus();
    // The caption uses the widget's font at the same ratio, so its rectangles are in canvas
    // pixels.
    CQtTextRenderer captions(font(), ratio);
    DrawItem(canvas, state, text().toStdString(), captions);
    QImage picture = CanvasImage(canvas);
    // Marking the picture as device pixels makes drawImage show it at the button's layout size.
    picture.setDevicePixelRatio(ratio);
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), picture);
}

void CImageButton::mouseMoveEvent(QMouseEvent* event)
{
    QPushButton::mouseMoveEvent(event);
    const bool leftButtonDown = event->buttons().testFlag(Qt::LeftButton);
    const bool overButton = rect().contains(event->position().toPoint());
    // The core decides hover from three facts: whether the left button is held, whether the
    // pointer is inside the button, and whether the application has an active window.
    OnMouseMove(leftButtonDown, overButton, QApplication::activeWindow() != nullptr);
}

void CImageButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A fast second click is a click of its own.
    mousePressEvent(event);
}

void CImageButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    EndHover();
}

void CImageButton::focusOutEvent(QFocusEvent* event)
{
    QPushButton::focusOutEvent(event);
    EndHover();
}

void CImageButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    switch (event->type()) {
    case QEvent::ActivationChange:
        // Only deactivation ends hover; after activation it starts again at the next mouse move.
        if (!isActiveWindow())
            EndHover();
        break;
    case QEvent::EnabledChange:
        // Qt itself moves the focus off a focused widget it disables; a
        // button without the focus leaves it where it is.
        if (!isEnabled())
            EndHover();
        break;
    case QEvent::PaletteChange:
        // The core takes the new palette's desktop colours.
        OnSystemColorChange(SystemColorsFromPalette(palette()));
        break;
    default:
        break;
    }
}

void CImageButton::Invalidate()
{
    // update() schedules one repaint through the event loop, and several calls made before it
    // merge into one.
    update();
}

void CImageButton::TakeFocus()
{
    setFocus(Qt::MouseFocusReason);
}

// The core measures its images in device pixels.
void CImageButton::ResizeWindow(int cx, int cy)
{
    // The core measures in device pixels, so the widget size divides by the ratio: a 48-pixel icon
    // at ratio 1.5 gives 32.
    resize(static_cast<int>(std::lround(cx / m_imageScale)), static_cast<int>(std::lround(cy / m_imageScale)));
}

std::optional<PixelImage> CImageButton::LoadIconResource(unsigned id, int cx, int cy)
{
    // The icon is rendered from its outline at the ratio, so a 16x16 request at ratio 2 gives
    // 32x32 pixels.
    return IconFromResources(id, cx, cy, m_imageScale);
}

std::optional<PixelImage> CImageButton::LoadBitmapResource(unsigned id)
{
    std::optional<PixelImage> bitmap = BitmapFromResources(id);
    // At ratio 1 the bitmap is returned as it was read.
    if (!bitmap || m_imageScale == 1.0)
        return bitmap;
    // Nearest pixels: enlarging must not blend the transparent colour into
    // its neighbours.
    const QImage original(reinterpret_cast<const uchar*>(bitmap->pixels.data()), bitmap->width,
                          bitmap->height, bitmap->width * 4, QImage::Format_RGB32);
    // The QImage only views the bitmap's pixels; scaled returns a new image, which is copied
    // again. Example: 20x10 at ratio 1.5 gives 30x15.
    return PixelImageFromQImage(original.scaled(static_cast<int>(std::lround(bitmap->width * m_imageScale)),
                                                static_cast<int>(std::lround(bitmap->height * m_imageScale)),
                                                Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

std::optional<PixelImage> CImageButton::CaptureParentPixels()
{
    QWidget* parent = parentWidget();
    if (!parent)
        return std::nullopt;
    const double ratio = devicePixelRatioF();
    // Sized like the canvas in paintEvent, so the two line up pixel for pixel.
    QImage picture(static_cast<int>(std::ceil(width() * ratio)), static_cast<int>(std::ceil(height() * ratio)),
                   QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    // The window colour shows wherever the parent draws nothing. The region is the button's
    // rectangle in the parent's coordinates.
    picture.fill(palette().color(QPalette::Window));
    // The parent alone, without its children, so that this button is not
    // drawn into its own background.
    parent->render(&picture, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
    return PixelImageFromQImage(picture);
}

int CImageButton::TrackDropMenu()
{
    if (m_menuNotify)
        m_menuNotify(*m_menu);
    // exec blocks in a local event loop until the menu closes, and the menu drops from the
    // button's bottom-left corner. No choice, or an action without int data, gives 0.
    const QAction* chosen = m_menu->exec(mapToGlobal(QPoint(0, height())));
    return chosen ? chosen->data().toInt() : 0;
}

void CImageButton::PostMenuCommand(int command)
{
    // Queued, so MenuCommand arrives after the current event has been handled, not from inside the
    // core's click handling.
    QMetaObject::invokeMethod(this, [this, command] { emit MenuCommand(command); },
                              Qt::QueuedConnection);
}

// The failure is reported after the click's own handling, from the event
// loop, so that a box shown for it does not run inside the mouse release.
void CImageButton::OpenUrl(const std::string& url)
{
    const QUrl link(QString::fromUtf8(url));
    // Only a failure emits anything. The link is captured by value, so it outlives this call.
    if (!CurrentUrlOpener()(link))
        QMetaObject::invokeMethod(this, [this, link] { emit LinkFailed(link); },
                                  Qt::QueuedConnection);
}
