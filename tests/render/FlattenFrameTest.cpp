#include "render/FlattenFrame.h"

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
