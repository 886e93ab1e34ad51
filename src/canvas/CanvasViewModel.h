#pragma once

// The view state of one document's canvas: zoom and pan, the grid, guides
// and rulers, the tile-mode preview, onion skins, the timeline's display
// options, the checkerboard and outside colours, the composite image of the
// active frame and the effect bake cache.
//
// Main thread only. Zoom and pan change many times a second, so zoomLevel
// and panOffset are plain fields; views that only show them watch the
// display copies, which follow at most 30 times a second and never during
// a zoom gesture. Every other option is observed: `changed` is emitted
// with the property whenever its value really changes (adding or clearing
// guides always tells).

#include "base/Geometry.h"
#include "base/Scheduler.h"
#include "base/Signal.h"
#include "canvas/CanvasDisplayOptions.h"
#include "render/EffectBakeCache.h"
#include "canvas/input/ZoomGestureState.h"
#include "model/Artwork.h"
#include "platform/image/RgbaImage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ferno {

class AppSettings;

// Observed options: type, name, setter name, default.
#define FERNO_CANVAS_OPTIONS(X)                                                                                        \
    X(double, displayZoomLevel, DisplayZoomLevel, 1.0)                                                                 \
    X(Size, displayPanOffset, DisplayPanOffset, (Size {0, 0}))                                                         \
    X(bool, showGrid, ShowGrid, false)                                                                                 \
    X(int, gridSize, GridSize, 1)                                                                                      \
    X(int, gridRowSize, GridRowSize, 0) /* the grid's step down; 0: gridSize */                                        \
    X(bool, snapToGrid, SnapToGrid, false)                                                                             \
    X(DisplayColor, gridColor, GridColor, DisplayColor::white(0.5))                                                    \
    X(double, gridOpacity, GridOpacity, 0.5)                                                                           \
    X(bool, showTileGrid, ShowTileGrid, true)                                                                          \
    X(bool, cursorSnapToGrid, CursorSnapToGrid, false)                                                                 \
    X(std::vector<CanvasGuide>, guides, Guides, {})                                                                    \
    X(bool, showGuides, ShowGuides, true)                                                                              \
    X(bool, mirrorView, MirrorView, false)                                                                             \
    X(TileMode, tileMode, TileMode, TileMode::off)                                                                     \
    X(int, tileOpacity, TileOpacity, 255)                                                                              \
    X(int, tileRepeatLimit, TileRepeatLimit, 1)                                                                        \
    X(bool, isModalBlocking, IsModalBlocking, false)                                                                   \
    X(std::optional<Point>, zoomAnchorCanvas, ZoomAnchorCanvas, std::nullopt)                                          \
    X(std::optional<Point>, zoomAnchorView, ZoomAnchorView, std::nullopt)                                              \
    X(bool, compactTimeline, CompactTimeline, false)                                                                   \
    X(double, layerThumbnailSize, LayerThumbnailSize, 24.0)                                                            \
    X(std::string, durationDisplayMode, DurationDisplayMode, "number")                                                 \
    X(bool, continuousPlayback, ContinuousPlayback, true)                                                              \
    X(double, playbackSpeed, PlaybackSpeed, 1.0)                                                                       \
    X(bool, onionSkinning, OnionSkinning, false)                                                                       \
    X(int, onionPrevFrames, OnionPrevFrames, 2)                                                                        \
    X(int, onionNextFrames, OnionNextFrames, 2)                                                                        \
    X(OnionSkinType, onionType, OnionType, OnionSkinType::tint)                                                        \
    X(double, onionOpacityBase, OnionOpacityBase, 0.3)                                                                 \
    X(double, onionOpacityStep, OnionOpacityStep, 0.5)                                                                 \
    X(OnionSkinPosition, onionPosition, OnionPosition, OnionSkinPosition::behind)                                      \
    X(bool, onionCurrentLayerOnly, OnionCurrentLayerOnly, false)                                                       \
    X(bool, onionLoopLabel, OnionLoopLabel, false)                                                                     \
    X(DisplayColor, checkerboardLightColor, CheckerboardLightColor, DisplayColor::white(0.9))                          \
    X(DisplayColor, checkerboardDarkColor, CheckerboardDarkColor, DisplayColor::white(0.7))                            \
    X(DisplayColor, outsideBackgroundColor, OutsideBackgroundColor, DisplayColor::white(0.2))                          \
    X(bool, showRulers, ShowRulers, false)                                                                             \
    X(RulerUnit, rulerUnit, RulerUnit, RulerUnit::pixels)                                                              \
    X(DisplayColor, rulerColor, RulerColor, DisplayColor::white(0.3))

class CanvasViewModel {
public:
    enum class Property {
#define FERNO_CANVAS_OPTION_NAME(Type, name, Name, def) name,
        FERNO_CANVAS_OPTIONS(FERNO_CANVAS_OPTION_NAME)
#undef FERNO_CANVAS_OPTION_NAME
    };

    // The built-in snap levels, used when the setting gives none.
    static const std::vector<double>& builtInSnapLevels();
    static constexpr double displaySyncInterval = 0.03333333333333333;
    static constexpr double zoomGestureWindow = 0.15;

    // Reads the zoom levels, the zoom-animation switch (at each zoom) and the
    // checkerboard colours from the settings.
    CanvasViewModel(const AppSettings& settings, Scheduler& scheduler, ZoomGestureState& gesture);
    ~CanvasViewModel();
    CanvasViewModel(const CanvasViewModel&) = delete;
    CanvasViewModel& operator=(const CanvasViewModel&) = delete;

    // ---- Observed options ------------------------------------------------
#define FERNO_CANVAS_OPTION_ACCESSORS(Type, name, Name, def)                                                           \
    const Type& name() const { return name##_; }                                                                       \
    void set##Name(Type value)                                                                                         \
    {                                                                                                                  \
        if (value == name##_) return;                                                                                  \
        name##_ = std::move(value);                                                                                    \
        changed(Property::name);                                                                                       \
    }
    FERNO_CANVAS_OPTIONS(FERNO_CANVAS_OPTION_ACCESSORS)
#undef FERNO_CANVAS_OPTION_ACCESSORS

    // Appends the guide / empties the list; both always notify.
    void addGuide(CanvasGuide guide);
    void clearGuides();

    Signal<Property> changed;

    // Expires when the model goes: undo steps that write view options hold
    // it, so a step kept after its canvas went does nothing.
    std::weak_ptr<const void> lifetime() const { return lifetime_; }

    // ---- Plain fields ----------------------------------------------------
    double zoomLevel = 1.0;
    Size panOffset {0, 0};
    Size documentCanvasSize {0, 0};
    Size canvasViewSize {0, 0};
    // True while some preview wants the canvas's composites published;
    // written through the demand below.
    bool previewReadbackRequested = false;
    std::function<void()> onViewportChanged;
    std::function<void(bool)> onPreviewReadbackDemandChanged;
    // Set by a canvas that shows what the document does not hold yet (a
    // transform's floating piece): makes the composite image from the
    // canvas's own layers, less the reference layers, and says whether it did.
    std::function<bool()> compositeFromCanvas;
    // Each live preview holds one demand: the flag stays up until the last
    // is withdrawn, and the callback hears only the flag's flips.
    void addPreviewReadbackDemand();
    void removePreviewReadbackDemand();
    int previewReadbackDemandCount() const { return readbackDemands_; }
    // The main queue the model times its work on (previews throttle on it).
    Scheduler& scheduler() const { return scheduler_; }

    // ---- Zoom and pan ----------------------------------------------------
    const std::vector<double>& snapLevels();
    double minimumZoom() { return snapLevels().front(); }
    double maximumZoom() { return snapLevels().back(); }
    double nearestSnapLevel(double zoom);
    // Zoom to target, eased over the duration when the settings allow.
    void animateZoom(double target, double duration);
    // Clamped to the snap levels' range, over 0.2 s.
    void setZoomAnimated(double zoom);
    // One step of a magnify gesture; point in the canvas view's coordinates.
    void zoomAtPoint(double magnification, Point point);
    void stopZoomAnimation();
    bool isZoomAnimating() const { return animationTask_ != 0; }
    // Throttled copy of zoom and pan into the display copies.
    void syncDisplayState();
    // Immediate copy.
    void flushDisplayState();

    // ---- Composite image of the active frame -------------------------------
    // The active frame as previews show it (no reference layers), with the
    // effects baked through this model's cache. A canvas without pixels
    // keeps the last image and tells nothing. Flat bytes only: previews read
    // it whole, and a picture handed over 30 times a second must cost one copy.
    void updateCompositeImage(const Artwork& artwork);
    const std::shared_ptr<const RgbaImage>& compositeImage() const { return compositeImage_; }
    // Also installed by the canvas when it reads its own composite back.
    void setCompositeImage(std::shared_ptr<const RgbaImage> image);
    // The image of now found no memory: none is held, and previews say why.
    void setCompositeImageWithoutMemory();
    bool compositeImageLacksMemory() const { return compositeImageLacksMemory_; }
    Signal<const std::shared_ptr<const RgbaImage>&> compositeImageChanged;
    EffectBakeCache& effectBufferCache() { return bakes_; }
    // Dropped when the active frame changes and on document-wide changes.
    void invalidateImageCaches() { bakes_.clear(); }

private:
    void advanceZoomAnimation();
    void clearAnchors();

    const AppSettings& settings_;
    Scheduler& scheduler_;
    ZoomGestureState& gesture_;
    std::optional<std::vector<double>> cachedSnapLevels_;
    double zoomAnimationStart_ = 1.0;
    double zoomAnimationTarget_ = 1.0;
    double zoomAnimationStartTime_ = 0;
    double zoomAnimationDuration_ = 0.15;
    Scheduler::TaskId animationTask_ = 0;
    double lastDisplaySyncTime_ = 0;
    bool haveSynced_ = false;
    std::shared_ptr<const RgbaImage> compositeImage_;
    bool compositeImageLacksMemory_ = false;
    int readbackDemands_ = 0;
    EffectBakeCache bakes_;
    std::shared_ptr<const int> lifetime_ = std::make_shared<const int>(0);

#define FERNO_CANVAS_OPTION_FIELD(Type, name, Name, def) Type name##_ = def;
    FERNO_CANVAS_OPTIONS(FERNO_CANVAS_OPTION_FIELD)
#undef FERNO_CANVAS_OPTION_FIELD
};

} // namespace ferno
