#pragma once

// What the option rows of the zoom, hand and eyedropper tools do to the
// document's canvas view: the zoom in percent, actual size, fit, fill and
// re-center. Zoom and pan are view state: nothing here records a step or
// posts a notification. Every action does nothing without a canvas.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ferno {

class CanvasViewModel;

namespace viewTools {

inline constexpr double minimumPercent = 10;
inline constexpr double maximumPercent = 12800;
// The margin Fit leaves around the artwork, on both sides together.
inline constexpr double fitMargin = 80;
inline constexpr std::array<std::string_view, 3> eyedropperSampleModes {"This Layer", "Selected", "All"};

// The mode button shown as on: "Out" while Alt is held (it is a click's
// alternative for desktops that take Alt-click), else the stored mode.
std::string effectiveZoomMode(const std::string& zoomMode, std::uint64_t modifierFlags);

// The shown zoom in whole percent (half away from zero); 100 without a canvas.
double zoomPercent(const CanvasViewModel* canvas);
// Zooms, animated, to percent / 100 within the canvas's zoom limits.
void setZoomPercent(CanvasViewModel* canvas, double percent);
void actualSize(CanvasViewModel* canvas);
// Both wait for the canvas view and the artwork to have a width.
void fit(CanvasViewModel* canvas);
void fill(CanvasViewModel* canvas);
// Centres the canvas at once and animates the zoom to 100 %.
void recenter(CanvasViewModel* canvas);

} // namespace viewTools

} // namespace ferno
