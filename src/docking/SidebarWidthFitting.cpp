/*
 * Squeezes the two sidebar widths into a row and holds them still through a live resize.
 * fitSidebarWidths is the pure calculation; SidebarWidthFitter runs it for a layout and schedules
 * the result to become the frozen pair, which it returns unchanged while a live resize runs. The
 * scheduler and the LiveResizeState are held by reference and must outlive the fitter.
 */
#include "docking/SidebarWidthFitting.h"

#include "docking/LiveResizeState.h"

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

constexpr double toolStripReserve = 69; // 68-point strip and its divider
constexpr double canvasMinimum = 360;
constexpr double squeezedCanvasMinimum = 180;
constexpr double comfortableThreshold = 160;
constexpr double sidebarMinimum = 80;

double usableWidth(double width)
{
    return std::isfinite(width) && width > 0 ? width : 0;
}

} // namespace

SidebarWidths fitSidebarWidths(bool showTools, double rowWidth, double left, double right)
{
    const double L = usableWidth(left);
    const double R = usableWidth(right);
    if (!std::isfinite(rowWidth) || rowWidth <= 0) return {L, R};
    const double S = L + R;
    // Returns before the shares below divide by S.
    if (S == 0) return {0, 0};

    const double reserve = showTools ? toolStripReserve : 0;
    const double dividers = (L > 0 ? 1 : 0) + (R > 0 ? 1 : 0);
    // Room for both sidebars with the canvas at 360: a 1000-point row with tools and two sidebars
    // leaves 1000 - 69 - 360 - 2 = 569.
    const double A = rowWidth - reserve - canvasMinimum - dividers;
    if (S <= A) return {L, R};

    // Shares follow the set widths: 300 and 500 give 0.375 and 0.625, so an A of 400 splits into
    // 150 and 250.
    const double fL = L / S;
    const double fR = R / S;
    if (A >= comfortableThreshold) return {std::max(fL * A, sidebarMinimum), std::max(fR * A, sidebarMinimum)};

    const double B = rowWidth - reserve - squeezedCanvasMinimum - dividers;
    if (B < 0) return {0, 0};
    // Capping each floor at half of B keeps the two floors together within B.
    const double mL = L > 0 ? std::min(B * 0.5, sidebarMinimum) : 0;
    const double mR = R > 0 ? std::min(B * 0.5, sidebarMinimum) : 0;
    return {std::max(fL * B, mL), std::max(fR * B, mR)};
}

SidebarWidthFitter::SidebarWidthFitter(Scheduler& scheduler, const LiveResizeState& liveResize)
    : scheduler_(scheduler)
    , liveResize_(liveResize)
{
}

SidebarWidthFitter::~SidebarWidthFitter()
{
    if (store_) scheduler_.cancel(*store_);
}

SidebarWidths SidebarWidthFitter::fittedSidebarWidths(const Input& input)
{
    // Until a first pair has been stored there is nothing to hold, so even a live resize
    // calculates.
    if (liveResize_.isLiveResizing() && frozen_) return *frozen_;

    const double left = input.leftHasGroups ? input.leftSidebarWidth : 0;
    const double right = input.rightHasGroups ? input.rightSidebarWidth : 0;
    const SidebarWidths fitted = fitSidebarWidths(input.showTools, input.rowWidth, left, right);

    // Only the latest layout's pair matters: one pending store at a time.
    // A timer rather than a post, so the store can be cancelled with us.
    if (store_) scheduler_.cancel(*store_);
    store_ = scheduler_.after(0, [this, fitted] {
        store_.reset();
        // Checked again here because a live resize may have begun after the task was scheduled.
        if (!liveResize_.isLiveResizing()) frozen_ = fitted;
    });
    return fitted;
}

} // namespace ferno
