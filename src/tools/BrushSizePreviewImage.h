#pragma once

// The picture of a pencil or brush tip in the tool settings: the kind of
// stamp (square, circle, diamond, or a custom mask with optional colours)
// drawn pixel by pixel into a small square image that the views show
// scaled without smoothing. Built-in shapes are drawn at three quarters of
// the preview's side whatever the tool's size.

#include "model/BrushShape.h"
#include "platform/image/RgbaImage.h"

#include <cstdint>
#include <vector>

namespace ferno {

struct BrushSizePreview {
    // Tips wider or taller than this are not drawn (they show the single
    // centre pixel), so a preset's size never makes a huge image.
    static constexpr int maxTipSide = 128;
    // The largest preview side asked for.
    static constexpr int maxPreviewDimension = 128;

    // Carried for the caller; the picture does not depend on it.
    int size = 1;
    BrushShape shape = BrushShape::circle;
    // Mask of a custom tip, row by row; a non-zero byte is covered and is
    // its coverage. Null: no mask.
    const std::vector<std::uint8_t>* customPixels = nullptr;
    // Four bytes (R, G, B, A) per mask pixel. Null: none.
    const std::vector<std::uint8_t>* customColorPixels = nullptr;
    int customWidth = 0;
    int customHeight = 0;
    // A dark background of its own, or transparent outside the stamp.
    bool solidBackground = false;
    // The image's side when the tip does not need more; taken within
    // 1...maxPreviewDimension.
    int previewDimension = 16;

    // The side N of the image.
    int dimension() const;
    // The N x N RGBA picture.
    RgbaImage image() const;

private:
    bool drawsCustomTip() const;
};

} // namespace ferno
