// Merge Down (Ctrl+E) of a layer into one that is not the bottom layer, in
// every blend mode of the lower layer: the merged layer keeps the lower
// layer's mode and opacity and takes the upper layer's picture drawn into
// its own with the upper's mode and opacity. So the canvas is unchanged
// wherever the upper layer drew nothing, and a lower layer whose role a
// merge would take away (a tilemap, a text) refuses with a message.

#include "LayerCommandsTestSupport.h"

#include "commands/LayerCommandRoutes.h"
#include "effects/BlendFormulas.h"
#include "render/Compositor.h"
#include "shell/AppCommand.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace ferno {
namespace {

using namespace layertest;

constexpr int W = 10;
constexpr int H = 6;
constexpr PixelColor lightBlue {203, 219, 252, 255};
constexpr PixelColor olive {143, 151, 74, 255};

PixelBuffer lowerPicture()
{
    PixelBuffer image(W, H);
    for (int y = 1; y <= 4; ++y)
        for (int x = 1; x <= 6; ++x) image.writePixel(x, y, olive);
    // A see-through strip along the bottom, under part of the upper.
    for (int x = 0; x < W; ++x) image.writePixel(x, 5, {200, 40, 90, 128});
    return image;
}

// Opaque over the rectangle's corner and beside it, see-through over the
// strip, and one pixel where only the background lies below.
PixelBuffer upperPicture()
{
    PixelBuffer image(W, H);
    for (int y = 0; y <= 2; ++y)
        for (int x = 5; x <= 8; ++x) image.writePixel(x, y, {30, 160, 220, 255});
    image.writePixel(2, 5, {250, 250, 20, 100});
    image.writePixel(8, 4, {90, 20, 200, 180});
    return image;
}

void put(Artwork& art, int layer, PixelBuffer image)
{
    Trace cel;
    cel.image = std::move(image);
    art.frames[0].traces.insert_or_assign(art.layers[std::size_t(layer)].id, cel);
}

struct Merged {
    LayerSession s;
    std::vector<std::uint8_t> before;

    Merged(BlendMode lowerMode, double lowerOpacity, BlendMode upperMode, double upperOpacity)
    {
        registerLayerCommands(s.env.routes, LayerCommandPorts {});
        Artwork art = artworkWith({"bg", "lower", "upper"}, 1, W, H);
        put(art, 0, PixelBuffer::filled(W, H, lightBlue.packed()));
        put(art, 1, lowerPicture());
        put(art, 2, upperPicture());
        art.layers[1].blendMode = lowerMode;
        art.layers[1].opacity = lowerOpacity;
        art.layers[2].blendMode = upperMode;
        art.layers[2].opacity = upperOpacity;
        s.load(art);
        s.env.focused = s.session->id();
        s.tools().activeLayerIndex.set(2);
        before = compositeFrame(s.art(), 0);
        s.session->perform(AppCommand::mergeDown);
    }
};

std::array<std::uint8_t, 4> at(const std::vector<std::uint8_t>& canvas, int x, int y)
{
    const std::size_t i = (std::size_t(y) * W + std::size_t(x)) * 4;
    return {canvas[i], canvas[i + 1], canvas[i + 2], canvas[i + 3]};
}

std::array<std::uint8_t, 4> bytes(PixelColor c)
{
    return {c.r, c.g, c.b, c.a};
}

TEST(MergeDownKeepsTheLowerLook, UncoveredPixelsLookAsBeforeInEveryModeOfTheLowerLayer)
{
    const PixelBuffer low = lowerPicture();
    const PixelBuffer up = upperPicture();
    struct Upper {
        BlendMode mode;
        double opacity;
    };
    for (const BlendMode lowerMode : allBlendModes)
        for (const double lowerOpacity : {1.0, 0.6})
            for (const Upper upper : {Upper {BlendMode::normal, 1.0}, Upper {BlendMode::screen, 0.7}}) {
                SCOPED_TRACE(std::string(enumText(lowerMode, blendModeTable)) + " at " + std::to_string(lowerOpacity)
                    + ", upper " + std::string(enumText(upper.mode, blendModeTable)));
                Merged m(lowerMode, lowerOpacity, upper.mode, upper.opacity);
                const Artwork& art = m.s.art();
                ASSERT_EQ(m.s.names(), (std::vector<std::string> {"bg", "lower"}));
                EXPECT_EQ(art.layers[1].blendMode, lowerMode);
                EXPECT_EQ(art.layers[1].opacity, lowerOpacity);
                EXPECT_EQ(m.s.tools().activeLayerIndex(), 1);
                EXPECT_EQ(m.s.history().entries().back().actionName, "Merge Down");

                const std::vector<std::uint8_t> after = compositeFrame(art, 0);
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < W; ++x) {
                        SCOPED_TRACE("pixel " + std::to_string(x) + ", " + std::to_string(y));
                        const PixelColor u = up.pixelColor(x, y);
                        if (u.a == 0) {
                            EXPECT_EQ(at(after, x, y), at(m.before, x, y)) << "not covered by the upper layer";
                            continue;
                        }
                        // The merged layer holds the upper drawn into the lower's own picture.
                        std::array<std::uint8_t, 4> expected = bytes(low.pixelColor(x, y));
                        const std::array<std::uint8_t, 4> top = bytes(u);
                        blendPixel(upper.mode, top.data(), expected.data(), upper.opacity);
                        EXPECT_EQ(bytes(*pixelOf(art, 1, 0, x, y)), expected);
                        // A normal lower layer at full opacity looks as before
                        // where it is opaque, or where the upper is normal too.
                        if (lowerMode == BlendMode::normal && lowerOpacity == 1.0
                            && (low.pixelColor(x, y).a == 255 || upper.mode == BlendMode::normal))
                            EXPECT_EQ(at(after, x, y), at(m.before, x, y)) << "covered";
                    }
                if (lowerMode == BlendMode::difference && lowerOpacity == 1.0) {
                    // The olive rectangle still shows blue where nothing covers it.
                    EXPECT_EQ(at(after, 1, 1), (std::array<std::uint8_t, 4> {60, 68, 178, 255}));
                }

                m.s.history().undo();
                EXPECT_EQ(m.s.names(), (std::vector<std::string> {"bg", "lower", "upper"}));
                EXPECT_EQ(compositeFrame(m.s.art(), 0), m.before);
                EXPECT_EQ(m.s.tools().activeLayerIndex(), 2);
            }
}

TEST(MergeDownKeepsTheLowerLook, ALowerLayerThatWouldLoseItsRoleRefusesWithAMessage)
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
