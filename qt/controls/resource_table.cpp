/*
 * Finds the controls' icons, bitmaps and cursors in the Qt resource bundle by numeric id. Icons
 * are SVG outlines under icons, rendered at the requested size and scale. Bitmaps and cursors are
 * read as plain images from their own folders. Each lookup first makes sure the bundle is
 * registered. A missing or unreadable resource gives an empty optional or a null pixmap, and an
 * icon group simply gets fewer sizes.
 */
#include "qt/controls/resource_table.h"

#include "qt/controls/qt_bridge.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QSvgRenderer>

#include <cmath>
#include <span>

// The resources live in a static library, whose registration code the linker
// would leave out unless something refers to it.
static void RegisterResources()
{
    // The function-local static runs the registration once, on the first lookup, and C++ makes its
    // initialisation thread-safe.
    static const bool registered = [] {
        Q_INIT_RESOURCE(res);
        return true;
    }();
    (void)registered;
}

namespace {
// Only the low 16 bits of an id name the file: 0x10081 and 0x81 both give ":/icons/129.svg".
constexpr unsigned kIdMask = 0xFFFF;
constexpr unsigned kApplicationIcon = 128;

QString ResourcePath(const char* folder, unsigned id, const char* suffix = "")
{
    return QStringLiteral(":/%1/%2%3")
        .arg(QLatin1String(folder))
        .arg(id & kIdMask)
        .arg(QLatin1String(suffix));
}

std::optional<QImage> RenderIcon(unsigned id, int cx, int cy, double scale = 1.0)
{
    RegisterResources();
    const QString path = ResourcePath("icons", id, ".svg");
    if (!QFile::exists(path))
        return std::nullopt;
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return std::nullopt;
    // A zero or negative size falls back to the outline's own size, and either one is multiplied
    // by the scale: cx 16 at scale 1.5 gives 24 pixels.
    const QSize own = renderer.defaultSize();
    const auto scaled = [scale](int length) { return static_cast<int>(std::lround(length * scale)); };
    QImage image(scaled(cx > 0 ? cx : own.width()), scaled(cy > 0 ? cy : own.height()),
                 QImage::Format_ARGB32_Premultiplied);
    // A zero width or height gives a null image, which is reported as no icon.
    if (image.isNull())
        return std::nullopt;
    // A new QImage's pixels are not set, so it is cleared to transparent first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The outline is stretched over the whole image, even if the aspect ratios differ.
    renderer.render(&painter);
    painter.end();
    return image;
}

std::span<const int> ShippedSizes(unsigned id)
{
    static constexpr int kApplicationSizes[] = {64, 48, 32, 16};
    static constexpr int kButtonSizes[] = {32};
    // The application icon comes in four sizes; every other id comes in one.
    if ((id & kIdMask) == kApplicationIcon)
        return kApplicationSizes;
    return kButtonSizes;
}

std::optional<QImage> ReadImage(const char* folder, unsigned id)
{
    RegisterResources();
    QImage image(ResourcePath(folder, id));
    if (image.isNull())
        return std::nullopt;
    return image;
}
}  // namespace

std::optional<PixelImage> IconFromResources(unsigned id, int cx, int cy, double scale)
{
    const std::optional<QImage> image = RenderIcon(id, cx, cy, scale);
    if (!image)
        return std::nullopt;
    return PixelImageFromQImage(*image);
}

QPixmap IconPixmapFromResources(unsigned id, int size, double devicePixelRatio)
{
    const std::optional<QImage> image = RenderIcon(id, size, size, devicePixelRatio);
    if (!image)
        return {};
    // The pixmap holds device pixels; its ratio makes it show at size layout pixels.
    QPixmap pixmap = QPixmap::fromImage(*image);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon IconGroupFromResources(unsigned id)
{
    QIcon icon;
    for (int size : ShippedSizes(id)) {
        // Scale 1 here: each size is rendered as it is, and QIcon chooses among them.
        const std::optional<QImage> image = RenderIcon(id, size, size);
        if (image)
            icon.addPixmap(QPixmap::fromImage(*image));
    }
    return icon;
}

std::optional<PixelImage> BitmapFromResources(unsigned id)
{
    const std::optional<QImage> image = ReadImage("bitmaps", id);
    if (!image)
        return std::nullopt;
    // RGB32 makes every pixel opaque, so any alpha in the file is dropped.
    return PixelImageFromQImage(image->convertToFormat(QImage::Format_RGB32));
}

std::optional<QCursor> CursorFromResources(unsigned id)
{
    const std::optional<QImage> image = ReadImage("cursors", id);
    if (!image)
        return std::nullopt;
    // QCursor's default puts the hot spot at the image's centre.
    return QCursor(QPixmap::fromImage(*image));
}
