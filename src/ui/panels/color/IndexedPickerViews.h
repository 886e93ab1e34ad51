#pragma once

#include "base/Signal.h"
#include "kit/IndexedPickers.h"
#include "ui/panels/color/PickerSurface.h"

#include <functional>
#include <optional>
#include <vector>

namespace ferno {

class PaletteManager;

// The indexed twin of the colour square: zones of the palette colours
// nearest to the square's continuous colours, their centres marked, and a
// cursor that jumps from centre to centre.
class IndexedColorSquare2D : public PickerSurface {
    Q_OBJECT
public:
    IndexedColorSquare2D(ChannelBinding binding, std::function<PixelColor()> selectedColor,
        ColorPickerMode mode = ColorPickerMode::hue, QWidget* parent = nullptr);

    void setMode(ColorPickerMode mode);
    // A new colour list moves the cursor to the selected colour's zone.
    void setPalette(std::vector<PixelColor> colors);

    PickerPoint cursor() const { return cursor_; }
    const IndexedZoneMap& zoneMap();
    const ZoneMapCache& cache() const { return cache_; }

protected:
    void dragTo(QPointF point) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Snaps the cursor to the nearest zone when the slice moved since the
    // last look.
    void followSlice();

    ChannelBinding binding_;
    std::function<PixelColor()> selectedColor_;
    ColorPickerMode mode_;
    std::vector<PixelColor> palette_;
    PickerPoint cursor_ {0.5, 0.5};
    std::optional<double> seenSlice_;
    ZoneMapCache cache_;
};

// The indexed twin of the strip: the palette in bands along the driven
// channel, top first.
class IndexedColorSlider1D : public PickerSurface {
    Q_OBJECT
public:
    IndexedColorSlider1D(ChannelBinding binding, ColorPickerMode mode = ColorPickerMode::hue, QWidget* parent = nullptr);

    void setMode(ColorPickerMode mode);
    void setPalette(std::vector<PixelColor> colors);
    // The thumb's centre as a fraction of the height.
    double thumbPosition() const;

protected:
    void dragTo(QPointF point) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ChannelBinding binding_;
    ColorPickerMode mode_;
    std::vector<PixelColor> palette_;
};

// One column of grey steps, white at the top; a press snaps the level to a
// step of this column.
class GrayscaleBandView : public PickerSurface {
    Q_OBJECT
public:
    GrayscaleBandView(std::function<double()> brightness, std::function<void(double)> setBrightness, int steps,
        QWidget* parent = nullptr);
    int steps() const { return steps_; }
    GreyStepMarker marker() const;

protected:
    void dragTo(QPointF point) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<double()> brightness_;
    std::function<void(double)> setBrightness_;
    int steps_;
};

// The grayscale picker: a column per step count, side by side, in one
// rounded frame.
class GrayscalePanel : public QWidget {
    Q_OBJECT
public:
    GrayscalePanel(std::function<double()> brightness, std::function<void(double)> setBrightness,
        std::span<const int> bands, QWidget* parent = nullptr);
    const std::vector<GrayscaleBandView*>& columns() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<GrayscaleBandView*> columns_;
    QWidget* outline_;
};

// A 200-point grid of the active palette's colours, 10 a row: a click makes
// a swatch's colour (alpha included) the selected colour. Follows the
// manager's palettes.
class CompactPalettePicker : public QWidget {
    Q_OBJECT
public:
    CompactPalettePicker(PaletteManager& manager, std::function<PixelColor()> selectedColor,
        std::function<void(PixelColor)> setSelectedColor, double swatchSide = 18, QWidget* parent = nullptr);

    // The palette index under a point, if any.
    std::optional<int> indexAt(QPointF point) const;
    QRectF cellRect(int position) const;
    bool showsNoPalette() const { return cells_.empty(); }
    const std::vector<int>& cells() const { return cells_; }
    // The palette indices drawn with the selection outline: every cell
    // equal to the selected colour in all four channels.
    std::vector<int> outlinedIndices() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void reload();

    PaletteManager& manager_;
    std::function<PixelColor()> selectedColor_;
    std::function<void(PixelColor)> setSelectedColor_;
    double side_;
    Palette palette_;
    std::vector<int> cells_;
    ScopedConnection palettesConnection_, indexConnection_, documentConnection_;
};

} // namespace ferno
