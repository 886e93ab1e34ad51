#include "ui/kit/PanelIconResource.h"

#include "settings/PanelIconImage.h"

#include <QIcon>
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
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pixmap.rect(), color);
    }
    pixmap.setDevicePixelRatio(pixelRatio);
    return pixmap;
}

int devicePixels(double points, qreal ratio)
{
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
    painter.drawPixmap(QPointF(box.center().x() - drawn.width() / 2, box.center().y() - drawn.height() / 2), pixmap);
}

} // namespace ferno
