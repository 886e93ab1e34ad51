#pragma once

// What the Preview panel shows and does beside its document's canvas: its
// own zoom (eight steps, fit to the area), whether it follows the canvas
// live or on Refresh, the rectangle of the canvas's view, the drag that
// moves the image or pans the canvas, and the playback speed choices. It
// holds one read-back demand on the canvas view model while it is live.
// Main thread only.

#include "base/Geometry.h"

#include <array>
#include <optional>
#include <string>

namespace ferno {

class AppSettings;
class CanvasViewModel;

namespace previewPanel {
inline constexpr std::array<double, 8> zoomSteps {0.125, 0.25, 0.5, 1, 2, 4, 8, 16};
inline constexpr std::array<double, 6> speedChoices {0.25, 0.5, 1, 1.5, 2, 4};
inline constexpr long long liveUpdatePixelLimit = 1'000'000;
inline constexpr double imageThrottleSeconds = 0.033;
} // namespace previewPanel

// The viewport indicator in preview points, relative to the image's centre.
struct PreviewViewport {
    Rect canvasRect; // the visible part of the canvas, in canvas pixels
    double width = 0;
    double height = 0;
    double dx = 0;
    double dy = 0;
    friend bool operator==(const PreviewViewport&, const PreviewViewport&) = default;
};

class PreviewPanelModel {
public:
    PreviewPanelModel(CanvasViewModel& canvas, const AppSettings& settings);
    ~PreviewPanelModel();
    PreviewPanelModel(const PreviewPanelModel&) = delete;
    PreviewPanelModel& operator=(const PreviewPanelModel&) = delete;

    // ---- Live or on request ----------------------------------------------------
    bool usesLiveUpdates(int width, int height) const;
    // The Refresh button's tooltip; none while live (no button).
    std::optional<std::string> refreshTooltip(int width, int height) const;
    // Holds the demand while live, withdraws it otherwise.
    void syncReadbackDemand(bool live);
    void releaseReadbackDemand();
    bool holdsReadbackDemand() const { return demand_; }

    // ---- Zoom --------------------------------------------------------------------
    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();
    // The largest step that shows the whole canvas in the area (the
    // smallest step when none does); 1 for an empty canvas or area.
    static double fitZoom(Size area, int width, int height);
    static std::string zoomLabel(double zoom);
    static std::string speedLabel(double speed);

    // ---- Viewport indicator ------------------------------------------------------
    bool showViewport = true;
    // None when the whole canvas is in view, the canvas is empty or the
    // canvas zoom unusable. The view size falls back to 800 x 600.
    static std::optional<PreviewViewport> viewport(
        int width, int height, double previewZoom, double canvasZoom, Size canvasPan, Size canvasViewSize);
    std::optional<PreviewViewport> viewport(int width, int height) const;

    // ---- Dragging ----------------------------------------------------------------
    bool panLink = false;
    // The image's offset during a free drag.
    Size freeDragOffset() const { return freeOffset_; }
    // The drag's total translation so far.
    void dragChanged(Size translation);
    void dragEnded();

    // ---- Speed ---------------------------------------------------------------------
    double playbackSpeed() const;
    void setPlaybackSpeed(double speed);

private:
    CanvasViewModel& canvas_;
    const AppSettings& settings_;
    double zoom_ = 1;
    bool demand_ = false;
    Size freeOffset_;
    std::optional<Size> lastDrag_;
};

} // namespace ferno
