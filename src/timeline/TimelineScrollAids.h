#pragma once

// The geometry of two small views of the timeline: the band in the frame
// header that marks the onion-skinned frames, and the thin horizontal
// scroll indicator under the grid.

namespace ferno {

// The band over frames start...end (active - prev ... active + next, held
// to the frames): count columns wide, 26 points high, shifted right by
// start columns. A document without frames gives count 0 (nothing drawn).
struct OnionRangeBand {
    int start = 0;
    int end = -1;
    int count = 0;
    double x = 0;
    double width = 0;
    double height = 26;
    friend bool operator==(const OnionRangeBand&, const OnionRangeBand&) = default;
};
OnionRangeBand onionRangeBand(int activeFrame, int totalFrames, int prevFrames, int nextFrames, double traceWidth);

// The scroll indicator in a bar of the given width: track inset 2 points on
// each side (w wide), thumb at least 20 points wide at fraction x (w - thumb).
struct HScrollThumb {
    double trackX = 2;
    double trackWidth = 0;
    double thumbX = 2; // from the bar's left edge
    double thumbWidth = 0;
    friend bool operator==(const HScrollThumb&, const HScrollThumb&) = default;
};
inline constexpr double hScrollMinimumThumb = 20;
HScrollThumb hScrollThumb(double barWidth, double fraction, double visibleFraction);

} // namespace ferno
