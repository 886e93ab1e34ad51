/*
 * Picks the blend mode at run time and hands over to templates compiled for that one mode.
 * blendPixel and blendRow clamp the opacity, then dispatch switches once on the mode and calls
 * PixelOp or RowOp, which forward to the compositing code in blend_detail. Within a row the switch
 * is therefore not repeated for each pixel.
 */
#include "effects/BlendFormulas.h"

namespace ferno {

namespace {

// Op is a class template over the mode with a static run. A new BlendMode needs a case here, or it
// composites as normal.
template <template <BlendMode> class Op, typename... Args>
void dispatch(BlendMode mode, Args... args)
{
    switch (mode) {
    case BlendMode::normal: return Op<BlendMode::normal>::run(args...);
    case BlendMode::multiply: return Op<BlendMode::multiply>::run(args...);
    case BlendMode::screen: return Op<BlendMode::screen>::run(args...);
    case BlendMode::overlay: return Op<BlendMode::overlay>::run(args...);
    case BlendMode::add: return Op<BlendMode::add>::run(args...);
    case BlendMode::subtract: return Op<BlendMode::subtract>::run(args...);
    case BlendMode::darken: return Op<BlendMode::darken>::run(args...);
    case BlendMode::lighten: return Op<BlendMode::lighten>::run(args...);
    case BlendMode::colorDodge: return Op<BlendMode::colorDodge>::run(args...);
    case BlendMode::colorBurn: return Op<BlendMode::colorBurn>::run(args...);
    case BlendMode::difference: return Op<BlendMode::difference>::run(args...);
    case BlendMode::exclusion: return Op<BlendMode::exclusion>::run(args...);
    }
    Op<BlendMode::normal>::run(args...);
}

template <BlendMode M> struct PixelOp {
    static void run(const std::uint8_t* top, std::uint8_t* base, double opacity)
    {
        blend_detail::compositePixel<M>(top, base, opacity);
    }
};

template <BlendMode M> struct RowOp {
    static void run(const std::uint8_t* top, std::uint8_t* base, std::size_t count, double opacity)
    {
        blend_detail::compositeRow<M>(top, base, count, opacity);
    }
};

} // namespace

void blendPixel(BlendMode mode, const std::uint8_t* top, std::uint8_t* base, double opacity)
{
    dispatch<PixelOp>(mode, top, base, blend_detail::clampedOpacity(opacity));
}

void blendRow(BlendMode mode, const std::uint8_t* top, std::uint8_t* base, std::size_t count, double opacity)
{
    const double o = blend_detail::clampedOpacity(opacity);
    // NaN and negative opacities have been clamped to 0, so they leave the base row untouched as
    // well.
    if (o == 0.0 || count == 0) return;
    dispatch<RowOp>(mode, top, base, count, o);
}

} // namespace ferno
