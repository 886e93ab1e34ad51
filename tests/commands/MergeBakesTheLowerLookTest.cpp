// Merge Down and Merge Selected into a lower layer of any blend mode and
// opacity: the lower layer's opacity and mode go into the merged pixels,
// which are normal at full opacity, so every frame looks as before; a mode
// that acts on layers below it, which pixels cannot hold, refuses with the
// reason. And a lower layer whose role a merge would take away (a tilemap,
// a text) refuses with a message.

#include "LayerCommandsTestSupport.h"

#include "commands/LayerCommandRoutes.h"
#include "commands/MergeCommands.h"
#include "render/Compositor.h"
#include "shell/AppCommand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace ferno {
namespace {

using namespace layertest;

constexpr int W = 16;
constexpr int H = 16;

void put(Artwork& art, int layer, int frame, PixelBuffer image, Point at = {})
{
    Trace cel;
    cel.image = std::move(image);
    cel.position = at;
    art.frames[std::size_t(frame)].traces.insert_or_assign(art.layers[std::size_t(layer)].id, cel);
}

// An opaque grey background (or none), "Base" with a blue 10 x 10 square
// whose bottom row is see-through, and "Top" with a red 8 x 8 square in
// frame 0 and a yellow one, part see-through, elsewhere in frame 1.
Artwork scene(BlendMode mode, int opacity, bool background)
{
    Artwork art = artworkWith({"BG", "Base", "Top"}, 2, W, H);
    for (int f = 0; f < 2; ++f) {
        if (background) put(art, 0, f, PixelBuffer::filled(W, H, PixelColor {128, 128, 128, 255}.packed()));
        PixelBuffer base = PixelBuffer::filled(10, 10, PixelColor {0, 0, 255, 255}.packed());
        for (int x = 0; x < 10; ++x) base.writePixel(x, 9, {30, 200, 90, 120});
        put(art, 1, f, base, {1, 1});
    }
    put(art, 2, 0, PixelBuffer::filled(8, 8, PixelColor {255, 0, 0, 255}.packed()), {6, 6});
    PixelBuffer yellow = PixelBuffer::filled(8, 8, PixelColor {255, 255, 0, 255}.packed());
    for (int x = 0; x < 8; ++x)
        for (int y : {0, 6}) yellow.writePixel(x, y, {255, 255, 0, 140});
    put(art, 2, 1, yellow, {0, 4});
    art.layers[1].blendMode = mode;
    art.layers[1].opacity = opacity / 255.0;
    return art;
}

std::vector<std::vector<std::uint8_t>> frames(const Artwork& art)
{
    return {compositeFrame(art, 0), compositeFrame(art, 1)};
}

// The pictures alike within one step of a channel: an opacity baked into an
// alpha that is not opaque, and layers that are not opaque merged before
// they are laid over the ones below, round to whole bytes one step sooner
// than the canvas does. (The fault this guards against moved channels by a
// hundred.) Pixels transparent in both are alike whatever their colour.
testing::AssertionResult looksAsBefore(
    const std::vector<std::vector<std::uint8_t>>& after, const std::vector<std::vector<std::uint8_t>>& before)
{
    for (std::size_t f = 0; f < before.size(); ++f)
        for (std::size_t i = 0; i < before[f].size(); ++i) {
            const std::size_t p = i / 4 * 4;
            if (after[f][p + 3] == 0 && before[f][p + 3] == 0) continue;
            if (std::abs(int(after[f][i]) - int(before[f][i])) > 1)
                return testing::AssertionFailure()
                    << "frame " << f << " pixel (" << int(i / 4) % W << ", " << int(i / 4) / W << ") channel " << i % 4
                    << ": " << int(after[f][i]) << " against " << int(before[f][i]);
        }
    return testing::AssertionSuccess();
}

// Top into Base: Merge Selected of the two, or Merge Down of Top.
bool mergeTop(LayerSession& s, bool selected)
{
    if (selected) {
        s.tools().selectedLayerIndices.set({1, 2});
        return mergeSelectedLayers(*s.session);
    }
    s.tools().activeLayerIndex.set(2);
    return mergeDown(*s.session);
}

TEST(MergeBakesTheLowerLook, EveryModeAndOpacityOfTheLowerLayerKeepsThePictureOrRefuses)
{
    for (const bool background : {true, false})
        for (const BlendMode mode : allBlendModes)
            for (const int opacity : {0, 1, 77, 128, 179, 254, 255})
                for (const bool selected : {false, true}) {
                    SCOPED_TRACE(std::string(displayName(mode)) + " at " + std::to_string(opacity)
                        + (selected ? ", Merge Selected" : ", Merge Down") + (background ? "" : ", nothing below"));
                    LayerSession s;
                    s.load(scene(mode, opacity, background));
                    const auto before = frames(s.art());
                    const std::size_t steps = s.steps();
                    const bool merged = mergeTop(s, selected);
                    EXPECT_TRUE(looksAsBefore(frames(s.art()), before));
                    // A mode acts on what lies below only where something does.
                    const bool refused = background && mode != BlendMode::normal && opacity > 0;
                    if (refused) {
                        EXPECT_FALSE(merged);
                        EXPECT_EQ(s.names(), (std::vector<std::string> {"BG", "Base", "Top"}));
                        EXPECT_EQ(s.steps(), steps);
                        EXPECT_EQ(s.lastWarning(),
                            "Cannot merge into a layer in " + std::string(displayName(mode))
                                + " mode over other layers: set its mode to Normal first");
                        continue;
                    }
                    ASSERT_TRUE(merged);
                    ASSERT_EQ(s.names(), (std::vector<std::string> {"BG", "Base"}));
                    EXPECT_EQ(s.art().layers[1].blendMode, BlendMode::normal);
                    EXPECT_EQ(s.art().layers[1].opacity, 1.0);
                    s.history().undo();
                    EXPECT_EQ(s.names(), (std::vector<std::string> {"BG", "Base", "Top"}));
                    EXPECT_EQ(s.art().layers[1].blendMode, mode);
                    EXPECT_EQ(frames(s.art()), before);
                    s.history().redo();
                    EXPECT_TRUE(looksAsBefore(frames(s.art()), before));
                }
}

// Either layer in any mode: Top's squares paint past Base (and over its
// see-through row) onto what lies below. Merged, an upper layer's mode acts
// on Base alone, so where something shows below Base the merge refuses.
TEST(MergeBakesTheLowerLook, EveryModeOfEitherLayerKeepsThePictureOrRefuses)
{
    for (const bool background : {true, false})
        for (const BlendMode lower : allBlendModes)
            for (const BlendMode upper : allBlendModes)
                for (const int opacity : {0, 128, 255})
                    for (const bool selected : {false, true}) {
                        SCOPED_TRACE(std::string(displayName(lower)) + " under " + std::string(displayName(upper))
                            + " at " + std::to_string(opacity) + (selected ? ", Merge Selected" : ", Merge Down")
                            + (background ? "" : ", nothing below"));
                        LayerSession s;
                        Artwork art = scene(lower, 255, background);
                        art.layers[2].blendMode = upper;
                        art.layers[2].opacity = opacity / 255.0;
                        s.load(art);
                        const auto before = frames(s.art());
                        const std::size_t steps = s.steps();
                        const bool merged = mergeTop(s, selected);
                        EXPECT_TRUE(looksAsBefore(frames(s.art()), before));
                        const bool lowerActs = lower != BlendMode::normal;
                        const bool upperActs = upper != BlendMode::normal && opacity > 0;
                        if (background && (lowerActs || upperActs)) {
                            EXPECT_FALSE(merged);
                            EXPECT_EQ(s.steps(), steps);
                            EXPECT_EQ(s.lastWarning(),
                                lowerActs ? "Cannot merge into a layer in " + std::string(displayName(lower))
                                        + " mode over other layers: set its mode to Normal first"
                                          : "Cannot merge \"Top\" in " + std::string(displayName(upper))
                                        + " mode where it paints past the layers it merges into: set its mode to "
                                          "Normal first");
                            continue;
                        }
                        ASSERT_TRUE(merged);
                        s.history().undo();
                        EXPECT_EQ(frames(s.art()), before);
                    }
}

// A refused merge of an upper layer in Multiply names the cause that holds:
// it paints where the layers it merges into paint nothing, over their
// see-through pixels, or over pixels only their opacity lets through (the
// only cause their opacity mends).
TEST(MergeBakesTheLowerLook, ARefusalOfTheUpperModeNamesTheCauseThatHolds)
{
    const std::string named = "Cannot merge \"Top\" in Multiply mode";
    const std::string past = named + " where it paints past the layers it merges into: set its mode to Normal first";
    const std::string seeThrough
        = named + " over see-through pixels of the layers it merges into: set its mode to Normal first";
    const std::string byOpacity
        = named + " over \"Base\" at 70% opacity: set its mode to Normal or that layer's opacity to 100% first";
    struct Case {
        const char* name;
        int baseOpacity;
        std::uint8_t baseAlpha; // of Base's pixels under Top
        bool topPastBase; // Top reaches where Base has no pixel
        std::string message;
    };
    const Case cases[] = {
        {"Base at 70% opacity", 179, 255, false, byOpacity},
        {"Base at 70% opacity, Top past it", 179, 255, true, past},
        {"Base see-through", 255, 120, false, seeThrough},
        {"Base see-through at 70% opacity", 179, 120, false, seeThrough},
        {"Base opaque, Top past it", 255, 255, true, past},
    };
    for (const Case& c : cases)
        for (const bool selected : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (selected ? ", Merge Selected" : ", Merge Down"));
            Artwork art = artworkWith({"BG", "Base", "Top"}, 1, W, H);
            put(art, 0, 0, PixelBuffer::filled(W, H, PixelColor {128, 128, 128, 255}.packed()));
            put(art, 1, 0, PixelBuffer::filled(12, 12, PixelColor {0, 0, 255, c.baseAlpha}.packed()), {2, 2});
            put(art, 2, 0, PixelBuffer::filled(6, 6, PixelColor {255, 0, 0, 255}.packed()),
                {c.topPastBase ? 10.0 : 4.0, 4.0});
            art.layers[1].opacity = c.baseOpacity / 255.0;
            art.layers[2].blendMode = BlendMode::multiply;
            LayerSession s;
            s.load(art);
            const auto before = frames(s.art());
            EXPECT_FALSE(mergeTop(s, selected));
            EXPECT_EQ(s.names(), (std::vector<std::string> {"BG", "Base", "Top"}));
            EXPECT_EQ(frames(s.art()), before);
            EXPECT_EQ(s.lastWarning(), c.message);
        }
    // Mended as the opacity message says, the merge goes through.
    Artwork art = artworkWith({"BG", "Base", "Top"}, 1, W, H);
    put(art, 0, 0, PixelBuffer::filled(W, H, PixelColor {128, 128, 128, 255}.packed()));
    put(art, 1, 0, PixelBuffer::filled(12, 12, PixelColor {0, 0, 255, 255}.packed()), {2, 2});
    put(art, 2, 0, PixelBuffer::filled(6, 6, PixelColor {255, 0, 0, 255}.packed()), {4, 4});
    art.layers[2].blendMode = BlendMode::multiply;
    LayerSession s;
    s.load(art);
    const auto before = frames(s.art());
    EXPECT_TRUE(mergeTop(s, false));
    EXPECT_TRUE(looksAsBefore(frames(s.art()), before));
}

TEST(MergeBakesTheLowerLook, ALowerLayerThatWouldLoseItsRoleRefusesWithAMessage)
{
    struct Case {
        const char* name;
        void (*make)(ArtworkLayer&);
        const char* message;
    };
    const Case cases[] = {
        {"tilemap",
            [](ArtworkLayer& l) {
                l.isTilemap = true;
                l.tilesetID = Uuid::random();
            },
            "Cannot merge into a tilemap layer"},
        {"text", [](ArtworkLayer& l) { l.isText = true; }, "Cannot merge into a text layer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayerSession s;
        registerLayerCommands(s.env.routes, LayerCommandPorts {});
        Artwork art = artworkWith({"bg", "lower", "upper"});
        paint(art, 0, 0, red);
        paint(art, 2, 0, green);
        c.make(art.layers[1]);
        s.load(art);
        s.env.focused = s.session->id();
        s.tools().activeLayerIndex.set(2);
        const std::size_t steps = s.steps();
        s.session->perform(AppCommand::mergeDown);
        EXPECT_EQ(s.names(), (std::vector<std::string> {"bg", "lower", "upper"}));
        EXPECT_EQ(s.steps(), steps);
        EXPECT_EQ(s.lastWarning(), c.message);
    }
    // As the upper layer, a tilemap is drawn into the layer below like any other.
    LayerSession s;
    registerLayerCommands(s.env.routes, LayerCommandPorts {});
    Artwork art = artworkWith({"bg", "tiles"});
    paint(art, 0, 0, red);
    art.layers[1].isTilemap = true;
    art.layers[1].tilesetID = Uuid::random();
    s.load(art);
    s.env.focused = s.session->id();
    s.tools().activeLayerIndex.set(1);
    s.session->perform(AppCommand::mergeDown);
    EXPECT_EQ(s.names(), (std::vector<std::string> {"bg"}));
}

} // namespace
} // namespace ferno
