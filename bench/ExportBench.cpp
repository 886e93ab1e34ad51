// Animated GIF and WebP export of 100 frames of 256 x 256, beside a memcpy of
// the same 100 frames' bytes (25 MiB) made in the same run. Each export also
// reports its peak resident memory above where it started (the kernel's
// high-water mark, reset first) next to one flattened frame and the encoded
// output: frames stream through the encoder, so the peak should stay under
// two flattened frames plus the output and the encoder's own state.
#include "MovingPatternAnimation.h"
#include "MovingSpritesAnimation.h"
#include "ProcessMemory.h"

#include "export/AnimationExport.h"
#include "export/ExportFrames.h"
#include "export/GifAnimationEncoder.h"
#include "platform/image/ApngEncoder.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <malloc.h>
#include <fstream>
#include <string>
#include <vector>

using namespace ferno;

using ferno::bench::resetPeak;
using ferno::bench::statusMiB;

namespace {

constexpr int side = 256;
constexpr int frameCount = 100;
constexpr std::size_t frameBytes = std::size_t(side) * side * 4;

// Pixel art in motion: 48 colours, a moving diagonal pattern, a transparent band.
const Artwork& animation()
{
    static const Artwork art = ferno::bench::movingPatternAnimation(side, frameCount, 6, 16, 80, {0, 0, 0, 0});
    return art;
}

template <typename Encode> void exportRun(benchmark::State& state, Encode encode)
{
    const Artwork& art = animation();
    double peak = -1, output = 0;
    // Freed heap goes back first, so the export's own memory shows as growth.
    malloc_trim(0);
    if (resetPeak()) {
        const double before = statusMiB("VmRSS");
        const auto bytes = encode(art);
        peak = statusMiB("VmHWM") - before;
        output = bytes ? double(bytes->size()) / (1024.0 * 1024.0) : -1;
    }
    for (auto _ : state) benchmark::DoNotOptimize(encode(art));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(frameBytes) * frameCount);
    state.counters["peak_MiB"] = peak;
    state.counters["frame_MiB"] = double(frameBytes) / (1024.0 * 1024.0);
    state.counters["output_MiB"] = output;
}

} // namespace

static void BM_ExportGif100x256(benchmark::State& state)
{
    exportRun(state, [](const Artwork& a) { return encodeGIF(a, {}); });
}
BENCHMARK(BM_ExportGif100x256)->Unit(benchmark::kMillisecond);

static void BM_ExportWebpLossless100x256(benchmark::State& state)
{
    exportRun(state, [](const Artwork& a) { return encodeWebP(a, {}); });
}
BENCHMARK(BM_ExportWebpLossless100x256)->Unit(benchmark::kMillisecond);

// The baseline: the same frame bytes copied once each.
static void BM_ExportBaselineMemcpy100x256(benchmark::State& state)
{
    std::vector<std::uint8_t> from(frameBytes * frameCount, 7), to(frameBytes * frameCount);
    for (auto _ : state) {
        for (int f = 0; f < frameCount; ++f)
            std::memcpy(to.data() + std::size_t(f) * frameBytes, from.data() + std::size_t(f) * frameBytes, frameBytes);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(frameBytes) * frameCount);
}
BENCHMARK(BM_ExportBaselineMemcpy100x256)->Unit(benchmark::kMillisecond);

// Sizes of the coding of changes: 64 frames of 256 x 256, four sprites
// walking over a still floor (13 colours). The WebP row has no whole-frame
// reference of its own: it prints its bytes for comparison across runs. Each row codes the animation
// through the export and, once in the same run, every frame whole (the whole
// screen, its own palette; for PNG the whole canvas, blend source) as the
// reference: ratio_to_whole is the export's bytes over the whole frames'.
namespace {

const Artwork& sprites()
{
    static const Artwork art = ferno::bench::movingSpritesAnimation(256, 64);
    return art;
}

std::size_t wholeFrameGifBytes(const Artwork& art)
{
    const ExportFrames frames(art, 1, maxGifDimension, "GIF");
    GifAnimationEncoder whole(frames.width(), frames.height(), 0, GifAnimationEncoder::Coding::wholeFrames);
    for (int i = 0; i < frames.count(); ++i) whole.addFrame(frames.frame(i), 8);
    return whole.finish().size();
}

std::size_t wholeFrameApngBytes(const Artwork& art)
{
    const ExportFrames frames(art, 1, 1 << 20, "PNG");
    ApngWriter whole(frames.width(), frames.height(), 0);
    for (int i = 0; i < frames.count(); ++i) whole.addFrame(frames.frame(i), {80, 1000});
    return whole.finish().size();
}

template <typename Encode> void spriteRun(benchmark::State& state, Encode encode, std::size_t wholeBytes)
{
    const Artwork& art = sprites();
    const auto bytes = encode(art);
    for (auto _ : state) benchmark::DoNotOptimize(encode(art));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 256 * 256 * 4 * 64);
    state.counters["output_KiB"] = bytes ? double(bytes->size()) / 1024.0 : -1;
    state.counters["whole_KiB"] = double(wholeBytes) / 1024.0;
    state.counters["ratio_to_whole"] = bytes ? double(bytes->size()) / double(wholeBytes) : -1;
}

} // namespace

static void BM_ExportGifSprites64x256(benchmark::State& state)
{
    spriteRun(state, [](const Artwork& a) { return encodeGIF(a, {}); }, wholeFrameGifBytes(sprites()));
}
BENCHMARK(BM_ExportGifSprites64x256)->Unit(benchmark::kMillisecond);

static void BM_ExportApngSprites64x256(benchmark::State& state)
{
    spriteRun(state, [](const Artwork& a) { return encodeAPNG(a, {}); }, wholeFrameApngBytes(sprites()));
}
BENCHMARK(BM_ExportApngSprites64x256)->Unit(benchmark::kMillisecond);

namespace {

void webpSpriteRun(benchmark::State& state, const AnimationExportOptions& options)
{
    const Artwork& art = sprites();
    const auto bytes = encodeWebP(art, options);
    for (auto _ : state) benchmark::DoNotOptimize(encodeWebP(art, options));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 256 * 256 * 4 * 64);
    state.counters["output_KiB"] = bytes ? double(bytes->size()) / 1024.0 : -1;
}

} // namespace

static void BM_ExportWebpLosslessSprites64x256(benchmark::State& state)
{
    webpSpriteRun(state, {});
}
BENCHMARK(BM_ExportWebpLosslessSprites64x256)->Unit(benchmark::kMillisecond);

static void BM_ExportWebpLossySprites64x256(benchmark::State& state)
{
    AnimationExportOptions lossy;
    lossy.lossless = false;
    lossy.quality = 0.9;
    webpSpriteRun(state, lossy);
}
BENCHMARK(BM_ExportWebpLossySprites64x256)->Unit(benchmark::kMillisecond);

// The whole-frame codings themselves, for their time.
static void BM_ExportGifSpritesWholeFrames64x256(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(wholeFrameGifBytes(sprites()));
}
BENCHMARK(BM_ExportGifSpritesWholeFrames64x256)->Unit(benchmark::kMillisecond);

static void BM_ExportApngSpritesWholeFrames64x256(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(wholeFrameApngBytes(sprites()));
}
BENCHMARK(BM_ExportApngSpritesWholeFrames64x256)->Unit(benchmark::kMillisecond);

static void BM_ExportApng100x256(benchmark::State& state)
{
    exportRun(state, [](const Artwork& a) { return encodeAPNG(a, {}); });
}
BENCHMARK(BM_ExportApng100x256)->Unit(benchmark::kMillisecond);
