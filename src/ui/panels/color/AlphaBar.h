#pragma once

#include "model/PixelColor.h"
#include "ui/panels/color/PickerSurface.h"

#include <functional>

namespace ferno {

// The horizontal opacity bar: the colour fading in from transparent over
// the checkerboard, a thumb at the current alpha (0...255).
class AlphaBar : public PickerSurface {
    Q_OBJECT
public:
    AlphaBar(std::function<double()> alpha, std::function<void(double)> setAlpha, std::function<RGBBytes()> baseColor,
        QWidget* parent = nullptr);

    // The thumb's left edge in points.
    double thumbOffset() const;

protected:
    void dragTo(QPointF point) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<double()> alpha_;
    std::function<void(double)> setAlpha_;
    std::function<RGBBytes()> baseColor_;
};

// The checkerboard behind transparent colours of the pickers: 4-point
// squares in the default colours.
void paintAlphaCheckerboard(QPainter& painter, const QWidget* widget, const QRectF& area);

} // namespace ferno
