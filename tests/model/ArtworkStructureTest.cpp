// Frames, layers and groups: inserting, deleting, grouping, duplicating, and
// the answers that depend on enclosing groups.
#include "model/Artwork.h"
#include "model/GroupChains.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace ferno;

namespace {

// Differs from PixelColor {}, the value the tests expect of a pixel nobody painted.
constexpr PixelColor red {255, 0, 0, 255};

// A canvas with the named plain layers (bottom first) and `frameCount` frames.
Artwork artworkWithLayers(std::vector<std::string> names, int frameCount = 1)
{
    // make supplies a first layer and a first frame. The layer is cleared so that indices match
    // the given names; the frame is kept, which is why the loop below starts at 1.
    Artwork a = Artwork::make(16, 16);
    a.layers.clear();
    for (auto& name : names) a.layers.push_back(ArtworkLayer::make(name, 16, 16));
    a.activeLayerIndex = 0;
    for (int i = 1; i < frameCount; ++i) a.frames.push_back(Frame {});
    return a;
}

std::vector<std::string> namesOf(const Artwork& a)
{
    std::vector<std::string> out;
    for (const auto& layer : a.layers) out.push_back(layer.name);
    return out;
}

// Layers A (0) and B (1) inside group G (2).
Artwork groupedArtwork(int frameCount = 1)
{
    Artwork a = artworkWithLayers({"A", "B"}, frameCount);
    // The group is inserted above B, at index 2, so A and B keep their indices.
    a.groupLayers(std::string("G"), {0, 1});
    return a;
}

// Paints pixel (f, 0) in frame f, so the x of the red pixel later tells which frame a cel came
// from. setPixel takes no frame, so the active index is moved for each one and restored at the
// end.
void paintEveryFrame(Artwork& a, int layer)
{
    const int saved = a.activeFrameIndex;
    for (std::size_t f = 0; f < a.frames.size(); ++f) {
        a.activeFrameIndex = int(f);
        a.setPixel(layer, int(f), 0, red);
    }
    a.activeFrameIndex = saved;
}

} // namespace

// ---- Frames ------------------------------------------------------------------

TEST(ArtworkFrames, InsertCopiesBackgroundAndSharesLinkedCelsOfTheFollowingFrame)
{
    // The four layers cover background alone, linked alone, neither, and background together with
    // auto-link.
    Artwork a = artworkWithLayers({"Back", "Linked", "Plain", "Both"}, 3);
    a.layers[0].isBackground = true;
    a.layers[1].isLinked = true;
    a.layers[3].isBackground = true;
    a.layers[3].isAutoLink = true;
    for (int layer = 0; layer < 4; ++layer) paintEveryFrame(a, layer);
    // Copied by value before the insertion, because afterwards index 0 names the new frame.
    const Frame oldFirst = a.frames[0];

    a.insertFrame(0, 250);
    ASSERT_EQ(a.frames.size(), 4u);
    const Frame& made = a.frames[0];
    EXPECT_EQ(made.duration, 250);
    EXPECT_FALSE(made.name.has_value());
    EXPECT_EQ(a.frames[1].id, oldFirst.id); // the source frame follows it

    const Trace* back = made.trace(a.layers[0].id);
    const Trace* backSource = oldFirst.trace(a.layers[0].id);
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back->id, backSource->id); // a copy gets a fresh id
    EXPECT_TRUE(back->image.sharesPixelsWith(backSource->image));
    EXPECT_EQ(back->image.pixelColor(0, 0), red);
    EXPECT_FALSE(back->isShared);

    // Layer 3 is both background and auto-link, and sharing wins over copying there. A shared cel
    // has its own id and names the source cel through sharedSourceID.
    for (const int layer : {1, 3}) {
        const Trace* shared = made.trace(a.layers[std::size_t(layer)].id);
        const Trace* source = oldFirst.trace(a.layers[std::size_t(layer)].id);
        ASSERT_NE(shared, nullptr);
        EXPECT_TRUE(shared->isShared);
        EXPECT_EQ(shared->sharedSourceID, source->id);
        EXPECT_NE(shared->id, source->id);
        EXPECT_FALSE(shared->traceContentID.has_value());
        EXPECT_EQ(shared->tilemapGridGeneration, 1u);
    }
    // The source frame has a painted cel on the plain layer too, yet nothing is carried over for
    // it.
    EXPECT_EQ(made.trace(a.layers[2].id), nullptr);
}

TEST(ArtworkFrames, InsertPositionsAndTheirSourceFrames)
{
    Artwork a = artworkWithLayers({"Back"}, 3);
    a.layers[0].isBackground = true;
    paintEveryFrame(a, 0); // frame f has a pixel at (f, 0)

    // An index equal to the frame count is allowed. No frame follows it, so the last one serves as
    // source, and the red pixel at x = 2 proves it was frame 2.
    a.insertFrame(3, 100); // at the end: copies the last frame
    EXPECT_EQ(a.frames[3].trace(a.layers[0].id)->image.pixelColor(2, 0), red);
    // There are four frames now, so valid positions run from 0 to 4. Both 5 and -1 are refused and
    // the count stays at 4.
    a.insertFrame(5, 100);
    a.insertFrame(-1, 100);
    EXPECT_EQ(a.frames.size(), 4u);

    a.activeFrameIndex = 2;
    a.selectedFrameIndices = {2};
    a.insertFrame(0, 100);
    // After an insertion at 0, index 2 names the frame that stood at 1 before. A caller that wants
    // to stay on the same frame has to shift the index itself.
    EXPECT_EQ(a.activeFrameIndex, 2); // indices are left as they were
    EXPECT_EQ(a.selectedFrameIndices, (std::set<int> {2}));

    // With no frame to copy from, even a background layer gets no cel; the frame is simply added
    // blank.
    Artwork empty = artworkWithLayers({"Back"});
    empty.frames.clear();
    empty.insertFrame(0, 100);
    ASSERT_EQ(empty.frames.size(), 1u);
    EXPECT_TRUE(empty.frames[0].traces.empty());
}

TEST(ArtworkFrames, DeleteFrameMovesActiveAndSelectedIndices)
{
    Artwork a = artworkWithLayers({"L"}, 3);
    a.activeFrameIndex = 2;
    a.selectedFrameIndices = {1, 2};
    // Frame 1 leaves the selection and the old frame 2 slides down to 1, so {1, 2} becomes {1}.
    // The active index goes from 2 to 1 for the same reason.
    a.deleteFrame(1);
    EXPECT_EQ(a.frames.size(), 2u);
    EXPECT_EQ(a.activeFrameIndex, 1);
    EXPECT_EQ(a.selectedFrameIndices, (std::set<int> {1}));

    // Two frames are left and the active one is the last. Index 1 no longer exists after the
    // deletion, so the active index falls back to 0.
    a.deleteFrame(1); // the last frame while it is active
    EXPECT_EQ(a.activeFrameIndex, 0);
    a.deleteFrame(0); // never the only frame
    EXPECT_EQ(a.frames.size(), 1u);
    a.deleteFrame(-1);
    EXPECT_EQ(a.frames.size(), 1u);
}

// ---- Adding layers -------------------------------------------------------------

TEST(ArtworkLayers, FiftiethLayerIsAddedAndTheFiftyFirstRefused)
{
    // A new artwork starts with one layer and the next number at 2, so count and numbering run in
    // step: at 49 layers the next number is 50.
    Artwork a = Artwork::make(16, 16);
    while (a.layers.size() < 49) a.addLayer();
    EXPECT_EQ(a.layers.back().name, "Layer 49");
    EXPECT_EQ(a.nextLayerNumber, 50);
    a.addLayer();
    ASSERT_EQ(a.layers.size(), 50u);
    EXPECT_EQ(a.layers.back().name, "Layer 50");
    EXPECT_EQ(a.activeLayerIndex, 49);

    a.addLayer();
    // The limit has to be checked before a tileset is made or a number is taken. Otherwise a
    // refused call would leave behind a tileset that no layer uses.
    a.addTilemapLayer(std::nullopt, 8, 8);
    EXPECT_EQ(a.layers.size(), 50u);
    EXPECT_EQ(a.nextLayerNumber, 51);
    EXPECT_TRUE(a.tilesets.empty());
}

TEST(ArtworkLayers, AddLayerMakesAPlainActiveLayerWithoutCels)
{
    Artwork a = Artwork::make(20, 10);
    a.addLayer(std::string("Ink"));
    EXPECT_EQ(a.nextLayerNumber, 2); // a given name leaves the counter
    const ArtworkLayer& layer = a.layers.back();
    EXPECT_EQ(layer.name, "Ink");
    EXPECT_EQ(layer.width, 20);
    EXPECT_EQ(layer.height, 10);
    EXPECT_TRUE(layer.isVisible);
    EXPECT_TRUE(layer.isExpanded);
    EXPECT_FALSE(layer.isGroup);
    EXPECT_EQ(a.activeLayerIndex, 1);
    // A plain layer gets no cel on being added, in contrast to a tilemap layer, which gets one in
    // the active frame.
    EXPECT_EQ(a.frames[0].trace(layer.id), nullptr);
    a.addLayer();
    // This is the third layer, but "Ink" took no number, so the default name is still "Layer 2".
    EXPECT_EQ(a.layers.back().name, "Layer 2");
}

TEST(ArtworkLayers, TilemapLayerGetsAGridAndAnEmptyCelInTheActiveFrame)
{
    // The canvas isn't a multiple of the tile size. 100 / 16 gives 6 columns and 40 / 16 gives 2
    // rows, so the grid has 12 cells and the cel's image is 96 by 32, while the layer keeps the
    // canvas width of 100.
    Artwork a = Artwork::make(100, 40);
    a.addTilemapLayer(std::nullopt, 16, 16);
    ASSERT_EQ(a.tilesets.size(), 1u);
    EXPECT_EQ(a.tilesets[0].name, "Tileset 1");
    EXPECT_EQ(a.tilesets[0].tiles.size(), 1u);
    const ArtworkLayer& layer = a.layers.back();
    // Tilemap layers draw their numbers from the same counter as plain layers, and the first layer
    // already used 1.
    EXPECT_EQ(layer.name, "Tilemap 2");
    EXPECT_TRUE(layer.isTilemap);
    EXPECT_EQ(layer.tilesetID, a.tilesets[0].id);
    EXPECT_EQ(layer.gridWidth, 6);
    EXPECT_EQ(layer.gridHeight, 2);
    EXPECT_EQ(layer.width, 100);
    const Trace* cel = a.frames[0].trace(layer.id);
    ASSERT_NE(cel, nullptr);
    EXPECT_EQ(cel->image.width(), 96);
    EXPECT_EQ(cel->image.height(), 32);
    EXPECT_EQ(cel->tilemapGrid, std::vector<std::uint32_t>(12, 0));
    EXPECT_EQ(cel->tilesetID, a.tilesets[0].id);

    // An id that names no tileset makes a new one; a known id is reused.
    a.addTilemapLayer(std::string("Map"), 8, 8, Uuid::random());
    EXPECT_EQ(a.tilesets.size(), 2u);
    EXPECT_EQ(a.tilesets[1].name, "Tileset 2");
    // The id names an existing tileset, so no tileset is made and the name given for one has no
    // effect.
    a.addTilemapLayer(std::nullopt, 4, 4, a.tilesets[0].id, std::string("unused"));
    EXPECT_EQ(a.tilesets.size(), 2u);
    EXPECT_EQ(a.layers.back().tileWidth, 4); // the given size, not the tileset's
    // "Map" was a given name and used no number, so this default name follows "Tilemap 2"
    // directly.
    EXPECT_EQ(a.layers.back().name, "Tilemap 3");

    // A tile width of 0 can't divide the canvas into a grid. The call is refused, leaving the
    // first layer and the three tilemap layers.
    a.addTilemapLayer(std::nullopt, 0, 8);
    EXPECT_EQ(a.layers.size(), 4u);
}

// ---- Groups ------------------------------------------------------------------------

TEST(ArtworkGroups, GroupGoesJustAboveTheHighestGroupedLayer)
{
    Artwork a = artworkWithLayers({"0", "1", "2", "3", "4", "5"});
    a.activeLayerIndex = 2;
    // The indices may come in any order. The highest is 4, so the group lands at 5 and the old
    // layer 5 moves up to 6. Layers 1 and 4 stay where they are, with 2 and 3 between them still
    // outside the group.
    const auto position = a.groupLayers(std::nullopt, {4, 1});
    EXPECT_EQ(position, 5);
    EXPECT_EQ(a.layers[5].name, "Group 1");
    EXPECT_TRUE(a.layers[5].isGroup);
    EXPECT_FALSE(a.layers[5].parentGroupId.has_value());
    EXPECT_EQ(a.layers[1].parentGroupId, a.layers[5].id);
    EXPECT_EQ(a.layers[4].parentGroupId, a.layers[5].id);
    EXPECT_FALSE(a.layers[2].parentGroupId.has_value());
    EXPECT_EQ(a.activeLayerIndex, 2);
    EXPECT_EQ(a.nextGroupNumber, 2);

    Artwork b = artworkWithLayers({"0", "1", "2", "3", "4", "5"});
    // Grouping the topmost layer puts the group at the very end of the list.
    EXPECT_EQ(b.groupLayers(std::string("Top"), {5}), 6);
    EXPECT_EQ(b.layers[6].name, "Top");
    EXPECT_EQ(b.nextGroupNumber, 2); // a given name still advances the counter
    // An empty selection makes no group, so the count is still the seven left by the call before.
    EXPECT_EQ(b.groupLayers(std::nullopt, {}), std::nullopt);
    EXPECT_EQ(b.layers.size(), 7u);
}

TEST(ArtworkGroups, ChildrenDescendantsAndDepth)
{
    // A (0), B (1) in G (2); G and C (3) in H (4); D (5) top level.
    Artwork a = artworkWithLayers({"A", "B"});
    a.groupLayers(std::string("G"), {0, 1});
    a.layers.push_back(ArtworkLayer::make("C", 16, 16));
    // Takes G and C as direct children. A and B keep G as their parent and reach H through it.
    a.groupLayers(std::string("H"), {2, 3});
    a.layers.push_back(ArtworkLayer::make("D", 16, 16));
    ASSERT_EQ(namesOf(a), (std::vector<std::string> {"A", "B", "G", "C", "H", "D"}));

    const Uuid h = a.layers[4].id;
    EXPECT_EQ(a.childLayerIndices(h), (std::vector<int> {2, 3}));
    // The walk goes depth first: G (2), then G's own layers 0 and 1, then C (3). The result isn't
    // sorted by index, so code that erases by position can't rely on ascending order.
    EXPECT_EQ(a.descendantIndices(h), (std::vector<int> {2, 0, 1, 3}));
    EXPECT_EQ(a.groupDepth(0), 2);
    EXPECT_EQ(a.groupDepth(3), 1);
    EXPECT_EQ(a.groupDepth(5), 0);
    // Index 6 is past the end and gives depth 0, the same answer as for a top-level layer.
    EXPECT_EQ(a.groupDepth(6), 0);

    a.layers[5].parentGroupId = Uuid::random(); // names no layer: still one level
    EXPECT_EQ(a.groupDepth(5), 1);
}

TEST(ArtworkGroups, WalksEndOnAParentLoop)
{
    // G1 and G2 name each other as parent; L sits in G1.
    Artwork a = artworkWithLayers({"L", "G1", "G2"});
    a.layers[1].isGroup = true;
    a.layers[2].isGroup = true;
    a.layers[0].parentGroupId = a.layers[1].id;
    a.layers[1].parentGroupId = a.layers[2].id;
    a.layers[2].parentGroupId = a.layers[1].id;
    a.layers[2].isExpanded = false;
    a.layers[2].isLocked = true;

    // From G1 the walk finds L and G2. G2's only child is G1, where the walk began, so it stops
    // there and G1 isn't listed as its own descendant.
    EXPECT_EQ(a.descendantIndices(a.layers[1].id), (std::vector<int> {0, 2}));
    // L counts G1 and G2, then meets G1 again and stops, giving 2.
    EXPECT_EQ(a.groupDepth(0), 2);
    EXPECT_TRUE(a.isLayerEffectivelyVisible(0));
    // The lock sits on G2 and reaches L through G1, so ending at the loop must not cut the walk
    // short before G2.
    EXPECT_TRUE(a.isLayerEffectivelyLocked(0));
    // G2 is collapsed and encloses G1, which in turn encloses L and G2 itself. Each layer thus has
    // a collapsed group above it and no row remains.
    EXPECT_EQ(a.displayedLayerIndices(), (std::vector<int> {}));
    a.deleteLayer(1); // G1 with everything inside it is every layer: refused
    EXPECT_EQ(a.layers.size(), 3u);
    // Copying a group walks the same loop and has to come to an end as well.
    EXPECT_TRUE(a.duplicateLayer(1).has_value());
}

// ---- Deleting ----------------------------------------------------------------------------

TEST(ArtworkLayerDeletion, RefusesTheLastLayerAndAGroupOfEverything)
{
    Artwork one = artworkWithLayers({"Only"});
    one.deleteLayer(0);
    EXPECT_EQ(one.layers.size(), 1u);

    Artwork grouped = groupedArtwork();
    // G holds A and B, so deleting it would leave an artwork without layers.
    grouped.deleteLayer(2);
    EXPECT_EQ(grouped.layers.size(), 3u);
    // Index 3 is past the end; such a call changes nothing.
    grouped.deleteLayer(3);
    EXPECT_EQ(grouped.layers.size(), 3u);
}

TEST(ArtworkLayerDeletion, ActiveIndexIsClampedNotShifted)
{
    Artwork a = artworkWithLayers({"0", "1", "2", "3", "4", "5"});
    a.activeLayerIndex = 5;
    a.deleteLayer(2);
    EXPECT_EQ(a.layers.size(), 5u);
    // Five layers remain, so index 5 is past the end and becomes 4, the last one.
    EXPECT_EQ(a.activeLayerIndex, 4);

    Artwork b = artworkWithLayers({"0", "1", "2", "3", "4", "5"});
    b.activeLayerIndex = 1;
    b.deleteLayer(2);
    EXPECT_EQ(b.activeLayerIndex, 1);

    Artwork c = artworkWithLayers({"0", "1"});
    // Without an active layer there is nothing to clamp, and the deletion must not select one.
    c.activeLayerIndex.reset();
    c.deleteLayer(1);
    EXPECT_FALSE(c.activeLayerIndex.has_value());
}

TEST(ArtworkLayerDeletion, GroupGoesWithItsLayersAndTheirCelsInEveryFrame)
{
    Artwork a = artworkWithLayers({"A", "B"}, 2);
    paintEveryFrame(a, 0);
    paintEveryFrame(a, 1);
    a.groupLayers(std::string("G"), {0, 1});
    a.layers.push_back(ArtworkLayer::make("X", 16, 16));
    a.layers.push_back(ArtworkLayer::make("Y", 16, 16));
    // Index 3 is X: A, B and G come before it. Y is left unpainted, so one cel for each frame is
    // what should survive.
    paintEveryFrame(a, 3);

    a.deleteLayer(2);
    EXPECT_EQ(namesOf(a), (std::vector<std::string> {"X", "Y"}));
    // Frames store cels by layer id, so deleting a layer has to clean up each frame as well. Three
    // cels per frame shrink to one, X's.
    for (const Frame& frame : a.frames) {
        EXPECT_EQ(frame.traces.size(), 1u);
        EXPECT_NE(frame.trace(a.layers[0].id), nullptr);
    }
}

TEST(ArtworkLayerDeletion, MaskReferencesToADeletedLayerAreCleared)
{
    Artwork a = artworkWithLayers({"Mask", "Art", "Other"});
    a.layers[0].isMask = true;
    a.layers[1].maskLayerID = a.layers[0].id;
    // This mask id names no layer at all. It must survive, because deleting a layer clears
    // references to that layer, not each one that leads nowhere.
    a.layers[2].maskLayerID = Uuid::random();
    const auto otherMask = a.layers[2].maskLayerID;
    a.deleteLayer(0);
    // Index 0 was removed, so "Art" is now at 0 and "Other" at 1.
    EXPECT_FALSE(a.layers[0].maskLayerID.has_value());
    EXPECT_EQ(a.layers[1].maskLayerID, otherMask);
}

// ---- Duplicating ---------------------------------------------------------------------------

TEST(ArtworkLayerDuplication, SingleLayerCopyWithCelsInEveryFrame)
{
    Artwork a = artworkWithLayers({"0", "1", "2", "Sky", "4"}, 3);
    ArtworkLayer& sky = a.layers[3];
    sky.isLinked = true;
    sky.isBackground = true;
    sky.isExpanded = false;
    sky.effects.push_back(LayerEffect::make(LayerEffectType::outline));
    paintEveryFrame(a, 3);
    a.linkCels(sky.id, {0, 1});
    // Set to something other than 0 so that the reset in the copied cel can be seen.
    a.frames[2].trace(sky.id)->zIndex = 4;

    // The copy goes directly above its source and becomes active; the layer named "4" moves up to
    // 5.
    EXPECT_EQ(a.duplicateLayer(3), 4);
    EXPECT_EQ(a.activeLayerIndex, 4);
    const ArtworkLayer& copy = a.layers[4];
    EXPECT_EQ(copy.name, "Sky copy");
    EXPECT_NE(copy.id, a.layers[3].id);
    // The linked, background and collapsed states aren't taken over, but the effects are. All of
    // them were set on the source above, so a plain copy of the layer would fail here.
    EXPECT_FALSE(copy.isLinked);
    EXPECT_FALSE(copy.isBackground);
    EXPECT_TRUE(copy.isExpanded);
    EXPECT_EQ(copy.effects, a.layers[3].effects);
    for (const Frame& frame : a.frames) {
        const Trace* source = frame.trace(a.layers[3].id);
        const Trace* copied = frame.trace(copy.id);
        ASSERT_NE(copied, nullptr);
        EXPECT_NE(copied->id, source->id);
        EXPECT_EQ(copied->zIndex, 0);
        // Frames 0 and 1 were linked in the source. The copied cels have ids of their own and no
        // content id.
        EXPECT_FALSE(copied->traceContentID.has_value());
        EXPECT_EQ(copied->tilemapGridGeneration, 1u);
        // Source and copy hold the same pixels until one is written to, so duplicating doesn't
        // have to copy the image data.
        EXPECT_TRUE(copied->image.sharesPixelsWith(source->image));
    }
    // Painting the copy leaves the source alone.
    a.setPixel(4, 9, 9, red);
    // (9, 9) was never painted in the source. If the write went into the shared pixels, it would
    // turn red here too.
    EXPECT_EQ(a.frames[0].trace(a.layers[3].id)->image.pixelColor(9, 9), PixelColor {});
    EXPECT_EQ(a.duplicateLayer(9), std::nullopt);
}

TEST(ArtworkLayerDuplication, TilemapLayerCopyIsATilemapLayerAndItsCelsKeepTheGrid)
{
    Artwork a = Artwork::make(32, 32);
    a.addTilemapLayer(std::nullopt, 8, 8);
    const auto index = a.duplicateLayer(1);
    ASSERT_EQ(index, 2);
    const ArtworkLayer& copy = a.layers[2];
    EXPECT_TRUE(copy.isTilemap);
    // The copy refers to the same tileset as the original; no second one is made for it.
    EXPECT_EQ(copy.tilesetID, a.layers[1].tilesetID);
    EXPECT_EQ(copy.gridWidth, a.layers[1].gridWidth);
    const Trace* cel = a.frames[0].trace(copy.id);
    ASSERT_NE(cel, nullptr);
    // 32 / 8 gives 4 cells across, carried over from the source cel.
    EXPECT_EQ(cel->tilemapGridWidth, 4);
    EXPECT_EQ(cel->tilesetID, a.tilesets[0].id);
    EXPECT_EQ(cel->tilemapGridGeneration, 1u);
}

TEST(ArtworkLayerDuplication, GroupCopyFollowsTheGroupWithItsLayersFirst)
{
    Artwork a = groupedArtwork(2);
    paintEveryFrame(a, 0);
    paintEveryFrame(a, 1);
    ArtworkLayer& group = a.layers[2];
    group.effects.push_back(LayerEffect::make(LayerEffectType::outline));
    group.isTransparencyLocked = true;
    group.isEffectsExpanded = false;

    // Three layers are copied as a block above G: A and B go to 3 and 4, their group to 5. The
    // returned index is the group's, and the group alone has " copy" added to its name.
    const auto result = a.duplicateLayer(2);
    EXPECT_EQ(result, 5);
    EXPECT_EQ(a.activeLayerIndex, 5);
    EXPECT_EQ(namesOf(a), (std::vector<std::string> {"A", "B", "G", "A", "B", "G copy"}));
    const ArtworkLayer& groupCopy = a.layers[5];
    EXPECT_TRUE(groupCopy.isGroup);
    EXPECT_NE(groupCopy.id, a.layers[2].id);
    // Unlike a single layer, a copied group doesn't take its effects along, and its transparency
    // lock and effects row return to their defaults.
    EXPECT_TRUE(groupCopy.effects.empty());
    EXPECT_FALSE(groupCopy.isTransparencyLocked);
    EXPECT_TRUE(groupCopy.isEffectsExpanded);
    // The block holds three layers, so the original of the layer at i stands at i - 3.
    for (const int i : {3, 4}) {
        EXPECT_EQ(a.layers[std::size_t(i)].parentGroupId, groupCopy.id);
        EXPECT_NE(a.layers[std::size_t(i)].id, a.layers[std::size_t(i - 3)].id);
        // Every frame's cel comes along, as for a single layer.
        for (const Frame& frame : a.frames) {
            const Trace* copied = frame.trace(a.layers[std::size_t(i)].id);
            const Trace* source = frame.trace(a.layers[std::size_t(i - 3)].id);
            ASSERT_NE(copied, nullptr);
            EXPECT_NE(copied->id, source->id);
            EXPECT_FALSE(copied->tilemapGrid.has_value());
            // A cel without a grid copied inside a group keeps generation 0, while the copy of a
            // single layer starts at 1 even without a grid. A tilemap cel gets 1 either way.
            EXPECT_EQ(copied->tilemapGridGeneration, 0u);
            EXPECT_TRUE(copied->image.sharesPixelsWith(source->image));
        }
    }
    EXPECT_EQ(a.layers[0].parentGroupId, a.layers[2].id); // the originals stay put
}

TEST(ArtworkLayerDuplication, AGroupCopysTilemapLayerKeepsItsCells)
{
    // A tilemap layer in G, one cell showing a tile: the copy in G copy
    // draws the same cells, not a grid-less cel that shows nothing.
    Artwork a = Artwork::make(16, 16);
    a.addTilemapLayer(std::nullopt, 8, 8);
    // With one cell different from 0, a fresh blank grid of the same size wouldn't pass the
    // comparison below.
    a.frames[0].traces.at(a.layers[1].id).tilemapGrid->at(1) = 1;
    a.groupLayers(std::string("G"), {1});
    ASSERT_EQ(namesOf(a), (std::vector<std::string> {"Layer 1", "Tilemap 2", "G"}));

    // Two layers are copied: the tilemap layer goes to 3 and its group to 4.
    ASSERT_EQ(a.duplicateLayer(2), 4);
    const Trace* source = a.frames[0].trace(a.layers[1].id);
    const Trace* copied = a.frames[0].trace(a.layers[3].id);
    ASSERT_TRUE(source && copied);
    EXPECT_TRUE(a.layers[3].isTilemap);
    EXPECT_EQ(copied->tilemapGrid, source->tilemapGrid);
    EXPECT_EQ(copied->tilemapGridWidth, source->tilemapGridWidth);
    EXPECT_EQ(copied->tilesetID, source->tilesetID);
    EXPECT_EQ(copied->tilemapGridGeneration, 1u);
}

TEST(ArtworkLayerDuplication, NestedGroupCopyGetsANewIdItsChildrenPointTo)
{
    // A (0) in G (1); G and B (2) in H (3).
    Artwork a = artworkWithLayers({"A"});
    a.groupLayers(std::string("G"), {0});
    a.layers.push_back(ArtworkLayer::make("B", 16, 16));
    a.groupLayers(std::string("H"), {1, 2});
    ASSERT_EQ(namesOf(a), (std::vector<std::string> {"A", "G", "B", "H"}));

    // Four layers give a block at 4 to 7, with the outer group last.
    EXPECT_EQ(a.duplicateGroup(3), 7);
    EXPECT_EQ(namesOf(a), (std::vector<std::string> {"A", "G", "B", "H", "A", "G", "B", "H copy"}));
    const ArtworkLayer& newG = a.layers[5];
    EXPECT_NE(newG.id, a.layers[1].id);
    // Parent ids have to be translated to the new groups at each level. With the old ids kept, the
    // copied A would belong to the original G, and the new G to the original H.
    EXPECT_EQ(a.layers[4].parentGroupId, newG.id);
    EXPECT_EQ(newG.parentGroupId, a.layers[7].id);
    EXPECT_EQ(a.layers[6].parentGroupId, a.layers[7].id);
    EXPECT_EQ(a.duplicateGroup(0), std::nullopt); // not a group
}

// ---- Effective visibility, lock and displayed rows -------------------------------------------

TEST(ArtworkLayerQueries, VisibilityAndLockFollowTheEnclosingGroups)
{
    // A (0), B (1) in G (2); G in H (3).
    Artwork a = groupedArtwork();
    a.groupLayers(std::string("H"), {2});
    // H is two levels above A. A's own flag is still on, so the answer has to come from the walk
    // up through G.
    a.layers[3].isVisible = false;
    EXPECT_FALSE(a.isLayerEffectivelyVisible(0));
    a.layers[3].isVisible = true;
    EXPECT_TRUE(a.isLayerEffectivelyVisible(0));
    a.layers[1].isVisible = false;
    EXPECT_FALSE(a.isLayerEffectivelyVisible(1));

    EXPECT_FALSE(a.isLayerEffectivelyLocked(0));
    a.layers[3].isLocked = true;
    EXPECT_TRUE(a.isLayerEffectivelyLocked(0));
    // A group is itself subject to the groups around it: G's own lock is off, but H's is on.
    EXPECT_TRUE(a.isLayerEffectivelyLocked(2));

    // For an index outside the list the answers are "not visible" and "locked", so a caller that
    // goes by them neither shows nor edits anything.
    for (const int outside : {-1, 4}) {
        EXPECT_FALSE(a.isLayerEffectivelyVisible(outside));
        EXPECT_TRUE(a.isLayerEffectivelyLocked(outside));
    }
}

TEST(ArtworkLayerQueries, VisibilityAndDepthOfEveryLayerAtOnceMatchEachLayersOwn)
{
    // A chain of groups listed in either order, a hidden group partway, a
    // parent that names no layer, a loop, and a chain deep enough that a walk
    // per layer with a search per step took minutes.
    const auto chain = [](int depth, bool parentsFirst) {
        Artwork a = Artwork::make(4, 4);
        a.layers.clear();
        std::vector<ArtworkLayer> groups;
        for (int i = 0; i < depth; ++i) {
            ArtworkLayer g = ArtworkLayer::make("G" + std::to_string(i), 4, 4);
            g.isGroup = true;
            // The new group isn't in the vector yet, so back() is still the one that encloses it.
            if (i > 0) g.parentGroupId = groups.back().id;
            groups.push_back(g);
        }
        ArtworkLayer pixels = ArtworkLayer::make("P", 4, 4);
        if (!groups.empty()) pixels.parentGroupId = groups.back().id;
        if (parentsFirst) a.layers = groups;
        // P is placed before the reversed groups are appended below, so in the children-first
        // order it ends up at index 0.
        a.layers.insert(parentsFirst ? a.layers.end() : a.layers.begin(), pixels);
        if (!parentsFirst) a.layers.insert(a.layers.end(), groups.rbegin(), groups.rend());
        return a;
    };
    std::vector<std::pair<std::string, Artwork>> cases;
    cases.emplace_back("ungrouped", chain(0, true));
    cases.emplace_back("parents first", chain(6, true));
    cases.emplace_back("children first", chain(6, false));
    Artwork hidden = chain(6, false);
    // The order is P, G5, G4, G3, G2, G1, G0, so index 4 is G2. P and the groups from G5 to G2 are
    // hidden, while G1 and G0 stay visible.
    hidden.layers[4].isVisible = false;
    cases.emplace_back("a hidden group partway", hidden);
    Artwork orphan = chain(3, true);
    // G0's parent names no layer, which adds one level for each layer below it too. G1 is hidden,
    // so G0 alone remains visible.
    orphan.layers[0].parentGroupId = Uuid::random();
    orphan.layers[1].isVisible = false;
    cases.emplace_back("a parent that names no layer", orphan);
    Artwork loop = chain(4, true);
    // G0 now sits in G3, which closes the ring G0, G1, G2, G3. With G2 hidden, each layer has a
    // hidden group on its way round, P included.
    loop.layers[0].parentGroupId = loop.layers[3].id;
    loop.layers[2].isVisible = false;
    cases.emplace_back("a loop", loop);
    for (const auto& [name, a] : cases) {
        SCOPED_TRACE(name);
        const std::vector<bool> visible = effectiveVisibility(a);
        const std::vector<int> depths = groupDepths(a);
        ASSERT_EQ(visible.size(), a.layers.size());
        ASSERT_EQ(depths.size(), a.layers.size());
        for (std::size_t i = 0; i < a.layers.size(); ++i) {
            EXPECT_EQ(visible[i], a.isLayerEffectivelyVisible(int(i))) << i;
            // For a loop the two ways of counting aren't required to agree; what counts there is
            // that both return and that visibility matches.
            if (name != "a loop") EXPECT_EQ(depths[i], a.groupDepth(int(i))) << i;
        }
    }
    // With children first, each parent comes later in the list than its child, so one pass in list
    // order can't find the parent's result ready. The per-layer queries are left out here, since
    // repeating their walk 50001 times is the slow case.
    const Artwork deep = chain(50000, false);
    const std::vector<int> depths = groupDepths(deep);
    EXPECT_EQ(depths.front(), 50000);
    EXPECT_EQ(depths.back(), 0);
    Artwork hiddenDeep = deep;
    // The last layer is G0, the outermost group. Hiding it has to reach all 50001 layers, so the
    // count of visible ones is 0.
    hiddenDeep.layers.back().isVisible = false;
    const std::vector<bool> visible = effectiveVisibility(hiddenDeep);
    EXPECT_EQ(std::count(visible.begin(), visible.end(), true), 0);
}

TEST(ArtworkLayerQueries, AParentThatNamesNoLayerHidesAndLocksNothing)
{
    Artwork a = artworkWithLayers({"L"});
    // For visibility, lock and rows, a parent that can't be found is as good as none, even though
    // groupDepth still counts it as one level.
    a.layers[0].parentGroupId = Uuid::random();
    EXPECT_TRUE(a.isLayerEffectivelyVisible(0));
    EXPECT_FALSE(a.isLayerEffectivelyLocked(0));
    EXPECT_EQ(a.displayedLayerIndices(), (std::vector<int> {0}));
    // The layer's own lock still applies when the parent leads nowhere.
    a.layers[0].isLocked = true;
    EXPECT_TRUE(a.isLayerEffectivelyLocked(0));
}

TEST(ArtworkLayerQueries, DisplayedRows)
{
    // A (0), B (1) in G (2); G in H (3).
    Artwork a = groupedArtwork();
    a.groupLayers(std::string("H"), {2});
    struct Case {
        bool gExpanded, hExpanded;
        std::vector<int> rows;
    };
    // A collapsed group keeps its own row and hides what is inside it. With G collapsed, rows 2
    // and 3 remain; with H collapsed, G's being expanded doesn't help and 3 alone is left.
    for (const Case& c : {Case {false, true, {2, 3}}, Case {true, false, {3}}, Case {true, true, {0, 1, 2, 3}}}) {
        a.layers[2].isExpanded = c.gExpanded;
        a.layers[3].isExpanded = c.hExpanded;
        EXPECT_EQ(a.displayedLayerIndices(), c.rows) << c.gExpanded << c.hExpanded;
    }
    // A collapsed flag on a layer that is not a group hides nothing.
    Artwork b = artworkWithLayers({"X", "Y"});
    b.layers[0].isExpanded = false;
    // Y names X as its parent, but X isn't a group, so its collapsed flag is ignored and both rows
    // show.
    b.layers[1].parentGroupId = b.layers[0].id;
    EXPECT_EQ(b.displayedLayerIndices(), (std::vector<int> {0, 1}));
}
