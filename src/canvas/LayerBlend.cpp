#include "canvas/LayerBlend.h"

namespace ferno::layerblend {

namespace {

template <BlendMode M>
void run(const std::uint8_t* s, const std::uint8_t* coverage, std::uint8_t* d, int n, double opacity)
{
    if (coverage)
        blendCoveredRun<M>(s, coverage, d, n, opacity);
    else
        blendRun<M>(s, d, n, opacity);
}

} // namespace

void blendRun(
    BlendMode mode, const std::uint8_t* s, const std::uint8_t* coverage, std::uint8_t* d, int n, double opacity)
{
    if (n <= 0 || !(opacity > 0.0)) return;
    switch (mode) {
    case BlendMode::normal: return run<BlendMode::normal>(s, coverage, d, n, opacity);
    case BlendMode::multiply: return run<BlendMode::multiply>(s, coverage, d, n, opacity);
    case BlendMode::screen: return run<BlendMode::screen>(s, coverage, d, n, opacity);
    case BlendMode::overlay: return run<BlendMode::overlay>(s, coverage, d, n, opacity);
    case BlendMode::add: return run<BlendMode::add>(s, coverage, d, n, opacity);
    case BlendMode::subtract: return run<BlendMode::subtract>(s, coverage, d, n, opacity);
    case BlendMode::darken: return run<BlendMode::darken>(s, coverage, d, n, opacity);
    case BlendMode::lighten: return run<BlendMode::lighten>(s, coverage, d, n, opacity);
    case BlendMode::colorDodge: return run<BlendMode::colorDodge>(s, coverage, d, n, opacity);
    case BlendMode::colorBurn: return run<BlendMode::colorBurn>(s, coverage, d, n, opacity);
    case BlendMode::difference: return run<BlendMode::difference>(s, coverage, d, n, opacity);
    case BlendMode::exclusion: return run<BlendMode::exclusion>(s, coverage, d, n, opacity);
    }
    run<BlendMode::normal>(s, coverage, d, n, opacity);
}

} // namespace ferno::layerblend
