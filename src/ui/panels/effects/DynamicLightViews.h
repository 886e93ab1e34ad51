#pragma once

#include "base/Geometry.h"
#include "kit/DragTracker.h"
#include "model/LayerEffect.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace ferno {

// The schematic of how the bands spread: one picture made from the effect
// (remade only when the effect or the size changes), its curves and captions.
class LightRampPreview : public QWidget {
public:
    explicit LightRampPreview(QWidget* parent = nullptr);
    void setEffect(const LayerEffect& effect);
    const QImage& picture() const { return image_; }
    bool showsDiffuseCaption() const { return diffuseCaption_; }
    bool showsAddBandCaption() const { return addCaption_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void remake();

    LayerEffect effect_;
    QImage image_;
    struct Curve {
        QPointF start, control, end;
    };
    std::vector<Curve> curves_;
    bool diffuseCaption_ = false;
    bool addCaption_ = false;
    double centerY_ = 0;
};

// One band's 30-point tile: a click opens its editor, a vertical drag past
// 24 points arms it for removal (the owner draws it moving).
class LightBandSwatch : public QWidget {
public:
    LightBandSwatch(int index, std::function<PixelColor()> colour, QWidget* parent);
    int index() const { return index_; }
    std::function<void(int)> onTap;
    std::function<void(int, Point)> onDrag;
    std::function<void(int, Point)> onRelease;
    // While dragged the tile's place stays empty.
    void setLifted(bool lifted);
    static void paintFace(QPainter& p, const QWidget* widget, const QRectF& box, PixelColor colour, bool armed);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int index_;
    std::function<PixelColor()> colour_;
    DragTracker drag_ {4};
    bool lifted_ = false;
};

// The dragged tile drawn at its offset over the section, above its neighbours.
class LightSwatchGhost : public QWidget {
public:
    explicit LightSwatchGhost(QWidget* parent);
    void showAt(const QRect& tile, PixelColor colour, bool armed);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PixelColor colour_ {};
    bool armed_ = false;
};

// A small painted button: the add tile, the footer's buttons, the help
// mark, the shadow colour's swatch.
class LightSectionButton : public QWidget {
public:
    enum class Face { addTile, icon, colourSwatch };
    LightSectionButton(Face face, QSize size, QWidget* parent);
    std::function<void()> onClick;
    std::function<PixelColor()> colour; // colourSwatch
    std::string_view icon;
    double iconSide = 9;
    bool highlighted = false; // icon in accent

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Face face_;
};

} // namespace ferno
