#include "ui/kit/PanelIconResource.h"

#include "settings/PanelIconImage.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace ferno {

QString panelIconResourcePath(std::string_view name)
{
    const auto file = PanelIconImage::iconFile(name);
    if (!file) return {};
    return QStringLiteral(":/icons/") + QString::fromUtf8(file->data(), static_cast<qsizetype>(file->size()));
}

void paintTintedIconResource(QPainter& painter, const QString& path, const QRectF& box, const QColor& color)
{
    if (path.isEmpty() || box.isEmpty()) return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels(std::max(1, int(std::lround(box.width() * ratio))), std::max(1, int(std::lround(box.height() * ratio))));
    QPixmap pixmap = QIcon(path).pixmap(pixels);
    if (pixmap.isNull()) return;
    {
        QPainter tint(&pixmap);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pixmap.rect(), color);
    }
    pixmap.setDevicePixelRatio(ratio);
    // Centred: an icon whose file is not square keeps its proportions.
    const QSizeF drawn = QSizeF(pixmap.size()) / ratio;
    painter.drawPixmap(QPointF(box.center().x() - drawn.width() / 2, box.center().y() - drawn.height() / 2), pixmap);
}

} // namespace ferno
