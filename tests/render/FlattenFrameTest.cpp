#include "render/FlattenFrame.h"
#include "render/Compositor.h"

#include "canvas/CanvasTestSupport.h"

#include <gtest/gtest.h>

using namespace ferno;
using namespace ferno::canvastest;

// Exports take their pixels from flattenFrame, which is the compositor; these
// pin the cases an export depends on beside the compositor's own tests.

TEST(FlattenFrameTest, NormalSourceOverKeepsTheWorkedNumbers)
{
    struct Case {
        const char* name;
        Rgba background, layer;
        double opacity;
        Rgba expected;
    };
    const Case cases[] = {
        // An opaque pixel at full opacity replaces whatever lies below.
        {"opaque over translucent", {10, 20, 30, 40}, {200, 100, 50, 255}, 1.0, {200, 100, 50, 255}},
        {"opaque over nothing", {0, 0, 0, 0}, {1, 2, 3, 255}, 1.0, {1, 2, 3, 255}},
        // a = 0.5 over opaque: each channel the mean, alpha 255.
        {"half over opaque", {100, 50, 0, 255}, {200, 150, 20, 255}, 0.5, {150, 100, 10, 255}},
        // Over nothing the colour stays and only the alpha drops: 127.5 rounds
        // to 128, as on the canvas (one rounding rule for every path).
        {"half over nothing", {0, 0, 0, 0}, {200, 150, 20, 255}, 0.5, {200, 150, 20, 128}},
        {"transparent source", {9, 8, 7, 255}, {255, 255, 255, 0}, 1.0, {9, 8, 7, 255}},
    };
    for (const Case& c : cases) {
        Scene s(1, 1);
        s.artwork.backgroundColor = {c.background[0], c.background[1], c.background[2], c.background[3]};
        s.addFilled(c.layer).opacity = c.opacity;
        EXPECT_EQ(pixelAt(flattenFrame(0, s.artwork), 1, 0, 0), c.expected) << c.name;
    }
}

TEST(FlattenFrameTest, CelEffectListsReplaceTheLayersAndHiddenEffectsDrawNothing)
{
    Scene s(5, 5);
    PixelBuffer dot(5, 5);
    dot.writePixel(2, 2, {255, 255, 255, 255});
    ArtworkLayer& layer = s.add(dot);
    LayerEffect outline = LayerEffect::make(LayerEffectType::outline);
    outline.outlineColor = PixelColor {255, 0, 0, 255};
    layer.effects = {outline};
    const auto withEffect = flattenFrame(0, s.artwork);
    EXPECT_EQ(pixelAt(withEffect, 5, 1, 2), (Rgba {255, 0, 0, 255}));

    Scene plain = s;
    plain.artwork.layers[0].effects.clear();
    const auto without = flattenFrame(0, plain.artwork);
    EXPECT_EQ(pixelAt(without, 5, 1, 2)[3], 0);

    // A present, empty list on the cel wins over the layer's visible effects.
    Scene emptyOnCel = s;
    emptyOnCel.cel(0).effects = std::vector<LayerEffect> {};
    EXPECT_EQ(flattenFrame(0, emptyOnCel.artwork), without);

    // Only hidden effects: the cel as it is.
    Scene hidden = s;
    hidden.artwork.layers[0].effects[0].isVisible = false;
    EXPECT_EQ(flattenFrame(0, hidden.artwork), without);
}

TEST(FlattenFrameTest, EffectsOfACelShortOfTheCanvasDrawPastItsEdge)
{
    // A 2 x 2 picture in a cel of its own size, once inside a 9 x 9 canvas
    // and once by its top-left corner: the effects draw as they do when the
    // cel is widened over the whole canvas with transparent pixels.
    const PixelColor red {255, 0, 0, 255};
    LayerEffect outline = LayerEffect::make(LayerEffectType::outline);
    outline.outlineColor = PixelColor {0, 255, 0, 255};
    LayerEffect thick = outline;
    thick.outlineThickness = 2;
    LayerEffect shadow = LayerEffect::make(LayerEffectType::dropShadow);
    shadow.shadowOffsetX = -2;
    shadow.shadowOffsetY = 1;
    shadow.shadowBlur = 1;
    LayerEffect defaultShadow = LayerEffect::make(LayerEffectType::dropShadow);
    LayerEffect blur = LayerEffect::make(LayerEffectType::blur);
    LayerEffect mirror = LayerEffect::make(LayerEffectType::mirror);
    mirror.mirrorAxis = "+x";
    const std::pair<const char*, std::vector<LayerEffect>> chains[]
        = {{"outline", {outline}}, {"thick outline", {thick}}, {"shadow", {shadow}},
            {"shadow at its own offset", {defaultShadow}}, {"blur", {blur}}, {"mirror", {mirror}},
            {"outline then shadow", {outline, shadow}}, {"outline then mirror", {outline, mirror}}};
    const IntPoint places[] = {{3, 3}, {0, 0}, {7, 7}, {-1, 4}};
    for (const auto& [name, effects] : chains)
        for (const IntPoint at : places) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(at.x) + ", " + std::to_string(at.y));
            Scene tight(9, 9);
            tight.add(PixelBuffer::filled(2, 2, red.packed()), Point {double(at.x), double(at.y)}).effects = effects;
            // The same pixels in a cel over the whole canvas (and as far past
            // it as the picture reaches).
            const IntPoint from {std::min(at.x, 0), std::min(at.y, 0)};
            PixelBuffer wide(std::max(at.x + 2, 9) - from.x, std::max(at.y + 2, 9) - from.y);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x) wide.writePixel(at.x - from.x + x, at.y - from.y + y, red);
            Scene widened(9, 9);
            widened.add(wide, Point {double(from.x), double(from.y)}).effects = effects;

            const auto drawn = flattenFrame(0, tight.artwork);
            EXPECT_EQ(drawn, flattenFrame(0, widened.artwork));
            // The canvas draws what the export draws.
            EffectBakeCache bakes;
            EXPECT_EQ(compositeStack(buildCanvasLayerStack(tight.artwork, 0, bakes, LayerStack {}),
                          CompositeOptions {true, {0, 0, 0, 0}}),
                drawn);
        }

    // The outline right of the cel's edge shows, inside the canvas.
    Scene s(9, 9);
    s.add(PixelBuffer::filled(2, 2, red.packed()), Point {3, 3}).effects = {outline};
    const auto drawn = flattenFrame(0, s.artwork);
    EXPECT_EQ(pixelAt(drawn, 9, 5, 3), (Rgba {0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(drawn, 9, 3, 2), (Rgba {0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(drawn, 9, 4, 4), (Rgba {255, 0, 0, 255}));
}

TEST(FlattenFrameTest, TilemapLayersShowTheirEffectsAsACelOfTheSamePixelsDoes)
{
    // A 10 x 9 canvas (no whole number of 3 x 4 tiles) with a tilemap whose
    // cell (1, 0) shows a tile holding a 2 x 2 red square, flipped in cell
    // (2, 1); beside it the same pixels drawn in a pixel cel over the canvas.
    const PixelColor red {255, 0, 0, 255};
    PixelBuffer tile(3, 4);
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 3; ++x) tile.writePixel(x, y, red);
    LayerEffect outline = LayerEffect::make(LayerEffectType::outline);
    outline.outlineColor = PixelColor {0, 255, 0, 255};
    LayerEffect thick = outline;
    thick.outlineThickness = 2;
    LayerEffect shadow = LayerEffect::make(LayerEffectType::dropShadow);
    LayerEffect blur = LayerEffect::make(LayerEffectType::blur);
    const std::pair<const char*, std::vector<LayerEffect>> chains[]
        = {{"outline", {outline}}, {"thick outline", {thick}}, {"shadow", {shadow}}, {"blur", {blur}},
            {"outline then shadow", {outline, shadow}}};
    for (const auto& [name, effects] : chains) {
        SCOPED_TRACE(name);
        Artwork tiled = Artwork::make(10, 9);
        tiled.addTilemapLayer("Map", 3, 4);
        const auto index = std::uint32_t(tiled.tilesets.at(0).addTile(tile));
        Trace& cel = tiled.frames[0].traces.at(tiled.layers[1].id);
        cel.setTilemapCell(1, 0, index);
        cel.setTilemapCell(2, 1, index | tilemapCell::flipHorizontal);
        tiled.layers[1].effects = effects;

        Artwork drawn = Artwork::make(10, 9);
        drawn.addLayer("Pixels");
        PixelBuffer pixels(10, 9);
        for (int y = 1; y < 3; ++y)
            for (int x = 1; x < 3; ++x) {
                pixels.writePixel(3 + x, y, red);
                pixels.writePixel(6 + (2 - x), 4 + y, red);
            }
        Trace painted;
        painted.image = pixels;
        drawn.frames[0].traces[drawn.layers[1].id] = painted;
        drawn.layers[1].effects = effects;

        const auto shown = flattenFrame(0, tiled);
        EXPECT_EQ(shown, flattenFrame(0, drawn));
        EffectBakeCache bakes;
        EXPECT_EQ(compositeStack(buildCanvasLayerStack(tiled, 0, bakes, LayerStack {}),
                      CompositeOptions {true, {0, 0, 0, 0}}),
            shown);
    }
}
