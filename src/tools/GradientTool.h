#pragma once

// The gradient: a linear colour gradient along the line the user drags from
// a start pixel to an end pixel. "Draw" paints it into the active cel (shown
// live while dragging, or only as a guide line) and records "Gradient";
// "Effect" adds a gradient layer effect with the same parameters and records
// "Add Gradient Effect". Shift snaps the line to 45 degrees. The gradient's
// position along the line is quantised by an ordered, noise, smooth or
// custom dither pattern, then the stops give the colour, which the colour
// mode adapts (grey, nearest palette colour) before it is laid over the pixel.

#include "base/ObservableValue.h"
#include "history/BoundingBoxDelta.h"
#include "model/CustomDitherPattern.h"
#include "model/PixelBuffer.h"
#include "tools/Tool.h"

#include <optional>
#include <set>
#include <span>
#include <vector>

namespace ferno {

class GradientTool final : public Tool {
public:
    enum class ApplicationMode { destructive, effect };
    enum class DitherPattern { bayer4x4, bayer8x8, noise, smooth, other };
    enum class PreviewMode { live, line };
    // Only linear gradients are drawn; the type is kept for the options bar.
    enum class GradientType { linear, radial };

    static std::string_view rawValue(ApplicationMode mode);
    static std::string_view rawValue(DitherPattern pattern);
    static std::string_view rawValue(PreviewMode mode);
    static std::optional<ApplicationMode> applicationModeFromRawValue(std::string_view text);
    static std::optional<DitherPattern> ditherPatternFromRawValue(std::string_view text);
    static std::optional<PreviewMode> previewModeFromRawValue(std::string_view text);

    // ---- Settings (observable; each notifies when its value changes) -------
    // The stops, the first at the start point; empty: foreground to background.
    ObservableValue<std::vector<PixelColor>> gradientColors;
    ObservableValue<bool> usesFGBGAsStops {true};
    ObservableValue<std::optional<int>> selectedColorIndex;
    ObservableValue<GradientType> gradientType {GradientType::linear};
    ObservableValue<ApplicationMode> applicationMode {ApplicationMode::destructive};
    ObservableValue<bool> useDithering {true};
    ObservableValue<DitherPattern> ditherPattern {DitherPattern::bayer4x4};
    ObservableValue<int> smoothStops {1};
    // Tenths: 10 spreads the noise threshold over 0 ... 1.
    ObservableValue<int> noiseIntensity {5};
    ObservableValue<std::set<int>> otherIndices {allOtherIndices()};
    // Patterns count as equal by id.
    ObservableValue<std::optional<CustomDitherPattern>> customPattern;
    ObservableValue<PreviewMode> previewMode {PreviewMode::live};

    // ---- Gesture (notify on every assignment) --------------------------------
    ObservableValue<std::optional<PixelPoint>, NotifyOn::everyWrite> startPoint;
    ObservableValue<std::optional<PixelPoint>, NotifyOn::everyWrite> currentEndPoint;

    std::string name() const override { return "Gradient"; }
    std::string iconName() const override { return "rectangle.righthalf.inset.filled"; }
    std::optional<std::string> customIconAsset() const override { return std::string("gradient.tool"); }
    ToolCommand command() const override { return ToolCommand::gradient; }

    void pointerDown(ToolContext context, double x, double y) override;
    void pointerDragged(ToolContext context, double x, double y) override;
    void pointerUp(ToolContext context, double x, double y) override;
    // Ends a gesture; a live preview drawn so far stays in the cel.
    void reset() override;

    // The cel as it was at the press (destructive mode).
    const std::optional<PixelBuffer>& originalPixels() const { return original_; }

    // The end pointed at, moved to the nearest of the eight directions at
    // about the same distance.
    static PixelPoint snapAngle(PixelPoint start, PixelPoint end);

    // Draws the gradient into RGBA bytes laid out as rows of `width` pixels
    // (`height` rows): the active cel's own bytes. Only the covered region
    // (the cel's area within the layer's size, cut to the selection's
    // bounds) is touched.
    void renderGradient(PixelPoint start, PixelPoint end, std::span<std::uint8_t> bytes, int width, int height,
        const Artwork& artwork, const ToolContext& context) const;
    void addGradientEffect(PixelPoint start, PixelPoint end, const ToolContext& context);

    // The covered region in the cel's own pixels, clipped to a cel of
    // width x height pixels; none when it is empty.
    static std::optional<PixelRect> coveredRegion(const Artwork& artwork, int layerIndex, int width, int height);

private:
    static std::set<int> allOtherIndices();
    PixelPoint endPoint(const ToolContext& context, double x, double y) const;
    // Puts the press pixels back over the region and draws the gradient
    // there, in the working artwork's cel; false when there is no such cel.
    bool paintInPlace(PixelPoint end, Artwork& work, const ToolContext& context) const;
    // The undo and redo rectangles of the changed pixels; none when nothing
    // changed (or nothing is recorded).
    std::optional<std::pair<BoundingBoxDelta, BoundingBoxDelta>> gradientStep(
        const Artwork& after, const ToolContext& context) const;

    std::optional<PixelBuffer> original_;
};

} // namespace ferno
