// A 1024 x 1024 frame with a text layer of 2,000 characters, composited as
// previews and exports do, beside the same frame with an image layer of the
// canvas size in its place and a memcpy of the frame's bytes, all in the
// same run. Once its picture is cached, a text layer should cost no more
// than an image layer. Drawing the text afresh (layout and raster) is timed
// too, for what an edit of the text costs.
#include "MemcpyBaseline.h"

#include "render/Compositor.h"
#include "render/TextRasterCache.h"
#include "text/FontManager.h"
#include "text/PixelFont.h"
#include "text/TextRasterizer.h"

#include <benchmark/benchmark.h>

using namespace ferno;

namespace {

constexpr int side = 1024;
constexpr int characters = 2000;

TextContent longText()
{
    TextContent text;
    text.runs = {{PixelFont::builtinRef(), {20, 30, 40, 255}}};
    const std::string words = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789 ";
    for (int i = 0; i < characters; ++i) text.content.push_back({std::string(1, words[std::size_t(i) % words.size()]), 0});
    text.fontSize = 2;
    text.boxMode = BoxMode::box({8, 8}, side - 16, side - 16);
    return text;
}

Artwork frameWith(bool text)
{
    Artwork art = Artwork::make(side, side);
    art.layers.clear();
    art.frames.assign(1, Frame {});
    art.layers.push_back(ArtworkLayer::make("Layer", side, side));
    ArtworkLayer& layer = art.layers.back();
    if (text) {
        layer.isText = true;
        layer.text = longText();
    } else {
        // The text's own picture as an ordinary cel: the same pixels to blend.
        const auto picture = renderText(longText(), FontManager::shared(), TextRasterizer::CanvasSize {side, side});
        Trace cel;
        cel.image = PixelBuffer(picture.width, picture.height, picture.rgba);
        cel.position = {double(picture.originInCanvas.x), double(picture.originInCanvas.y)};
        art.frames[0].traces.emplace(layer.id, std::move(cel));
    }
    return art;
}

void BM_TextLayerCompositeCached(benchmark::State& state)
{
    const Artwork art = frameWith(true);
    benchmark::DoNotOptimize(compositeFrame(art, 0)); // draws and caches the picture
    for (auto _ : state) benchmark::DoNotOptimize(compositeFrame(art, 0));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * side * side * 4);
}
BENCHMARK(BM_TextLayerCompositeCached)->Unit(benchmark::kMillisecond);

void BM_TextLayerImageLayerComposite(benchmark::State& state)
{
    const Artwork art = frameWith(false);
    for (auto _ : state) benchmark::DoNotOptimize(compositeFrame(art, 0));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * side * side * 4);
}
BENCHMARK(BM_TextLayerImageLayerComposite)->Unit(benchmark::kMillisecond);

void BM_TextLayerDrawAfresh(benchmark::State& state)
{
    const TextContent text = longText();
    for (auto _ : state)
        benchmark::DoNotOptimize(renderText(text, FontManager::shared(), TextRasterizer::CanvasSize {side, side}));
}
BENCHMARK(BM_TextLayerDrawAfresh)->Unit(benchmark::kMillisecond);

void BM_TextLayerMemcpyBaseline(benchmark::State& state)
{
    ferno::bench::memcpyBaseline(state, std::size_t(side) * side * 4);
}
BENCHMARK(BM_TextLayerMemcpyBaseline)->Unit(benchmark::kMillisecond);

} // namespace
