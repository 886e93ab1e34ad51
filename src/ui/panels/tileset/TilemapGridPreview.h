#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <span>

namespace ferno {

// A picture fitted into the view on a checkerboard, with the tile grid of a
// tile size over it: whole tiles outlined in the accent colour, tiles the
// picture's edge cuts tinted and outlined in the warning colour. No grid is
// drawn above 4096 tiles. The picture is rebuilt only when its content or
// size changes.
class TilemapGridPreview : public QWidget {
    Q_OBJECT
public:
    explicit TilemapGridPreview(QWidget* parent = nullptr);

    // Bytes shorter than width × height × 4 show no picture.
    void setImage(std::span<const std::uint8_t> rgba, int width, int height);
    void setTileSize(int tileWidth, int tileHeight);
    const QImage& image() const { return image_; }
    // Rebuilds of the picture so far (tests).
    int imageBuilds() const { return builds_; }
    // Where the picture is drawn in the view.
    QRectF pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    std::uint64_t key_ = 0;
    bool hasKey_ = false;
    int imageWidth_ = 0;
    int imageHeight_ = 0;
    int tileWidth_ = 0;
    int tileHeight_ = 0;
    int builds_ = 0;
};

} // namespace ferno
