#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include "ui/kit/PanelIconResource.h"

#include "settings/PanelIconImage.h"

namespace ferno {

QString panelIconResourcePath(std::string_view name)
{
    const auto file = PanelIconImage::iconFile(name);
    if (!file) return {};
    return QStringLiteral(":/icons/") + QString::fromUtf8(file->data(), static_cast<qsizetype>(file->size()));
}

void paintTintedIconResource(QPainter& painter, const QString& path, const QRectF& box, const QColor& color)
{
    if (path.isEmpty()) return;
    const qreal ratio = painter.device()->devicePixelRatioF();
    QPixmap pixmap = QIcon(path).pixmap(box.size().toSize(), ratio);
    if (pixmap.isNull()) return;
    {
        QPainter tint(&pixmap);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pixmap.rect(), color);
    }
    painter.drawPixmap(box.topLeft(), pixmap);
}

} // namespace ferno
