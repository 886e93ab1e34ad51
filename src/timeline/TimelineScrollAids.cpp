/*
 * Computes plain geometry from numbers alone, without touching a document or view.
 */
#include "timeline/TimelineScrollAids.h"

#include <algorithm>

namespace ferno {

// Active frame 1 with 3 before and 2 after, in 10 frames, gives 0...3: four columns from x 0.
OnionRangeBand onionRangeBand(int activeFrame, int totalFrames, int prevFrames, int nextFrames, double traceWidth)
{
    OnionRangeBand band;
    band.start = std::max(activeFrame - prevFrames, 0);
    band.end = std::min(activeFrame + nextFrames, totalFrames - 1);
    band.count = std::max(band.end - band.start + 1, 0);
    band.x = traceWidth * band.start;
    band.width = traceWidth * band.count;
    return band;
}

// Bar 104, fraction 0.5, visible 0.25: track 100, thumb 25 at 39.5.
HScrollThumb hScrollThumb(double barWidth, double fraction, double visibleFraction)
{
    HScrollThumb t;
    const double w = std::max(barWidth - 4, 0.0);
    t.trackWidth = w;
    t.thumbWidth = std::max(w * std::clamp(visibleFraction, 0.0, 1.0), hScrollMinimumThumb);
    // A bar narrower than the thumb keeps the thumb at its leading edge.
    t.thumbX = 2 + std::clamp(fraction, 0.0, 1.0) * std::max(w - t.thumbWidth, 0.0);
    return t;
}

} // namespace ferno
