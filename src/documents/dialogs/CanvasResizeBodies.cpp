/*
 * Holds the arithmetic behind the canvas size and canvas scale dialogs. Both models write the new
 * size into the shared DialogState and keep the percentages themselves, converting between the two
 * when the user switches units. The size model holds its sides to 1...4096 and links them by a
 * stored aspect ratio. The scale model links them by the current canvas size with whole-number
 * division, and rechecks after each change of the target size whether Scale2x may stay chosen.
 */
#include "documents/dialogs/CanvasResizeBodies.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ferno {

namespace {

// A double, because std::clamp needs its value and both bounds to have one type.
constexpr double maxSide = 4096;

std::string decimal(std::int64_t v)
{
    // The longest 64-bit value takes 20 characters with its sign, so the buffer always suffices.
    // to_chars writes no terminator; the returned pointer marks the end.
    char buffer[24];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

// A real side held to 1...4096 before it becomes an integer.
std::int64_t clampedSide(double v)
{
    // std::clamp passes NaN through, and converting NaN to an integer is undefined, so it is
    // caught first.
    if (std::isnan(v)) return 1;
    return std::int64_t(std::clamp(v, 1.0, maxSide));
}

// Rounded half away from zero and at least 1, without an upper bound (but
// inside what 64 bits hold).
std::int64_t roundedAtLeastOne(double v)
{
    if (std::isnan(v)) return 1;
    // The upper bound lies far inside the 64-bit range, so the conversion cannot overflow even for
    // infinity.
    return std::int64_t(std::clamp(std::round(v), 1.0, 9.0e15));
}

} // namespace

std::string_view anchorName(AnchorPoint anchor)
{
    switch (anchor) {
    case AnchorPoint::topLeft:
        return "Top Left";
    case AnchorPoint::top:
        return "Top Center";
    case AnchorPoint::topRight:
        return "Top Right";
    case AnchorPoint::left:
        return "Middle Left";
    case AnchorPoint::center:
        return "Center";
    case AnchorPoint::right:
        return "Middle Right";
    case AnchorPoint::bottomLeft:
        return "Bottom Left";
    case AnchorPoint::bottom:
        return "Bottom Center";
    case AnchorPoint::bottomRight:
        return "Bottom Right";
    }
    // Reached only by a value outside the listed anchors.
    return "Center";
}

// Rounds before clamping: 150% of 25 is 37.5 and gives 38, while 0% gives 1.
std::int64_t sideFromPercent(double percent, int currentSide)
{
    return clampedSide(std::round(percent * double(currentSide) / 100.0));
}

// Rounded down to two decimals so that the limit does not lead past the largest side. For a side
// of 3000, 136.533... becomes 136.53, which sideFromPercent turns into 4096. A side below 1 cannot
// be divided by and gives the cap. The cap must be at least 0.001, the lower bound of the clamp.
double maxPercentOfSide(int currentSide, double cap)
{
    if (currentSide < 1) return cap;
    return std::clamp(std::floor(maxSide * 100.0 / double(currentSide) * 100.0) / 100.0, 0.001, cap);
}

// Keeps the fraction, so 1 of 3 pixels is 33.33...% and converts back to 1. An empty current side
// counts as 100%.
double percentOfSide(std::int64_t side, int currentSide)
{
    if (currentSide < 1) return 100;
    return std::max(double(side) * 100.0 / double(currentSide), 0.001);
}

// Zero counts as positive and reads "+0"; negative numbers bring their own sign.
std::string signedDifferenceText(std::int64_t difference)
{
    return difference >= 0 ? "+" + decimal(difference) : decimal(difference);
}

std::string pixelsText(std::int64_t pixels)
{
    return decimal(pixels) + " px";
}

// ---- Canvas size ----------------------------------------------------------------

CanvasSizeBodyModel::CanvasSizeBodyModel(DialogState& dialogs, int currentWidth, int currentHeight)
    : d_(dialogs)
    , currentWidth_(currentWidth)
    , currentHeight_(currentHeight)
    , aspectRatio_(double(currentWidth) / double(std::max(currentHeight, 1)))
{
}

// Pressing the mode already in use changes nothing, which keeps typed pixel sizes from being
// overwritten by older percentages.
void CanvasSizeBodyModel::pressPixels()
{
    if (!usePercent_) return;
    usePercent_ = false;
    d_.canvasSizeNewWidth.set(sideFromPercent(widthPercent_, currentWidth_));
    d_.canvasSizeNewHeight.set(sideFromPercent(heightPercent_, currentHeight_));
}

// The percentages are taken afresh from the pixel sizes, since commits in pixels do not update
// them.
void CanvasSizeBodyModel::pressPercent()
{
    if (usePercent_) return;
    usePercent_ = true;
    widthPercent_ = percentOfSide(d_.canvasSizeNewWidth(), currentWidth_);
    heightPercent_ = percentOfSide(d_.canvasSizeNewHeight(), currentHeight_);
}

// With the lock on, both sides take the same percentage of their own current size. The stored
// aspect ratio plays no part here, so one side's rounding does not carry into the other.
void CanvasSizeBodyModel::setWidthPercent(double percent)
{
    widthPercent_ = percent;
    d_.canvasSizeNewWidth.set(sideFromPercent(percent, currentWidth_));
    if (d_.canvasSizeLockAspect()) {
        heightPercent_ = percent;
        d_.canvasSizeNewHeight.set(sideFromPercent(percent, currentHeight_));
    }
}

void CanvasSizeBodyModel::setHeightPercent(double percent)
{
    heightPercent_ = percent;
    d_.canvasSizeNewHeight.set(sideFromPercent(percent, currentHeight_));
    if (d_.canvasSizeLockAspect()) {
        widthPercent_ = percent;
        d_.canvasSizeNewWidth.set(sideFromPercent(percent, currentWidth_));
    }
}

void CanvasSizeBodyModel::commitWidth(std::int64_t width)
{
    commit(true, width);
}
void CanvasSizeBodyModel::commitHeight(std::int64_t height)
{
    commit(false, height);
}

// With a ratio of 2, committing width 301 gives height 150, as 150.5 is truncated; the width stays
// 301. With a ratio of 0.5, width 3000 would need height 6000, so the height stops at 4096 and the
// width is brought back to 2048.
void CanvasSizeBodyModel::commit(bool width, std::int64_t value)
{
    auto& committed = width ? d_.canvasSizeNewWidth : d_.canvasSizeNewHeight;
    auto& other = width ? d_.canvasSizeNewHeight : d_.canvasSizeNewWidth;
    committed.set(clampedSide(double(value)));
    // The negated comparison also catches NaN. Without a usable ratio only the committed side
    // changes.
    if (!d_.canvasSizeLockAspect() || !(aspectRatio_ > 0) || !std::isfinite(aspectRatio_)) return;
    const double ratio = aspectRatio_;
    const double linked = width ? double(committed()) / ratio : double(committed()) * ratio;
    other.set(clampedSide(std::trunc(linked)));
    // The test uses the unclamped result, because the stored side can no longer show that the
    // limit was passed.
    if (std::trunc(linked) > maxSide) {
        const double back = width ? double(other()) * ratio : double(other()) / ratio;
        committed.set(clampedSide(std::trunc(back)));
    }
}

// Turning the lock on captures the ratio of the sizes now entered, not that of the canvas. A shape
// made while unlocked is therefore the one later commits keep.
void CanvasSizeBodyModel::toggleLock()
{
    d_.canvasSizeLockAspect.set(!d_.canvasSizeLockAspect());
    if (d_.canvasSizeLockAspect())
        aspectRatio_ = double(d_.canvasSizeNewWidth()) / double(std::max<std::int64_t>(d_.canvasSizeNewHeight(), 1));
}

std::int64_t CanvasSizeBodyModel::widthDifference() const
{
    return d_.canvasSizeNewWidth() - currentWidth_;
}
std::int64_t CanvasSizeBodyModel::heightDifference() const
{
    return d_.canvasSizeNewHeight() - currentHeight_;
}

// ---- Canvas scale ---------------------------------------------------------------

CanvasScaleBodyModel::CanvasScaleBodyModel(DialogState& dialogs, int currentWidth, int currentHeight)
    : d_(dialogs)
    , currentWidth_(currentWidth)
    , currentHeight_(currentHeight)
    , usePercent_(dialogs.scaleSizeInputMode() == ScaleInputMode::percentage)
    , widthPercent_(percentOfSide(dialogs.scaleSizeTargetWidth(), currentWidth))
    , heightPercent_(percentOfSide(dialogs.scaleSizeTargetHeight(), currentHeight))
{
    // The dialog state may arrive with Scale2x chosen while its target is not exactly double the
    // current canvas.
    keepAlgorithmAvailable();
}

// The percentages decide the pixel sizes, and sideFromPercent holds them to 4096 even where the
// earlier targets were larger.
void CanvasScaleBodyModel::pressPixels()
{
    if (!usePercent_) return;
    usePercent_ = false;
    d_.scaleSizeInputMode.set(ScaleInputMode::pixels);
    d_.scaleSizeTargetWidth.set(sideFromPercent(widthPercent_, currentWidth_));
    d_.scaleSizeTargetHeight.set(sideFromPercent(heightPercent_, currentHeight_));
    keepAlgorithmAvailable();
}

// The targets stay as they are, so the algorithm needs no recheck. The shared percentage takes the
// width's value.
void CanvasScaleBodyModel::pressPercent()
{
    if (usePercent_) return;
    usePercent_ = true;
    d_.scaleSizeInputMode.set(ScaleInputMode::percentage);
    widthPercent_ = percentOfSide(d_.scaleSizeTargetWidth(), currentWidth_);
    heightPercent_ = percentOfSide(d_.scaleSizeTargetHeight(), currentHeight_);
    d_.scaleSizePercentage.set(widthPercent_);
}

void CanvasScaleBodyModel::setWidthPercent(double percent)
{
    widthPercent_ = percent;
    d_.scaleSizeTargetWidth.set(sideFromPercent(percent, currentWidth_));
    d_.scaleSizePercentage.set(percent);
    if (d_.scaleSizeLockAspect()) {
        heightPercent_ = percent;
        d_.scaleSizeTargetHeight.set(sideFromPercent(percent, currentHeight_));
    }
    keepAlgorithmAvailable();
}

void CanvasScaleBodyModel::setHeightPercent(double percent)
{
    heightPercent_ = percent;
    d_.scaleSizeTargetHeight.set(sideFromPercent(percent, currentHeight_));
    if (d_.scaleSizeLockAspect()) {
        widthPercent_ = percent;
        d_.scaleSizeTargetWidth.set(sideFromPercent(percent, currentWidth_));
        // The shared percentage follows the width, so a change of height reaches it only when the
        // lock carries it over.
        d_.scaleSizePercentage.set(percent);
    }
    keepAlgorithmAvailable();
}

// Only the lower bound is applied here; settlePixels then adjusts the other side if the lock is
// on.
void CanvasScaleBodyModel::setTargetWidth(std::int64_t width)
{
    d_.scaleSizeTargetWidth.set(std::max<std::int64_t>(width, 1));
    settlePixels(true);
}

void CanvasScaleBodyModel::setTargetHeight(std::int64_t height)
{
    d_.scaleSizeTargetHeight.set(std::max<std::int64_t>(height, 1));
    settlePixels(false);
}

// Example for a 100 x 30 canvas with target height 30: width 51 gives height 15, height 15 gives
// width 50, and width 50 gives 15 again, which ends the loop at 50 x 15. The side the user entered
// can thus shrink too. With the lock off, only the algorithm check runs.
void CanvasScaleBodyModel::settlePixels(bool widthChanged)
{
    // Each side's handler derives the other; a write that changes nothing
    // ends the chain. The truncating divisions shrink towards a fixed
    // point, so a few rounds always do; the bound only guards the loop.
    for (int round = 0; round < 64 && d_.scaleSizeLockAspect(); ++round) {
        if (widthChanged) {
            // A current side below 1 would be a division by zero, so the other side is left alone.
            if (currentWidth_ < 1) break;
            const std::int64_t h = std::max<std::int64_t>(
                1, d_.scaleSizeTargetWidth() * std::int64_t(currentHeight_) / std::int64_t(currentWidth_));
            if (h == d_.scaleSizeTargetHeight()) break;
            d_.scaleSizeTargetHeight.set(h);
        } else {
            if (currentHeight_ < 1) break;
            const std::int64_t w = std::max<std::int64_t>(
                1, d_.scaleSizeTargetHeight() * std::int64_t(currentWidth_) / std::int64_t(currentHeight_));
            if (w == d_.scaleSizeTargetWidth()) break;
            d_.scaleSizeTargetWidth.set(w);
        }
        widthChanged = !widthChanged;
    }
    keepAlgorithmAvailable();
}

// The ratio comes from the current canvas size, so there is nothing to capture, and the targets
// stay until the next edit.
void CanvasScaleBodyModel::toggleLock()
{
    d_.scaleSizeLockAspect.set(!d_.scaleSizeLockAspect());
}

// Sets both sides whatever the lock says and switches to percent mode. Unlike setWidthPercent it
// does not stop at 4096: 500% of 1000 gives 5000.
void CanvasScaleBodyModel::applyQuickPreset(double percent)
{
    usePercent_ = true;
    d_.scaleSizeInputMode.set(ScaleInputMode::percentage);
    widthPercent_ = heightPercent_ = percent;
    d_.scaleSizePercentage.set(percent);
    d_.scaleSizeTargetWidth.set(roundedAtLeastOne(double(currentWidth_) * percent / 100.0));
    d_.scaleSizeTargetHeight.set(roundedAtLeastOne(double(currentHeight_) * percent / 100.0));
    keepAlgorithmAvailable();
}

// Exact comparison works because applyQuickPreset stores the very value it was given in both
// fields.
bool CanvasScaleBodyModel::isPresetHighlighted(double percent) const
{
    return usePercent_ && widthPercent_ == percent && heightPercent_ == percent;
}

// Both sides must be exactly double: a 16 x 16 canvas qualifies at 32 x 32 but not at 32 x 31.
// Widening before the multiplication avoids int overflow.
bool CanvasScaleBodyModel::scale2xEnabled() const
{
    return d_.scaleSizeTargetWidth() == 2 * std::int64_t(currentWidth_)
        && d_.scaleSizeTargetHeight() == 2 * std::int64_t(currentHeight_);
}

void CanvasScaleBodyModel::chooseAlgorithm(ScalingAlgorithm algorithm)
{
    if (algorithm == ScalingAlgorithm::scale2x && !scale2xEnabled()) return;
    d_.scaleSizeAlgorithm.set(algorithm);
}

// Runs after each change of the targets. The fallback is one way: returning to the double size
// makes Scale2x available again but does not choose it.
void CanvasScaleBodyModel::keepAlgorithmAvailable()
{
    if (d_.scaleSizeAlgorithm() == ScalingAlgorithm::scale2x && !scale2xEnabled())
        d_.scaleSizeAlgorithm.set(ScalingAlgorithm::nearestNeighbor);
}

std::string CanvasScaleBodyModel::resultText() const
{
    return decimal(d_.scaleSizeTargetWidth()) + " \u00D7 " + decimal(d_.scaleSizeTargetHeight());
}

} // namespace ferno
