#pragma once

#include "kit/ColorWheel.h"
#include "ui/panels/color/PickerSurface.h"

namespace ferno {

// A colour wheel or the HSL spectrum over its 256 x 256 picture, with the
// current colour's marker and the harmony guides. The picture is sampled
// when first shown and on a change of kind, never on a colour change.
class ColorWheelView : public PickerSurface {
    Q_OBJECT
public:
    ColorWheelView(ChannelBinding binding, ColorWheelKind kind, ColorHarmony harmony = ColorHarmony::none,
        QWidget* parent = nullptr);

    ColorWheelKind kind() const { return kind_; }
    void setKind(ColorWheelKind kind);
    ColorHarmony harmony() const { return harmony_; }
    void setHarmony(ColorHarmony harmony);

    std::vector<PickerPoint> markers() const;
    int renderCount() const { return renders_; }

protected:
    void dragTo(QPointF point) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void render();

    ChannelBinding binding_;
    ColorWheelKind kind_;
    ColorHarmony harmony_;
    QImage image_;
    int renders_ = 0;
};

// The vertical brightness bar beside the discs, which are always drawn at
// full brightness.
class WheelBrightnessBar : public PickerSurface {
    Q_OBJECT
public:
    explicit WheelBrightnessBar(ChannelBinding binding, QWidget* parent = nullptr);

protected:
    void dragTo(QPointF point) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ChannelBinding binding_;
};

// The inner border of the discs and the brightness bar: black at 0.35.
void paintInnerBorder(QPainter& painter, const QPainterPath& shape);

} // namespace ferno
