#include "ui/kit/LayerGlyphs.h"

#include "ui/kit/KitStyle.h"
#include "ui/kit/RgbaPicture.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ferno {

void paintRowHandleGlyph(QPainter& painter, QPointF m, double size, bool isGroup, bool expanded, const QColor& color)
{
    const double k = size / 2;
    QPainterPath path;
    if (isGroup && expanded) {
        path.moveTo(m.x() - k * 0.8, m.y() - k * 0.4);
        path.lineTo(m.x(), m.y() + k * 0.4);
        path.lineTo(m.x() + k * 0.8, m.y() - k * 0.4);
    } else if (isGroup) {
        path.moveTo(m.x() - k * 0.4, m.y() - k * 0.8);
        path.lineTo(m.x() + k * 0.4, m.y());
        path.lineTo(m.x() - k * 0.4, m.y() + k * 0.8);
    } else {
        for (int i = -1; i <= 1; ++i) {
            path.moveTo(m.x() - k * 0.8, m.y() + i * k * 0.55);
            path.lineTo(m.x() + k * 0.8, m.y() + i * k * 0.55);
        }
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.strokePath(path, QPen(color, 1.3, Qt::SolidLine, Qt::RoundCap));
    painter.restore();
}

void paintEyeGlyph(QPainter& painter, QPointF m, double size, bool visible, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath eye;
    eye.moveTo(m.x() - size / 2 - 1, m.y());
    eye.quadTo(m.x(), m.y() - size * 0.75, m.x() + size / 2 + 1, m.y());
    eye.quadTo(m.x(), m.y() + size * 0.75, m.x() - size / 2 - 1, m.y());
    painter.strokePath(eye, QPen(color, 1.1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(m, size * 0.17, size * 0.17);
    if (!visible) {
        painter.setPen(QPen(color, 1.3));
        painter.drawLine(QPointF(m.x() - size / 2, m.y() + size / 2), QPointF(m.x() + size / 2, m.y() - size / 2));
    }
    painter.restore();
}

void paintLockGlyph(QPainter& painter, QPointF m, bool locked, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF body(m.x() - 5, m.y() - 1, 10, 7);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(body, 1.5, 1.5);
    QPainterPath shackle;
    const double lift = locked ? 0 : 2.5;
    shackle.moveTo(m.x() - 3, m.y() - 1 - lift);
    shackle.lineTo(m.x() - 3, m.y() - 3 - lift);
    shackle.arcTo(QRectF(m.x() - 3, m.y() - 6 - lift, 6, 6), 180, -180);
    shackle.lineTo(m.x() + 3, m.y() - 1);
    painter.strokePath(shackle, QPen(color, 1.4));
    painter.restore();
}

void paintFolderGlyph(QPainter& painter, const QRectF& picture, const QColor& color)
{
    const QRectF r = picture.adjusted(
        picture.width() * 0.12, picture.height() * 0.22, -picture.width() * 0.12, -picture.height() * 0.18);
    QPainterPath folder;
    folder.moveTo(r.left(), r.bottom());
    folder.lineTo(r.left(), r.top());
    folder.lineTo(r.left() + r.width() * 0.4, r.top());
    folder.lineTo(r.left() + r.width() * 0.5, r.top() + r.height() * 0.15);
    folder.lineTo(r.right(), r.top() + r.height() * 0.15);
    folder.lineTo(r.right(), r.bottom());
    folder.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.fillPath(folder, color);
    painter.restore();
}

void paintLayerThumbnail(QPainter& painter, const QWidget* widget, const QRectF& rect, const LayerThumbnail* thumbnail)
{
    const AppTheme theme = kitTheme();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const bool hasPixels = thumbnail && thumbnail->pixels && thumbnail->width > 0 && thumbnail->height > 0
        && thumbnail->pixels->size() >= std::size_t(thumbnail->width) * std::size_t(thumbnail->height) * 4;
    QRectF area = rect;
    if (hasPixels) {
        // Fitted, keeping the picture's shape, and centred.
        const double scale = std::min(rect.width() / thumbnail->width, rect.height() / thumbnail->height);
        const QSizeF size(thumbnail->width * scale, thumbnail->height * scale);
        area = QRectF(rect.center() - QPointF(size.width() / 2, size.height() / 2), size);
        const double square = 4;
        const QColor light = kitColor(widget, theme.checkerboardLight);
        const QColor dark = kitColor(widget, theme.checkerboardDark);
        painter.fillRect(area, light);
        painter.setClipRect(area);
        for (double y = area.top(); y < area.bottom(); y += square)
            for (double x = area.left(); x < area.right(); x += square)
                if ((int((x - area.left()) / square) + int((y - area.top()) / square)) % 2)
                    painter.fillRect(QRectF(x, y, square, square), dark);
        QImage image = rgbaPicture(*thumbnail->pixels, thumbnail->width, thumbnail->height);
        // Drawn smaller than it is, a picture reduced by picking pixels
        // drops whole rows and columns (a 1-pixel outline vanishes): an
        // area filter first keeps every pixel's share. Drawn larger, it
        // stays sharp.
        const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const QSize target(
            std::max(1, int(std::lround(area.width() * dpr))), std::max(1, int(std::lround(area.height() * dpr))));
        if (!image.isNull() && (image.width() > target.width() || image.height() > target.height()))
            image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(area, image);
        painter.setClipping(false);
    } else {
        painter.fillRect(area, kitColor(widget, theme.contentBackground));
    }
    painter.setPen(QPen(kitColor(widget, theme.separator), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area.adjusted(0.25, 0.25, -0.25, -0.25));
    painter.restore();
}

} // namespace ferno
