#pragma once

#include "kit/ColorSquareModel.h"
#include "model/PixelColor.h"
#include "ui/panels/color/PickerSurface.h"

#include <functional>
#include <optional>
#include <vector>

namespace ferno {

// The two-dimensional field of the square-and-strip pickers: spans the two
// channels the mode leaves free, marks the palette's colours on the current
// slice and optionally snaps to them.
class ColorSquare2D : public PickerSurface {
    Q_OBJECT
public:
    explicit ColorSquare2D(
        ChannelBinding binding, ColorPickerMode mode = ColorPickerMode::hue, QWidget* parent = nullptr);

    ColorPickerMode mode() const { return mode_; }
    // A mode change drops the drag point (the drag itself goes on) and
    // places the tint/shade cursor from the bindings.
    void setMode(ColorPickerMode mode);
    void setPalette(std::optional<std::vector<PixelColor>> colors);
    void setSnapToPalette(bool snap);

    PickerPoint cursor() const;
    const TintShadeCursor& tintShadeCursor() const { return tst_; }
    const SquareGradientImage& picture() const { return picture_; }

protected:
    void dragTo(QPointF point) override;
    void dragEnded() override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    ChannelBinding binding_;
    ColorPickerMode mode_;
    std::optional<std::vector<PixelColor>> palette_;
    bool snap_ = false;
    std::optional<PickerPoint> dragCursorPos_;
    TintShadeCursor tst_;
    bool appeared_ = false;
    SquareGradientImage picture_;
};

// The vertical strip beside the square: drives the mode's own channel, the
// maximum at the top.
class ColorSlider1D : public PickerSurface {
    Q_OBJECT
public:
    explicit ColorSlider1D(
        ChannelBinding binding, ColorPickerMode mode = ColorPickerMode::hue, QWidget* parent = nullptr);

    ColorPickerMode mode() const { return mode_; }
    void setMode(ColorPickerMode mode);
    // The thumb's position, 0 at the top.
    double thumbPosition() const;
    const SliderStripImage& picture() const { return picture_; }

protected:
    void dragTo(QPointF point) override;
    void dragEnded() override;
    void paintEvent(QPaintEvent* event) override;

private:
    ChannelBinding binding_;
    ColorPickerMode mode_;
    std::optional<double> dragSliderPos_;
    SliderStripImage picture_;
};

// The outline every picker surface draws around its picture: the secondary
// text colour at 0.2, 1 point.
void paintSurfaceOutline(QPainter& painter, const QWidget* widget, const QRectF& rect, double radius);
// A picker surface's picture drawn inside its rounded corners (antialiased
// clip), then the outline around it.
void paintClippedSurface(QPainter& painter, const QWidget* widget, const QRectF& rect, double radius,
    const std::function<void(QPainter&)>& drawPicture);
// The 8-point ring of the square pickers' cursor.
void paintPickerCursor(QPainter& painter, QPointF centre);
// The strip's thumb: a white bar 2 points wider than the strip, 3 high,
// centred at t x h (kept inside the ends).
void paintStripThumb(QPainter& painter, double width, double height, double t);

} // namespace ferno
