/*
 * Puts CImageButtonCore's image-button logic into a QPushButton. Qt's mouse, focus, activation,
 * enable and palette events become core calls such as OnMouseMove, EndHover and
 * OnSystemColorChange, and each click runs HandleClick. Each paintEvent rebuilds the picture: a
 * fresh canvas filled with the button face, a DrawItemState read from the widget, then the core's
 * DrawItem, and finally one copy to the screen. A single URL opener, held in a function-local
 * static, serves all buttons until SetUrlOpener swaps it.
 */
#include "controls/qt/image_button.h"

#include "controls/canvas.h"
#include "controls/qt/qt_bridge.h"
#include "controls/qt/qt_text_renderer.h"
#include "controls/qt/resource_table.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>

namespace {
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
    // Only the low five bits of buttonType are compared; when they equal kButtonTypeDefaultPush,
    // the button becomes its dialog's default.
    if ((buttonType & 0x1F) == kButtonTypeDefaultPush)
        setDefault(true);
    setMouseTracking(true);
    // Connected first, so the button's own handling runs before the
    // owner's handlers of clicked().
    connect(this, &QAbstractButton::clicked, this, [this] { HandleClick(); });
}

CImageButton::~CImageButton() = default;

int CImageButton::CaptureBackground(const QImage* parentPicture)
{
    if (!parentPicture)
        return CImageButtonCore::CaptureBackground(nullptr, {});
    const PixelImage picture = PixelImageFromQImage(*parentPicture);
    const QRect place = geometry();
    // The core takes rectangles with exclusive right and bottom edges, so these are left plus
    // width and top plus height. A button at (10, 20) sized 80 by 24 gives {10, 20, 90, 44}, where
    // QRect::right() would give 89.
    return CImageButtonCore::CaptureBackground(
        &picture, {place.left(), place.top(), place.left() + place.width(), place.top() + place.height()});
}

int CImageButton::SetHoverCursor(unsigned nCursorId, bool bRepaint)
{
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
    m_tipText = QString::fromUtf8(lpszText);
    m_hasTip = true;
    ActivateTip(bActivate);
}

void CImageButton::ActivateTip(bool bActivate)
{
    // Deactivating shows an empty tool tip but keeps m_tipText, so a later ActivateTip(true)
    // brings it back; before any SetTipText this does nothing.
    if (m_hasTip)
        setToolTip(bActivate ? m_tipText : QString());
}

int CImageButton::SetDropMenu(std::unique_ptr<QMenu> menu, bool bRepaint)
{
    delete m_menu;
    m_menu = menu.release();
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
    UrlOpener previous = std::move(CurrentUrlOpener());
    CurrentUrlOpener() = std::move(opener);
    return previous;
}

void CImageButton::paintEvent(QPaintEvent*)
{
    const SystemColors system = SystemColorsFromPalette(palette());
    CCanvas canvas(width(), height(), system.buttonFace);
    DrawItemState state;
    state.rcItem = {0, 0, width(), height()};
    state.selected = isDown();
    state.disabled = !isEnabled();
    state.focused = hasFocus();
    CQtTextRenderer captions(font());
    DrawItem(canvas, state, text().toStdString(), captions);
    QPainter painter(this);
    painter.drawImage(0, 0, CanvasImage(canvas));
}

void CImageButton::mouseMoveEvent(QMouseEvent* event)
{
    QPushButton::mouseMoveEvent(event);
    const bool leftButtonDown = event->buttons().testFlag(Qt::LeftButton);
    const bool overButton = rect().contains(event->position().toPoint());
    // Base handling runs first; the core then learns whether the left button is held, whether the
    // pointer lies within the button, and whether the application has an active window.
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
        OnSystemColorChange(SystemColorsFromPalette(palette()));
        break;
    default:
        break;
    }
}

void CImageButton::Invalidate()
{
    update();
}

void CImageButton::TakeFocus()
{
    setFocus(Qt::MouseFocusReason);
}

void CImageButton::ResizeWindow(int cx, int cy)
{
    resize(cx, cy);
}

std::optional<PixelImage> CImageButton::LoadIconResource(unsigned id, int cx, int cy)
{
    return IconFromResources(id, cx, cy);
}

std::optional<PixelImage> CImageButton::LoadBitmapResource(unsigned id)
{
    return BitmapFromResources(id);
}

std::optional<PixelImage> CImageButton::CaptureParentPixels()
{
    QWidget* parent = parentWidget();
    if (!parent)
        return std::nullopt;
    // Sized to the button and pre-filled with the window colour, so any pixel the parent leaves
    // unpainted still has a plain value.
    QImage picture(size(), QImage::Format_ARGB32_Premultiplied);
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
    // Requires a drop menu, since m_menu is dereferenced. exec blocks until the menu closes and
    // opens it at the button's bottom-left corner in global coordinates.
    const QAction* chosen = m_menu->exec(mapToGlobal(QPoint(0, height())));
    // The command is the chosen action's data as an integer; a dismissed menu, or data that is not
    // a number, gives 0.
    return chosen ? chosen->data().toInt() : 0;
}

void CImageButton::PostMenuCommand(int command)
{
    // Queued, so MenuCommand is emitted from the event loop after the current handling has
    // returned.
    QMetaObject::invokeMethod(this, [this, command] { emit MenuCommand(command); },
                              Qt::QueuedConnection);
}

// The failure is reported after the click's own handling, from the event
// loop, so that a box shown for it does not run inside the mouse release.
void CImageButton::OpenUrl(const std::string& url)
{
    const QUrl link(QString::fromUtf8(url));
    if (!CurrentUrlOpener()(link))
        QMetaObject::invokeMethod(this, [this, link] { emit LinkFailed(link); },
                                  Qt::QueuedConnection);
}
