#pragma once

// Caption text for rendered pictures: one line of UTF-8 drawn with the
// system's sans-serif face (DejaVu Sans, found through fontconfig) by
// FreeType into an 8-bit coverage mask. Safe to call from any thread.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace ferno {

struct CaptionMask {
    int width = 0;
    int height = 0;
    // Row of the baseline within the mask: ascent in whole pixels.
    int baseline = 0;
    std::vector<std::uint8_t> coverage; // width x height, 0 to 255
};

struct CaptionMetrics {
    double ascent = 0; // above the baseline, positive
    double descent = 0; // below the baseline, positive
};

// Whether a face was found; without one nothing is drawn and the metrics
// are zero.
bool captionFontAvailable();
CaptionMetrics captionMetrics(double pixelSize);
// The text at that size, cut at its end with "…" so that it fits maxWidth
// pixels (nothing when even the ellipsis does not fit).
CaptionMask renderCaption(std::string_view utf8, double pixelSize, double maxWidth);

// The program's icon of that name as a coverage mask pixelSize high, its
// width in proportion. The interface installs the drawing of its icons
// (the renderer must be safe to call from any thread); without one, or for
// a name with no icon, the mask is empty. Masks are kept once drawn.
using CaptionSymbolRenderer = std::function<CaptionMask(std::string_view name, int pixelSize)>;
void installCaptionSymbolRenderer(CaptionSymbolRenderer renderer);
CaptionMask renderCaptionSymbol(std::string_view name, int pixelSize);

} // namespace ferno
