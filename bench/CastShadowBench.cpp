// The dynamic light's cast shadow on a 1024 x 1024 layer, length 512, beside
// a memcpy of the layer's bytes measured in the same run: the march alone
// and the whole bake, for a layer opaque all over, one with a one-pixel hole
// and a disc over half the picture. Items processed are pixels; "positions"
// counts the ray positions looked at per bake.

#include "effects/DynamicLight.h"
#include "effects/EffectsPipeline.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace ferno;

constexpr int side = 1024;
constexpr std::size_t pixelCount = std::size_t(side) * side;
constexpr std::int64_t shadowLength = 512;

// The values double as the benchmarks' "shape" argument: state.range(0) is cast straight back to
// Shape, so a new shape needs its own number here and its own Arg below.
enum Shape { opaque = 0, pinhole = 1, disc = 2 };

// One byte per pixel, row by row, 1 for opaque and 0 for clear. The disc's radius is 0.4 * 1024 =
// 409.6, so it covers about 527,000 of the 1,048,576 pixels.
std::vector<std::uint8_t> maskOf(Shape shape)
{
    std::vector<std::uint8_t> mask(pixelCount, 1);
    if (shape == pinhole) mask[std::size_t(700) * side + 700] = 0;
    if (shape == disc)
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                mask[std::size_t(y) * side + std::size_t(x)] = std::hypot(x - side / 2.0, y - side / 2.0) <= side * 0.4;
    return mask;
}

PixelBuffer layerOf(Shape shape)
{
    const auto mask = maskOf(shape);
    std::vector<std::uint8_t> bytes(pixelCount * 4, 0);
    for (std::size_t i = 0; i < pixelCount; ++i)
        if (mask[i]) {
            // The colour varies from pixel to pixel. i >> 10 is the row only while side is 1024,
            // and it wraps every 256 rows. Pixels outside the mask keep all four bytes at zero.
            bytes[i * 4] = std::uint8_t(i * 7);
            bytes[i * 4 + 1] = std::uint8_t(i >> 10);
            bytes[i * 4 + 2] = 90;
            bytes[i * 4 + 3] = 255;
        }
    return PixelBuffer(side, side, std::span<const std::uint8_t>(bytes));
}

// Uses the origin and length that BM_CastShadowMarch passes directly; keep them equal, or the
// march and the bake no longer measure the same shadow.
LayerEffect castShadowLight()
{
    LayerEffect e;
    e.type = LayerEffectType::dynamicLight;
    e.dlCastShadow = true;
    e.dlShadowLength = shadowLength;
    e.dlOriginX = -200;
    e.dlOriginY = -120;
    return e;
}

void BM_LayerMemcpyBaseline(benchmark::State& state)
{
    std::vector<std::uint8_t> src(pixelCount * 4, 7), dst(pixelCount * 4);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        // These two calls make the copied bytes count as used; without them the compiler could
        // drop the memcpy, since nothing reads its result.
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(pixelCount));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(src.size()));
}
BENCHMARK(BM_LayerMemcpyBaseline)->Unit(benchmark::kMillisecond);

void BM_CastShadowMarch(benchmark::State& state)
{
    const auto mask = maskOf(Shape(state.range(0)));
    std::int64_t positions = 0;
    for (auto _ : state) {
        auto steps = DynamicLight::castShadowSteps(mask, side, side, -200, -120, shadowLength, &positions);
        benchmark::DoNotOptimize(steps.data());
    }
    state.counters["positions"] = double(positions);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(pixelCount));
}
BENCHMARK(BM_CastShadowMarch)->ArgName("shape")->Arg(opaque)->Arg(pinhole)->Arg(disc)->Unit(benchmark::kMillisecond);

void BM_CastShadowBake(benchmark::State& state)
{
    // Built before the loop, so the bake's time leaves out drawing the layer.
    const PixelBuffer layer = layerOf(Shape(state.range(0)));
    const std::vector<LayerEffect> effects {castShadowLight()};
    for (auto _ : state) {
        PixelBuffer out = applyLayerEffects(effects, layer, nullptr, 0, 0);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(pixelCount));
}
BENCHMARK(BM_CastShadowBake)->ArgName("shape")->Arg(opaque)->Arg(pinhole)->Arg(disc)->Unit(benchmark::kMillisecond);

} // namespace
