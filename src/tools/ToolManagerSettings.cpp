// Tool settings: the copies into the tools that keep their own, brush
// presets loaded into the brush and pencil settings, the symmetry picker, and
// the size commands of the current tool.
#include "tools/ToolManager.h"

#include <algorithm>
#include <cmath>

namespace ferno {

// Keeps the tools' own fields in step with the manager's settings, and works out the sizes, tips
// and modes written to them. installMirrors gives the settings callbacks that pass a new value on
// to the tools using it, dropping cached brush stamps where the tip changes. The preset and size
// code relies on this: it calls set and lets the mirrors carry the value on. The pencil's tip from
// a preset is the exception, written straight into the tool.
int ToolManager::swatchSampleSize(std::string_view areaSize)
{
    // The separator is two bytes long, so a size written with a plain letter x does not match and
    // gives 2.
    constexpr std::string_view times = "\xC3\x97";
    // Both sides must be the same digit from 1 to 4: a 3 on each side gives 3, while uneven or
    // larger sides fall through to 2.
    for (int n = 1; n <= 4; ++n) {
        const std::string digit(1, char('0' + n));
        if (areaSize == digit + std::string(times) + digit) return n;
    }
    return 2;
}

// The callbacks capture this, so the manager must stay at its address for as long as the settings
// can call them.
void ToolManager::installMirrors()
{
    pixelSize.setMirror([this](int v) { pencilTool.size = v; });
    pencilShape.setMirror([this](BrushShape v) { pencilTool.shape = v; });
    pixelPerfectMode.setMirror([this](bool v) { pencilTool.pixelPerfectMode = v; });
    antiJagMode.setMirror([this](bool v) {
        pencilTool.antiJagMode = v;
        brushTool.antiJagMode = v;
    });
    brushSize.setMirror([this](int v) {
        // Compared before the assignment, while the tool still holds the old size. Setting the
        // same size again keeps the cached stamps.
        if (brushTool.size != v) brushTool.clearTipCache();
        brushTool.size = v;
    });
    brushShape.setMirror([this](BrushShape v) {
        if (brushTool.shape != v) brushTool.clearTipCache();
        brushTool.shape = v;
    });
    // Any change of the custom tip drops every stamp made from the old one,
    // the rotated ones included, in both tools that paint with it.
    const auto tipChanged = [this] {
        brushTool.clearTipCache();
        pencilTool.clearTipCache();
    };
    // Pixels, colours, width and height arrive as separate writes. When a 16 x 16 tip gives way to
    // an 8 x 8 one, the tools briefly hold 64 mask bytes with a width of 16, so nothing should
    // paint until all of them are set. Each size write drops the stamps again for the same reason.
    brushCustomPixels.setMirror([this, tipChanged](const auto& v) {
        brushTool.customPixels = v;
        pencilTool.customPixels = v;
        tipChanged();
    });
    brushCustomColorPixels.setMirror([this, tipChanged](const auto& v) {
        // The brush's copy is still the old one here; after the assignment below the comparison
        // would find no difference.
        if (brushTool.customColorPixels != v) tipChanged();
        brushTool.customColorPixels = v;
        pencilTool.customColorPixels = v;
    });
    brushCustomWidth.setMirror([this, tipChanged](int v) {
        brushTool.customWidth = v;
        pencilTool.customWidth = v;
        tipChanged();
    });
    brushCustomHeight.setMirror([this, tipChanged](int v) {
        brushTool.customHeight = v;
        pencilTool.customHeight = v;
        tipChanged();
    });
    brushOpacity.setMirror([this](double v) { brushTool.opacity = v; });
    // The eraser's stamp cache is keyed by its size: nothing to drop here.
    eraserSize.setMirror([this](int v) { eraserTool.size = v; });
    eraserOpacity.setMirror([this](double v) { eraserTool.opacity = v; });
    eraserPixelPerfectMode.setMirror([this](bool v) { eraserTool.pixelPerfectMode = v; });
    fillTolerance.setMirror([this](int v) { fillTool.tolerance = v; });
    fillContiguous.setMirror([this](bool v) { fillTool.contiguous = v; });
    fillColorTarget.setMirror([this](const std::string& v) { fillTool.colorTarget = v; });
    fillAllLayers.setMirror([this](bool v) { fillTool.fillAllLayers = v; });
    wandTolerance.setMirror([this](int v) { magicWandTool.tolerance = v; });
    wandContiguous.setMirror([this](bool v) { magicWandTool.contiguous = v; });
    wandSampleMode.setMirror([this](const std::string& v) { magicWandTool.sampleMode = v; });
    lineWidth.setMirror([this](int v) { lineTool.lineWidth = v; });
    lineAntiAliasing.setMirror([this](bool v) { lineTool.antiAliasing = v; });
    antiAliasingBackgroundMatch.setMirror([this](bool v) {
        lineTool.backgroundMatch = v;
        rectangleTool.backgroundMatch = v;
    });
    rectangleFilled.setMirror([this](bool v) { rectangleTool.filled = v; });
    rectangleLineWidth.setMirror([this](int v) { rectangleTool.lineWidth = v; });
    rectangleCornerRadius.setMirror([this](int v) { rectangleTool.cornerRadius = v; });
    ellipseFilled.setMirror([this](bool v) { ellipseTool.filled = v; });
    ellipseLineWidth.setMirror([this](int v) { ellipseTool.lineWidth = v; });
    gradientDithering.setMirror([this](bool v) { gradientTool.useDithering.set(v); });
    gradientDitherPattern.setMirror([this](GradientTool::DitherPattern v) { gradientTool.ditherPattern.set(v); });
    gradientSmoothStops.setMirror([this](int v) { gradientTool.smoothStops.set(v); });
    gradientNoiseIntensity.setMirror([this](int v) { gradientTool.noiseIntensity.set(v); });
    gradientOtherIndices.setMirror([this](const std::set<int>& v) { gradientTool.otherIndices.set(v); });
    gradientPreviewMode.setMirror([this](GradientTool::PreviewMode v) { gradientTool.previewMode.set(v); });
    moveAllLayers.setMirror([this](bool v) { moveTool.moveAllLayers = v; });
    moveAutoSelect.setMirror([this](bool v) { moveTool.autoSelect = v; });
    moveAutoSelectTarget.setMirror([this](const std::string& v) { moveTool.autoSelectTarget = v; });
    moveAlpha.setMirror([this](bool v) { moveTool.moveAlpha = v; });
    moveWeightedCenter.setMirror([this](bool v) { moveTool.weightedCenter = v; });
    transformProportionalScale.setMirror([this](bool v) { transformTool.proportionalScale = v; });
    transformScaleSnap.setMirror([this](bool v) { transformTool.scaleSnapEnabled = v; });
    transformClipAtCanvasBounds.setMirror([this](bool v) { transformTool.clipAtCanvasBounds = v; });
    // A resampling change redraws an active transform's preview.
    const auto refreshPreview = [this] {
        if (!transformTool.isActive()) return;
        // The preview is rebuilt before the revision goes up, so whatever reacts to the revision
        // finds the new preview. Without a scheduler there is no clock, and the stored time stays
        // as it was.
        transformTool.updatePreview();
        transformRevision.set(transformRevision() + 1);
        if (scheduler_) lastTransformRevisionTime = scheduler_->clock().now();
    };
    transformRotationAlgorithm.setMirror([this, refreshPreview](RotationAlgorithm v) {
        // Assigned before the refresh, so that the preview is rebuilt with the new algorithm.
        transformTool.rotationAlgorithm = v;
        refreshPreview();
    });
    transformScalingAlgorithm.setMirror([this, refreshPreview](ScalingAlgorithm v) {
        transformTool.scalingAlgorithm = v;
        refreshPreview();
    });
    // Only the exact text "This Layer" limits sampling to one layer; any other value samples all
    // of them.
    eyedropperSampleMode.setMirror([this](const std::string& v) { eyedropperTool.sampleAllLayers = v != "This Layer"; });
    swatchAreaSize.setMirror([this](const std::string& v) { swatchTool.sampleSize = swatchSampleSize(v); });
    swatchSampleMode.setMirror([this](const std::string& v) { swatchTool.sampleMode = v; });
    swatchTolerance.setMirror([this](int v) { swatchTool.tolerance = v; });
    lassoMode.setMirror([this](const std::string& v) { lassoSelectTool.lassoMode = v; });
    zoomMode.setMirror([this](const std::string& v) { zoomTool.mode = v; });
    pencilSelectSize.setMirror([this](int v) { pencilSelectTool.size = v; });
}

void ToolManager::applyBrushPreset(const BrushPreset& p)
{
    // Whatever a preset claims, the tools get sizes of 1...128 and only
    // pixels that fill the grid they are laid out on.
    const auto side = [](std::int64_t v) { return int(std::clamp<std::int64_t>(v, 1, BrushPreset::maxSide)); };
    // When the stamp bytes do not fit their grid, the preset still sets shape and size, but its
    // pixels are passed to neither tool.
    const bool pixelsFit = !p.stampGridProblem();
    // A shape name that is not known becomes a circle.
    const BrushShape shape = brushShapeFromRawValue(p.shape).value_or(BrushShape::circle);
    brushShape.set(shape);
    // Other presets leave the brush's custom tip settings untouched, so the tip set earlier is
    // still there afterwards.
    if (shape == BrushShape::custom && p.customPixels && pixelsFit) {
        brushCustomPixels.set(p.customPixels);
        brushCustomColorPixels.set(p.customColorPixels);
        brushCustomWidth.set(int(p.width));
        brushCustomHeight.set(int(p.height));
    }
    // The tools take one size, the longer side after clamping: 12 x 20 gives 20, 300 x 40 gives
    // 128 and 0 x 0 gives 1.
    const int size = std::max(side(p.width), side(p.height));
    brushSize.set(size);
    pencilShape.set(shape);
    // Written after the custom tip settings, whose mirrors also write these pencil fields. The
    // pencil takes the preset's pixels for every shape, and a preset without pixels clears the
    // ones it had.
    pencilTool.customPixels = pixelsFit ? p.customPixels : std::nullopt;
    pencilTool.customColorPixels = pixelsFit ? p.customColorPixels : std::nullopt;
    pencilTool.customWidth = side(p.width);
    pencilTool.customHeight = side(p.height);
    pixelSize.set(size);
}

void ToolManager::setSymmetryMode(std::string_view name)
{
    // Each call copies the whole state, changes one field and sets it back, so the other fields
    // survive.
    const auto write = [this](auto change) {
        SymmetryState s = symmetryState();
        change(s);
        symmetryState.set(s);
    };
    const std::pair<std::string_view, std::uint8_t> modes[] = {
        {"Vertical", 1}, {"Horizontal", 2}, {"Dual Axis", 3}, {"Diagonal", 4}};
    if (name == "Off") {
        // Mode and last used mode stay as they are; only the switch goes off.
        write([](SymmetryState& s) { s.enabled = false; });
        return;
    }
    for (const auto& mode : modes)
        if (name == mode.first) {
            const std::uint8_t raw = mode.second;
            write([raw](SymmetryState& s) { s.mode = SymmetryMode {raw}; });
            write([raw](SymmetryState& s) { s.lastUsedMode = SymmetryMode {raw}; });
            break;
        }
    // Comes last, so symmetry is switched on with the new mode already in place. A name that
    // matches no mode also gets here and switches symmetry on with the mode it had.
    write([](SymmetryState& s) { s.enabled = true; });
}

void ToolManager::resetRampShiftTracking()
{
    if (&currentTool() == &pencilTool) pencilTool.resetRampShiftTracking();
    if (&currentTool() == &brushTool) brushTool.resetRampShiftTracking();
}

// ---- Sizes --------------------------------------------------------------------

ToolSetting<int>& ToolManager::sizeSettingOfCurrentTool()
{
    // Every tool not named here shares the pencil's size, so a size command given while another
    // tool is current changes pixelSize. Callers also compare the returned reference by address to
    // learn which setting they got.
    const std::string name = currentTool().name();
    if (name == "Brush") return brushSize;
    if (name == "Eraser") return eraserSize;
    if (name == "Pencil Select") return pencilSelectSize;
    return pixelSize;
}

std::optional<int> ToolManager::pow2NNBaseSize() const
{
    // The base is the longer side of the selected preset, not the current size. It is not capped
    // at 128, so callers must cope with a larger one.
    const auto preset = brushManager.selectedPreset();
    if (!preset || preset->effectiveCapabilities().scaling != BrushTipScaling::pow2NN) return std::nullopt;
    const int side = int(std::max(preset->width, preset->height));
    return side > 0 ? std::optional<int>(side) : std::nullopt;
}

void ToolManager::setCurrentToolSize(int size)
{
    sizeSettingOfCurrentTool().set(std::clamp(size, 1, 128));
}

void ToolManager::stepCurrentToolSize(int direction, bool snapped)
{
    // Zero counts as down, like any negative direction.
    const bool up = direction >= 1;
    const std::string name = currentTool().name();
    ToolSetting<int>& setting = sizeSettingOfCurrentTool();
    if (const auto base = pow2NNBaseSize(); base && (name == "Brush" || name == "Pencil")) {
        const int b = *base;
        // The current size is taken as a whole multiple of the base, rounded down and at least 1.
        // With base 16, size 40 counts as 2, so up gives 64 and down gives 16.
        const int m = std::max(setting() / b, 1);
        int next = 1;
        // The multiple is capped at the largest that fits into 128: base 48 stops at 96. For a
        // base above 128 that cap would be 0, so the multiple stays 1 and the line below cuts the
        // size to 128.
        if (b <= 128) next = up ? std::min(2 * m, 128 / b) : std::max(m / 2, 1);
        setting.set(std::min(std::max(b * next, b), 128));
        return;
    }
    const int s = setting();
    bool odd = false;
    // Only a diamond needs odd sizes. The test is on the setting, so tools that fall back to
    // pixelSize go by the pencil's shape.
    if (&setting == &brushSize) odd = brushShape() == BrushShape::diamond;
    if (&setting == &pixelSize) odd = pencilShape() == BrushShape::diamond;
    int r = 0;
    if (!snapped) {
        r = std::max(std::min(s + (up ? 1 : -1), 128), 1);
    } else {
        // Snapping moves to the next power of two: from 20, up gives 32 and down gives 16. The max
        // keeps the logarithm away from zero.
        const double l = std::log2(double(std::max(s, 1)));
        if (up) {
            r = std::min(int(std::pow(2.0, std::floor(l) + 1)), 128);
        } else {
            // A size already on a power has to drop a whole exponent, so 16 goes to 8; otherwise
            // rounding down is enough. The floor of 0 keeps size 1 at 1.
            const double e = std::max(l == std::floor(l) ? l - 1 : std::floor(l), 0.0);
            r = std::max(int(std::pow(2.0, e)), 1);
        }
    }
    // An even result moves one further in the same direction, so that a diamond does not get
    // stuck: from 7 up, 8 becomes 9, and from 9 down, 8 becomes 7. At the top 128 stays, though it
    // is even.
    if (odd && r % 2 == 0) r = up ? (r + 1 < 128 ? r + 1 : 128) : std::max(r - 1, 1);
    setting.set(std::clamp(r, 1, 128));
}

} // namespace ferno
