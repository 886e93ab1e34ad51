/*
 * Computes zoom targets for the view tools and hands them to the canvas's animated zoom. The
 * functions keep no state of their own: they read the view and artwork sizes from the canvas they
 * are given and return early when it is null.
 */
#include "canvas/ViewToolActions.h"

#include "canvas/CanvasViewModel.h"
#include "tools/ModifierFlags.h"

#include <algorithm>
#include <cmath>

namespace ferno::viewTools {

namespace {

bool hasWidths(const CanvasViewModel& canvas)
{
    // The artwork's sides are the divisors in fit and fill, so a zero must be stopped here.
    return canvas.canvasViewSize.width > 0 && canvas.documentCanvasSize.width > 0
        && canvas.documentCanvasSize.height > 0;
}

} // namespace

std::string effectiveZoomMode(const std::string& zoomMode, std::uint64_t modifierFlags)
{
    return (modifierFlags & ModifierFlags::option) ? std::string("Out") : zoomMode;
}

double zoomPercent(const CanvasViewModel* canvas)
{
    if (!canvas) return 100;
    const double percent = std::round(canvas->displayZoomLevel() * 100);
    return std::isfinite(percent) ? percent : 100;
}

void setZoomPercent(CanvasViewModel* canvas, double percent)
{
    if (!canvas || !std::isfinite(percent)) return;
    canvas->setZoomAnimated(percent / 100);
}

void actualSize(CanvasViewModel* canvas)
{
    if (canvas) canvas->setZoomAnimated(1.0);
}

void fit(CanvasViewModel* canvas)
{
    if (!canvas || !hasWidths(*canvas)) return;
    const Size view = canvas->canvasViewSize;
    const Size art = canvas->documentCanvasSize;
    // The smaller ratio lets both sides fit. A view of 880 x 480 and artwork of 400 x 400 give 800
    // / 400 = 2 and 400 / 400 = 1, so the zoom is 1.
    canvas->setZoomAnimated(std::min((view.width - fitMargin) / art.width, (view.height - fitMargin) / art.height));
}

void fill(CanvasViewModel* canvas)
{
    if (!canvas || !hasWidths(*canvas)) return;
    const Size view = canvas->canvasViewSize;
    const Size art = canvas->documentCanvasSize;
    // The larger ratio covers the view: the same sizes give 2.2 and 1.2, so the zoom is 2.2 and
    // the artwork overflows vertically.
    canvas->setZoomAnimated(std::max(view.width / art.width, view.height / art.height));
}

void recenter(CanvasViewModel* canvas)
{
    if (!canvas) return;
    canvas->panOffset = Size {0, 0};
    canvas->flushDisplayState();
    if (canvas->onViewportChanged) canvas->onViewportChanged();
    canvas->setZoomAnimated(1.0);
}

} // namespace ferno::viewTools
