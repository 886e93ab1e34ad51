#include "render/Compositor.h"
#include "render/FlattenFrame.h"
#include "render/TextRasterCache.h"
#include "text/FontManager.h"
#include "text/PixelFont.h"

#include "base/AtomicFile.h"
#include "canvas/CanvasTestSupport.h"
#include "platform/image/PngCodec.h"
#include "support/ScopedEnvironment.h"

#include <filesystem>

#include <unistd.h>

#include <gtest/gtest.h>

using namespace ferno;
using namespace ferno::canvastest;

namespace {

// A text layer of "A" (the built-in 5 x 7 glyph) at the origin, in red.
ArtworkLayer& addText(Scene& s, IntPoint origin, PixelColor colour = {255, 0, 0, 255})
{
    s.artwork.layers.push_back(ArtworkLayer::make("T", s.artwork.width, s.artwork.height));
    ArtworkLayer& layer = s.artwork.layers.back();
    layer.isText = true;
    TextContent text;
    text.runs = {{PixelFont::builtinRef(), colour}};
    text.content = {{"A", 0}};
    text.boxMode = BoxMode::point(origin);
    layer.text = text;
    return layer;
}

// The top row of the built-in "A" is ".###.", its second "#...#".
constexpr Rgba red {255, 0, 0, 255};
constexpr Rgba none {0, 0, 0, 0};

} // namespace

TEST(TextLayerComposite, TextLayersDrawInEveryFrameInStackOrder)
{
    Scene s(12, 10);
    s.addFilled({0, 0, 255, 255});
    addText(s, {2, 1});
    s.artwork.frames.emplace_back(); // the text shows where the layer has no cel
    for (const int frame : {0, 1}) {
        const auto pixels = flattenFrame(frame, s.artwork);
        EXPECT_EQ(pixelAt(pixels, 12, 3, 1), red) << frame;
        EXPECT_EQ(pixelAt(pixels, 12, 2, 1), (frame == 0 ? Rgba {0, 0, 255, 255} : none)) << frame;
        EXPECT_EQ(pixelAt(pixels, 12, 2, 2), red) << frame;
    }

    // Under an opaque layer the text is hidden; hidden text draws nothing;
    // the layer's opacity applies.
    Scene over(12, 10);
    addText(over, {2, 1});
    over.addFilled({0, 255, 0, 255});
    EXPECT_EQ(pixelAt(flattenFrame(0, over.artwork), 12, 3, 1), (Rgba {0, 255, 0, 255}));
    Scene hidden(12, 10);
    addText(hidden, {2, 1}).isVisible = false;
    EXPECT_EQ(pixelAt(flattenFrame(0, hidden.artwork), 12, 3, 1), none);
    hidden.artwork.layers[0].isVisible = true;
    hidden.artwork.layers[0].opacity = 0.5;
    EXPECT_EQ(pixelAt(flattenFrame(0, hidden.artwork), 12, 3, 1), (Rgba {255, 0, 0, 128}));

    // A layer whose text is missing draws nothing and breaks nothing.
    Scene empty(4, 4);
    addText(empty, {0, 0}).text.reset();
    EXPECT_EQ(flattenFrame(0, empty.artwork), std::vector<std::uint8_t>(4 * 4 * 4, 0));
}

TEST(TextLayerComposite, TextOffTheCanvasIsCutAndExportsMatchTheCanvas)
{
    Scene s(4, 3);
    addText(s, {-2, -1}); // only the A's columns 2..4 and rows 1..3 land
    const auto pixels = flattenFrame(0, s.artwork);
    EXPECT_EQ(pixelAt(pixels, 4, 0, 0), none); // row 1 of the A: "#...#"
    EXPECT_EQ(pixelAt(pixels, 4, 2, 0), red);
    EXPECT_EQ(pixelAt(pixels, 4, 0, 2), red); // row 3: "#####"

    // The canvas stack draws the text the same way.
    EffectBakeCache bakes;
    const LayerStack canvas = buildCanvasLayerStack(s.artwork, 0, bakes, LayerStack {});
    EXPECT_EQ(compositeStack(canvas, CompositeOptions {true, {0, 0, 0, 0}}), pixels);
}

TEST(TextLayerComposite, PicturesAreCachedByTextAndCanvasSize)
{
    TextRasterCache cache(FontManager::shared());
    const Uuid id = Uuid::random();
    TextContent text;
    text.runs = {{PixelFont::builtinRef(), {1, 2, 3, 255}}};
    text.content = {{"A", 0}};
    const auto first = cache.picture(id, text, 20, 20);
    EXPECT_EQ(first.buffer.width(), 6);
    EXPECT_EQ(cache.renderCount(), 1u);

    // A saved snapshot is no change; the same text is drawn once.
    TextContent saved = text;
    saved.cachedRasterSnapshot = std::vector<std::uint8_t> {1, 2, 3};
    EXPECT_EQ(cache.picture(id, saved, 20, 20).buffer.bufferId(), first.buffer.bufferId());
    EXPECT_EQ(cache.renderCount(), 1u);

    struct Change {
        const char* name;
        std::function<void(TextContent&)> edit;
        int canvasWidth;
    };
    const Change changes[] = {
        {"character", [](TextContent& t) { t.content[0].character = "B"; }, 20},
        {"colour", [](TextContent& t) { t.runs[0].color.g = 9; }, 20},
        {"size", [](TextContent& t) { t.fontSize = 2; }, 20},
        {"origin", [](TextContent& t) { t.boxMode.origin.x = 3; }, 20},
        {"turn", [](TextContent& t) { t.rotation = Rotation90::r90; }, 20},
        {"canvas size", [](TextContent&) {}, 3},
    };
    std::uint64_t renders = cache.renderCount();
    for (const Change& c : changes) {
        TextContent changed = text;
        c.edit(changed);
        cache.picture(id, changed, c.canvasWidth, 20);
        EXPECT_EQ(cache.renderCount(), ++renders) << c.name;
        cache.picture(id, text, 20, 20); // back again
        ++renders;
    }
    EXPECT_EQ(cache.picture(id, text, 3, 20).buffer.width(), 3); // held to the canvas

    cache.invalidate(id);
    EXPECT_EQ(cache.size(), 0u);
}

TEST(TextLayerComposite, TheFrameSignatureFollowsTheText)
{
    Scene s(8, 8);
    ArtworkLayer& layer = addText(s, {0, 0});
    const auto before = layerSignature(s.artwork, 0);
    layer.text->content[0].character = "B";
    const auto changed = layerSignature(s.artwork, 0);
    EXPECT_NE(changed, before);
    layer.text->cachedRasterSnapshot = std::vector<std::uint8_t> {7};
    EXPECT_EQ(layerSignature(s.artwork, 0), changed);
}

namespace {

std::size_t countOf(const std::vector<std::uint8_t>& pixels, Rgba colour)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
        n += Rgba {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]} == colour;
    return n;
}

} // namespace

TEST(TextLayerComposite, EffectsDrawOnTextLayersAsOnThePixelsOfTheirPicture)
{
    constexpr Rgba green {0, 255, 0, 255};
    LayerEffect outline = LayerEffect::make(LayerEffectType::outline);
    outline.outlineColor = PixelColor {0, 255, 0, 255};
    outline.outlineThickness = 2;
    LayerEffect shadow = LayerEffect::make(LayerEffectType::dropShadow);
    shadow.shadowOffsetX = -3;
    shadow.shadowOffsetY = 2;
    shadow.shadowBlur = 0;
    LayerEffect mirror = LayerEffect::make(LayerEffectType::mirror);
    struct Case {
        const char* name;
        std::vector<LayerEffect> effects;
        IntPoint origin;
    };
    const Case cases[] = {
        {"outline", {outline}, {5, 4}},
        {"outline at the canvas corner", {outline}, {0, 0}},
        {"drop shadow up and left", {shadow}, {5, 4}},
        {"outline, then shadow", {outline, shadow}, {5, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene text(18, 16);
        addText(text, c.origin);
        // The same picture as the pixels of an ordinary layer.
        Scene pixels(18, 16);
        const auto plain = flattenFrame(0, text.artwork);
        pixels.add(PixelBuffer(18, 16, std::span<const std::uint8_t>(plain)));
        text.artwork.layers[0].effects = c.effects;
        pixels.artwork.layers[0].effects = c.effects;

        const auto drawn = flattenFrame(0, text.artwork);
        const auto expected = flattenFrame(0, pixels.artwork);
        EXPECT_NE(drawn, plain) << "the effects are drawn";
        EXPECT_EQ(drawn, expected);
        if (c.effects.front().type == LayerEffectType::outline) {
            EXPECT_GT(countOf(drawn, green), 0u);
            EXPECT_EQ(countOf(drawn, green), countOf(expected, green));
        }
        // The canvas draws what the export draws.
        EffectBakeCache bakes;
        EXPECT_EQ(compositeStack(buildCanvasLayerStack(text.artwork, 0, bakes, LayerStack {}),
                      CompositeOptions {true, {0, 0, 0, 0}}),
            drawn);
    }

    // The mirror is the one effect a text layer leaves out.
    Scene mirrored(18, 16);
    addText(mirrored, {5, 4});
    const auto plain = flattenFrame(0, mirrored.artwork);
    mirrored.artwork.layers[0].effects = {mirror};
    EXPECT_EQ(flattenFrame(0, mirrored.artwork), plain);

    // The margin: the reaches of the visible effects, one after the other.
    LayerEffect thick = outline;
    thick.outlineThickness = 3;
    LayerEffect blurred = shadow;
    blurred.shadowOffsetX = -2;
    blurred.shadowOffsetY = 1;
    blurred.shadowBlur = 2;
    EXPECT_EQ(textEffectPadding({thick, blurred}), 3 + 2 + 2);
    blurred.shadowOffsetX = -9;
    EXPECT_EQ(textEffectPadding({thick, blurred}), 3 + 9 + 2);
    blurred.isVisible = false;
    EXPECT_EQ(textEffectPadding({thick, blurred, mirror}), 3);
    EXPECT_EQ(textEffectPadding({}), 0);
}

// What the program and the developer tool load before they draw: the fonts
// of the user's fonts folder. A text layer in such a font draws in it, not
// in the built-in 5 x 7 font.
TEST(TextLayerComposite, TheProgramFontsDrawTextLayersInTheUsersFonts)
{
    const auto root = std::filesystem::temp_directory_path() / ("ferno-program-fonts-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Fonts");
    const std::string fnt = "common lineHeight=12 base=10\n"
                            "char id=65 x=0 y=0 width=4 height=11 xoffset=0 yoffset=1 xadvance=5 page=0\n";
    writeFileAtomically(root / "Fonts" / "ProgramFontsProbe.fnt", fnt);
    writeFileAtomically(
        root / "Fonts" / "ProgramFontsProbe.png", encodePng(std::vector<std::uint8_t>(4 * 11 * 4, 255), 4, 11));
    {
        test::ScopedEnvironment env;
        env.set("FERNO_DATA_HOME", root.string());
        const FontRef probe {"ProgramFontsProbe",
            FontManager::checksum(std::span(reinterpret_cast<const std::uint8_t*>(fnt.data()), fnt.size()))};
        FontManager& fonts = loadProgramFonts();
        EXPECT_EQ(&fonts, &FontManager::shared());
        ASSERT_TRUE(fonts.find(probe));

        Scene s(12, 14);
        addText(s, {1, 1}).text->runs[0].fontRef = probe;
        EXPECT_EQ(countOf(flattenFrame(0, s.artwork), red), 44u) << "the 4 x 11 glyph, not the built-in A";
    }
    std::filesystem::remove_all(root);
}
