#include "canvas/ArtworkColorScan.h"
#include "canvas/input/HoverProbe.h"
#include "effects/EffectsPipeline.h"
#include "render/Compositor.h"
#include "support/tools/ToolHarness.h"
#include "text/PixelFont.h"
#include "tools/EyedropperTool.h"
#include "tools/SwatchTool.h"
#include "TilemapTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace ferno::testing {
namespace {

constexpr PixelColor kWhite {255, 255, 255, 255};

struct EyedropperFixture {
    ToolHarness h;
    EyedropperTool tool;
    std::vector<PixelColor> picked;
    std::vector<PixelColor> pickedBackground;
    std::vector<std::pair<std::uint32_t, Uuid>> tiles;

    explicit EyedropperFixture(Artwork artwork = Artwork::make(16, 16))
        : h(std::move(artwork))
    {
        tool.settings = &h.settings();
        tool.onColorPicked = [this](PixelColor c) { picked.push_back(c); };
        tool.onBackgroundColorPicked = [this](PixelColor c) { pickedBackground.push_back(c); };
        tool.onTilePicked = [this](std::uint32_t v, Uuid id) { tiles.emplace_back(v, id); };
    }
    void click(std::int64_t x, std::int64_t y) { h.stroke(tool, {{x, y}}); }
};

TEST(EyedropperTool, PicksNothingOutsideTheCanvas)
{
    EyedropperFixture f;
    f.click(-1, 0);
    f.click(16, 0);
    EXPECT_TRUE(f.picked.empty());
}

TEST(EyedropperTool, OneLayerModeAndThePreferenceForAlpha)
{
    EyedropperFixture f;
    f.tool.sampleAllLayers = false;
    f.h.artwork().setPixel(0, 2, 3, {10, 20, 30, 128});
    f.h.settings().setEyedropperSampleAlpha(false);
    f.click(2, 3);
    f.h.settings().setEyedropperSampleAlpha(true);
    f.click(2, 3);
    // A press, its release: two picks per click.
    EXPECT_EQ(f.picked, (std::vector<PixelColor> {
                            {10, 20, 30, 255}, {10, 20, 30, 255}, {10, 20, 30, 128}, {10, 20, 30, 128}}));

    // Control reports the background colour instead.
    f.h.defaults().modifierFlags = ModifierFlags {}.with(ModifierFlags::control);
    f.click(2, 3);
    EXPECT_EQ(f.pickedBackground.size(), 2u);
    EXPECT_EQ(f.picked.size(), 4u);
}

// Mend: the cel's position is taken off, so a cel placed at (5, 0) is read
// under the canvas pixel that shows it.
TEST(EyedropperTool, OneLayerModeReadsTheCelUnderTheCanvasPixel)
{
    EyedropperFixture f;
    f.tool.sampleAllLayers = false;
    f.h.artwork().setPixel(0, 2, 3, {1, 2, 3, 255});
    f.h.artwork().setPixel(0, 7, 3, {7, 7, 7, 255});
    f.h.artwork().frames[0].traces.at(f.h.artwork().layers[0].id).position = {5, 0};
    f.h.press(f.tool, 7, 3);
    ASSERT_EQ(f.picked.size(), 1u);
    EXPECT_EQ(f.picked[0], PixelColor(1, 2, 3, 255));
}

TEST(EyedropperTool, CompositeOfTheShownLayers)
{
    EyedropperFixture f;
    Artwork& a = f.h.artwork();
    f.click(4, 4); // transparent everything, background (0, 0, 0, 0)
    EXPECT_EQ(f.picked.back(), PixelColor(0, 0, 0, 255));

    a.backgroundColor = {255, 255, 255, 255};
    a.setPixel(0, 4, 4, {200, 0, 0, 255});
    a.layers[0].opacity = 0.5; // alpha 255 contributes as 127
    f.click(4, 4);
    EXPECT_EQ(f.picked.back(), PixelColor::composited({200, 0, 0, 127}, kWhite));

    // A layer inside a hidden group contributes nothing; one whose group
    // names no layer counts as ungrouped.
    a.addLayer();
    a.setPixel(1, 4, 4, {0, 0, 200, 255});
    a.addLayer();
    a.layers[2].isGroup = true;
    a.layers[2].isVisible = false;
    a.layers[1].parentGroupId = a.layers[2].id;
    f.click(4, 4);
    EXPECT_EQ(f.picked.back(), PixelColor::composited({200, 0, 0, 127}, kWhite));
    a.layers[1].parentGroupId = Uuid::random();
    f.click(4, 4);
    EXPECT_EQ(f.picked.back(), PixelColor(0, 0, 200, 255));

    // With no active layer the composite is still picked, unless one layer is asked for.
    f.h.defaults().activeLayerIndex = -1;
    f.click(4, 4);
    EXPECT_EQ(f.picked.back(), PixelColor(0, 0, 200, 255));
    const auto before = f.picked.size();
    f.tool.sampleAllLayers = false;
    f.click(4, 4);
    EXPECT_EQ(f.picked.size(), before);
}

// Mend: a drag computes a layer's effects once, not at every event.
TEST(EyedropperTool, EffectsAreSampledAndComputedOncePerGesture)
{
    EyedropperFixture f;
    Artwork& a = f.h.artwork();
    a.setPixel(0, 4, 4, {10, 10, 10, 255});
    a.addEffect(0, LayerEffect::make(LayerEffectType::outline));
    const PixelBuffer baked = applyLayerEffects(a, 0, 0, *a.activeCelImage(0), {0, 0});
    ASSERT_NE(baked.pixelColor(5, 4), PixelColor {});
    f.h.stroke(f.tool, {{4, 4}, {5, 4}, {6, 4}, {5, 4}});
    EXPECT_EQ(f.picked[1], (PixelColor {baked.pixelColor(5, 4).r, baked.pixelColor(5, 4).g,
                               baked.pixelColor(5, 4).b, 255}));
    EXPECT_EQ(f.tool.effectRenderCount(), 1);
    f.click(4, 4); // a new gesture computes again
    EXPECT_EQ(f.tool.effectRenderCount(), 2);
}

TEST(EyedropperTool, TilemapLayersReportTheCell)
{
    EyedropperFixture f(TilemapFixture::makeArtwork());
    f.h.defaults().activeLayerIndex = 1;
    Artwork& a = f.h.artwork();
    const Uuid mapId = a.layers[1].id;
    a.frames[0].traces.at(mapId).setTilemapCell(1, 0, 3u | (1u << 29));
    f.h.press(f.tool, 9, 2);
    f.h.press(f.tool, 1, 2);
    ASSERT_EQ(f.tiles.size(), 2u);
    EXPECT_EQ(f.tiles[0].first, 3u | (1u << 29));
    EXPECT_EQ(f.tiles[0].second, *a.layers[1].tilesetID);
    EXPECT_EQ(f.tiles[1].first, 0u);
    EXPECT_TRUE(f.picked.empty());

    // Without a cel in the active frame a colour is picked instead.
    a.frames[0].traces.erase(mapId);
    f.h.press(f.tool, 9, 2);
    EXPECT_EQ(f.tiles.size(), 2u);
    EXPECT_EQ(f.picked.size(), 1u);
}

struct SwatchFixture {
    ToolHarness h {Artwork::make(8, 8)};
    SwatchTool tool;
    std::vector<std::pair<SwatchClickMode, std::vector<PixelColor>>> reports;

    SwatchFixture()
    {
        tool.onColorsSampled = [this](SwatchClickMode m, std::vector<PixelColor> c) {
            reports.emplace_back(m, std::move(c));
        };
    }
    void paint(int x, int y, PixelColor c) { h.artwork().setPixel(0, x, y, c); }
};

constexpr PixelColor kRed {255, 0, 0, 255};
constexpr PixelColor kBlue {0, 0, 255, 255};

TEST(SwatchTool, ModesFollowTheModifiers)
{
    SwatchFixture f;
    f.tool.sampleMode = "This Layer";
    // The 2 x 2 block at (3, 3) covers (2, 2), (3, 2), (2, 3), (3, 3).
    f.paint(2, 2, kRed);
    f.paint(3, 2, kRed);
    f.paint(2, 3, kBlue);
    f.h.press(f.tool, 3, 3);
    f.h.drag(f.tool, 3, 3);
    ASSERT_EQ(f.reports.size(), 2u);
    EXPECT_EQ(f.reports[0].first, SwatchClickMode::reset);
    EXPECT_EQ(f.reports[0].second, (std::vector<PixelColor> {kRed, kBlue}));
    EXPECT_EQ(f.reports[1].first, SwatchClickMode::add); // the drag after a plain click adds

    struct Case {
        std::uint64_t flags;
        SwatchClickMode press, drag;
    };
    const Case cases[] = {
        {ModifierFlags::shift, SwatchClickMode::add, SwatchClickMode::add},
        {ModifierFlags::option, SwatchClickMode::remove, SwatchClickMode::remove},
        {ModifierFlags::option | ModifierFlags::shift, SwatchClickMode::remove, SwatchClickMode::remove},
    };
    for (const Case& c : cases) {
        f.reports.clear();
        f.h.defaults().modifierFlags = ModifierFlags {c.flags};
        f.h.press(f.tool, 3, 3);
        f.h.defaults().modifierFlags = ModifierFlags {};
        f.h.drag(f.tool, 3, 3);
        ASSERT_EQ(f.reports.size(), 2u);
        EXPECT_EQ(f.reports[0].first, c.press);
        EXPECT_EQ(f.reports[1].first, c.drag);
    }
}

TEST(SwatchTool, BlocksAndDuplicates)
{
    SwatchFixture f;
    f.tool.sampleMode = "This Layer";
    f.tool.sampleSize = 3;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) f.paint(x, y, {std::uint8_t(10 * x + 1), std::uint8_t(y), 0, 255});
    f.h.press(f.tool, 0, 0); // only (0, 0), (1, 0), (0, 1), (1, 1) lie on the canvas
    EXPECT_EQ(f.reports.back().second.size(), 4u);

    f.tool.sampleSize = 4;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) f.paint(x, y, {std::uint8_t(x), std::uint8_t(y), 9, 255});
    f.h.press(f.tool, 2, 2);
    EXPECT_EQ(f.reports.back().second.size(), 16u);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) f.paint(x, y, x < 2 ? kRed : kBlue);
    f.h.press(f.tool, 2, 2);
    EXPECT_EQ(f.reports.back().second, (std::vector<PixelColor> {kRed, kBlue}));

    // A transparent spot of the active layer reports an empty list.
    f.h.press(f.tool, 7, 7);
    EXPECT_TRUE(f.reports.back().second.empty());
}

TEST(SwatchTool, AllModeSeesTheVisibleColour)
{
    SwatchFixture f;
    f.tool.sampleSize = 1;
    f.h.artwork().backgroundColor = {1, 2, 3, 0};
    f.h.press(f.tool, 5, 5);
    EXPECT_EQ(f.reports.back().second, (std::vector<PixelColor> {{1, 2, 3, 255}}));
    f.paint(5, 5, kRed);
    f.h.artwork().layers[0].opacity = 0.5;
    f.h.press(f.tool, 5, 5);
    EXPECT_EQ(f.reports.back().second, (std::vector<PixelColor> {kRed})); // over a clear background
    f.h.artwork().layers[0].isVisible = false;
    f.h.press(f.tool, 5, 5);
    EXPECT_EQ(f.reports.back().second, (std::vector<PixelColor> {{1, 2, 3, 255}}));
}

// The colour under the pointer is the colour the canvas shows, whatever
// the kind of layer: the eyedropper (all layers), the hover readout of the
// status bar and the composite the canvas draws agree at every pixel, and
// a layer alone is read from its own picture. The scene: a tilemap
// background (sky above, grass below) under a group of pixel layers; each
// case adds one layer over the grass at (12, 12).
struct ShownCase {
    const char* name;
    // Adds the layer (named "Case") and says what its own picture holds at
    // the probe point, which it may choose.
    std::function<PixelColor(Artwork&, PixelPoint&)> add;
    bool ownIsStored = true; // else an effect draws it: no colour of the artwork's own
};

Artwork skyAndGrass()
{
    Artwork a = Artwork::make(32, 16);
    a.layers[0].name = "Sketch";
    a.addTilemapLayer("Map", 8, 8);
    std::rotate(a.layers.begin(), a.layers.end() - 1, a.layers.end()); // the map at the bottom
    Tileset& tiles = a.tilesets.at(0);
    const auto sky = std::uint32_t(tiles.addTile(PixelBuffer::filled(8, 8, PixelColor {120, 190, 250, 255}.packed())));
    const auto grass = std::uint32_t(tiles.addTile(PixelBuffer::filled(8, 8, PixelColor {0, 135, 81, 255}.packed())));
    Trace& map = a.frames[0].traces.at(a.layers[0].id);
    for (int cx = 0; cx < 4; ++cx) {
        map.setTilemapCell(cx, 0, sky);
        map.setTilemapCell(cx, 1, grass);
    }
    // A group of pixel layers over it: a cloud in the sky.
    a.setPixel(1, 3, 2, {250, 250, 250, 255});
    a.addLayer();
    a.layers[2].isGroup = true;
    a.layers[2].name = "Group 1";
    a.layers[1].parentGroupId = a.layers[2].id;
    return a;
}

int addCaseLayer(Artwork& a)
{
    a.addLayer();
    a.layers.back().name = "Case";
    return int(a.layers.size()) - 1;
}

const ShownCase shownCases[] = {
    {"the tilemap alone",
        [](Artwork&, PixelPoint&) {
            return PixelColor {0, 135, 81, 255};
        }},
    {"a pixel layer",
        [](Artwork& a, PixelPoint& p) {
            a.setPixel(addCaseLayer(a), int(p.x), int(p.y), {200, 30, 30, 255});
            return PixelColor {200, 30, 30, 255};
        }},
    {"a text layer",
        [](Artwork& a, PixelPoint& p) {
            const int k = addCaseLayer(a);
            ArtworkLayer& layer = a.layers[std::size_t(k)];
            a.frames[0].traces.erase(layer.id);
            layer.isText = true;
            TextContent text;
            text.runs = {{PixelFont::builtinRef(), PixelColor {250, 240, 10, 255}}};
            text.content = {{"W", 0}};
            text.boxMode = BoxMode::point({10, 9});
            layer.text = text;
            // A pixel of the letter.
            const std::vector<std::uint8_t> shown = compositeFrame(a, 0);
            for (int y = 9; y < 16; ++y)
                for (int x = 10; x < 20; ++x)
                    if (shown[(std::size_t(y) * 32 + std::size_t(x)) * 4] == 250) p = {x, y};
            return PixelColor {250, 240, 10, 255};
        }},
    {"a layer multiplied at 60 %",
        [](Artwork& a, PixelPoint& p) {
            const int k = addCaseLayer(a);
            a.setPixel(k, int(p.x), int(p.y), {100, 200, 250, 255});
            a.layers[std::size_t(k)].blendMode = BlendMode::multiply;
            a.layers[std::size_t(k)].opacity = 0.6;
            return PixelColor {100, 200, 250, 255};
        }},
    {"a layer with an outline",
        [](Artwork& a, PixelPoint& p) {
            const int k = addCaseLayer(a);
            a.setPixel(k, int(p.x) - 1, int(p.y), {10, 10, 10, 255});
            LayerEffect outline = LayerEffect::make(LayerEffectType::outline);
            outline.outlineColor = PixelColor {255, 0, 255, 255};
            a.addEffect(k, outline);
            return PixelColor {255, 0, 255, 255}; // the outline beside the dot
        },
        false},
};

TEST(EyedropperTool, PicksTheColourTheCanvasShowsOverEveryKindOfLayer)
{
    for (const ShownCase& c : shownCases) {
        SCOPED_TRACE(c.name);
        PixelPoint p {12, 12};
        Artwork art = skyAndGrass();
        const PixelColor own = c.add(art, p);
        const int caseLayer = int(art.layers.size()) - 1;
        EyedropperFixture f(art);
        f.h.defaults().activeLayerIndex = 1; // a pixel layer: on the map the tool picks tiles
        const std::vector<std::uint8_t> shown = compositeFrame(f.h.artwork(), 0);
        const auto shownAt = [&](PixelPoint q) {
            const std::size_t i = (std::size_t(q.y) * 32 + std::size_t(q.x)) * 4;
            return PixelColor {shown[i], shown[i + 1], shown[i + 2], 255};
        };
        // Over the case's layer and over the sky, the group's cloud and the grass.
        for (const PixelPoint q : {p, PixelPoint {20, 4}, PixelPoint {3, 2}, PixelPoint {28, 14}}) {
            f.click(q.x, q.y);
            ASSERT_FALSE(f.picked.empty());
            EXPECT_EQ(f.picked.back(), shownAt(q)) << q.x << ", " << q.y;
            const HoveredPixel hover = probeHoveredPixel(f.h.artwork(), int(q.x), int(q.y));
            EXPECT_EQ((PixelColor {hover.color.r, hover.color.g, hover.color.b, 255}), shownAt(q));
            EXPECT_FALSE(hover.layerNames.empty()) << "every pixel shows a layer";
        }
        const HoveredPixel hover = probeHoveredPixel(f.h.artwork(), int(p.x), int(p.y));
        ASSERT_FALSE(hover.layerNames.empty());
        EXPECT_EQ(hover.layerNames.front(), caseLayer == 2 ? "Map" : "Case");
        EXPECT_EQ(hover.layerNames.back(), "Map");

        // The layer alone: its own picture, whatever its kind (a tilemap
        // layer alone gives its cell instead).
        if (caseLayer != 2) {
            f.tool.sampleAllLayers = false;
            f.h.defaults().activeLayerIndex = caseLayer;
            f.click(p.x, p.y);
            EXPECT_EQ(f.picked.back(), own);
        }
        // The artwork's colours are those the canvas shows: the tilemap's and
        // the text's among them, and the case's layer as it is drawn.
        const std::vector<PixelColor> colors = uniqueArtworkColors(f.h.artwork(), 2048);
        for (const PixelColor expected : {PixelColor {120, 190, 250, 255}, PixelColor {0, 135, 81, 255},
                 PixelColor {250, 250, 250, 255}, shownAt(p)})
            EXPECT_NE(std::find(colors.begin(), colors.end(), expected), colors.end())
                << int(expected.r) << "," << int(expected.g) << "," << int(expected.b);
    }
}

} // namespace
} // namespace ferno::testing
