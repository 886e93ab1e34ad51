// Flatten Artwork on 8 frames of 8 layers at 1024 x 1024, beside a memcpy of
// the same 256 MiB of cel bytes measured in the same run. The layers carry
// translucent noise at opacity 0.8 (every pixel takes the full formula) or
// opaque colour at opacity 1.0 (the copy path), each layer with its own
// picture so no two cels share bytes.
#include "commands/FlattenCommands.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace ferno;

namespace {

constexpr int side = 1024;
constexpr int frameCount = 8;
constexpr int layerCount = 8;
constexpr std::size_t celBytes = std::size_t(side) * side * 4;

Artwork artwork(bool translucent)
{
    Artwork art = Artwork::make(side, side);
    art.layers.clear();
    art.frames.assign(frameCount, Frame {});
    for (int l = 0; l < layerCount; ++l) {
        art.layers.push_back(ArtworkLayer::make("L" + std::to_string(l), side, side));
        art.layers.back().opacity = translucent ? 0.8 : 1.0;
    }
    std::uint32_t seed = 7;
    std::vector<std::uint8_t> bytes(celBytes);
    for (Frame& frame : art.frames)
        for (const ArtworkLayer& layer : art.layers) {
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                seed = seed * 1664525u + 1013904223u;
                bytes[i] = std::uint8_t(seed >> 24);
                if (i % 4 == 3) bytes[i] = translucent ? std::uint8_t(1 + bytes[i] % 254) : 255;
            }
            Trace cel;
            cel.image = PixelBuffer(side, side, std::span<const std::uint8_t>(bytes));
            frame.traces.emplace(layer.id, cel);
        }
    return art;
}

void flatten(benchmark::State& state, bool translucent)
{
    const Artwork source = artwork(translucent);
    for (auto _ : state) {
        Artwork art = source;
        benchmark::DoNotOptimize(flattenLayers(art));
        benchmark::DoNotOptimize(art.frames.front().traces.begin()->second.image.pixels().data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(celBytes) * frameCount * layerCount);
}

void BM_FlattenTranslucent(benchmark::State& state)
{
    flatten(state, true);
}
void BM_FlattenOpaque(benchmark::State& state)
{
    flatten(state, false);
}

// The baseline: a copy of the cel bytes the flatten reads.
void BM_FlattenMemcpyBaseline(benchmark::State& state)
{
    const std::size_t total = celBytes * frameCount * layerCount;
    std::vector<std::uint8_t> from(total, 1), to(total, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), total);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(total));
}

} // namespace

BENCHMARK(BM_FlattenMemcpyBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlattenTranslucent)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlattenOpaque)->Unit(benchmark::kMillisecond)->UseRealTime();
