#include "ui/kit/PanelIconResource.h"

#include "settings/PanelIconImage.h"

#include <QIcon>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ferno {

QString panelIconResourcePath(std::string_view name)
{
    const auto file = PanelIconImage::iconFile(name);
    if (!file) return {};
    return QStringLiteral(":/icons/") + QString::fromUtf8(file->data(), static_cast<qsizetype>(file->size()));
}

QPixmap tintedPanelIcon(std::string_view name, double side, qreal pixelRatio, const QColor& color)
{
    const QString path = panelIconResourcePath(name);
    if (path.isEmpty()) return {};
    const int pixels = std::max(1, static_cast<int>(std::lround(side * pixelRatio)));
    QPixmap pixmap = QIcon(path).pixmap(QSize(pixels, pixels));
    if (pixmap.isNull()) return pixmap;
    {
        QPainter tint(&pixmap);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pixmap.rect(), color);
    }
    pixmap.setDevicePixelRatio(pixelRatio);
    return pixmap;
}

} // namespace ferno
