#pragma once

#include "model/BrushShape.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ferno {

// The stamp of a tip as a small picture for the tip buttons: built-in
// shapes at three quarters of `previewDimension`, centred in a square of
// that side; a custom tip at its own size, centred in a square of the
// largest of its sides and `previewDimension`; a custom shape without a
// usable mask shows its centre pixel. A stamp pixel is true; the tip's own
// colours do not show (the stamp is drawn in one colour).
struct BrushSizePreviewImage {
    int side = 0;
    std::vector<bool> stamp; // side x side, row by row

    bool at(int x, int y) const { return stamp[std::size_t(y) * std::size_t(side) + std::size_t(x)]; }
};

BrushSizePreviewImage brushSizePreview(BrushShape shape, const std::optional<std::vector<std::uint8_t>>& customPixels,
    int customWidth, int customHeight, int previewDimension);

} // namespace ferno
