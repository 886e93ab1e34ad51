// Layer effects from untrusted records: the keyed form of an effect list
// (as a document file holds it), a NUL byte, then a small picture:
// width, height, cel x, cel y (signed), frame index, then RGBA bytes.
// Every effect a file can describe must render into a picture of the
// input's size without reading or writing outside it, leave the input
// alone and keep the tiles in step with the flat pixels. A few of the
// document filters run over the same picture with parameters from its bytes.
#include "effects/EffectsPipeline.h"
#include "effects/PixelFilters.h"
#include "effects/Quantize.h"
#include "effects/SelectionStroke.h"
#include "model/Artwork.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

void checkPicture(const ferno::PixelBuffer& in, const ferno::PixelBuffer& out)
{
    if (out.width() != in.width() || out.height() != in.height()) std::abort();
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (out.pixel(x, y) != out.pixelFromTiles(x, y)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ferno;
    if (size == 0) return 0;
    const auto* nul = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    if (!nul) return 0;
    const std::size_t textSize = std::size_t(nul - data);
    std::vector<LayerEffect> effects;
    try {
        const Json j = parseJson(std::string_view(reinterpret_cast<const char*>(data), textSize));
        effects = readJson<std::vector<LayerEffect>>(j, "effects");
    } catch (const JsonError&) {
        return 0;
    }
    if (effects.size() > 16) return 0;
    const std::uint8_t* p = nul + 1;
    const std::size_t rest = size - textSize - 1;
    if (rest < 5) return 0;
    const int w = 1 + p[0] % 24, h = 1 + p[1] % 24;
    const double celX = double(std::int8_t(p[2])) + 0.5, celY = double(std::int8_t(p[3]));
    const int frame = p[4] % 3;
    const std::size_t bytes = std::min(rest - 5, std::size_t(w) * std::size_t(h) * 4);
    const PixelBuffer picture(w, h, std::span<const std::uint8_t>(p + 5, bytes));
    const PixelBuffer before = picture;

    Artwork art = Artwork::make(w, h);
    art.frames.resize(3, art.frames.front());
    for (const LayerEffect& e : effects) art.addEffect(0, e);
    const PixelBuffer out = applyLayerEffects(art, 0, frame, picture, {celX, celY});
    checkPicture(picture, out);
    const std::vector<PixelColor> palette {{0, 0, 0, 255}, {255, 255, 255, 255}, {200, 50, 10, 0}};
    checkPicture(picture, applyLayerEffects(effects, picture, &palette, celX, celY));
    if (!std::equal(before.pixels().begin(), before.pixels().end(), picture.pixels().begin())) std::abort();

    // Filters: selection, widths and counts from the picture's own bytes.
    const std::uint8_t k = p[0] ^ p[1] ^ p[4];
    Selection sel;
    sel.bounds = Rect {{double(std::int8_t(p[2])), double(std::int8_t(p[3]))}, {double(k % 17), double(p[4] % 13)}};
    const KernelSelection ks(&sel, std::int8_t(p[3]), std::int8_t(p[2]));
    checkPicture(picture, strokeSelection(picture, ks, std::int64_t(k) << (k % 48), {int(k % 9), int(p[1] % 9)},
                              PixelColor {1, 2, 3, k}, k & 1 ? StrokePixelStyle::staircase : StrokePixelStyle::pixelPerfect,
                              k & 2 ? StrokeLocation::inside : StrokeLocation::outside));
    checkPicture(picture, quantizePixels(picture, k % 20, k & 4 ? ks : KernelSelection {},
                              QuantizeAlgorithm(k % 4), QuantizeDither(p[4] % 7)));
    checkPicture(picture, makeNormalMap(picture, ks, double(std::int8_t(k)) / 8.0));
    checkPicture(picture, selectiveAntiAlias(picture, {}, double(k) / 100.0));
    return 0;
}
