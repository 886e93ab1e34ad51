/*
 * Checks the four commands that reduce several layers to one: merge down, merge selected, flatten
 * and merge visible. A test paints single-colour cels, loads the artwork, sets the active or
 * selected indices the command reads, and compares names, pixels and tool state after the command
 * and its undo. Layers count from the bottom, and grouping inserts the group above its members, so
 * later indices shift by one. pixelOf gives no value where a layer has no cel in that frame, which
 * is distinct from a transparent pixel. Refused calls are checked to leave the history without a
 * new step.
 */
#include "LayerCommandsTestSupport.h"

#include "commands/FlattenCommands.h"
#include "commands/MergeCommands.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using namespace layertest;

TEST(MergeDown, MergesEveryFrameAndUndoesByFrameId)
{
    LayerSession s;
    Artwork art = artworkWith({"Low", "Up"}, 3);
    // A different colour per frame reveals a frame that was skipped or swapped with another.
    const PixelColor upper[] {red, green, blue};
    for (int f = 0; f < 3; ++f) paint(art, 1, f, upper[f]);
    paint(art, 0, 0, PixelColor {9, 9, 9, 255});
    paint(art, 0, 2, PixelColor {9, 9, 9, 255}); // frame 1: no lower cel
    art.activeFrameIndex = 1;
    s.load(art);
    const Artwork before = s.art();
    s.tools().activeLayerIndex.set(1);
    ASSERT_TRUE(mergeDown(*s.session));
    EXPECT_EQ(s.names(), std::vector<std::string> {"Low"});
    EXPECT_EQ(s.tools().activeLayerIndex(), 0);
    for (int f = 0; f < 3; ++f) EXPECT_EQ(pixelOf(s.art(), 0, f), upper[f]) << f;
    EXPECT_EQ(s.history().entries().back().actionName, "Merge Down");

    // The user moves to another frame; the undo still restores every frame.
    FernoFileDocument doc = s.session->document().document();
    // The active frame moves from 1 to 2 outside the history. Undo must restore the cels of all
    // three frames and still leave the user on frame 2, as checked below.
    doc.artwork.activeFrameIndex = 2;
    s.session->document().setDocument(doc);
    s.history().undo();
    ASSERT_EQ(s.names(), (std::vector<std::string> {"Low", "Up"}));
    EXPECT_EQ(s.tools().activeLayerIndex(), 1);
    EXPECT_EQ(pixelOf(s.art(), 0, 0), (PixelColor {9, 9, 9, 255}));
    // The merge gave Low a cel in frame 1, where it had none. Undo has to take that cel away
    // again, not leave an empty one.
    EXPECT_FALSE(pixelOf(s.art(), 0, 1));
    for (int f = 0; f < 3; ++f) EXPECT_EQ(pixelOf(s.art(), 1, f), upper[f]);
    EXPECT_EQ(s.art().layers[1].id, before.layers[1].id);
    EXPECT_EQ(s.art().activeFrameIndex, 2);

    s.history().redo();
    EXPECT_EQ(s.names(), std::vector<std::string> {"Low"});
    for (int f = 0; f < 3; ++f) EXPECT_EQ(pixelOf(s.art(), 0, f), upper[f]);
    s.history().undo();
    // An undone step stays in the list for redo: one entry remains while the current index is back
    // at 0.
    EXPECT_EQ(s.steps(), 1u);
    EXPECT_EQ(s.history().currentIndex(), 0);
}

TEST(MergeDown, OpacityAndRefusals)
{
    LayerSession s;
    Artwork art = artworkWith({"Low", "Up", "Ref"});
    paint(art, 1, 0, red);
    // Low has no cel, so Up's alpha alone decides the result: 255 * 0.5 = 127.5, rounded up to
    // 128, with the red channel still 255.
    art.layers[1].opacity = 0.5;
    art.layers[2].isReference = true;
    s.load(art);
    s.tools().activeLayerIndex.set(0);
    EXPECT_FALSE(mergeDown(*s.session)); // nothing below
    s.tools().activeLayerIndex.set(2);
    EXPECT_FALSE(mergeDown(*s.session)); // a reference layer
    // Neither refusal may leave an entry that undo would then step through.
    EXPECT_EQ(s.steps(), 0u);
    s.tools().activeLayerIndex.set(1);
    ASSERT_TRUE(mergeDown(*s.session));
    // As the canvas showed it: half of 255 rounds to 128.
    EXPECT_EQ(pixelOf(s.art(), 0, 0), (PixelColor {255, 0, 0, 128}));
}

TEST(MergeDown, RefusesGroupsOnEitherSide)
{
    // Merging a group down would take its members with it unmerged.
    LayerSession s;
    Artwork art = artworkWith({"Low", "Member", "Top"});
    paint(art, 1, 0, red);
    // G is inserted above Member, giving Low, Member, G, Top. That makes index 2 the group and
    // index 3 the layer whose lower neighbour is the group.
    art.groupLayers(std::string("G"), {1});
    s.load(art);
    for (const int active : {2, 3}) { // the group, and the layer above it
        s.tools().activeLayerIndex.set(active);
        EXPECT_FALSE(mergeDown(*s.session)) << active;
    }
    EXPECT_EQ(s.steps(), 0u);
    EXPECT_EQ(s.art().layers.size(), 4u);
}

TEST(MergeSelected, AllFramesIntoTheLowestSelected)
{
    LayerSession s;
    Artwork art = artworkWith({"A", "B", "C", "D"}, 3);
    for (int f = 0; f < 3; ++f) {
        paint(art, 1, f, PixelColor {1, 1, 1, 255});
        paint(art, 3, f, f == 0 ? red : green);
    }
    s.load(art);
    // C, at index 2, lies between the two selected layers but is not selected, so it must survive.
    // D goes into B, the lower one, and the result keeps B's name and index 1.
    s.tools().selectedLayerIndices.set({1, 3});
    s.tools().activeLayerIndex.set(3);
    ASSERT_TRUE(mergeSelectedLayers(*s.session));
    EXPECT_EQ(s.names(), (std::vector<std::string> {"A", "B", "C"}));
    EXPECT_EQ(pixelOf(s.art(), 1, 0), red);
    EXPECT_EQ(pixelOf(s.art(), 1, 2), green);
    // The old selection named index 3, which no longer exists among three layers, so it is cleared
    // and the merged layer becomes active.
    EXPECT_TRUE(s.tools().selectedLayerIndices().empty());
    EXPECT_EQ(s.tools().activeLayerIndex(), 1);
    s.history().undo();
    EXPECT_EQ(s.names(), (std::vector<std::string> {"A", "B", "C", "D"}));
    EXPECT_EQ(pixelOf(s.art(), 1, 2), (PixelColor {1, 1, 1, 255}));
    EXPECT_EQ(pixelOf(s.art(), 3, 2), green);
    EXPECT_EQ(s.tools().activeLayerIndex(), 3);

    // One layer alone has nothing to merge with. Further down, C is turned into a group, and a
    // selection that contains a group is refused as well.
    s.tools().selectedLayerIndices.set({1});
    EXPECT_FALSE(mergeSelectedLayers(*s.session));
    FernoFileDocument doc = s.session->document().document();
    doc.artwork.layers[2].isGroup = true;
    s.session->document().setDocument(doc);
    s.tools().selectedLayerIndices.set({1, 2});
    EXPECT_FALSE(mergeSelectedLayers(*s.session));
}

TEST(Flatten, KeepsReferencesAboveAndLeavesOutHiddenGroups)
{
    LayerSession s;
    Artwork art = artworkWith({"Ref", "Base", "Member", "Top", "Ref2"}, 2);
    art.layers[0].isReference = true;
    art.layers[4].isReference = true;
    art.frames[0].duration = 70;
    art.frames[1].name = "walk";
    for (int f = 0; f < 2; ++f) {
        paint(art, 0, f, blue);
        paint(art, 1, f, PixelColor {9, 9, 9, 255});
        paint(art, 2, f, red);
    }
    paint(art, 3, 1, PixelColor {0, 255, 0, 255});
    // This must come before the grouping, while Top is still index 3; G then takes 3 and Top moves
    // to 4. In frame 1 a channel of 9 becomes 9 * 0.5 = 4.5, rounded to 5, and green becomes 127.5
    // + 4.5 = 132.
    art.layers[3].opacity = 0.5;
    const auto g = art.groupLayers(std::string("G"), {2});
    art.layers[std::size_t(*g)].isVisible = false;
    s.load(art);
    const Artwork before = s.art();
    s.tools().activeLayerIndex.set(3);
    ASSERT_TRUE(flattenArtwork(*s.session));
    EXPECT_EQ(s.names(), (std::vector<std::string> {"Flattened", "Ref", "Ref2"}));
    EXPECT_EQ(s.art().layers[0].id, before.layers[1].id); // the first non-reference layer's id
    // Ref was the bottom layer, yet it ends up above the flattened one. Both references keep their
    // order among themselves.
    EXPECT_EQ(s.art().layers[1].id, before.layers[0].id);
    EXPECT_EQ(s.tools().activeLayerIndex(), 0);
    EXPECT_EQ(pixelOf(s.art(), 0, 0), (PixelColor {9, 9, 9, 255})); // the hidden group's member is out
    // Half of green over (9, 9, 9), rounded as the canvas draws it.
    EXPECT_EQ(pixelOf(s.art(), 0, 1), (PixelColor {5, 132, 5, 255}));
    EXPECT_EQ(pixelOf(s.art(), 1, 1), blue);
    // Flattened frames keep their duration but lose their name and get new ids. Undo brings the
    // old ids back, so steps that refer to frames by id can still find them.
    EXPECT_EQ(s.art().frames[0].duration, 70);
    EXPECT_FALSE(s.art().frames[1].name);
    EXPECT_NE(s.art().frames[0].id, before.frames[0].id);

    s.history().undo();
    EXPECT_EQ(s.names(), (std::vector<std::string> {"Ref", "Base", "Member", "G", "Top", "Ref2"}));
    EXPECT_EQ(s.tools().activeLayerIndex(), 3);
    EXPECT_EQ(pixelOf(s.art(), 2, 1), red);
    s.history().redo();
    EXPECT_EQ(s.names(), (std::vector<std::string> {"Flattened", "Ref", "Ref2"}));
    s.history().undo();
    EXPECT_EQ(s.steps(), 1u);
    EXPECT_EQ(s.art().frames[0].id, before.frames[0].id);
}

// A reference layer inside a group that flattening removes leaves the
// group: it names no layer that is gone, and undo puts it back inside.
TEST(Flatten, AReferenceLayerLeavesTheGroupThatGoes)
{
    LayerSession s;
    Artwork art = artworkWith({"Base", "Ref", "Top"}, 1);
    art.layers[1].isReference = true;
    paint(art, 0, 0, red);
    const auto g = art.groupLayers(std::string("G"), {0, 1});
    ASSERT_TRUE(g);
    s.load(art);
    ASSERT_TRUE(flattenArtwork(*s.session));
    ASSERT_EQ(s.names(), (std::vector<std::string> {"Flattened", "Ref"}));
    EXPECT_FALSE(s.art().layers[1].parentGroupId);
    s.history().undo();
    // Looked up by name, so the check does not depend on where grouping and undo place the layer.
    const auto ref
        = std::find_if(s.art().layers.begin(), s.art().layers.end(), [](auto& l) { return l.name == "Ref"; });
    ASSERT_NE(ref, s.art().layers.end());
    EXPECT_TRUE(ref->parentGroupId);
}

TEST(Flatten, RefusesOnlyReferencesAndSingleLayers)
{
    LayerSession s;
    Artwork art = artworkWith({"R1", "R2"});
    art.layers[0].isReference = art.layers[1].isReference = true;
    s.load(art);
    EXPECT_FALSE(flattenArtwork(*s.session));
    // With references only there is no layer to flatten, and the user is told so. The single
    // ordinary layer below is refused too.
    EXPECT_EQ(s.lastWarning(), flattenReferencesWarning);
    s.load(artworkWith({"Only"}));
    EXPECT_FALSE(flattenArtwork(*s.session));
    EXPECT_EQ(s.steps(), 0u);
}

TEST(MergeVisible, KeepsHiddenLayersAndTheMembersOfHiddenGroups)
{
    LayerSession s;
    Artwork art = artworkWith({"Base", "Hidden", "Member", "Ref"}, 2);
    art.layers[1].isVisible = false;
    art.layers[3].isReference = true;
    for (int f = 0; f < 2; ++f) {
        paint(art, 1, f, blue);
        paint(art, 2, f, red);
    }
    // Base and the hidden layer sit in a shown group; Member in a hidden one.
    const auto shown = art.groupLayers(std::string("Shown"), {0, 1});
    // Member was index 2, but the group Shown has just been inserted there, so it is now 3.
    // Passing 2 would put the group Shown into Off.
    const auto off = art.groupLayers(std::string("Off"), {3});
    ASSERT_TRUE(shown && off);
    art.layers[std::size_t(*off)].isVisible = false;
    s.load(art);
    ASSERT_EQ(s.names(), (std::vector<std::string> {"Base", "Hidden", "Shown", "Member", "Off", "Ref"}));
    s.tools().activeLayerIndex.set(5);
    ASSERT_TRUE(mergeVisible(*s.session));
    // What the canvas shows is merged: a member of a hidden group is not
    // shown, so it stays, in its group, with its cels.
    EXPECT_EQ(s.names(), (std::vector<std::string> {"Merged", "Hidden", "Member", "Off", "Ref"}));
    // Base was never painted, so the merged cel exists but is transparent. Red here would mean
    // Member was merged in, blue that Hidden was.
    EXPECT_EQ(pixelOf(s.art(), 0, 1), (PixelColor {0, 0, 0, 0}));
    EXPECT_EQ(pixelOf(s.art(), 1, 1), blue); // the hidden layer keeps its cels
    EXPECT_EQ(pixelOf(s.art(), 2, 1), red);
    EXPECT_EQ(s.art().layers[2].parentGroupId, s.art().layers[3].id);
    // The hidden layer's group went into "Merged": it is at the top level now.
    EXPECT_FALSE(s.art().layers[1].parentGroupId);
    // Ref was active at index 5 and is still active: with Shown merged away it sits at 4, so the
    // index follows the layer.
    EXPECT_EQ(s.tools().activeLayerIndex(), 4);
    s.history().undo();
    EXPECT_EQ(s.names(), (std::vector<std::string> {"Base", "Hidden", "Shown", "Member", "Off", "Ref"}));
    EXPECT_EQ(s.art().layers[1].parentGroupId, s.art().layers[2].id);
    EXPECT_EQ(s.tools().activeLayerIndex(), 5);
}

TEST(MergeVisible, NeedsTwoShownLayers)
{
    LayerSession s;
    Artwork art = artworkWith({"A", "B", "R"});
    art.layers[1].isVisible = false;
    // A hidden layer and a reference do not count, which leaves A as the only candidate.
    art.layers[2].isReference = true;
    s.load(art);
    EXPECT_FALSE(mergeVisible(*s.session));
    EXPECT_EQ(s.steps(), 0u);
}

} // namespace
} // namespace ferno
