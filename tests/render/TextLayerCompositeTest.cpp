/*
 * Checks that text layers pass through the compositor like pixel layers: drawn in stack order, cut
 * at the canvas edge, cached and given effects. Small scenes are built in memory, flattened with
 * flattenFrame, and compared with known pixels of the "A" glyph or with a second image made
 * another way, from the canvas layer stack or from an ordinary pixel layer. The cache tests call
 * TextRasterCache directly and count its renders. Scenes are separate for each test, but the
 * FontManager is shared, and the last test loads one more font into it.
 */
#include "render/Compositor.h"
#include "render/FlattenFrame.h"
#include "render/TextRasterCache.h"
#include "text/FontManager.h"
#include "text/PixelFont.h"
#include "text/TextRasterizer.h"

#include "base/AtomicFile.h"
#include "canvas/CanvasTestSupport.h"
#include "platform/image/PngCodec.h"
#include "support/ScopedEnvironment.h"

#include <algorithm>
#include <filesystem>

#include <unistd.h>

#include <gtest/gtest.h>

using namespace ferno;
using namespace ferno::canvastest;

namespace {

// A text layer of "A" (the built-in 5 x 7 glyph) at the origin, in red.
ArtworkLayer& addText(Scene& s, IntPoint origin, PixelColor colour = {255, 0, 0, 255})
{
    // The layer is built inside the scene and the returned reference points there, so use it
    // before adding another layer, which may move the list's elements.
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

// Origin {2, 1} puts the glyph's top left corner at canvas (2, 1). So (3, 1) is the first # of
// ".###.", (2, 1) the dot before it, and (2, 2) the first # of "#...#".
TEST(TextLayerComposite, TextLayersDrawInEveryFrameInStackOrder)
{
    Scene s(12, 10);
    s.addFilled({0, 0, 255, 255});
    addText(s, {2, 1});
    s.artwork.frames.emplace_back(); // the text shows where the layer has no cel
    for (const int frame : {0, 1}) {
        const auto pixels = flattenFrame(frame, s.artwork);
        EXPECT_EQ(pixelAt(pixels, 12, 3, 1), red) << frame;
        // The dot lets the layer below show through: blue in frame 0, and nothing in frame 1,
        // where the filled layer has no cel.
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
    // Half of 255 is 127.5, expected here as 128. Red stays at 255, so the flattened pixels are
    // not premultiplied by alpha.
    EXPECT_EQ(pixelAt(flattenFrame(0, hidden.artwork), 12, 3, 1), (Rgba {255, 0, 0, 128}));

    // A layer whose text is missing draws nothing and breaks nothing.
    Scene empty(4, 4);
    // isText stays true while the content is gone, so drawing has to check the optional before
    // reading it.
    addText(empty, {0, 0}).text.reset();
    EXPECT_EQ(flattenFrame(0, empty.artwork), std::vector<std::uint8_t>(4 * 4 * 4, 0));
}

// Canvas (x, y) shows glyph (x + 2, y + 1). So (0, 0) reads column 2 of row 1, a dot, and (2, 0)
// reads column 4 of that row, its closing #.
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

    // Each row changes one input of the picture. The last leaves the text alone and only narrows
    // the canvas from 20 to 3.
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
        // Each row costs two renders, one for the change and one for going back, because the cache
        // keeps only the latest picture of an id. From a count of 1, the first change gives 2, the
        // return 3, and the second change must give 4. Keeping older pictures would break this
        // count.
        EXPECT_EQ(cache.renderCount(), ++renders) << c.name;
        cache.picture(id, text, 20, 20); // back again
        ++renders;
    }
    EXPECT_EQ(cache.picture(id, text, 3, 20).buffer.width(), 3); // held to the canvas

    cache.invalidate(id);
    EXPECT_EQ(cache.size(), 0u);
}

// The signature must change when the drawn text does, or a caller comparing signatures would keep
// an outdated image. The saved snapshot stays out of it, since it does not alter what is drawn.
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

// Matches all four channels exactly, so a blended pixel of a similar colour is not counted. The i
// + 3 bound keeps each read inside the buffer, and an empty buffer gives 0.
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
    // At {5, 4} the glyph covers columns 5 to 9 and rows 4 to 10, so a 2-pixel outline fits the 18
    // x 16 canvas. At {0, 0} the outline would begin at -2 and has to be cut.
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
        // Taken before the effects are set; otherwise the pixel layer would already contain them
        // and get them a second time.
        const auto plain = flattenFrame(0, text.artwork);
        pixels.add(PixelBuffer(18, 16, std::span<const std::uint8_t>(plain)));
        text.artwork.layers[0].effects = c.effects;
        pixels.artwork.layers[0].effects = c.effects;

        const auto drawn = flattenFrame(0, text.artwork);
        const auto expected = flattenFrame(0, pixels.artwork);
        EXPECT_NE(drawn, plain) << "the effects are drawn";
        EXPECT_EQ(drawn, expected);
        // Green comes only from the outline, so counting it shows that the outline itself was
        // drawn. front() relies on each case listing at least one effect.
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
    // An outline reaches by its thickness, a shadow by its larger absolute offset plus its blur:
    // max(2, 1) + 2 = 4, and 3 + 4 = 7. An offset of -9 makes that 3 + 11 = 14. Hidden effects and
    // the mirror add nothing.
    EXPECT_EQ(textEffectPadding({thick, blurred}), 3 + 2 + 2);
    blurred.shadowOffsetX = -9;
    EXPECT_EQ(textEffectPadding({thick, blurred}), 3 + 9 + 2);
    blurred.isVisible = false;
    EXPECT_EQ(textEffectPadding({thick, blurred, mirror}), 3);
    EXPECT_EQ(textEffectPadding({}), 0);
}

TEST(TextLayerComposite, TextFarPastTheCanvasCostsWhatTheCanvasShowsAndDrawsAsIfWhole)
{
    // A box of the largest size far up and left of a small canvas, holding
    // one letter, with the widest outline: only the part of the picture the
    // canvas and the outline's reach show is made.
    TextContent huge;
    huge.runs = {{PixelFont::builtinRef(), {255, 0, 0, 255}}};
    huge.content = {{"A", 0}};
    // The box ends at -4032 + 4096 = 64, so it just covers the 64 x 64 canvas, and that overlap is
    // the limit for the unpadded picture.
    huge.boxMode = BoxMode::box({-4032, -4032}, 4096, 4096);
    TextRasterCache cache(FontManager::shared());
    const Uuid id = Uuid::random();
    const TextLayerPicture plain = cache.picture(id, huge, 64, 64);
    EXPECT_LE(std::int64_t(plain.buffer.width()) * plain.buffer.height(), 64 * 64);
    const TextLayerPicture padded = cache.picture(id, huge, 64, 64, maxTextEffectPadding);
    // The margin counts on both sides, with 8 pixels of slack.
    const std::int64_t side = 64 + 2 * maxTextEffectPadding + 8;
    EXPECT_LE(std::int64_t(padded.buffer.width()) * padded.buffer.height(), side * side);

    // Cut or whole, the canvas shows the same: the text picture made whole
    // and given its margin, drawn as an ordinary layer's cel, is the reference.
    LayerEffect outline = LayerEffect::make(LayerEffectType::outline);
    outline.outlineColor = PixelColor {0, 255, 0, 255};
    outline.outlineThickness = 3;
    LayerEffect shadow = LayerEffect::make(LayerEffectType::dropShadow);
    shadow.shadowOffsetX = -3;
    shadow.shadowOffsetY = 2;
    shadow.shadowBlur = 1;
    LayerEffect gradient = LayerEffect::make(LayerEffectType::gradient);
    gradient.gradientColors = std::vector<PixelColor> {{0, 0, 255, 255}, {255, 255, 0, 255}};
    gradient.gradientStartX = -20;
    gradient.gradientStartY = 0;
    gradient.gradientEndX = 30;
    gradient.gradientEndY = 9;
    // Gradient colours depend on position, so a cut picture that measured from its own corner, not
    // from that of the whole picture, would differ here.
    gradient.gradientUseDithering = true;
    const std::pair<const char*, LayerEffect> effects[]
        = {{"outline", outline}, {"shadow", shadow}, {"dithered gradient", gradient}};
    const std::pair<const char*, Rotation90> turns[]
        = {{"upright", Rotation90::r0}, {"90", Rotation90::r90}, {"180", Rotation90::r180}, {"270", Rotation90::r270}};
    const IntPoint origins[] = {{-21, -13}, {7, 5}, {-25, 4}, {2, -12}};
    int shown = 0;
    for (const auto& [effectName, effect] : effects)
        for (const auto& [turnName, turn] : turns)
            for (const IntPoint origin : origins) {
                SCOPED_TRACE(std::string(effectName) + ", " + turnName + ", at " + std::to_string(origin.x) + ", "
                    + std::to_string(origin.y));
                Scene text(16, 14);
                ArtworkLayer& layer = addText(text, origin);
                layer.text->content.assign(9, {"A", 0});
                layer.text->boxMode = BoxMode::box(origin, 41, 30);
                layer.text->rotation = turn;
                layer.effects = {effect};

                // The reference is the uncut text picture with the margin added on each side, to
                // give the effects room. With the outline's margin of 3, a 41-pixel width becomes
                // 47.
                const int margin = textEffectPadding(layer.effects);
                const auto whole = renderText(*layer.text, FontManager::shared());
                const int w = whole.width + 2 * margin, h = whole.height + 2 * margin;
                std::vector<std::uint8_t> rgba(PixelBuffer::byteCount(w, h), 0);
                // Row y of the text goes to row y + margin, starting margin pixels in. It is
                // copied by rows because the two buffers differ in width.
                for (int y = 0; y < whole.height; ++y)
                    std::copy_n(&whole.rgba[std::size_t(y) * std::size_t(whole.width) * 4],
                        std::size_t(whole.width) * 4,
                        &rgba[(std::size_t(y + margin) * std::size_t(w) + std::size_t(margin)) * 4]);
                Scene reference(16, 14);
                // Moving the layer back by the margin keeps the text where it was: an x of -21
                // with a margin of 3 becomes -24.
                reference
                    .add(PixelBuffer(w, h, std::span<const std::uint8_t>(rgba)),
                        Point {double(whole.originInCanvas.x - margin), double(whole.originInCanvas.y - margin)})
                    .effects
                    = {effect};

                const auto drawn = flattenFrame(0, text.artwork);
                EXPECT_EQ(drawn, flattenFrame(0, reference.artwork));
                // Two blank images would also be equal, so the cases that draw something are
                // counted, out of 3 x 4 x 4 = 48.
                shown += drawn != std::vector<std::uint8_t>(drawn.size(), 0);
            }
    EXPECT_GT(shown, 20) << "most cases draw something on the canvas";
}

// What the program and the developer tool load before they draw: the fonts
// of the user's fonts folder. A text layer in such a font draws in it, not
// in the built-in 5 x 7 font.
TEST(TextLayerComposite, TheProgramFontsDrawTextLayersInTheUsersFonts)
{
    // The process id keeps test processes that run at the same time apart, and the removal below
    // clears leftovers under the same name.
    const auto root = std::filesystem::temp_directory_path() / ("ferno-program-fonts-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Fonts");
    // Character 65 is "A", the letter addText writes, and its 4 x 11 cell covers the whole image
    // written below.
    const std::string fnt = "common lineHeight=12 base=10\n"
                            "char id=65 x=0 y=0 width=4 height=11 xoffset=0 yoffset=1 xadvance=5 page=0\n";
    writeFileAtomically(root / "Fonts" / "ProgramFontsProbe.fnt", fnt);
    writeFileAtomically(
        root / "Fonts" / "ProgramFontsProbe.png", encodePng(std::vector<std::uint8_t>(4 * 11 * 4, 255), 4, 11));
    {
        test::ScopedEnvironment env;
        // Must be set before loadProgramFonts, which finds the Fonts folder through it.
        env.set("FERNO_DATA_HOME", root.string());
        const FontRef probe {"ProgramFontsProbe",
            FontManager::checksum(std::span(reinterpret_cast<const std::uint8_t*>(fnt.data()), fnt.size()))};
        FontManager& fonts = loadProgramFonts();
        // flattenFrame is given no font manager, so the fonts have to be in the shared one for it
        // to find them.
        EXPECT_EQ(&fonts, &FontManager::shared());
        ASSERT_TRUE(fonts.find(probe));

        Scene s(12, 14);
        addText(s, {1, 1}).text->runs[0].fontRef = probe;
        // All 4 x 11 = 44 pixels are opaque and fit the canvas uncut from {1, 1}. The image is
        // white, so red shows that the run's colour is applied.
        EXPECT_EQ(countOf(flattenFrame(0, s.artwork), red), 44u) << "the 4 x 11 glyph, not the built-in A";
    }
    std::filesystem::remove_all(root);
}
