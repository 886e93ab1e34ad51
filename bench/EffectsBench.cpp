// Each layer effect on a 1024 x 1024 layer, a chain of four, the blend row
// and quantisation of a 1024 x 1024 picture to 16 colours with each method,
// beside a memcpy of the same bytes measured in the same run.
// Items processed are pixels.

#include "effects/BlendFormulas.h"
#include "effects/EffectsPipeline.h"
#include "effects/Quantize.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace ferno;

constexpr int side = 1024;
// The cast widens side before the multiplication, so the product is formed as std::size_t:
// 1,048,576 pixels, or 4 MiB at four bytes each.
constexpr std::size_t pixelCount = std::size_t(side) * side;

// A shape with soft edges and holes over a transparent ground: a disc of
// varied colours with a ring of partial alpha, about half the picture.
const PixelBuffer& layer()
{
    // A static local is built on the first call and kept, so the benchmarks that use this picture
    // read the same bytes and later calls cost no drawing.
    static const PixelBuffer picture = [] {
        std::vector<std::uint8_t> bytes(pixelCount * 4, 0);
        // The centre is at 512 and the radius is 409.6, so the disc stays clear of the picture's
        // edges.
        const double c = side / 2.0, r = side * 0.4;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const double d = std::hypot(x - c, y - c);
                // Skipped pixels keep the zeros the vector was filled with, which makes them fully
                // transparent. The holes are cells of 37 x 53 pixels whose column and row numbers
                // add up to a multiple of 11: at (512, 512) the cell is 13 + 9 = 22, so the very
                // centre is a hole.
                if (d > r || (x / 37 + y / 53) % 11 == 0) continue;
                std::uint8_t* p = bytes.data() + (std::size_t(y) * side + std::size_t(x)) * 4;
                // The colour sums run far past 255 and the casts keep only the low eight bits,
                // which gives many different colours without a table.
                p[0] = std::uint8_t(x * 3 + y);
                p[1] = std::uint8_t(y * 5);
                p[2] = std::uint8_t((x ^ y) * 7);
                // Alpha falls by 40 per pixel over the outer 6 pixels: 255 at r - 6, 135 at r - 3
                // and 15 at r. It stays within 0 to 255, so the conversion from double is in
                // range.
                p[3] = d > r - 6 ? std::uint8_t(255 - (d - (r - 6)) * 40) : 255;
            }
        return PixelBuffer(side, side, std::span<const std::uint8_t>(bytes));
    }();
    return picture;
}

void BM_MemcpyBaseline(benchmark::State& state)
{
    std::vector<std::uint8_t> src(pixelCount * 4, 7), dst(pixelCount * 4);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        // Together with DoNotOptimize this makes the compiler treat the copied bytes as read, so
        // it can't drop the memcpy.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(pixelCount));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(src.size()));
}
BENCHMARK(BM_MemcpyBaseline)->Unit(benchmark::kMillisecond);

// Turns a benchmark argument, an index into allLayerEffectTypes, into an effect with settings for
// its type. The index isn't checked, so callers must keep it below the array's size. A type
// without a case keeps LayerEffect's defaults.
LayerEffect effectFor(int kind)
{
    LayerEffect e;
    e.type = allLayerEffectTypes[std::size_t(kind)];
    switch (e.type) {
    case LayerEffectType::fill: e.fillColor = PixelColor {200, 40, 40, 160}; e.effectBlendMode = BlendMode::overlay; break;
    case LayerEffectType::gradient:
        e.gradientColors = std::vector<PixelColor> {{0, 0, 0, 255}, {255, 200, 0, 255}};
        e.gradientStartX = 0, e.gradientStartY = 0, e.gradientEndX = side, e.gradientEndY = side;
        break;
    case LayerEffectType::dropShadow: e.shadowBlur = 2; break;
    case LayerEffectType::hueSaturation: e.hueShift = 40; e.saturationScale = 1.2; break;
    case LayerEffectType::lightnessContrast: e.lightnessShift = 0.1; e.contrastShift = 0.3; break;
    // The two points send 0 to 1 and 1 to 0, so the red curve runs downwards instead of leaving
    // red as it is.
    case LayerEffectType::colorCurves: e.curvesRed = std::vector<CurvePoint> {{0, 1}, {1, 0}}; break;
    case LayerEffectType::blur: e.blurRadius = 3; break;
    case LayerEffectType::outline: e.outlineThickness = 2; break;
    default: break;
    }
    return e;
}

void BM_Effect(benchmark::State& state)
{
    const std::vector<LayerEffect> effects {effectFor(int(state.range(0)))};
    state.SetLabel(std::string(rawValue(effects[0].type)));
    for (auto _ : state) {
        PixelBuffer out = applyLayerEffects(effects, layer(), nullptr, 0, 0);
        benchmark::DoNotOptimize(out.pixels().data());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(pixelCount));
}
// DenseRange includes both ends, hence the - 1. A type added to the array gets its own run, with
// default settings until effectFor has a case for it.
BENCHMARK(BM_Effect)->DenseRange(0, int(allLayerEffectTypes.size()) - 1)->Unit(benchmark::kMillisecond);

void BM_EffectChainOfFour(benchmark::State& state)
{
    // The numbers are positions in allLayerEffectTypes, so reordering that array changes which
    // effects this chain measures.
    const std::vector<LayerEffect> effects {effectFor(0), effectFor(3), effectFor(4), effectFor(6)};
    for (auto _ : state) {
        PixelBuffer out = applyLayerEffects(effects, layer(), nullptr, 0, 0);
        benchmark::DoNotOptimize(out.pixels().data());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(pixelCount));
}
BENCHMARK(BM_EffectChainOfFour)->Unit(benchmark::kMillisecond);

void BM_BlendRow(benchmark::State& state)
{
    const BlendMode mode = allBlendModes[std::size_t(state.range(0))];
    state.SetLabel(std::string(rawValue(mode)));
    // Calling layer() ahead of the loop keeps the drawing of the picture out of the measured time.
    const auto top = layer().pixels();
    std::vector<std::uint8_t> base(pixelCount * 4);
    // Alpha bytes get the pattern too, so the backdrop's opacity varies along with its colours.
    // Byte 512 gives 6656 + 1, which wraps to 1.
    for (std::size_t i = 0; i < base.size(); ++i) base[i] = std::uint8_t(i * 13 + (i >> 9));
    std::vector<std::uint8_t> work(base.size());
    for (auto _ : state) {
        // The rows are blended into work, so it is refilled first; otherwise each pass would start
        // from the previous result. The copy counts towards the time and is as large as the one in
        // BM_MemcpyBaseline.
        std::memcpy(work.data(), base.data(), base.size());
        for (int y = 0; y < side; ++y)
            blendRow(mode, top.data() + std::size_t(y) * side * 4, work.data() + std::size_t(y) * side * 4, side, 0.8);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(pixelCount));
}
// The upper end is fixed, not taken from allBlendModes, so a mode placed after index 11 is
// measured only when this range grows.
BENCHMARK(BM_BlendRow)->DenseRange(0, 11)->Unit(benchmark::kMillisecond);

void BM_Quantize16(benchmark::State& state)
{
    // The argument is the enumerator's numeric value, so renumbering QuantizeAlgorithm changes
    // what each run measures; the label shows the method in use.
    const auto algorithm = QuantizeAlgorithm(state.range(0));
    const auto dither = state.range(1) ? QuantizeDither::bayer4 : QuantizeDither::none;
    state.SetLabel(std::string(rawValue(algorithm)) + "/" + std::string(rawValue(dither)));
    for (auto _ : state) {
        PixelBuffer out = quantizePixels(layer(), 16, {}, algorithm, dither);
        benchmark::DoNotOptimize(out.pixels().data());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(pixelCount));
}
// The product gives 4 x 2 = 8 runs; the pair {2, 1}, for example, is the algorithm with value 2
// with bayer4 dithering.
BENCHMARK(BM_Quantize16)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace
