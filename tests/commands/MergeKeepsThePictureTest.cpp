// The merges draw what they merge as the canvas draws it: after Flatten,
// Merge Visible, Merge Down or Merge Selected every frame looks exactly as
// before, for each kind of layer picture (a pasted cel off the corner,
// opacity and blend mode, effects, text, a mask, hidden layers). Merge Down
// and Merge Selected refuse a shown layer with a hidden one, and merge
// layers all hidden as if shown, the result hidden; the merged layer keeps
// the lower layer's visibility and holds its opacity and mode in its
// pixels, normal at full opacity. And cels that were linked stay
// linked only where the merge gave them the same picture.

#include "LayerCommandsTestSupport.h"

#include "commands/FlattenCommands.h"
#include "commands/MergeCommands.h"
#include "render/FlattenFrame.h"
#include "text/PixelFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace ferno {
namespace {

using namespace layertest;

constexpr int W = 12;
constexpr int H = 10;

// A w x h picture of one colour with a one-pixel darker frame, so that a
// moved or cut picture shows.
PixelBuffer framed(int w, int h, PixelColor inside)
{
    PixelBuffer image = PixelBuffer::filled(w, h, inside.packed());
    for (int x = 0; x < w; ++x)
        for (int y : {0, h - 1}) image.writePixel(x, y, {20, 20, 20, 255});
    return image;
}

void put(Artwork& art, int layer, int frame, PixelBuffer image, Point at = {})
{
    Trace cel;
    cel.image = std::move(image);
    cel.position = at;
    art.frames[std::size_t(frame)].traces.insert_or_assign(art.layers[std::size_t(layer)].id, cel);
}

// Two frames, layer 0 "Low" and layer 1 "Up" (plus what the case adds);
// every case draws something different in each frame.
Artwork twoLayers()
{
    Artwork art = artworkWith({"Low", "Up"}, 2, W, H);
    for (int f = 0; f < 2; ++f) put(art, 0, f, framed(W, H, PixelColor {std::uint8_t(40 + 100 * f), 90, 160, 255}));
    return art;
}

struct Scene {
    const char* name;
    std::function<void(Artwork&)> build;
    bool visibleMerge = true; // Merge Visible applies (two layers shown)
};

const Scene scenes[] = {
    {"a pasted cel, moved and partly off the canvas",
        [](Artwork& art) {
            put(art, 1, 0, framed(4, 3, {255, 0, 0, 255}), {5, 4});
            put(art, 1, 1, framed(5, 5, {0, 255, 0, 255}), {-2, 7});
        }},
    {"opacities and a blend mode",
        [](Artwork& art) {
            art.layers[0].opacity = 0.6;
            art.layers[1].opacity = 0.5;
            art.layers[1].blendMode = BlendMode::multiply;
            for (int f = 0; f < 2; ++f) put(art, 1, f, framed(6, 6, {250, 200, 10, 200}), {double(f), 2});
        }},
    {"effects baked",
        [](Artwork& art) {
            PixelBuffer dot(W, H);
            dot.writePixel(5, 5, {255, 255, 255, 255});
            put(art, 1, 0, dot);
            put(art, 1, 1, dot, {2, -1});
            LayerEffect outline = LayerEffect::make(LayerEffectType::outline);
            outline.outlineColor = PixelColor {255, 0, 0, 255};
            art.layers[1].effects = {outline};
        }},
    {"a text layer",
        [](Artwork& art) {
            ArtworkLayer& layer = art.layers[1];
            layer.isText = true;
            TextContent text;
            text.runs = {{PixelFont::builtinRef(), PixelColor {255, 0, 0, 255}}};
            text.content = {{"A", 0}};
            text.boxMode = BoxMode::point({2, 1});
            layer.text = text;
        }},
    {"a masked layer",
        [](Artwork& art) {
            for (int f = 0; f < 2; ++f) put(art, 1, f, framed(W, H, {255, 255, 0, 255}));
            art.layers.push_back(ArtworkLayer::make("Up Mask", W, H));
            art.layers[2].isMask = true;
            art.layers[1].maskLayerID = art.layers[2].id;
            PixelBuffer mask(W, H);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W / 2; ++x) mask.writePixel(x, y, {255, 255, 255, 255});
            put(art, 2, 0, mask);
            put(art, 2, 1, mask, {3, 0});
        }},
    {"a hidden upper layer",
        [](Artwork& art) {
            put(art, 1, 0, framed(W, H, {255, 0, 0, 255}));
            put(art, 1, 1, framed(4, 4, {255, 0, 0, 255}), {3, 3});
            art.layers[1].isVisible = false;
        },
        false},
    {"a hidden lower layer",
        [](Artwork& art) {
            put(art, 1, 0, framed(4, 4, {255, 0, 0, 255}), {3, 3});
            art.layers[1].blendMode = BlendMode::multiply;
            art.layers[0].isVisible = false;
        },
        false},
};

std::vector<std::vector<std::uint8_t>> frames(const Artwork& art)
{
    std::vector<std::vector<std::uint8_t>> out;
    for (int f = 0; f < int(art.frames.size()); ++f) out.push_back(flattenFrame(f, art));
    return out;
}

// Equal pictures frame by frame; else the first pixel that differs.
testing::AssertionResult sameFrames(
    const std::vector<std::vector<std::uint8_t>>& a, const std::vector<std::vector<std::uint8_t>>& b)
{
    if (a.size() != b.size()) return testing::AssertionFailure() << a.size() << " frames against " << b.size();
    for (std::size_t f = 0; f < a.size(); ++f) {
        if (a[f].size() != b[f].size()) return testing::AssertionFailure() << "frame " << f << ": sizes differ";
        for (std::size_t i = 0; i < a[f].size(); i += 4)
            if (!std::equal(a[f].begin() + std::ptrdiff_t(i), a[f].begin() + std::ptrdiff_t(i + 4),
                    b[f].begin() + std::ptrdiff_t(i))) {
                const auto px = [&](const std::vector<std::uint8_t>& v) {
                    return std::to_string(v[i]) + "," + std::to_string(v[i + 1]) + "," + std::to_string(v[i + 2]) + ","
                        + std::to_string(v[i + 3]);
                };
                return testing::AssertionFailure() << "frame " << f << " pixel (" << (i / 4) % W << ", " << (i / 4) / W
                                                   << "): " << px(a[f]) << " against " << px(b[f]);
            }
    }
    return testing::AssertionSuccess();
}

enum class Merge { flatten, visible, down, selected };

// Layers 0 and 1 drawn as if shown, with layer 0's visibility: what Merge
// Down and Merge Selected make of them.
Artwork bothLikeTheLower(Artwork art)
{
    art.layers[1].isVisible = art.layers[0].isVisible;
    return art;
}

TEST(MergeKeepsThePicture, EveryFrameLooksAsBeforeForEachKindOfPicture)
{
    for (const Scene& scene : scenes) {
        for (const Merge merge : {Merge::flatten, Merge::visible, Merge::down, Merge::selected}) {
            if (merge == Merge::visible && !scene.visibleMerge) continue;
            SCOPED_TRACE(std::string(scene.name)
                + (merge == Merge::flatten        ? ", Flatten"
                        : merge == Merge::visible ? ", Merge Visible"
                        : merge == Merge::down    ? ", Merge Down"
                                                  : ", Merge Selected"));
            LayerSession s;
            Artwork art = twoLayers();
            scene.build(art);
            s.load(art);
            const Artwork loaded = s.art();
            const auto before = frames(loaded);
            const std::size_t layersBefore = loaded.layers.size();
            const bool takesHidden = merge == Merge::down || merge == Merge::selected;
            // What the merged document shows, and what it should.
            const auto look = [&](const Artwork& a) { return frames(a); };
            const auto expected = takesHidden ? look(bothLikeTheLower(loaded)) : before;
            bool merged = false;
            switch (merge) {
            case Merge::flatten:
                merged = flattenArtwork(*s.session);
                break;
            case Merge::visible:
                merged = mergeVisible(*s.session);
                break;
            case Merge::down:
                s.tools().activeLayerIndex.set(1);
                merged = mergeDown(*s.session);
                break;
            case Merge::selected:
                s.tools().selectedLayerIndices.set({0, 1});
                merged = mergeSelectedLayers(*s.session);
                break;
            }
            if (takesHidden && !scene.visibleMerge) {
                // A shown layer and a hidden one: the merged picture would
                // vanish or come to light, so the merge is refused.
                EXPECT_FALSE(merged);
                EXPECT_EQ(s.art().layers.size(), layersBefore);
                EXPECT_TRUE(sameFrames(frames(s.art()), before));
                continue;
            }
            ASSERT_TRUE(merged);
            EXPECT_EQ(s.art().layers.size(), 1u) << "the upper layer and its mask are gone";
            EXPECT_TRUE(sameFrames(look(s.art()), expected));
            if (takesHidden) {
                // The lower layer's opacity and mode are in the merged pixels.
                EXPECT_EQ(s.art().layers[0].opacity, 1.0);
                EXPECT_EQ(s.art().layers[0].blendMode, BlendMode::normal);
            }
            if (takesHidden) {
                // Shown, the merged layer holds both layers as they draw shown.
                Artwork shownAfter = s.art();
                shownAfter.layers[0].isVisible = true;
                Artwork shownBefore = loaded;
                shownBefore.layers[0].isVisible = shownBefore.layers[1].isVisible = true;
                EXPECT_TRUE(sameFrames(look(shownAfter), look(shownBefore)));
                EXPECT_EQ(s.art().layers[0].isVisible, loaded.layers[0].isVisible);
            }

            // Undo brings back the layers as they were, and the picture.
            s.history().undo();
            EXPECT_EQ(s.art().layers.size(), layersBefore);
            EXPECT_TRUE(sameFrames(frames(s.art()), before));
            s.history().redo();
            EXPECT_TRUE(sameFrames(look(s.art()), expected));
        }
    }
}

TEST(MergeKeepsThePicture, HiddenLayersMergedTogetherKeepTheirPicturesAndStayHidden)
{
    LayerSession s;
    Artwork art = twoLayers();
    put(art, 1, 1, framed(4, 4, {255, 0, 0, 255}), {3, 3});
    art.layers[0].isVisible = art.layers[1].isVisible = false;
    s.load(art);
    const auto before = frames(s.art());
    s.tools().activeLayerIndex.set(1);
    ASSERT_TRUE(mergeDown(*s.session));
    EXPECT_EQ(frames(s.art()), before);
    ASSERT_EQ(s.art().layers.size(), 1u);
    EXPECT_FALSE(s.art().layers[0].isVisible);
    // Shown again, the merged layer holds both pictures.
    EXPECT_EQ(pixelOf(s.art(), 0, 1, 4, 4), (PixelColor {255, 0, 0, 255}));
    EXPECT_EQ(pixelOf(s.art(), 0, 1, 1, 1), (PixelColor {140, 90, 160, 255}));
}

// Low's three cels are linked, whether by one content id or the whole layer.
struct LinkCase {
    const char* name;
    bool layerWide;
    bool sameUpperInFrames01; // frames 0 and 1 get the same picture
};

TEST(MergeKeepsThePicture, LinkedCelsStayLinkedOnlyWhereTheMergeLeftThemAlike)
{
    const LinkCase cases[] = {
        {"content id, all different", false, false},
        {"content id, frames 0 and 1 alike", false, true},
        {"linked layer, all different", true, false},
        {"linked layer, frames 0 and 1 alike", true, true},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        LayerSession s;
        Artwork art = artworkWith({"Low", "Up"}, 3, W, H);
        const Uuid link = Uuid::random();
        for (int f = 0; f < 3; ++f) {
            put(art, 0, f, framed(W, H, {40, 90, 160, 255}));
            if (!c.layerWide) art.frames[std::size_t(f)].traces.at(art.layers[0].id).traceContentID = link;
        }
        art.layers[0].isLinked = c.layerWide;
        put(art, 1, 0, framed(3, 3, {255, 0, 0, 255}), {1, 1});
        put(art, 1, 1, framed(3, 3, c.sameUpperInFrames01 ? PixelColor {255, 0, 0, 255} : PixelColor {0, 255, 0, 255}),
            {1, 1});
        art.activeFrameIndex = 0;
        s.load(art);
        const auto before = frames(s.art());
        s.tools().activeLayerIndex.set(1);
        ASSERT_TRUE(mergeDown(*s.session));
        EXPECT_EQ(frames(s.art()), before);

        // An edit of frame 0's cel, as a tool makes it, reaches exactly the
        // cels that still show the same picture.
        Artwork edited = s.art();
        edited.setPixel(0, 8, 8, PixelColor {1, 2, 3, 255});
        const auto changed = [&](int f) { return pixelOf(edited, 0, f, 8, 8) == PixelColor {1, 2, 3, 255}; };
        EXPECT_TRUE(changed(0));
        EXPECT_EQ(changed(1), c.sameUpperInFrames01);
        EXPECT_FALSE(changed(2)) << "frame 2 kept the old picture: no longer linked to frame 0";
    }
}

} // namespace
} // namespace ferno
