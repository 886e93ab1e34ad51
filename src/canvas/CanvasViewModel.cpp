/*
 * Runs the zoom, pan and composite image of one canvas. A zoom either jumps or is stepped by a
 * repeating scheduler task, and both ways rewrite panOffset from the two anchors when these are
 * set. Each step marks the shared gesture state, which holds back the throttled display copies
 * until a flush at the end. Composite images are built here or handed in, and both routes end in
 * the same signal.
 */
#include "canvas/CanvasViewModel.h"

#include "render/Compositor.h"
#include "render/PictureMemory.h"
#include "settings/AppSettings.h"

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

// A checkerboard colour from its hex setting; the setting's alpha is not used.
DisplayColor checkerColor(const std::string& hex, double fallbackWhite)
{
    const auto c = PixelColor::fromHex(hex);
    // Text that does not parse as a colour gives an opaque grey of the fallback level.
    if (!c) return DisplayColor::white(fallbackWhite);
    return {c->r / 255.0, c->g / 255.0, c->b / 255.0, 1.0};
}

} // namespace

const std::vector<double>& CanvasViewModel::builtInSnapLevels()
{
    static const std::vector<double> levels {0.083333, 0.16667, 0.3333, 0.5, 0.66667, 1, 2, 4, 8, 16, 32, 64, 128};
    return levels;
}

CanvasViewModel::CanvasViewModel(const AppSettings& settings, Scheduler& scheduler, ZoomGestureState& gesture)
    : settings_(settings), scheduler_(scheduler), gesture_(gesture)
{
    // The fields are written directly, not through the setters, so construction emits no change
    // signal.
    checkerboardLightColor_ = checkerColor(settings.checkerboardLightColorHex(), 0.9);
    checkerboardDarkColor_ = checkerColor(settings.checkerboardDarkColorHex(), 0.7);
}

CanvasViewModel::~CanvasViewModel()
{
    // The task's callback captures this, so it must not outlive the model.
    if (animationTask_) scheduler_.cancel(animationTask_);
}

void CanvasViewModel::addGuide(CanvasGuide guide)
{
    guides_.push_back(std::move(guide));
    changed(Property::guides);
}

void CanvasViewModel::clearGuides()
{
    guides_.clear();
    changed(Property::guides);
}

const std::vector<double>& CanvasViewModel::snapLevels()
{
    // The setting is read at the first use and the list is then kept for the model's life. An
    // empty setting falls back to the built-in levels, so front() and back() always have an
    // element to return.
    if (!cachedSnapLevels_) {
        auto levels = settings_.canvasZoomLevels();
        cachedSnapLevels_ = levels.empty() ? builtInSnapLevels() : std::move(levels);
    }
    return *cachedSnapLevels_;
}

double CanvasViewModel::nearestSnapLevel(double zoom)
{
    const auto& levels = snapLevels();
    double best = levels.front();
    // The strict comparison keeps the earlier level on a tie: with the built-in levels, a zoom of
    // 3 lies 1 away from both 2 and 4 and gives 2.
    for (double level : levels)
        if (std::fabs(zoom - level) < std::fabs(zoom - best)) best = level;
    return best;
}

void CanvasViewModel::setZoomAnimated(double zoom)
{
    // The limits are the first and last snap levels, so the clamp relies on a list in ascending
    // order.
    const double z = std::max(minimumZoom(), std::min(zoom, maximumZoom()));
    animateZoom(z, 0.2);
}

void CanvasViewModel::animateZoom(double target, double duration)
{
    // Stop a running animation but keep the anchors: callers set them just
    // before asking for the zoom, and clearing them here would lose them.
    if (animationTask_) {
        scheduler_.cancel(animationTask_);
        animationTask_ = 0;
    }
    zoomAnimationTarget_ = target;
    zoomAnimationDuration_ = duration;
    // A target within 0.001 of the present zoom is applied at once, as is every zoom when the
    // setting turns animation off.
    if (settings_.zoomAnimationEnabled() && !(std::fabs(zoomLevel - target) < 0.001)) {
        zoomAnimationStart_ = zoomLevel;
        zoomAnimationStartTime_ = scheduler_.clock().now();
        animationTask_ = scheduler_.every(1.0 / 60.0, [this] { advanceZoomAnimation(); });
        return;
    }
    gesture_.markZooming(zoomGestureWindow);
    zoomLevel = target;
    // Keeps the canvas anchor under the view anchor: with view x 100, canvas x 20 and target 4,
    // the pan becomes 100 - 20 * 4 = 20. This has to happen before the anchors are cleared.
    if (zoomAnchorCanvas_ && zoomAnchorView_)
        panOffset = {zoomAnchorView_->x - zoomAnchorCanvas_->x * target,
            zoomAnchorView_->y - zoomAnchorCanvas_->y * target};
    clearAnchors();
    flushDisplayState();
    if (onViewportChanged) onViewportChanged();
}

void CanvasViewModel::advanceZoomAnimation()
{
    gesture_.markZooming(zoomGestureWindow);
    double t = (scheduler_.clock().now() - zoomAnimationStartTime_) / zoomAnimationDuration_;
    if (!(t < 1.0)) t = 1.0; // a zero duration (or NaN) ends at once
    // Cubic ease-out, applied to the logarithm of the zoom so that equal steps are equal ratios.
    // From 1 to 4 at t = 0.5, e is 0.875 and the zoom is 2^1.75, about 3.36. The 0.001 floor below
    // keeps log2 away from zero and negative values.
    const double e = 1.0 - (1.0 - t) * (1.0 - t) * (1.0 - t);
    const double a = std::log2(std::max(zoomAnimationStart_, 0.001));
    const double b = std::log2(std::max(zoomAnimationTarget_, 0.001));
    zoomLevel = std::exp2(a + e * (b - a));
    if (zoomAnchorCanvas_ && zoomAnchorView_)
        panOffset = {zoomAnchorView_->x - zoomAnchorCanvas_->x * zoomLevel,
            zoomAnchorView_->y - zoomAnchorCanvas_->y * zoomLevel};
    if (t >= 1.0) {
        // Set exactly, since the trip through log2 and exp2 can leave a rounding error.
        zoomLevel = zoomAnimationTarget_;
        stopZoomAnimation();
        // A flush and not a sync: the gesture was marked at the top of this step, and a sync could
        // be held back, leaving the display copies on an old zoom.
        flushDisplayState();
    } else {
        syncDisplayState();
    }
    if (onViewportChanged) onViewportChanged();
}

void CanvasViewModel::stopZoomAnimation()
{
    if (animationTask_) {
        scheduler_.cancel(animationTask_);
        animationTask_ = 0;
    }
    clearAnchors();
}

void CanvasViewModel::clearAnchors()
{
    setZoomAnchorCanvas(std::nullopt);
    setZoomAnchorView(std::nullopt);
}

void CanvasViewModel::zoomAtPoint(double magnification, Point point)
{
    // A running animation would overwrite this zoom at its next tick.
    stopZoomAnimation();
    gesture_.markZooming(zoomGestureWindow);
    // The pan is measured from the view's centre. In a view 800 wide, point x 500 gives v 100;
    // with pan 20 and zoom 2 the canvas x is 40. A magnification of 0.5 makes the zoom 3 and the
    // pan 100 - 40 * 3 = -20, so the same canvas spot stays under the point.
    const Point v {point.x - canvasViewSize.width * 0.5, point.y - canvasViewSize.height * 0.5};
    const Point c {(v.x - panOffset.width) / zoomLevel, (v.y - panOffset.height) / zoomLevel};
    double z = (magnification + 1.0) * zoomLevel;
    z = std::min(z, maximumZoom());
    z = std::max(minimumZoom(), z);
    zoomLevel = z;
    panOffset = {v.x - c.x * z, v.y - c.y * z};
    syncDisplayState();
    if (onViewportChanged) onViewportChanged();
}

void CanvasViewModel::syncDisplayState()
{
    // A copy skipped here or by the interval below is not queued; the display values wait for a
    // later sync or a flush.
    if (gesture_.isZooming()) return;
    const double now = scheduler_.clock().now();
    // haveSynced_ lets the first copy through whatever the clock reads, as the stored time starts
    // at 0.
    if (haveSynced_ && now - lastDisplaySyncTime_ < displaySyncInterval) return;
    haveSynced_ = true;
    lastDisplaySyncTime_ = now;
    setDisplayZoomLevel(zoomLevel);
    setDisplayPanOffset(panOffset);
}

void CanvasViewModel::flushDisplayState()
{
    setDisplayZoomLevel(zoomLevel);
    setDisplayPanOffset(panOffset);
}

void CanvasViewModel::updateCompositeImage(const Artwork& artwork)
{
    if (artwork.width < 1 || artwork.height < 1) return;
    auto image = std::make_shared<RgbaImage>();
    image->width = artwork.width;
    image->height = artwork.height;
    // The image of before is let go first: the new one may need its memory.
    compositeImage_.reset();
    const bool made = withinPictureMemory([&] {
        image->pixels = compositeFrame(artwork, artwork.activeFrameIndex, {}, &bakes_);
        // Gives the buffer exactly the size its width and height promise, inside the guarded call
        // because growing it may allocate.
        image->pixels.resize(image->rowBytes() * std::size_t(image->height));
    });
    if (!made) {
        setCompositeImageWithoutMemory();
        return;
    }
    setCompositeImage(std::move(image));
}

void CanvasViewModel::setCompositeImage(std::shared_ptr<const RgbaImage> image)
{
    compositeImage_ = std::move(image);
    // Image and flag are both settled before the signal, so listeners read a matching pair.
    compositeImageLacksMemory_ = false;
    compositeImageChanged(compositeImage_);
}

void CanvasViewModel::setCompositeImageWithoutMemory()
{
    compositeImage_.reset();
    compositeImageLacksMemory_ = true;
    compositeImageChanged(compositeImage_);
}

void CanvasViewModel::addPreviewReadbackDemand()
{
    // Only the step from 0 to 1 raises the flag, and it is up before the callback runs.
    if (++readbackDemands_ != 1) return;
    previewReadbackRequested = true;
    if (onPreviewReadbackDemandChanged) onPreviewReadbackDemandChanged(true);
}

void CanvasViewModel::removePreviewReadbackDemand()
{
    // A removal without a demand is ignored, so the count cannot fall below zero and swallow a
    // later demand.
    if (readbackDemands_ == 0 || --readbackDemands_ != 0) return;
    previewReadbackRequested = false;
    if (onPreviewReadbackDemandChanged) onPreviewReadbackDemandChanged(false);
}

} // namespace ferno
