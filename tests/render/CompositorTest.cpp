#include "render/Compositor.h"
#include "canvas/CanvasCompositor.h"
#include "effects/BlendFormulas.h"
#include "effects/EffectsPipeline.h"
#include "render/LayerBlend.h"

#include "canvas/CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <utility>

using namespace ferno;
using namespace ferno::canvastest;

namespace {

Rgba composed(const Scene& s, int x, int y, bool canvas = false)
{
    CompositeOptions o;
    o.drawReferenceLayers = canvas;
    return pixelAt(compositeFrame(s.artwork, 0, o), s.artwork.width, x, y);
}

Rgba sharedFormula(BlendMode mode, Rgba top, Rgba base, double opacity)
{
    blendPixel(mode, top.data(), base.data(), opacity);
    return base;
}

// The lanes run with AVX-512 allowed or held back (a machine that has it
// also runs the AVX2 road of processors without it).
using WideBlendLanes = layerblend::WideBlendLanesScope;

const char* roadName(bool wide)
{
    return wide ? " (widest lanes)" : " (AVX-512 held back)";
}

} // namespace

TEST(CompositorTest, EveryBlendModeWithOpacityFollowsTheSharedFormula)
{
    // Layer over backdrop pairs: opaque over opaque, translucent over
    // translucent, anything over transparent, extremes of every channel.
    const std::vector<std::pair<Rgba, Rgba>> pairs = {
        {{255, 128, 0, 255}, {128, 255, 255, 255}},
        {{200, 40, 90, 128}, {30, 180, 220, 200}},
        {{10, 250, 128, 77}, {0, 0, 0, 0}},
        {{0, 0, 0, 255}, {255, 255, 255, 255}},
        {{255, 255, 255, 1}, {1, 2, 3, 254}},
    };
    for (BlendMode mode : allBlendModes)
        for (double opacity : {1.0, 0.5, 0.2})
            for (const auto& [top, base] : pairs) {
                Scene s(1, 1);
                s.addFilled(base);
                ArtworkLayer& layer = s.addFilled(top);
                layer.blendMode = mode;
                layer.opacity = opacity;
                EXPECT_EQ(composed(s, 0, 0), sharedFormula(mode, top, base, opacity))
                    << rawValue(mode) << " opacity " << opacity;
            }

    // A few results worked by hand, so the table above cannot agree with a wrong formula.
    struct Golden {
        BlendMode mode;
        Rgba top, base, expected;
    };
    const Golden goldens[] = {
        {BlendMode::multiply, {255, 128, 0, 255}, {128, 255, 255, 255}, {128, 128, 0, 255}},
        {BlendMode::screen, {255, 0, 0, 255}, {0, 0, 255, 255}, {255, 0, 255, 255}},
        {BlendMode::add, {200, 100, 0, 255}, {100, 100, 100, 255}, {255, 200, 100, 255}},
        // Subtract takes the layer from the layers below; over nothing the layer shows as it is.
        {BlendMode::subtract, {100, 100, 100, 255}, {50, 200, 255, 255}, {0, 100, 155, 255}},
        {BlendMode::subtract, {100, 100, 100, 255}, {0, 0, 0, 0}, {100, 100, 100, 255}},
        {BlendMode::difference, {10, 200, 0, 255}, {200, 10, 0, 255}, {190, 190, 0, 255}},
        {BlendMode::normal, {0, 255, 0, 128}, {255, 0, 0, 255}, {127, 128, 0, 255}},
    };
    for (const Golden& g : goldens) {
        Scene s(1, 1);
        s.addFilled(g.base);
        s.addFilled(g.top).blendMode = g.mode;
        EXPECT_EQ(composed(s, 0, 0), g.expected) << rawValue(g.mode);
    }
}

// A row blended by the specialised run (through the given instruction set,
// or the one blendRun takes) and, pixel by pixel, by the shared formula (a
// masked pixel at the opacity scaled by its coverage); the layer's pixels
// from pixel first of top on.
std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>> blendBothWays(BlendMode mode,
    const std::vector<std::uint8_t>& top, const std::vector<std::uint8_t>& base, const std::uint8_t* coverage, int n,
    double opacity, std::optional<layerblend::LaneSet> set = {}, int first = 0)
{
    const std::uint8_t* layer = top.data() + std::size_t(first) * 4;
    auto fast = base;
    if (set)
        layerblend::blendRun(*set, mode, layer, coverage, fast.data(), n, layerblend::LayerOpacity(opacity));
    else
        layerblend::blendRun(mode, layer, coverage, fast.data(), n, layerblend::LayerOpacity(opacity));
    auto slow = base;
    for (int i = 0; i < n; ++i) {
        const int m = coverage ? coverage[i] : 255;
        if (m == 0) continue;
        blendPixel(mode, layer + i * 4, slow.data() + i * 4, m == 255 ? opacity : opacity * (m / 255.0));
    }
    return {std::move(fast), std::move(slow)};
}

TEST(CompositorTest, SpecialisedRunsGiveTheSharedFormulaByteForByte)
{
    // Rows with opaque stretches, repeated pairs, hidden and partial pixels,
    // with and without a mask coverage, at full and partial opacity.
    std::mt19937 random(7);
    const int n = 300;
    std::vector<std::uint8_t> top(std::size_t(n) * 4), base(std::size_t(n) * 4);
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const bool opaqueStretch = (i / 20) % 3 == 0;
        const bool repeated = (i / 7) % 2 == 0;
        for (int c = 0; c < 3; ++c) {
            top[std::size_t(i) * 4 + c] = repeated ? 40 : std::uint8_t(random());
            base[std::size_t(i) * 4 + c] = repeated ? 90 : std::uint8_t(random());
        }
        top[std::size_t(i) * 4 + 3] = opaqueStretch ? 255
            : repeated                              ? 100
                                                    : std::uint8_t(random() % 4 == 0 ? 0 : random());
        base[std::size_t(i) * 4 + 3] = repeated ? 200 : std::uint8_t(random());
        coverage[std::size_t(i)] = std::uint8_t(i % 5 == 0 ? 255 : i % 5 == 1 ? 0 : random());
    }
    for (bool wide : {true, false}) {
        const WideBlendLanes road(wide);
        for (BlendMode mode : allBlendModes)
            for (double opacity : {1.0, 0.8})
                for (bool masked : {false, true}) {
                    const auto [fast, slow]
                        = blendBothWays(mode, top, base, masked ? coverage.data() : nullptr, n, opacity);
                    ASSERT_EQ(fast, slow)
                        << rawValue(mode) << " opacity " << opacity << (masked ? " masked" : "") << roadName(wide);
                }
    }
}

TEST(CompositorTest, FastBlendEqualsTheSharedFormulaForEveryAlphaPairAndMode)
{
    // Every (layer alpha, backdrop alpha) pair, each with colours drawn at
    // random and with the extremes, at opacities that give round and
    // awkward source alphas, plain and under every mask coverage value.
    // Neighbouring pixels differ, so each one takes the full road.
    std::mt19937 random(2112);
    const int n = 256 * 256;
    const std::uint8_t extremes[] = {0, 1, 127, 128, 254, 255};
    const double opacities[] = {1.0, 0.8, 0.5, 1.0 / 3.0, 0.999, 0.01, 0.73};
    std::vector<std::uint8_t> top(std::size_t(n) * 4), base(std::size_t(n) * 4), coverage(static_cast<std::size_t>(n));
    for (int colours = 0; colours < 3; ++colours) {
        for (int i = 0; i < n; ++i) {
            std::uint8_t* t = top.data() + std::size_t(i) * 4;
            std::uint8_t* b = base.data() + std::size_t(i) * 4;
            for (int c = 0; c < 3; ++c) {
                t[c] = colours == 0 ? extremes[(i + c) % 6] : std::uint8_t(random());
                b[c] = colours == 0 ? extremes[(i / 6 + 2 * c) % 6] : std::uint8_t(random());
            }
            t[3] = std::uint8_t(i >> 8);
            b[3] = std::uint8_t(i & 255);
            coverage[std::size_t(i)] = std::uint8_t(i * 7 + colours);
        }
        for (bool wide : {true, false}) {
            const WideBlendLanes road(wide);
            for (BlendMode mode : allBlendModes)
                for (double opacity : opacities)
                    for (bool masked : {false, true}) {
                        const auto [fast, slow]
                            = blendBothWays(mode, top, base, masked ? coverage.data() : nullptr, n, opacity);
                        for (int i = 0; i < n; ++i)
                            ASSERT_EQ(std::memcmp(fast.data() + i * 4, slow.data() + i * 4, 4), 0)
                                << "mode " << rawValue(mode) << " opacity " << opacity << (masked ? " masked" : "")
                                << " layer alpha " << (i >> 8) << " backdrop alpha " << (i & 255) << " colours "
                                << colours << roadName(wide);
                    }
        }
    }
}

TEST(CompositorTest, EveryInstructionSetGivesTheSharedFormulaOnRandomPixelsAndOpacities)
{
    // The lanes compute in single precision and hand values near a rounding
    // edge to the formula: random colours, alphas, coverages and opacities
    // (tiny ones too, and 0.5, whose ties are exact) through every
    // instruction set this machine can run; lengths that are no multiple
    // of a group, and runs shorter than one.
    std::mt19937 random(4711);
    std::uniform_real_distribution<double> anyOpacity(0.0, 1.0);
    const int n = 16381;
    std::vector<std::uint8_t> top(std::size_t(n) * 4), base(std::size_t(n) * 4), coverage(static_cast<std::size_t>(n));
    for (auto set : {layerblend::LaneSet::baseline, layerblend::LaneSet::avx2, layerblend::LaneSet::avx512}) {
        if (!layerblend::laneSetAvailable(set)) continue;
        for (BlendMode mode : allBlendModes)
            for (double opacity : {anyOpacity(random), anyOpacity(random), anyOpacity(random), 0.5, 1e-7, 1.0}) {
                for (auto& b : top) b = std::uint8_t(random());
                for (auto& b : base) b = std::uint8_t(random());
                for (auto& b : coverage) b = std::uint8_t(random() % 3 == 0 ? 255 : random());
                for (bool masked : {false, true})
                    for (int length : {n, 1, 7, 13, 21, 1040, 1045}) {
                        const auto [fast, slow]
                            = blendBothWays(mode, top, base, masked ? coverage.data() : nullptr, length, opacity, set);
                        for (int i = 0; i < n; ++i)
                            ASSERT_EQ(std::memcmp(fast.data() + i * 4, slow.data() + i * 4, 4), 0)
                                << "set " << int(set) << " mode " << rawValue(mode) << " opacity " << opacity
                                << (masked ? " masked" : "") << " length " << length << " pixel " << i;
                    }
            }
    }
}

TEST(CompositorTest, NormalLanesGiveTheSharedFormulaForEveryAlphaPairAndDifference)
{
    // The normal mode's lanes move each backdrop channel by a share of the
    // difference to the layer's, so what they compute depends on the two
    // alphas and that difference alone: every alpha pair with every
    // difference from -255 to 255, each at its lowest, highest and middle
    // backdrop byte (the three channels), at an opacity whose source alphas
    // are awkward and at one that makes exact ties.
    const int n = 511;
    std::vector<std::uint8_t> top(std::size_t(n) * 4), base(std::size_t(n) * 4), fast, slow;
    for (int i = 0; i < n; ++i) {
        const int difference = i - 255;
        const int lowest = std::max(0, -difference), highest = 255 - std::max(0, difference);
        const int backdrops[3] = {lowest, highest, (lowest + highest) / 2};
        for (int c = 0; c < 3; ++c) {
            base[std::size_t(i) * 4 + c] = std::uint8_t(backdrops[c]);
            top[std::size_t(i) * 4 + c] = std::uint8_t(backdrops[c] + difference);
        }
    }
    for (double opacity : {0.8, 0.5})
        for (int a = 1; a < 256; ++a)
            for (int b = 0; b < 256; ++b) {
                for (int i = 0; i < n; ++i) {
                    top[std::size_t(i) * 4 + 3] = std::uint8_t(a);
                    base[std::size_t(i) * 4 + 3] = std::uint8_t(b);
                }
                slow = base;
                blendRow(BlendMode::normal, top.data(), slow.data(), std::size_t(n), opacity);
                for (auto set :
                    {layerblend::LaneSet::baseline, layerblend::LaneSet::avx2, layerblend::LaneSet::avx512}) {
                    if (!layerblend::laneSetAvailable(set)) continue;
                    fast = base;
                    layerblend::blendRun(
                        set, BlendMode::normal, top.data(), nullptr, fast.data(), n, layerblend::LayerOpacity(opacity));
                    ASSERT_EQ(fast, slow) << "set " << int(set) << " opacity " << opacity << " layer alpha " << a
                                          << " backdrop alpha " << b;
                }
            }
}

TEST(CompositorTest, HiddenLanesAmongVisibleOnesKeepTheirBackdropOverEveryBackdropAlpha)
{
    // Lanes whose layer pixel is fully transparent sit in the same groups as
    // visible ones (every third lane, and whole groups of either), over a
    // backdrop of every alpha, 0 included: each lane gives the formula.
    std::mt19937 random(47);
    const int n = 96;
    std::vector<std::uint8_t> top(std::size_t(n) * 4), base(std::size_t(n) * 4), fast, slow;
    for (auto& v : top) v = std::uint8_t(random());
    for (int i = 0; i < n; ++i)
        if (i % 3 == 0 || (i >= 32 && i < 48)) top[std::size_t(i) * 4 + 3] = 0;
    for (double opacity : {1.0, 0.8, 0.5})
        for (int b = 0; b < 256; ++b) {
            for (auto& v : base) v = std::uint8_t(random());
            for (int i = 0; i < n; ++i) base[std::size_t(i) * 4 + 3] = std::uint8_t(b);
            slow = base;
            blendRow(BlendMode::normal, top.data(), slow.data(), std::size_t(n), opacity);
            for (auto set : {layerblend::LaneSet::baseline, layerblend::LaneSet::avx2, layerblend::LaneSet::avx512}) {
                if (!layerblend::laneSetAvailable(set)) continue;
                fast = base;
                layerblend::blendRun(
                    set, BlendMode::normal, top.data(), nullptr, fast.data(), n, layerblend::LayerOpacity(opacity));
                ASSERT_EQ(fast, slow) << "set " << int(set) << " opacity " << opacity << " backdrop alpha " << b;
            }
        }
}

TEST(CompositorTest, RunsReadFromTileRowsGiveTheBytesOfOneArray)
{
    // A run whose pixels lie in tile rows (groups across a row's end take
    // lanes from two rows) against the same pixels in one array and the
    // formula: every start within a row that matters to groups of eight or
    // sixteen, lengths around the group and the stretch of groups settled
    // together, an empty tile, an opaque one (copied at full opacity), one
    // half hidden, a stretch of one colour over one backdrop (repeated
    // groups), and the runs that gather (another mode, a coverage), on both
    // roads.
    std::mt19937 random(31);
    constexpr int rowPixels = layerblend::tiledRowPixels;
    constexpr int tiles = 20;
    std::vector<std::vector<std::uint8_t>> rows(tiles, std::vector<std::uint8_t>(rowPixels * 4));
    for (int t = 0; t < tiles; ++t)
        if (t != 3)
            for (auto& b : rows[std::size_t(t)]) b = std::uint8_t(random());
    for (int i = 0; i < rowPixels; ++i) {
        rows[5][std::size_t(i) * 4 + 3] = 255;
        if (i < rowPixels / 2) rows[6][std::size_t(i) * 4 + 3] = 0;
        for (int t = 8; t < 12; ++t) std::memcpy(&rows[std::size_t(t)][std::size_t(i) * 4], "\x50\x90\x20\xB0", 4);
    }
    std::vector<const std::uint8_t*> pointers;
    for (const auto& row : rows) pointers.push_back(row.data());
    std::vector<std::uint8_t> flat;
    for (const auto& row : rows) flat.insert(flat.end(), row.begin(), row.end());
    const int most = tiles * rowPixels;
    std::vector<std::uint8_t> base(std::size_t(most) * 4), coverage(static_cast<std::size_t>(most));
    for (auto& b : base) b = std::uint8_t(random());
    for (auto& b : coverage) b = std::uint8_t(random());
    for (int i = 500; i < 760; ++i) std::memcpy(&base[std::size_t(i) * 4], "\x10\xE0\x70\xC8", 4);
    for (bool wide : {true, false}) {
        const WideBlendLanes road(wide);
        for (int first : {0, 1, 7, 15, 40, 48, 49, 57, 63})
            for (int n : {8, 9, 16, 17, 47, 64, 200, 1040, 1045})
                for (BlendMode mode : {BlendMode::normal, BlendMode::multiply})
                    for (double opacity : {0.8, 1.0})
                        for (bool masked : {false, true}) {
                            if (first + n > most) continue;
                            const std::uint8_t* cover = masked ? coverage.data() : nullptr;
                            auto tiled = base;
                            layerblend::blendRun(mode, layerblend::TiledRow {pointers.data(), first}, cover,
                                tiled.data(), n, layerblend::LayerOpacity(opacity));
                            const auto [plain, formula]
                                = blendBothWays(mode, flat, base, cover, n, opacity, std::nullopt, first);
                            ASSERT_EQ(tiled, formula)
                                << "first " << first << " length " << n << " mode " << rawValue(mode) << " opacity "
                                << opacity << (masked ? " masked" : "") << roadName(wide);
                            ASSERT_EQ(plain, formula)
                                << "first " << first << " length " << n << " mode " << rawValue(mode) << " opacity "
                                << opacity << (masked ? " masked" : "") << roadName(wide);
                        }
    }
}

TEST(CompositorTest, ShortSpansAcrossTileEdgesGiveTheSharedFormula)
{
    // Regions narrow enough to be read from their tiles as one run, some
    // also taken a layer at a time (narrow, through several layers): layers
    // at odd offsets across and down, one with a tile never drawn, one
    // reaching above the canvas, one under a mask of its own offset, over a
    // noisy bottom layer; pixels outside the region are left alone.
    const int w = 300, h = 70;
    std::mt19937 random(99);
    const auto noisy = [&](int width, int height, int skipFrom, int skipTo) {
        PixelBuffer b(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (x < skipFrom || x >= skipTo)
                    b.writePixel(x, y,
                        PixelColor {std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random()),
                            std::uint8_t(random())});
        return b;
    };
    LayerStack stack;
    stack.width = w;
    stack.height = h;
    const auto add = [&](PixelBuffer b, int offsetX, int offsetY, BlendMode mode, double opacity) -> LayerStackEntry& {
        LayerStackEntry e;
        e.id = Uuid::random();
        e.width = b.width();
        e.height = b.height();
        e.buffer = std::move(b);
        e.offsetX = offsetX;
        e.offsetY = offsetY;
        e.blendMode = mode;
        e.opacity = opacity;
        stack.entries.push_back(std::move(e));
        return stack.entries.back();
    };
    add(noisy(w, h, 0, 0), 0, 0, BlendMode::normal, 1.0);
    add(noisy(250, 60, 64, 128), 23, 7, BlendMode::normal, 0.8); // its second tile is never drawn
    add(noisy(280, h, 0, 0), 5, 0, BlendMode::normal, 1.0).isMask = true;
    const Uuid maskId = stack.entries.back().id;
    add(noisy(200, h, 0, 0), 41, 0, BlendMode::multiply, 0.7).maskLayerID = maskId;
    add(noisy(270, 40, 0, 0), -9, -5, BlendMode::normal, 1.0);
    add(noisy(120, 66, 0, 0), 70, 3, BlendMode::screen, 0.6);
    // Layers whose last tile holds a column or a few: runs end in it, and
    // the lanes' groups cross into it from a full tile.
    add(noisy(65, 50, 0, 0), 30, 4, BlendMode::normal, 0.9);
    add(noisy(1, h, 0, 0), 90, 0, BlendMode::normal, 1.0);
    add(noisy(67, 20, 0, 0), 74, 10, BlendMode::normal, 1.0);

    const PixelRect regions[] = {{10, 0, 289, h - 1}, {10, 0, 200, h - 1}, {70, 2, 140, h - 3}, {60, 30, 66, 34}};
    for (bool wide : {true, false})
        for (const PixelRect& region : regions) {
            const WideBlendLanes road(wide);
            std::vector<std::uint8_t> canvas(std::size_t(w) * h * 4, 0x5A);
            compositeRegion(stack, region, canvas);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    Rgba expected {0x5A, 0x5A, 0x5A, 0x5A};
                    if (x >= region.minX && x <= region.maxX && y >= region.minY && y <= region.maxY) {
                        expected = {0, 0, 0, 0};
                        for (const auto& e : stack.entries) {
                            const int lx = x - e.offsetX, ly = y - e.offsetY;
                            if (e.isMask || lx < 0 || lx >= e.buffer.width() || ly < 0 || ly >= e.buffer.height())
                                continue;
                            double opacity = e.opacity;
                            if (const LayerStackEntry* mask = stack.maskOf(e)) {
                                const int mx = x - mask->offsetX;
                                const int m
                                    = mx >= 0 && mx < mask->buffer.width() ? mask->buffer.pixelColor(mx, y).a : 0;
                                if (m == 0) continue;
                                if (m < 255) opacity *= m / 255.0;
                            }
                            const PixelColor top = e.buffer.pixelColor(lx, ly);
                            expected = sharedFormula(e.blendMode, Rgba {top.r, top.g, top.b, top.a}, expected, opacity);
                        }
                    }
                    ASSERT_EQ(pixelAt(canvas, w, x, y), expected)
                        << "region from " << region.minX << ", " << region.minY << ": pixel " << x << ", " << y
                        << roadName(wide);
                }
            // From a base: the first two steps, then the rest over them.
            std::vector<std::uint8_t> stepped(canvas.size(), 0x5A);
            compositeRegionSteps(stack, region, stepped, 0, 2);
            compositeRegionSteps(stack, region, stepped, 2, stack.entries.size());
            ASSERT_EQ(stepped, canvas) << "region from " << region.minX << ", " << region.minY << roadName(wide);
        }
}

TEST(CompositorTest, HiddenMaskAndReferenceLayers)
{
    const Rgba red {255, 0, 0, 255}, blue {0, 0, 255, 255};
    struct Case {
        const char* name;
        std::function<void(Scene&, ArtworkLayer&)> setUp;
        Rgba preview; // compositeFrame, as exports see it
        Rgba canvas; // with reference layers drawn
    };
    const std::vector<Case> cases = {
        {"plain", [](Scene&, ArtworkLayer&) {}, blue, blue},
        {"hidden", [](Scene&, ArtworkLayer& l) { l.isVisible = false; }, red, red},
        {"opacity 0", [](Scene&, ArtworkLayer& l) { l.opacity = 0; }, red, red},
        {"in a hidden group",
            [](Scene& s, ArtworkLayer& l) {
                auto g = ArtworkLayer::make("g", 1, 1);
                g.isGroup = true;
                g.isVisible = false;
                l.parentGroupId = g.id;
                s.artwork.layers.push_back(g);
            },
            red, red},
        {"a mask is never drawn itself", [](Scene&, ArtworkLayer& l) { l.isMask = true; }, red, red},
        // Reference layers show on the canvas only, over every other layer.
        {"reference",
            [](Scene& s, ArtworkLayer& l) {
                l.isReference = true;
                std::swap(s.artwork.layers[0], s.artwork.layers[1]); // below the red one in the list
            },
            red, blue},
        {"text layer without a rasteriser draws nothing", [](Scene&, ArtworkLayer& l) { l.isText = true; }, red, red},
    };
    for (const auto& c : cases) {
        Scene s(1, 1);
        s.addFilled(red);
        ArtworkLayer& top = s.addFilled(blue);
        c.setUp(s, top);
        EXPECT_EQ(composed(s, 0, 0), c.preview) << c.name;
        EXPECT_EQ(composed(s, 0, 0, true), c.canvas) << c.name;
    }
}

TEST(CompositorTest, MaskAlphaScalesTheLayerAtEachCanvasPixel)
{
    // Mask cel at x = 1: alphas 255, 128, 0 over canvas columns 1...3; column
    // 0 and 4 lie outside the mask's picture, so nothing of the layer shows there.
    Scene s(5, 1);
    s.addFilled({0, 0, 0, 255});
    std::vector<std::uint8_t> maskBytes = {9, 9, 9, 255, 9, 9, 9, 128, 9, 9, 9, 0};
    ArtworkLayer& mask = s.add(PixelBuffer(3, 1, maskBytes), Point {1, 0});
    mask.isMask = true;
    mask.isVisible = false; // a hidden mask still masks
    const Uuid maskId = mask.id;
    ArtworkLayer& layer = s.addFilled({255, 255, 255, 255});
    layer.maskLayerID = maskId;
    const auto out = compositeFrame(s.artwork, 0);
    EXPECT_EQ(pixelAt(out, 5, 0, 0), (Rgba {0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(out, 5, 1, 0), (Rgba {255, 255, 255, 255}));
    EXPECT_EQ(
        pixelAt(out, 5, 2, 0), sharedFormula(BlendMode::normal, {255, 255, 255, 255}, {0, 0, 0, 255}, 128 / 255.0));
    EXPECT_EQ(pixelAt(out, 5, 3, 0), (Rgba {0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(out, 5, 4, 0), (Rgba {0, 0, 0, 255}));

    // A mask link to a layer that is not marked as a mask draws unmasked.
    s.artwork.layers[1].isMask = false;
    s.artwork.layers[1].isVisible = false;
    EXPECT_EQ(pixelAt(compositeFrame(s.artwork, 0), 5, 4, 0), (Rgba {255, 255, 255, 255}));
}

TEST(CompositorTest, ATilemapMaskMasksByWhatItsCellsShow)
{
    // A tilemap converted from a mask, its cel's own pixels blank (as a
    // canvas change leaves them): its one opaque tile reveals the layer over
    // columns 0 and 1, and its empty cell hides it over 2 and 3.
    Tileset tileset = Tileset::make("t", 2, 1);
    tileset.tiles.push_back(PixelBuffer::filled(2, 1, PixelColor {255, 255, 255, 255}.packed()));
    Scene s(4, 1);
    s.addFilled({0, 0, 0, 255});
    ArtworkLayer& mask = s.add(PixelBuffer(4, 1));
    mask.isMask = true;
    mask.isTilemap = true;
    mask.tilesetID = tileset.id;
    mask.tileWidth = 2;
    mask.tileHeight = 1;
    const Uuid maskId = mask.id;
    s.artwork.tilesets.push_back(tileset);
    Trace& cel = s.cel(1);
    cel.tilemapGrid = std::vector<std::uint32_t> {1, 0};
    cel.tilemapGridWidth = 2;
    cel.tilemapGridHeight = 1;
    ArtworkLayer& layer = s.addFilled({255, 0, 0, 255});
    layer.maskLayerID = maskId;
    const auto out = compositeFrame(s.artwork, 0);
    EXPECT_EQ(pixelAt(out, 4, 0, 0), (Rgba {255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(out, 4, 1, 0), (Rgba {255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(out, 4, 2, 0), (Rgba {0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(out, 4, 3, 0), (Rgba {0, 0, 0, 255}));
}

TEST(CompositorTest, TilemapLayersDrawTheirGridWithFlips)
{
    // A 2 x 2 tile: a b / c d. Cells: tile 1, tile 1 flipped across, empty,
    // tile 1 flipped on the diagonal, an index past the tileset.
    const Rgba a {1, 0, 0, 255}, b {2, 0, 0, 255}, c {3, 0, 0, 255}, d {4, 0, 0, 255}, none {0, 0, 0, 0};
    Tileset tileset = Tileset::make("t", 2, 2);
    std::vector<std::uint8_t> tileBytes;
    for (const Rgba& p : {a, b, c, d}) tileBytes.insert(tileBytes.end(), p.begin(), p.end());
    tileset.tiles.push_back(PixelBuffer(2, 2, tileBytes));

    Scene s(10, 2);
    ArtworkLayer& layer = s.add(PixelBuffer(10, 2));
    layer.isTilemap = true;
    layer.tilesetID = tileset.id;
    layer.tileWidth = 2;
    layer.tileHeight = 2;
    s.artwork.tilesets.push_back(tileset);
    Trace& cel = s.cel(0);
    cel.tilemapGrid
        = std::vector<std::uint32_t> {1, 1 | tilemapCell::flipHorizontal, 0, 1 | tilemapCell::flipDiagonal, 7};
    cel.tilemapGridWidth = 5;
    cel.tilemapGridHeight = 1;
    const auto out = compositeFrame(s.artwork, 0);
    const std::vector<Rgba> top = {a, b, b, a, none, none, a, c, none, none};
    const std::vector<Rgba> bottom = {c, d, d, c, none, none, b, d, none, none};
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(pixelAt(out, 10, x, 0), top[std::size_t(x)]) << x;
        EXPECT_EQ(pixelAt(out, 10, x, 1), bottom[std::size_t(x)]) << x;
    }
    // Under enough layers for the region to go a layer at a time: the same.
    Scene stacked = s;
    for (int i = 0; i < 3; ++i) stacked.add(PixelBuffer(10, 2));
    EXPECT_EQ(compositeFrame(stacked.artwork, 0), out);

    // A grid shorter than its declared size, or a missing tileset, draws nothing (and reads nothing past the end).
    Scene broken = s;
    broken.cel(0).tilemapGridHeight = 2;
    EXPECT_EQ(pixelAt(compositeFrame(broken.artwork, 0), 10, 0, 0), none);
    broken = s;
    broken.artwork.tilesets.clear();
    EXPECT_EQ(pixelAt(compositeFrame(broken.artwork, 0), 10, 0, 0), none);
}

TEST(CompositorTest, DirtyRectangleRecompositeEqualsAFullOneAfterRandomStrokes)
{
    std::mt19937 random(42);
    Scene s(150, 130);
    s.addFilled({30, 60, 90, 255});
    ArtworkLayer& multiplied = s.add(PixelBuffer(100, 100), Point {20, 10});
    multiplied.blendMode = BlendMode::multiply;
    multiplied.opacity = 0.7;
    ArtworkLayer& mask = s.add(PixelBuffer(150, 130));
    mask.isMask = true;
    const Uuid maskId = mask.id;
    ArtworkLayer& masked = s.add(PixelBuffer(150, 130));
    masked.maskLayerID = maskId;
    masked.blendMode = BlendMode::screen;
    ArtworkLayer& reference = s.add(PixelBuffer(150, 130));
    reference.isReference = true;
    reference.opacity = 0.5;

    CanvasCompositor canvas;
    canvas.setLayerStack(buildLayerStack(s.artwork, 0));
    canvas.composite();
    for (int stroke = 0; stroke < 40; ++stroke) {
        const std::size_t layer = 1 + random() % 4;
        Trace& cel = s.cel(layer);
        PixelBuffer image = cel.image;
        image.clearDirtyState();
        const int cx = int(random() % 150), cy = int(random() % 130);
        const int reach = stroke % 13 == 12 ? 120 : 6; // now and then a stroke over most of the canvas
        for (int i = 0; i < 25; ++i) {
            const int x = cx + int(random() % (2 * reach + 1)) - reach,
                      y = cy + int(random() % (2 * reach + 1)) - reach;
            image.writePixel(x, y,
                PixelColor {
                    std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random())});
        }
        image.advanceGeneration();
        cel.image = image;
        canvas.updateLayerBuffer(s.artwork.layers[layer].id, image, cel.position);
        // A stroke whose every pixel fell outside its layer changed nothing to recomposite.
        ASSERT_EQ(canvas.needsComposite(), !image.dirtyRect().isEmpty());
        canvas.composite();
        const auto full = compositeStack(buildLayerStack(s.artwork, 0), {.drawReferenceLayers = true});
        const auto shown = canvas.pixels();
        ASSERT_TRUE(std::equal(shown.begin(), shown.end(), full.begin(), full.end())) << "stroke " << stroke;
    }
}

// A stroke event swaps in the tiles under what it drew and leaves the
// entry's others as they were; a copy of the stack kept from before keeps
// its picture, and the picture equals a full composite. A picture put in
// whole, with no change tracked, is taken where its tiles differ.
TEST(CompositorTest, AStrokeEventTakesOnlyTheTilesItDrew)
{
    Scene s(300, 200);
    s.addFilled({10, 20, 30, 255});
    const Uuid id = s.addFilled({30, 60, 90, 128}).id;
    CanvasCompositor canvas;
    canvas.setLayerStack(buildLayerStack(s.artwork, 0));
    canvas.composite();
    const LayerStack kept = canvas.layerStack();
    const PixelBuffer shown = kept.entry(id)->buffer;
    auto showsTheArtwork = [&] {
        const auto full = compositeStack(buildLayerStack(s.artwork, 0), {.drawReferenceLayers = true});
        const auto pixels = canvas.pixels();
        return std::equal(pixels.begin(), pixels.end(), full.begin(), full.end());
    };

    PixelBuffer image = s.cel(1).image;
    image.clearDirtyState();
    image.writePixel(130, 70, {200, 0, 0, 255});
    image.advanceGeneration();
    s.cel(1).image = image;
    canvas.updateLayerBuffer(id, image, s.cel(1).position);
    const PixelBuffer& entry = canvas.layerStack().entry(id)->buffer;
    const std::size_t drawn = image.tileIndex(130, 70);
    for (std::size_t i = 0; i < entry.tileCount(); ++i)
        EXPECT_TRUE(entry.tile(i).sharesStorageWith((i == drawn ? image : shown).tile(i))) << i;
    EXPECT_EQ(canvas.composite(), (PixelRect {130, 70, 130, 70}));
    EXPECT_TRUE(showsTheArtwork());
    EXPECT_EQ(kept.entry(id)->buffer.pixel(130, 70), (PixelColor {30, 60, 90, 128}.packed()));

    PixelBuffer whole = image;
    whole.writePixel(10, 150, {0, 200, 0, 255});
    whole.writePixel(290, 5, {0, 0, 200, 255});
    whole.clearDirtyState();
    s.cel(1).image = whole;
    canvas.updateLayerBuffer(id, whole, s.cel(1).position);
    EXPECT_FALSE(canvas.composite().isEmpty());
    EXPECT_TRUE(showsTheArtwork());
    // The same picture again changes nothing.
    canvas.updateLayerBuffer(id, whole, s.cel(1).position);
    EXPECT_FALSE(canvas.needsComposite());
}

TEST(CompositorTest, StrokeSwapKeepsTheEntrysMaskAndTilemapFields)
{
    Scene s(4, 4);
    ArtworkLayer& mask = s.add(PixelBuffer(4, 4));
    mask.isMask = true;
    const Uuid maskId = mask.id;
    ArtworkLayer& layer = s.add(PixelBuffer(4, 4));
    layer.maskLayerID = maskId;
    layer.isTilemap = true;
    layer.tilesetID = Uuid::random();
    layer.tileWidth = layer.tileHeight = 2;
    s.cel(1).tilemapGrid = std::vector<std::uint32_t>(4, 0);
    s.cel(1).tilemapGridWidth = s.cel(1).tilemapGridHeight = 2;
    CanvasCompositor canvas;
    canvas.setLayerStack(buildLayerStack(s.artwork, 0));
    PixelBuffer image(4, 4);
    image.writePixel(1, 1, {1, 2, 3, 255});
    canvas.updateLayerBuffer(layer.id, image, Point {2.9, -1});
    const LayerStackEntry* e = canvas.layerStack().entry(layer.id);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->maskLayerID, maskId);
    EXPECT_TRUE(e->isTilemap());
    EXPECT_EQ(e->gridWidth, 2);
    EXPECT_EQ(e->offsetX, 2);
    EXPECT_EQ(e->offsetY, -1);
    EXPECT_EQ(e->buffer.pixel(1, 1), (PixelColor {1, 2, 3, 255}.packed()));
}

TEST(CompositorTest, DirtyRegionsMergeAndLargeOnesGoWhole)
{
    Scene s(100, 100);
    s.add(PixelBuffer(100, 100));
    CanvasCompositor canvas;
    canvas.setLayerStack(buildLayerStack(s.artwork, 0));
    EXPECT_TRUE(canvas.fullCompositePending());
    // While a full composite is pending, strokes collect nothing.
    PixelBuffer image(100, 100);
    image.writePixel(3, 3, {1, 1, 1, 255});
    canvas.markBufferDirty(image, 0, 0);
    EXPECT_FALSE(canvas.compositeDirtyRect());
    EXPECT_EQ(canvas.composite(), (PixelRect {0, 0, 99, 99}));
    EXPECT_EQ(canvas.composite(), PixelRect {}); // nothing left to do

    image.clearDirtyState();
    image.writePixel(10, 20, {1, 1, 1, 255});
    canvas.markBufferDirty(image, 5, 5);
    image.clearDirtyState();
    image.writePixel(30, 22, {1, 1, 1, 255});
    canvas.markBufferDirty(image, 5, 5);
    EXPECT_EQ(canvas.compositeDirtyRect(), (PixelRect {15, 25, 35, 27}));
    EXPECT_EQ(canvas.composite(), (PixelRect {15, 25, 35, 27}));

    // Half the canvas or more is recomposited whole; a region off the canvas does nothing.
    image.clearDirtyState();
    image.writePixel(0, 0, {1, 1, 1, 255});
    image.writePixel(99, 49, {1, 1, 1, 255});
    canvas.markBufferDirty(image, 0, 0);
    EXPECT_EQ(canvas.composite(), (PixelRect {0, 0, 99, 99}));
    canvas.markBufferDirty(image, 500, 500);
    EXPECT_EQ(canvas.composite(), PixelRect {});
    // A buffer with nothing dirty may have changed anywhere.
    image.clearDirtyState();
    canvas.markBufferDirty(image, 0, 0);
    EXPECT_TRUE(canvas.fullCompositePending());

    EXPECT_TRUE(canvas.layerStackMatches(100, 100, {s.artwork.layers[0].id}));
    EXPECT_TRUE(canvas.layerStackMatches(100, 100, {}));
    EXPECT_FALSE(canvas.layerStackMatches(100, 100, {Uuid::random()}));
    EXPECT_FALSE(canvas.layerStackMatches(100, 99, {}));
}

TEST(CompositorTest, LargeCanvasesCompositeOnSeveralThreadsAlike)
{
    // Enough rows to be shared out; the result must not depend on the bands.
    Scene s(300, 700);
    std::mt19937 random(3);
    for (int l = 0; l < 3; ++l) {
        PixelBuffer image(300, 700);
        for (int i = 0; i < 4000; ++i)
            image.writePixel(int(random() % 300), int(random() % 700),
                PixelColor {
                    std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random())});
        s.add(image).opacity = 0.6 + 0.2 * l;
    }
    const auto whole = compositeFrame(s.artwork, 0);
    const LayerStack stack = buildLayerStack(s.artwork, 0);
    std::vector<std::uint8_t> rowByRow(whole.size(), 0);
    for (int y = 0; y < 700; ++y) compositeRegion(stack, PixelRect {0, y, 299, y}, rowByRow);
    EXPECT_EQ(whole, rowByRow);
}

TEST(CompositorTest, LayerEffectsAreBakedByTheEffectsEngineInListOrder)
{
    Scene s(6, 6);
    s.addFilled({0, 0, 255, 255});
    PixelBuffer dot(6, 6);
    dot.writePixel(2, 2, {255, 255, 255, 255});
    dot.writePixel(3, 2, {255, 255, 255, 200});
    ArtworkLayer& layer = s.add(dot, Point {0, 0});
    LayerEffect outline = LayerEffect::make(LayerEffectType::outline);
    outline.outlineColor = PixelColor {255, 0, 0, 255};
    LayerEffect fill = LayerEffect::make(LayerEffectType::fill);
    fill.fillColor = PixelColor {0, 255, 0, 255};
    layer.effects = {outline, fill};

    // The same as compositing the engine's own result for that layer.
    Scene expected = s;
    expected.artwork.layers[1].effects.clear();
    expected.cel(1).image = applyLayerEffects(s.artwork, 1, 0, dot, Point {0, 0});
    EXPECT_EQ(compositeFrame(s.artwork, 0), compositeFrame(expected.artwork, 0));
    EXPECT_NE(compositeFrame(s.artwork, 0),
        compositeFrame(
            [&] {
                Scene plain = s;
                plain.artwork.layers[1].effects.clear();
                return plain.artwork;
            }(),
            0));
}

TEST(CompositorTest, ANewerBuildOfTheStackRecompositesOnlyTheTilesThatChanged)
{
    // 150 x 130 over three tiles across: a layer under a mask, a multiplied layer.
    std::mt19937 random(9);
    Scene s(150, 130);
    s.addFilled({30, 60, 90, 255});
    ArtworkLayer& multiplied = s.add(PixelBuffer(100, 100), Point {20, 10});
    multiplied.blendMode = BlendMode::multiply;
    ArtworkLayer& mask = s.add(PixelBuffer::filled(150, 130, 0x80FFFFFFu));
    mask.isMask = true;
    s.add(PixelBuffer(150, 130)).maskLayerID = mask.id;

    CanvasCompositor canvas;
    canvas.syncLayerStack(buildLayerStack(s.artwork, 0)); // the first stack: whole
    EXPECT_TRUE(canvas.fullCompositePending());
    canvas.composite();
    const auto expectShowsTheDocument = [&](const char* what) {
        const auto full = compositeStack(buildLayerStack(s.artwork, 0), {.drawReferenceLayers = true});
        const auto shown = canvas.pixels();
        EXPECT_TRUE(std::equal(shown.begin(), shown.end(), full.begin(), full.end())) << what;
    };

    // Nothing changed: nothing to composite.
    canvas.syncLayerStack(buildLayerStack(s.artwork, 0));
    EXPECT_FALSE(canvas.needsComposite());

    // A stroke on a picture with a fresh dirty rectangle: exactly that rectangle
    // (cel offset applied), on any layer, the mask included.
    struct Stroke {
        std::size_t layer;
        PixelRect rect; // in the cel's pixels
        PixelRect expected; // on the canvas
    };
    const Stroke strokes[] = {
        {1, {10, 5, 12, 6}, {30, 15, 32, 16}},
        {2, {70, 60, 71, 80}, {70, 60, 71, 80}},
        {3, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Stroke& st : strokes) {
        PixelBuffer image = s.cel(st.layer).image;
        image.clearDirtyState();
        for (int y = st.rect.minY; y <= st.rect.maxY; ++y)
            for (int x = st.rect.minX; x <= st.rect.maxX; ++x)
                image.writePixel(x, y, PixelColor {std::uint8_t(random()), 200, 7, std::uint8_t(random())});
        image.advanceGeneration();
        s.cel(st.layer).image = image;
        canvas.syncLayerStack(buildLayerStack(s.artwork, 0));
        ASSERT_FALSE(canvas.fullCompositePending()) << st.layer;
        EXPECT_EQ(canvas.compositeDirtyRect(), st.expected) << st.layer;
        EXPECT_EQ(canvas.composite(), st.expected) << st.layer;
        expectShowsTheDocument("after a stroke");
    }

    // A dirty rectangle that kept growing (never cleared) is held to the pixels written.
    PixelBuffer image = s.cel(0).image;
    image.includeInDirtyRect({0, 0, 149, 129}); // as if dirty over the whole canvas since it was made
    image.writePixel(140, 120, PixelColor {1, 2, 3, 255});
    s.cel(0).image = image;
    canvas.syncLayerStack(buildLayerStack(s.artwork, 0));
    EXPECT_EQ(canvas.compositeDirtyRect(), (PixelRect {140, 120, 140, 120}));
    canvas.composite();
    expectShowsTheDocument("after a stroke on an old picture");

    // Anything but pixels (opacity, a moved cel, another frame size) composites whole.
    s.artwork.layers[1].opacity = 0.4;
    canvas.syncLayerStack(buildLayerStack(s.artwork, 0));
    EXPECT_TRUE(canvas.fullCompositePending());
    canvas.composite();
    s.cel(1).position = {21, 10};
    canvas.syncLayerStack(buildLayerStack(s.artwork, 0));
    EXPECT_TRUE(canvas.fullCompositePending());
    canvas.composite();
    expectShowsTheDocument("after field changes");
}

TEST(CompositorTest, ACelGivenAnotherPictureRecompositesWhatEitherPictureShows)
{
    // Two frames' pictures, each drawn with a stroke of its own (row 13 on
    // the shown cel, row 8 and row 70 on the other). The shown cel then takes
    // the other's picture (linked to it, or an undo): the row the old picture
    // held must go, though the new picture's dirty rectangle names row 70 alone.
    Scene s(100, 80);
    s.add(PixelBuffer(100, 80));
    const auto stroke = [](PixelBuffer image, int y) {
        for (int x = 3; x <= 12; ++x) image.writePixel(x, y, PixelColor {255, 0, 0, 255});
        image.advanceGeneration();
        return image;
    };
    s.cel(0).image = stroke(PixelBuffer(100, 80), 13);
    PixelBuffer other = stroke(PixelBuffer(100, 80), 8);
    other.clearDirtyState();
    other = stroke(other, 70);

    CanvasCompositor canvas;
    const auto show = [&] {
        canvas.syncLayerStack(buildLayerStack(s.artwork, 0));
        canvas.composite();
        const auto full = compositeStack(buildLayerStack(s.artwork, 0), {.drawReferenceLayers = true});
        const auto shown = canvas.pixels();
        return std::equal(shown.begin(), shown.end(), full.begin(), full.end());
    };
    ASSERT_TRUE(show());
    s.cel(0).image = other;
    EXPECT_TRUE(show()) << "with the other picture";
    EXPECT_EQ(canvas.pixels()[(13 * 100 + 5) * 4 + 3], 0) << "the old row is still shown";
}

TEST(CompositorTest, TakingAnEffectAwayRecompositesAllItCovered)
{
    // Lines drawn (a dirty rectangle around them only), then a drop shadow that
    // reaches beyond them; taking it away again (an undo) must clear the
    // shadow everywhere, not only within the lines' rectangle.
    Scene s(150, 130);
    s.add(PixelBuffer(150, 130));
    PixelBuffer drawn = s.cel(0).image;
    for (int x = 20; x <= 60; ++x) drawn.writePixel(x, 40, PixelColor {0, 0, 0, 255});
    drawn.advanceGeneration();
    s.cel(0).image = drawn;
    LayerEffect shadow = LayerEffect::make(LayerEffectType::dropShadow);
    shadow.shadowOffsetX = 70;
    shadow.shadowOffsetY = 50;

    CanvasCompositor canvas;
    const auto show = [&] {
        canvas.syncLayerStack(buildLayerStack(s.artwork, 0));
        canvas.composite();
        const auto full = compositeStack(buildLayerStack(s.artwork, 0), {.drawReferenceLayers = true});
        const auto shown = canvas.pixels();
        return std::equal(shown.begin(), shown.end(), full.begin(), full.end());
    };
    EXPECT_TRUE(show());
    s.artwork.layers[0].effects = {shadow};
    EXPECT_TRUE(show()) << "with the shadow";
    s.artwork.layers[0].effects.clear();
    EXPECT_TRUE(show()) << "after the shadow went";
}
