#pragma once

// The geometry of the new-canvas preview: the stepped zoom that fits the
// canvas into the space left by the rulers, its percentage, the ruler
// labels at the quarters and the tile counts of the Filled Tiles pattern.

#include <array>
#include <string>
#include <utility>

namespace ferno {

inline constexpr std::array<double, 10> previewZoomLevels = {0.1, 0.25, 0.5, 1, 2, 4, 8, 16, 32, 64};
inline constexpr double previewRulerThickness = 32;

// The largest level (walking up from 0.1, stopping at the first that does
// not fit) at which the canvas fits the available size; 0.1 when none fits.
double previewFitScale(double availableWidth, double availableHeight, int width, int height);
// The scale in percent, rounded half away from zero.
int previewMagnificationPercent(double scale);
// "400% magnification".
std::string previewMagnificationText(double scale);
// "64 × 32 px".
std::string previewSizeText(int width, int height);
// The labels at 0, 1/4, 1/2, 3/4 and 1 of the dimension, truncated.
std::array<int, 5> previewRulerLabels(int dimension);
// Columns and rows of 16-pixel tiles, at least one each.
std::pair<int, int> previewTileCounts(int width, int height);

} // namespace ferno
