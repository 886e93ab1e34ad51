#pragma once

// What the canvas size and canvas scale cards show and do, over their
// fields of the dialog state: pixel or percent entry, the aspect lock, the
// anchor, the quick percentages, the size read-outs and the scaling
// algorithm's availability. The bodies only write the dialog state; the
// cards' applies resize or scale.

#include "documents/DialogState.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ferno {

// "Top Left", "Top Center", ... "Bottom Right".
std::string_view anchorName(AnchorPoint anchor);
// Row and column of the anchor in its 3 x 3 grid.
inline int anchorRow(AnchorPoint a)
{
    return int(a) / 3;
}
inline int anchorColumn(AnchorPoint a)
{
    return int(a) % 3;
}

// A side computed from a percentage: rounded half away from zero and held
// to 1...4096 (NaN gives 1).
std::int64_t sideFromPercent(double percent, int currentSide);
// The largest percentage a percent field offers for a side: `cap`, or less
// (to two decimals) where the side would pass 4096 pixels, so the field
// never shows a percentage the side cannot take.
double maxPercentOfSide(int currentSide, double cap);
// A side as a percentage of the current side, at least 0.001; 100 for a
// current side below 1.
double percentOfSide(std::int64_t side, int currentSide);
// "+8", "+0", "-16".
std::string signedDifferenceText(std::int64_t difference);
// "64 px".
std::string pixelsText(std::int64_t pixels);

class CanvasSizeBodyModel {
public:
    // The body's own state starts afresh, with the lock's ratio taken from
    // the current canvas.
    CanvasSizeBodyModel(DialogState& dialogs, int currentWidth, int currentHeight);

    int currentWidth() const { return currentWidth_; }
    int currentHeight() const { return currentHeight_; }
    bool usePercent() const { return usePercent_; }
    double widthPercent() const { return widthPercent_; }
    double heightPercent() const { return heightPercent_; }
    double aspectRatio() const { return aspectRatio_; }

    // "px": back to pixel fields, the sides taken from the percentages.
    void pressPixels();
    // "%": percent fields, taken from the sides.
    void pressPercent();
    // A percentage typed or dragged (percent fields shown).
    void setWidthPercent(double percent);
    void setHeightPercent(double percent);
    // A pixel field committed (typed, or at the end of a drag): with the
    // lock the other side follows, held to 1...4096; where that cut it,
    // the committed side is derived back, so the pair shown keeps the ratio
    // and is the pair applied.
    void commitWidth(std::int64_t width);
    void commitHeight(std::int64_t height);
    void toggleLock();

    std::int64_t widthDifference() const;
    std::int64_t heightDifference() const;
    // Both read-out lines are hidden while neither side changes.
    bool showsDifferences() const { return widthDifference() != 0 || heightDifference() != 0; }

private:
    void commit(bool width, std::int64_t value);

    DialogState& d_;
    int currentWidth_;
    int currentHeight_;
    double aspectRatio_ = 1;
    bool usePercent_ = false;
    double widthPercent_ = 100;
    double heightPercent_ = 100;
};

struct ScaleQuickPreset {
    std::string_view label;
    double percent;
};
inline constexpr std::array<ScaleQuickPreset, 7> scaleQuickPresets = {
    ScaleQuickPreset {"12%", 12}, {"25%", 25}, {"50%", 50}, {"200%", 200}, {"300%", 300}, {"400%", 400}, {"800%", 800}};

class CanvasScaleBodyModel {
public:
    CanvasScaleBodyModel(DialogState& dialogs, int currentWidth, int currentHeight);

    bool usePercent() const { return usePercent_; }
    double widthPercent() const { return widthPercent_; }
    double heightPercent() const { return heightPercent_; }

    void pressPixels();
    void pressPercent();
    void setWidthPercent(double percent);
    void setHeightPercent(double percent);
    // A pixel field changed: with the lock, the sides follow each other
    // until a write changes nothing (at most a few rounds; the truncating
    // divisions settle).
    void setTargetWidth(std::int64_t width);
    void setTargetHeight(std::int64_t height);
    void toggleLock();
    void applyQuickPreset(double percent);
    bool isPresetHighlighted(double percent) const;
    // Scale2x only where the target is exactly twice the canvas.
    bool scale2xEnabled() const;
    void chooseAlgorithm(ScalingAlgorithm algorithm);
    // "128 × 64".
    std::string resultText() const;

private:
    void settlePixels(bool widthChanged);
    // Scale2x chosen but not available falls back to nearest neighbour,
    // so what is shown is what the apply does.
    void keepAlgorithmAvailable();

    DialogState& d_;
    int currentWidth_;
    int currentHeight_;
    bool usePercent_ = false;
    double widthPercent_ = 100;
    double heightPercent_ = 100;
};

} // namespace ferno
