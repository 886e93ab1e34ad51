#pragma once

// The compositor's inner loops: runs of layer pixels laid over the picture
// of the layers below, giving exactly the bytes of the blend formulas of
// the effects engine (effects/BlendFormulas.h, blend_detail::compositePixel),
// so a blend mode, an opacity and a mask mean the same on the canvas, in
// the preview and in every export.
//
// The shared formula is written in doubles for clarity and costs some
// fifty operations a pixel. Here pixels go sixteen, eight or four at once
// (as the processor allows) in single precision, with a proven bound on how
// far that result can lie from the formula's; a channel whose value lands
// within that bound of a rounding edge (about one pixel in a hundred, far
// fewer in the normal mode) is settled by the formula itself once the run's
// lanes are done, so the bytes never differ. The bounds are argued in
// LayerBlend.cpp and tests hold every mode to the formula over every alpha
// pair, and the normal mode over every alpha pair and colour difference.
//
// The mode is chosen once per run, never per pixel; nothing allocates and
// there is no per-call setup.

#include "model/BlendMode.h"

#include <cstddef>
#include <cstdint>

namespace ferno::layerblend {

// A layer's opacity, clamped by the caller to (0, 1].
struct LayerOpacity {
    explicit LayerOpacity(double opacity)
        : opacity(opacity)
    {
    }
    double opacity;
};

// Lays n layer pixels s over n backdrop pixels d (straight-alpha RGBA) in
// place. coverage may be null (fully covered); otherwise each pixel's
// opacity is scaled by its coverage byte / 255 (a mask's alpha).
void blendRun(BlendMode mode, const std::uint8_t* s, const std::uint8_t* coverage, std::uint8_t* d, int n,
    const LayerOpacity& opacity);

// A run's layer pixels where they lie in the layer's tiles: pixel i of the
// run is pixel (first + i) % tiledRowPixels of the tile row
// rows[(first + i) / tiledRowPixels], each row holding tiledRowPixels
// pixels (an empty tile's row, zeros). A stroke's span across tile edges is
// read in place, gathered into one run by the lanes themselves.
constexpr int tiledRowPixels = 64;

struct TiledRow {
    const std::uint8_t* const* rows;
    int first;
};

void blendRun(BlendMode mode, const TiledRow& s, const std::uint8_t* coverage, std::uint8_t* d, int n,
    const LayerOpacity& opacity);

// count such runs of n pixels, fully covered: rows[r] over the n pixels at
// d + r * stride. One call for a layer's rows of a small region, so the
// lanes set up once.
void blendRows(BlendMode mode, const TiledRow* rows, int count, std::uint8_t* d, std::ptrdiff_t stride, int n,
    const LayerOpacity& opacity);

// The instruction sets the lanes are built for; blendRun above takes the
// widest the machine has. Named so tests can hold each one to the formula.
enum class LaneSet { baseline, avx2, avx512 };

bool laneSetAvailable(LaneSet set);

// The set blendRun, blendRows and the tiled blendRun take now: the widest
// the machine has, or AVX2 in place of AVX-512 while the wide lanes are
// not allowed.
LaneSet runLaneSet();
// Lets tests and benchmarks run the AVX2 lanes on a machine with AVX-512,
// as processors without it do; returns the previous setting.
bool allowWideBlendLanes(bool allowed);

// allowWideBlendLanes for as long as it lives, the setting before restored.
class WideBlendLanesScope {
public:
    explicit WideBlendLanesScope(bool allowed)
        : previous_(allowWideBlendLanes(allowed))
    {
    }
    ~WideBlendLanesScope() { allowWideBlendLanes(previous_); }
    WideBlendLanesScope(const WideBlendLanesScope&) = delete;
    WideBlendLanesScope& operator=(const WideBlendLanesScope&) = delete;

private:
    bool previous_;
};

// blendRun through the given set (the baseline where the machine lacks it).
void blendRun(LaneSet set, BlendMode mode, const std::uint8_t* s, const std::uint8_t* coverage, std::uint8_t* d, int n,
    const LayerOpacity& opacity);

} // namespace ferno::layerblend
