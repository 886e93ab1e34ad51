// After a conversion to indexed colour every pixel the canvas shows is a
// colour of the palette: the colours a text and the effects draw with (an
// outline's, a shadow's, a fill's) are mapped as the pixels are.

#include "model/ColorModeConverter.h"
#include "render/Compositor.h"
#include "text/PixelFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace ferno {
namespace {

TEST(IndexedConversionColors, EveryShownPixelIsAPaletteColourEffectsIncluded)
{
    const std::vector<PixelColor> colors {{239, 125, 87, 255}, {41, 54, 111, 255}, {255, 205, 117, 255}};
    Artwork art = Artwork::make(24, 16);
    art.setPixel(0, 3, 3, PixelColor {250, 120, 90, 255});
    art.setPixel(0, 4, 3, PixelColor {250, 120, 90, 255});
    LayerEffect shadow = LayerEffect::make(LayerEffectType::dropShadow);
    shadow.shadowColor = PixelColor {10, 200, 10, 255};
    art.layers[0].effects = {shadow};
    ArtworkLayer text = ArtworkLayer::make("HI", 24, 16);
    text.isText = true;
    TextContent content;
    content.runs = {{PixelFont::builtinRef(), PixelColor {255, 0, 0, 255}}};
    content.content = {{"H", 0}, {"I", 0}};
    content.boxMode = BoxMode::point({10, 4});
    text.text = content;
    LayerEffect outline = LayerEffect::make(LayerEffectType::outline);
    outline.outlineColor = PixelColor {0, 0, 255, 255};
    text.effects = {outline};
    art.layers.push_back(text);

    ASSERT_TRUE(ColorModeConverter::convertToIndexed(art, Palette("Three", colors)));
    const std::vector<std::uint8_t> shown = compositeFrame(art, 0);
    int inked = 0;
    for (std::size_t i = 0; i + 3 < shown.size(); i += 4) {
        if (shown[i + 3] == 0) continue;
        ++inked;
        const PixelColor c {shown[i], shown[i + 1], shown[i + 2], shown[i + 3]};
        EXPECT_NE(std::find(colors.begin(), colors.end(), c), colors.end())
            << "pixel (" << (i / 4) % 24 << ", " << (i / 4) / 24 << "): " << int(c.r) << ", " << int(c.g) << ", "
            << int(c.b) << ", " << int(c.a);
    }
    EXPECT_GT(inked, 20) << "the text, its outline, the dots and their shadow";
    EXPECT_EQ(art.layers[1].effects[0].outlineColor, colors[1]);
}

} // namespace
} // namespace ferno
