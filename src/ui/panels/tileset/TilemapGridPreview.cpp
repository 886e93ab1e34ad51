/*
 * Draws a picture scaled to fit the view, with a checkerboard behind it and the tile grid over it.
 * The setters only store values and ask for a repaint, and the painting derives the layout afresh,
 * so a resize needs no extra step. Picture, checkerboard and grid cells are all placed from one
 * rectangle, which keeps them aligned at any scale.
 */
#include "ui/panels/tileset/TilemapGridPreview.h"

#include "model/Tileset.h"
#include "panels/tileset/TilesetController.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/RgbaPicture.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ferno {

TilemapGridPreview::TilemapGridPreview(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tilemapGridPreview"));
    setMinimumSize(60, 60);
}

void TilemapGridPreview::setImage(std::span<const std::uint8_t> rgba, int width, int height)
{
    // Keyed by the content as well as the size: a new picture of the same
    // size is never shown as the old one.
    const std::uint64_t key = std::uint64_t(tileContentHash(rgba)) ^ (std::uint64_t(std::max(width, 0)) << 32)
        ^ std::uint64_t(std::max(height, 0));
    imageWidth_ = width;
    imageHeight_ = height;
    // The flag lets the first picture through even if its key happens to equal the initial 0.
    if (hasKey_ && key == key_) return;
    hasKey_ = true;
    key_ = key;
    ++builds_;
    image_ = rgbaPicture(rgba, width, height);
    update();
}

void TilemapGridPreview::setTileSize(int tileWidth, int tileHeight)
{
    tileWidth_ = tileWidth;
    tileHeight_ = tileHeight;
    // The grid is worked out while painting, so a new tile size leaves the built picture alone.
    update();
}

QRectF TilemapGridPreview::pictureRect() const
{
    // The smaller ratio fits both sides. A 20 × 10 picture in a 100 × 60 view gets min(5, 6) = 5,
    // so it is drawn 100 × 50 at (0, 5). The floor of 1 avoids dividing by zero before a picture
    // is set.
    const double s = std::min(width() / double(std::max(imageWidth_, 1)), height() / double(std::max(imageHeight_, 1)));
    const double dw = s * imageWidth_, dh = s * imageHeight_;
    return {(width() - dw) * 0.5, (height() - dh) * 0.5, dw, dh};
}

void TilemapGridPreview::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.fillPath(frame, kitColor(this, theme.contentBackground));
    p.save();
    p.setClipPath(frame);
    const QRectF picture = pictureRect();
    if (picture.width() > 0 && picture.height() > 0) {
        // The checkerboard, squares of 6.
        p.save();
        // Edge squares may reach past the picture and are cut here. Intersecting keeps the rounded
        // frame's clip, which a plain clip would replace.
        p.setClipRect(picture, Qt::IntersectClip);
        for (double y = picture.top(); y < picture.bottom(); y += 6)
            for (double x = picture.left(); x < picture.right(); x += 6) {
                const bool dark = (int((x - picture.left()) / 6) + int((y - picture.top()) / 6)) % 2 != 0;
                p.fillRect(QRectF(x, y, 6, 6), dark ? QColor(204, 204, 204) : QColor(255, 255, 255));
            }
        p.restore();
        if (!image_.isNull()) {
            // Enlarged pixels keep hard edges.
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.drawImage(picture, image_);
        }
        const double s = picture.width() / std::max(imageWidth_, 1);
        const QColor full = kitColor(this, theme.accent, 0.75);
        const QColor partialFill = kitColor(this, theme.warning, 0.14);
        const QColor partialLine = kitColor(this, theme.warning, 0.6);
        for (const tilesetPanel::PreviewCell& c :
            tilesetPanel::previewCells(imageWidth_, imageHeight_, tileWidth_, tileHeight_)) {
            const QRectF r(picture.left() + c.x * s, picture.top() + c.y * s, c.width * s, c.height * s);
            if (c.partial) {
                p.fillRect(r, partialFill);
                p.setPen(QPen(partialLine, 1.0));
            } else {
                p.setPen(QPen(full, 0.75));
            }
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        }
    }
    // Lifts the clip so the border is not cut by its own outline.
    p.restore();
    p.setPen(QPen(kitColor(this, theme.border), 1));
    p.drawPath(frame);
}

} // namespace ferno
