/*
 * Keeps the preview's own zoom and drag state and works out from the canvas view model what the
 * panel draws over the image. Size and settings decide whether the preview is live, and the caller
 * passes that answer to syncReadbackDemand, which keeps the canvas's demand in step. The viewport
 * rectangle is computed by a static function from plain numbers, and a member overload feeds it
 * the canvas's current display state. A linked drag goes the other way and writes the canvas's
 * pan.
 */
#include "panels/preview/PreviewPanelModel.h"

#include "base/DecimalText.h"
#include "canvas/CanvasViewModel.h"
#include "settings/AppSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ferno {

namespace {

constexpr double fallbackViewWidth = 800;
constexpr double fallbackViewHeight = 600;

} // namespace

PreviewPanelModel::PreviewPanelModel(CanvasViewModel& canvas, const AppSettings& settings)
    : canvas_(canvas)
    , settings_(settings)
{
}

// The canvas must outlive this model, since a demand still held is withdrawn through the reference
// here.
PreviewPanelModel::~PreviewPanelModel() { releaseReadbackDemand(); }

// ---- Live or on request ------------------------------------------------------------

bool PreviewPanelModel::usesLiveUpdates(int width, int height) const
{
    // The factors are widened before multiplying so that large sizes don't overflow int. The limit
    // itself is excluded: 1000 x 1000 is not live, 1000 x 999 is.
    return settings_.livePreviewPanelUpdates()
        && (long long)std::max(width, 0) * (long long)std::max(height, 0) < previewPanel::liveUpdatePixelLimit;
}

std::optional<std::string> PreviewPanelModel::refreshTooltip(int width, int height) const
{
    if (usesLiveUpdates(width, height)) return std::nullopt;
    // Size is tested first, so a canvas that is too large gives that reason even when the setting
    // is off as well.
    if ((long long)std::max(width, 0) * (long long)std::max(height, 0) >= previewPanel::liveUpdatePixelLimit)
        return "Refresh preview (canvas too large for live updates)";
    return "Refresh preview (live updates disabled in settings)";
}

void PreviewPanelModel::syncReadbackDemand(bool live)
{
    // Repeated calls with the same state stop here, which pairs each add on the canvas with one
    // remove.
    if (live == demand_) return;
    demand_ = live;
    if (live)
        canvas_.addPreviewReadbackDemand();
    else
        canvas_.removePreviewReadbackDemand();
}

void PreviewPanelModel::releaseReadbackDemand() { syncReadbackDemand(false); }

// ---- Zoom ----------------------------------------------------------------------------

void PreviewPanelModel::setZoom(double zoom)
{
    // Written as a negated comparison so that NaN is refused too. A value between the steps is
    // accepted.
    if (!(zoom > 0) || !std::isfinite(zoom)) return;
    zoom_ = zoom;
}

void PreviewPanelModel::zoomIn()
{
    // The 0.001 margin stops a zoom a hair below a step from counting as a move to that step. From
    // 3, zooming in gives 4 and zooming out gives 2.
    for (double step : previewPanel::zoomSteps)
        if (step > zoom_ + 0.001) {
            zoom_ = step;
            return;
        }
    zoom_ = previewPanel::zoomSteps.back();
}

void PreviewPanelModel::zoomOut()
{
    for (auto it = previewPanel::zoomSteps.rbegin(); it != previewPanel::zoomSteps.rend(); ++it)
        if (*it < zoom_ - 0.001) {
            zoom_ = *it;
            return;
        }
    zoom_ = previewPanel::zoomSteps.front();
}

double PreviewPanelModel::fitZoom(Size area, int width, int height)
{
    if (width < 1 || height < 1 || !(area.width > 0) || !(area.height > 0)) return 1.0;
    // The tighter side decides: a 300 x 300 area and a 100 x 200 canvas give min(3, 1.5) = 1.5, so
    // step 1 is chosen.
    const double f = std::min(area.width / width, area.height / height);
    // The largest step that still shows the whole picture: a nearer but
    // larger step would crop it.
    double chosen = previewPanel::zoomSteps.front();
    for (double step : previewPanel::zoomSteps)
        if (step <= f) chosen = step;
    return chosen;
}

std::string PreviewPanelModel::zoomLabel(double zoom)
{
    const double p = zoom * 100;
    if (!std::isfinite(p)) return "0%";
    // Below 10 percent the number is rounded, from there on it is cut: 0.096 reads "10%" and 0.125
    // reads "12%".
    if (p < 10) return decimalText((std::int64_t)std::nearbyint(p)) + "%";
    return decimalText((std::int64_t)std::trunc(p)) + "%";
}

std::string PreviewPanelModel::speedLabel(double speed)
{
    // Whole speeds print without a fraction, and the 1e15 bound keeps the cast within 64 bits. The
    // two bytes appended are the UTF-8 multiplication sign.
    if (std::isfinite(speed) && speed == std::trunc(speed) && std::abs(speed) < 1e15)
        return decimalText((std::int64_t)speed) + "\xC3\x97";
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, speed, std::chars_format::general, 6).ptr;
    return std::string(buffer, end) + "\xC3\x97";
}

// ---- Viewport indicator --------------------------------------------------------------

std::optional<PreviewViewport> PreviewPanelModel::viewport(
    int width, int height, double previewZoom, double canvasZoom, Size pan, Size view)
{
    if (width < 1 || height < 1 || !(canvasZoom > 0) || !std::isfinite(canvasZoom) || !(previewZoom > 0)) return {};
    const double vw = view.width > 0 ? view.width : fallbackViewWidth;
    const double vh = view.height > 0 ? view.height : fallbackViewHeight;
    const double W = width, H = height;
    const double visibleW = vw / canvasZoom, visibleH = vh / canvasZoom;
    // The canvas is centred in the view at pan 0, and a positive pan moves it right, so the
    // visible part starts further left. A 100 pixel wide canvas at zoom 16 in an 800 point view
    // shows 50 pixels from x = 25; a pan of 160 makes that 15. At preview zoom 2, dx is then (40 -
    // 50) x 2 = -20.
    const double x = W / 2 - pan.width / canvasZoom - visibleW / 2;
    const double y = H / 2 - pan.height / canvasZoom - visibleH / 2;
    const double left = std::max(x, 0.0), top = std::max(y, 0.0);
    const double right = std::min(x + visibleW, W), bottom = std::min(y + visibleH, H);
    const double rw = std::max(right - left, 0.0), rh = std::max(bottom - top, 0.0);
    // A view that misses less than a pixel in each direction counts as showing everything.
    if (rw >= W - 1 && rh >= H - 1) return {};
    PreviewViewport v;
    v.canvasRect = Rect {{left, top}, {rw, rh}};
    v.width = rw * previewZoom;
    v.height = rh * previewZoom;
    // An empty intersection keeps its position only to be dimmed whole.
    v.dx = rw > 0 && rh > 0 ? (left + rw / 2 - W / 2) * previewZoom : 0;
    v.dy = rw > 0 && rh > 0 ? (top + rh / 2 - H / 2) * previewZoom : 0;
    return v;
}

std::optional<PreviewViewport> PreviewPanelModel::viewport(int width, int height) const
{
    return viewport(width, height, zoom_, canvas_.displayZoomLevel(), canvas_.displayPanOffset(), canvas_.canvasViewSize);
}

// ---- Dragging ------------------------------------------------------------------------

void PreviewPanelModel::dragChanged(Size translation)
{
    if (!panLink) {
        freeOffset_ = translation;
        return;
    }
    // The translation is a running total, so only the part since the previous call is applied. The
    // pan moves against the drag, scaled from preview to canvas zoom: at canvas zoom 8 and preview
    // zoom 2, 10 points move the pan by -40.
    const Size last = lastDrag_.value_or(Size {0, 0});
    const double s = zoom_ > 0 ? canvas_.zoomLevel / zoom_ : 1;
    canvas_.panOffset.width -= s * (translation.width - last.width);
    canvas_.panOffset.height -= s * (translation.height - last.height);
    canvas_.syncDisplayState();
    if (canvas_.onViewportChanged) canvas_.onViewportChanged();
    lastDrag_ = translation;
}

void PreviewPanelModel::dragEnded()
{
    // Without this reset the next drag would measure its first change from the old drag's total.
    lastDrag_.reset();
    freeOffset_ = Size {0, 0};
}

// ---- Speed -----------------------------------------------------------------------------

double PreviewPanelModel::playbackSpeed() const { return canvas_.playbackSpeed(); }

void PreviewPanelModel::setPlaybackSpeed(double speed) { canvas_.setPlaybackSpeed(speed); }

} // namespace ferno
