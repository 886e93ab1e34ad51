/*
 * Turns panel icon names into resource paths, and those into tinted pixmaps for the interface or
 * coverage masks for captions. The pixmap functions share tintedIconAtPath, which works in device
 * pixels and marks the result with its ratio. The mask goes its own way through an image reader
 * and keeps just the alpha.
 */
#include "ui/kit/PanelIconResource.h"

#include "settings/PanelIconImage.h"

#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

// The icon at the path rendered at that many device pixels in one colour.
QPixmap tintedIconAtPath(const QString& path, QSize pixels, qreal pixelRatio, const QColor& color)
{
    if (path.isEmpty()) return {};
    QPixmap pixmap = QIcon(path).pixmap(pixels);
    if (pixmap.isNull()) return pixmap;
    {
        QPainter tint(&pixmap);
        // SourceIn keeps the icon's alpha and replaces its colour, so soft edges survive the tint.
        // The inner scope ends the painter before the pixmap is used further.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pixmap.rect(), color);
    }
    pixmap.setDevicePixelRatio(pixelRatio);
    return pixmap;
}

int devicePixels(double points, qreal ratio)
{
    // Rounds to the nearest pixel but never to zero: 10 points at ratio 1.25 are 12.5, so 13
    // pixels.
    return std::max(1, static_cast<int>(std::lround(points * ratio)));
}

} // namespace

QString panelIconResourcePath(std::string_view name)
{
    const auto file = PanelIconImage::iconFile(name);
    if (!file) return {};
    return QStringLiteral(":/icons/") + QString::fromUtf8(file->data(), static_cast<qsizetype>(file->size()));
}

QPixmap tintedPanelIcon(std::string_view name, double side, qreal pixelRatio, const QColor& color)
{
    const int pixels = devicePixels(side, pixelRatio);
    return tintedIconAtPath(panelIconResourcePath(name), QSize(pixels, pixels), pixelRatio, color);
}

void paintTintedIconResource(QPainter& painter, const QString& path, const QRectF& box, const QColor& color)
{
    if (path.isEmpty() || box.isEmpty()) return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = tintedIconAtPath(
        path, QSize(devicePixels(box.width(), ratio), devicePixels(box.height(), ratio)), ratio, color);
    if (pixmap.isNull()) return;
    // Centred: an icon whose file is not square keeps its proportions.
    const QSizeF drawn = QSizeF(pixmap.size()) / ratio;
    // The size in points is pixels over ratio: 32 x 16 pixels at ratio 2 are 16 x 8 points,
    // leaving 4 above and below in a box 16 high.
    painter.drawPixmap(QPointF(box.center().x() - drawn.width() / 2, box.center().y() - drawn.height() / 2), pixmap);
}

CaptionMask panelIconMask(std::string_view name, int pixelSize)
{
    const QString path = panelIconResourcePath(name);
    if (path.isEmpty() || pixelSize < 1) return {};
    // An image reader rather than an icon: readers work on any thread.
    QImageReader reader(path);
    const QSize natural = reader.size();
    const double aspect = natural.isValid() && natural.height() > 0 ? double(natural.width()) / natural.height() : 1.0;
    // Width follows the file's proportions, between 1 pixel and four times the height: a 48 x 24
    // file at pixelSize 16 gives 32. An unknown size counts as square.
    const int width = std::clamp(static_cast<int>(std::lround(pixelSize * aspect)), 1, pixelSize * 4);
    reader.setScaledSize(QSize(width, pixelSize));
    // A failed read gives a null image, which stays null through the conversion and is caught
    // below. ARGB32 is what lets the rows be read as QRgb.
    const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return {};
    CaptionMask mask;
    mask.width = image.width();
    mask.height = image.height();
    // The baseline is the bottom edge, so the whole icon stands on it.
    mask.baseline = image.height();
    mask.coverage.resize(std::size_t(mask.width) * std::size_t(mask.height));
    for (int y = 0; y < mask.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < mask.width; ++x)
            mask.coverage[std::size_t(y) * std::size_t(mask.width) + std::size_t(x)] = std::uint8_t(qAlpha(row[x]));
    }
    return mask;
}

} // namespace ferno
