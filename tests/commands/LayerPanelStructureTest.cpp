// The layers panel's structural commands: add beside the active layer, add
// at top, new group and group layers, flatten group, duplicate and delete
// by index, delete of the selection and the merge-down checks.

#include "LayerCommandsTestSupport.h"

#include "commands/FlattenCommands.h"
#include "commands/LayerCommands.h"
#include "commands/LayerRecords.h"
#include "commands/LayerRowCommands.h"
#include "commands/LayerStateCommands.h"
#include "commands/MergeCommands.h"
#include "documents/CommandNames.h"
#include "panels/layers/LayersController.h"
#include "render/FlattenFrame.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using namespace layertest;

// bottom, a, b, G (holding a and b), top.
Artwork groupedArtwork(int frames = 1)
{
    // The list runs from bottom to top, so a member has a lower index than its group's row.
    // Membership comes from parentGroupId alone: without the two parent lines below, "a" and "b"
    // would merely lie under "G".
    Artwork art = artworkWith({"bottom", "a", "b", "G", "top"}, frames);
    art.layers[3].isGroup = true;
    art.layers[1].parentGroupId = art.layers[3].id;
    art.layers[2].parentGroupId = art.layers[3].id;
    return art;
}

std::string lastStep(const LayerSession& s)
{
    // The step count is checked first because back() on an empty list is undefined. A session
    // without steps gives "", which no named step equals, so a comparison fails cleanly instead of
    // crashing.
    return s.steps() ? s.history().entries().back().actionName : "";
}

TEST(PanelAddLayer, PlacesBesideTheActiveLayerOrInsideTheActiveGroup)
{
    struct Case {
        const char* what;
        int active;
        bool below;
        // This index is read in the list after the add, while parentIndex is read in the list
        // before it. The insertion moves the rows above it up by one, so the two must not be
        // mixed.
        int expectedIndex;
        int parentIndex; // in the artwork before the add; -1 for none
    };
    // With "b" active at 2, adding above inserts at 3 and pushes "G" to 4; adding below inserts at
    // 2 and pushes "b" to 3. With "G" active the new layer becomes a member: at 3, just under the
    // row, or at 1, under "a". "bottom" has no parent, so the layer above it gets none, although
    // it lands next to member "a". Actives 9 and -1 name no layer, so the below flag has no effect
    // and the layer goes to the end, index 5.
    const Case cases[] = {
        {"member, above", 2, false, 3, 3},
        {"member, below", 2, true, 2, 3},
        {"group: its topmost member", 3, false, 3, 3},
        {"group with Ctrl: its lowest member", 3, true, 1, 3},
        {"top level", 0, false, 1, -1},
        {"no active layer: on top", 9, false, 5, -1},
        {"negative active: on top", -1, true, 5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayerSession s;
        s.load(groupedArtwork());
        // A full copy is needed because the parent is looked up by its old index: "G" is at 3 here
        // but at 4 once a layer has gone in beneath it.
        const Artwork before = s.art();
        s.tools().activeLayerIndex.set(c.active);
        ASSERT_TRUE(addLayerBesideActive(*s.session, c.below));
        const ArtworkLayer& added = s.art().layers[std::size_t(c.expectedIndex)];
        // The fixture has five layers, so the next number is 6 in each case, wherever the layer
        // lands.
        EXPECT_EQ(added.name, "Layer 6");
        EXPECT_EQ(added.parentGroupId,
            c.parentIndex < 0 ? std::nullopt : std::optional<Uuid>(before.layers[std::size_t(c.parentIndex)].id));
        // The active index is held twice, in the tools and in the artwork. An add has to move both
        // to the new layer, or the panel and the document would disagree about which one is
        // active.
        EXPECT_EQ(s.tools().activeLayerIndex(), c.expectedIndex);
        EXPECT_EQ(s.art().activeLayerIndex, c.expectedIndex);
        EXPECT_EQ(lastStep(s), "Add Layer");
    }
    // A group without members takes the new layer right below its row.
    LayerSession s;
    Artwork art = artworkWith({"bottom", "G"});
    art.layers[1].isGroup = true;
    s.load(art);
    s.tools().activeLayerIndex.set(1);
    // There is no lowest member to go under, so the layer takes the group's index 1 and "G" moves
    // up to 2.
    ASSERT_TRUE(addLayerBesideActive(*s.session, true));
    EXPECT_EQ(s.names(), (std::vector<std::string> {"bottom", "Layer 3", "G"}));
}

TEST(PanelAddLayer, CountersOnlyGrowAndRedoPutsBackTheSameLayer)
{
    LayerSession s;
    Artwork art = artworkWith({"A", "B", "C", "D"});
    // The counter is set by hand so that the names below can be worked out: two adds use 5 and 6
    // and leave 7.
    art.nextLayerNumber = 5;
    s.load(art);
    s.tools().activeLayerIndex.set(3);
    ASSERT_TRUE(addLayerBesideActive(*s.session, false));
    ASSERT_TRUE(addLayerBesideActive(*s.session, false));
    EXPECT_EQ(s.names()[4], "Layer 5");
    EXPECT_EQ(s.names()[5], "Layer 6");
    // The id is taken before the undos, since it is the proof that redo restores this very layer
    // and does not make another one with the same name.
    const Uuid first = s.art().layers[4].id;
    s.history().undo();
    s.history().undo();
    EXPECT_EQ(s.names().size(), 4u);
    // Undoing both adds also returns the active index to 3, the value it had before the first of
    // them.
    EXPECT_EQ(s.tools().activeLayerIndex(), 3);
    s.history().redo();
    EXPECT_EQ(s.names()[4], "Layer 5");
    EXPECT_EQ(s.art().layers[4].id, first);
    // The layer's cel has to return with it: frame 0 must again hold a trace under the same id.
    EXPECT_TRUE(s.art().frames[0].trace(first));
    // Only "Layer 5" has been redone, yet the counter stands at 7, as undo does not hand numbers
    // back. If it did, a later layer could share a name with one that redo can still bring back.
    EXPECT_EQ(s.art().nextLayerNumber, 7);

    // Add at top takes the counter's next number whatever was undone.
    s.tools().activeLayerIndex.set(0);
    // The list holds A to D and "Layer 5", but the new layer is number 7: 6 was used by the add
    // that is still undone. Active index 0 plays no part in where it goes.
    ASSERT_TRUE(addLayerAtTop(*s.session));
    EXPECT_EQ(s.names().back(), "Layer 7");
    EXPECT_FALSE(s.art().layers.back().parentGroupId);
    EXPECT_EQ(lastStep(s), "Add Layer at Top");
}

TEST(PanelAddLayer, UndoFindsTheLayerByIdAfterTheListChanged)
{
    LayerSession s;
    s.load(artworkWith({"A", "B"}));
    s.tools().activeLayerIndex.set(0);
    ASSERT_TRUE(addLayerBesideActive(*s.session, false)); // "Layer 3" at 1
    // Something outside this step moves it to the top.
    ASSERT_TRUE(moveLayer(*s.session, 1, 2));
    // The move takes the row from index 1 to index 2 and "B" drops to 1. The check stops the test
    // here if the list is not in that order, as the undos below would then show nothing.
    ASSERT_EQ(s.names(), (std::vector<std::string> {"A", "B", "Layer 3"}));
    s.history().undo(); // the move
    s.history().undo(); // the add
    EXPECT_EQ(s.names(), (std::vector<std::string> {"A", "B"}));
}

TEST(PanelAddLayer, AtTheLimitAddsNothingAndMakesTheTopLayerActive)
{
    LayerSession s;
    std::vector<std::string> names;
    // Fifty layers fill the list to its limit, so the next add of either kind has to be refused.
    for (int i = 0; i < 50; ++i) names.push_back(std::to_string(i));
    s.load(artworkWith(names));
    s.tools().activeLayerIndex.set(3);
    // The recorder has to exist before the adds, since it can only collect notifications posted
    // while it is listening.
    editortest::Posts mutated {s.env.center(), documentMutatedNotification};
    EXPECT_FALSE(addLayerBesideActive(*s.session, false));
    EXPECT_FALSE(addLayerAtTop(*s.session));
    EXPECT_EQ(s.names().size(), 50u);
    // A refused add still has an effect: the active index goes from 3 to 49, the top row.
    EXPECT_EQ(s.tools().activeLayerIndex(), 49);
    // The refused adds use up no number: with fifty layers the next one is still 51.
    EXPECT_EQ(s.art().nextLayerNumber, 51);
    EXPECT_EQ(s.steps(), 0u);
    // No step is stored, but the notification is still posted, so a listener must not take it as
    // proof that the history grew.
    EXPECT_FALSE(mutated.seen.empty());
}

TEST(PanelNewGroup, NestsInAnActiveGroupAndUndoRestoresTheActiveLayer)
{
    LayerSession s;
    s.load(groupedArtwork());
    const Uuid g = s.art().layers[3].id;
    s.tools().activeLayerIndex.set(3);
    // Nothing is selected, so newGroup makes an empty group. With a selection the same call wraps
    // the selected layers instead, as the Group Layers tests show.
    ASSERT_TRUE(newGroup(*s.session));
    EXPECT_EQ(lastStep(s), "New Group");
    // This is a copy and not a reference, because the undo and redo below change the layer list
    // and could leave a reference dangling.
    const ArtworkLayer made = s.art().layers[3];
    EXPECT_TRUE(made.isGroup);
    EXPECT_EQ(made.name, "Group 1");
    EXPECT_EQ(made.parentGroupId, g);
    // The index is 3 both here and after the undo, but it names different rows: the new group now,
    // with "G" pushed up to 4, and "G" itself once the new group is gone.
    EXPECT_EQ(s.tools().activeLayerIndex(), 3);
    s.history().undo();
    EXPECT_EQ(s.names(), (std::vector<std::string> {"bottom", "a", "b", "G", "top"}));
    EXPECT_EQ(s.tools().activeLayerIndex(), 3);
    s.history().redo();
    EXPECT_EQ(s.art().layers[3].id, made.id);
    // One group has been made, so the counter reads 2. Redo puts back the recorded group and does
    // not draw another number.
    EXPECT_EQ(s.art().nextGroupNumber, 2);

    // Beside a plain member: above it, in its group.
    s.tools().activeLayerIndex.set(1);
    // The list is now bottom, a, b, Group 1, G, top. With "a" active at 1 the new group goes in at
    // 2 and takes the parent of "a", which is "G".
    ASSERT_TRUE(newGroup(*s.session));
    EXPECT_EQ(s.art().layers[2].name, "Group 2");
    EXPECT_EQ(s.art().layers[2].parentGroupId, g);
}

TEST(PanelGroupLayers, WrapsTheSelectionAndUndoGivesBackEveryParent)
{
    // Two groups, each holding one selected layer.
    LayerSession s;
    Artwork art = artworkWith({"x", "G1", "y", "G2", "z"});
    art.layers[1].isGroup = true;
    art.layers[3].isGroup = true;
    art.layers[0].parentGroupId = art.layers[1].id;
    art.layers[2].parentGroupId = art.layers[3].id;
    // A counter set ahead of the two existing groups shows that the name comes from the counter
    // and not from counting groups, which would give 3.
    art.nextGroupNumber = 4;
    s.load(art);
    const Artwork before = s.art();
    s.tools().activeLayerIndex.set(0);
    s.tools().selectedLayerIndices.set({0, 2, 17}); // 17 names no layer
    ASSERT_TRUE(newGroup(*s.session));
    EXPECT_EQ(lastStep(s), "Group Layers");
    // The new row goes just above the highest selected layer, "y" at 2, so it lands at 3 and "G2"
    // moves up. The selected layers had different parents, and the new group is at the top level.
    const ArtworkLayer& group = s.art().layers[3];
    EXPECT_EQ(group.name, "Group 4");
    EXPECT_FALSE(group.parentGroupId);
    EXPECT_EQ(s.art().layers[0].parentGroupId, group.id);
    EXPECT_EQ(s.art().layers[2].parentGroupId, group.id);
    // The selection holds indices, and the insertion has shifted rows, so a kept selection could
    // point at other layers.
    EXPECT_TRUE(s.tools().selectedLayerIndices().empty());
    EXPECT_EQ(s.tools().activeLayerIndex(), 3);

    s.history().undo();
    ASSERT_EQ(s.art().layers.size(), before.layers.size());
    // The ids are compared index by index together with the parents, so a row restored in the
    // wrong place fails as well as a row restored to the wrong group.
    for (std::size_t i = 0; i < before.layers.size(); ++i) {
        EXPECT_EQ(s.art().layers[i].id, before.layers[i].id);
        EXPECT_EQ(s.art().layers[i].parentGroupId, before.layers[i].parentGroupId) << i;
    }
    s.history().redo();
    EXPECT_EQ(s.art().layers[0].parentGroupId, s.art().layers[3].id);

    // Only indices past the list: nothing is grouped, no step.
    const std::size_t steps = s.steps();
    s.tools().selectedLayerIndices.set({40, 41});
    // A selection that names no layer is not treated as an empty one: the call refuses and does
    // not fall back to making a plain new group.
    EXPECT_FALSE(newGroup(*s.session));
    EXPECT_EQ(s.steps(), steps);
}

// A member taken out of a hidden group into the new, shown one stays hidden,
// a shown one stays shown: the picture is kept, and undo and redo give each
// member its visibility with its parent.
TEST(PanelGroupLayers, AMemberOutOfAHiddenGroupStaysHidden)
{
    LayerSession s;
    Artwork art = artworkWith({"x", "G1", "y"});
    art.layers[1].isGroup = true;
    // "x" keeps its own flag on and is hidden only through its group. That is the case that
    // matters: moved under a shown group with the flag unchanged, it would appear.
    art.layers[1].isVisible = false;
    art.layers[0].parentGroupId = art.layers[1].id;
    paint(art, 0, 0, PixelColor {220, 20, 20, 255});
    // "y" is half transparent and lies over the opaque "x", so if "x" became visible its red would
    // show through and the picture comparison would fail.
    paint(art, 2, 0, PixelColor {20, 20, 220, 128});
    s.load(art);
    const std::vector<std::uint8_t> picture = flattenFrame(0, s.art());
    const Uuid x = s.art().layers[0].id, y = s.art().layers[2].id;
    s.tools().selectedLayerIndices.set({0, 2});
    ASSERT_TRUE(newGroup(*s.session));
    ASSERT_EQ(lastStep(s), "Group Layers");
    // The layer is looked up by id at each call, because grouping, undo and redo can change its
    // index. It is returned by value, so no reference into the list is kept.
    const auto layer = [&](const Uuid& id) { return s.art().layers[std::size_t(indexOfLayer(s.art(), id))]; };
    EXPECT_FALSE(layer(x).isVisible);
    EXPECT_TRUE(layer(y).isVisible);
    EXPECT_EQ(flattenFrame(0, s.art()), picture);

    s.history().undo();
    // Undo has to restore the flag as well as the parent. With the parent alone the picture would
    // still match, but showing "G1" later would leave "x" hidden.
    EXPECT_TRUE(layer(x).isVisible);
    EXPECT_EQ(layer(x).parentGroupId, s.art().layers[1].id);
    EXPECT_EQ(flattenFrame(0, s.art()), picture);
    s.history().redo();
    EXPECT_FALSE(layer(x).isVisible);
    EXPECT_EQ(flattenFrame(0, s.art()), picture);
}

// A group "G" at index 2 holding members at 0 and 1, under a plain layer.
Artwork flattenFixture(int frames)
{
    Artwork art = artworkWith({"lower", "upper", "G", "outside"}, frames);
    art.layers[2].isGroup = true;
    art.layers[0].parentGroupId = art.layers[2].id;
    art.layers[1].parentGroupId = art.layers[2].id;
    return art;
}

// The merged layer holds the members as the canvas draws them: each with
// its opacity and mode (here Multiply over an opaque member, which it may
// blend with), Normal at full opacity itself.
TEST(PanelFlattenGroup, HoldsTheMembersAsTheCanvasDrawsThem)
{
    struct Case {
        PixelColor lower;
        double lowerOpacity;
        PixelColor upper;
        double upperOpacity;
    };
    // In the second row white at alpha 128 is multiplied over opaque black. White times black is
    // black, so the result stays opaque black, where Normal would give a mid grey. The row with
    // opacity 0.0 must leave the lower colour alone, and the last row blends with a backdrop that
    // is only partly opaque.
    const Case cases[] = {
        {blue, 1.0, red, 0.5},
        {{0, 0, 0, 255}, 1.0, {255, 255, 255, 128}, 1.0},
        {blue, 1.0, red, 1.0},
        {blue, 1.0, red, 0.0},
        {blue, 0.5, red, 1.0},
    };
    for (const Case& c : cases) {
        LayerSession s;
        Artwork art = flattenFixture(1);
        art.layers[0].opacity = c.lowerOpacity;
        art.layers[1].opacity = c.upperOpacity;
        art.layers[1].blendMode = BlendMode::multiply;
        paint(art, 0, 0, c.lower);
        paint(art, 1, 0, c.upper);
        s.load(art);
        // The picture is taken before the flatten, as it is the expected value. Nothing is painted
        // on "outside", so the first four bytes, the frame's first pixel, are the group's result
        // alone.
        const std::vector<std::uint8_t> shown = flattenFrame(0, s.art());
        ASSERT_TRUE(flattenGroup(*s.session, 2));
        EXPECT_EQ(pixelOf(s.art(), 0, 0), (PixelColor {shown[0], shown[1], shown[2], shown[3]}));
        // The pixel check reads the merged cel itself; this one draws it again. Had the merged
        // layer kept Multiply or a lower opacity, the effect would be applied twice and only this
        // check would notice.
        EXPECT_EQ(flattenFrame(0, s.art()), shown);
    }
}

TEST(PanelFlattenGroup, KeepsEveryFramesPictureAtItsCelPositionAndUndoBringsBackTheCels)
{
    LayerSession s;
    Artwork art = flattenFixture(3);
    // The opacity and mode on the group's row are there to be ignored. If flattening applied them,
    // the reds and the green checked below would come out changed.
    art.layers[2].opacity = 0.25;
    art.layers[2].blendMode = BlendMode::screen;
    art.layers[2].name = "Sky";
    // Each frame gets its own red, 0, 10 and 20, so a merge that used one frame's cels for the
    // others would be caught.
    for (int f = 0; f < 3; ++f) paint(art, 0, f, PixelColor {std::uint8_t(10 * f), 0, 0, 255});
    // Frame 1's upper cel is one pixel, placed at (3, 2).
    Trace dot;
    dot.image = PixelBuffer::filled(1, 1, green.packed());
    dot.position = {3, 2};
    // This replaces the cel that the upper layer has in frame 1 only. The 1x1 image covers the
    // canvas at (3, 2), so the merge has to honour the position of a cel and not just its pixels.
    art.frames[1].traces.insert_or_assign(art.layers[1].id, dot);
    // The current frame is the last one, while the checks read all three, so flattening must not
    // stop at the frame on show.
    art.activeFrameIndex = 2;
    s.load(art);
    const Artwork before = s.art();

    ASSERT_TRUE(flattenGroup(*s.session, 2));
    EXPECT_EQ(lastStep(s), "Flatten Group");
    // One layer stands for the three rows: it carries the group's name and sits under "outside".
    ASSERT_EQ(s.names(), (std::vector<std::string> {"Sky", "outside"}));
    const ArtworkLayer& merged = s.art().layers[0];
    // The canvas draws no member with the group's opacity and mode.
    EXPECT_EQ(merged.opacity, 1.0);
    EXPECT_EQ(merged.blendMode, BlendMode::normal);
    EXPECT_TRUE(merged.isVisible);
    EXPECT_FALSE(merged.parentGroupId);
    EXPECT_EQ(s.tools().activeLayerIndex(), 0);
    for (int f = 0; f < 3; ++f) EXPECT_EQ(pixelOf(s.art(), 0, f), (PixelColor {std::uint8_t(10 * f), 0, 0, 255}));
    EXPECT_EQ(pixelOf(s.art(), 0, 1, 3, 2), green);
    EXPECT_EQ(pixelOf(s.art(), 0, 1, 0, 0), (PixelColor {10, 0, 0, 255}));

    s.history().undo();
    ASSERT_EQ(s.art().layers.size(), before.layers.size());
    for (std::size_t i = 0; i < before.layers.size(); ++i) EXPECT_EQ(s.art().layers[i].id, before.layers[i].id);
    for (int f = 0; f < 3; ++f)
        for (const ArtworkLayer& l : before.layers) {
            const Trace* was = before.frames[std::size_t(f)].trace(l.id);
            const Trace* now = s.art().frames[std::size_t(f)].trace(l.id);
            // This must be an assertion that ends the test: the ids below are read through both
            // pointers, and it ensures that a null in one means a null in the other.
            ASSERT_EQ(was != nullptr, now != nullptr) << l.name << " frame " << f;
            if (was) {
                // Equal ids mean that the old cels themselves come back, not new cels with the
                // same pixels.
                EXPECT_EQ(was->id, now->id);
            }
        }
    // The test has not set an active layer, yet after the undo it is the flattened group's row,
    // index 2.
    EXPECT_EQ(s.tools().activeLayerIndex(), 2);
    s.history().redo();
    EXPECT_EQ(s.names(), (std::vector<std::string> {"Sky", "outside"}));
    EXPECT_EQ(pixelOf(s.art(), 0, 1, 3, 2), green);
}

// The group's row dragged below its member, a plain layer left between
// them: the merged layer takes the member's place under that layer, so the
// picture stays as it was (it once went over the layer between).
TEST(PanelFlattenGroup, AGroupRowMovedBelowItsMemberKeepsThePicture)
{
    LayerSession s;
    Artwork art = artworkWith({"member", "between", "G"});
    art.layers[2].isGroup = true;
    art.layers[0].parentGroupId = art.layers[2].id;
    paint(art, 0, 0, red);
    paint(art, 1, 0, blue);
    s.load(art);
    ASSERT_TRUE(moveLayer(*s.session, 2, 0));
    ASSERT_EQ(s.names(), (std::vector<std::string> {"G", "member", "between"}));
    const std::vector<std::uint8_t> picture = flattenFrame(0, s.art());
    // The frame shows "between" covering "member". Were the merged layer to go above "between",
    // red would show and the comparison after the flatten would fail.
    ASSERT_EQ(pixelOf(s.art(), 2, 0), blue);
    ASSERT_TRUE(flattenGroup(*s.session, 0));
    // The "G" in this list is the merged layer, which takes the group's name. It holds the red of
    // "member" and still lies under "between".
    EXPECT_EQ(s.names(), (std::vector<std::string> {"G", "between"}));
    EXPECT_EQ(flattenFrame(0, s.art()), picture);
    s.history().undo();
    EXPECT_EQ(s.names(), (std::vector<std::string> {"G", "member", "between"}));
    s.history().redo();
    EXPECT_EQ(flattenFrame(0, s.art()), picture);
}

TEST(PanelFlattenGroup, HiddenLayersNestedGroupsAndRefusals)
{
    // A hidden member gives nothing; a nested group's member is drawn
    // without the nested group's opacity.
    {
        LayerSession s;
        Artwork art = artworkWith({"hidden", "deep", "inner", "G"});
        art.layers[3].isGroup = true;
        art.layers[2].isGroup = true;
        // If this opacity were applied, the alpha of 128 on "deep" would drop to about 13. The
        // check below expects 128 unchanged.
        art.layers[2].opacity = 0.1;
        art.layers[2].parentGroupId = art.layers[3].id;
        art.layers[1].parentGroupId = art.layers[2].id;
        art.layers[0].parentGroupId = art.layers[3].id;
        art.layers[0].isVisible = false;
        // The hidden member is painted so that drawing it by mistake would put red under the
        // half-transparent blue.
        paint(art, 0, 0, red);
        paint(art, 1, 0, PixelColor {0, 0, 255, 128});
        s.load(art);
        ASSERT_TRUE(flattenGroup(*s.session, 3));
        // Every layer was in the group: the merged one is all that is left.
        ASSERT_EQ(s.names(), (std::vector<std::string> {"G"}));
        EXPECT_EQ(pixelOf(s.art(), 0, 0), (PixelColor {0, 0, 255, 128}));
        s.history().undo();
        EXPECT_EQ(s.names(), (std::vector<std::string> {"hidden", "deep", "inner", "G"}));
    }
    // A group without members is deleted instead; a plain layer or an index
    // past the list changes nothing.
    LayerSession s;
    Artwork art = artworkWith({"a", "G"});
    art.layers[1].isGroup = true;
    s.load(art);
    EXPECT_FALSE(flattenGroup(*s.session, 0));
    EXPECT_FALSE(flattenGroup(*s.session, 7));
    EXPECT_EQ(s.steps(), 0u);
    // Unlike the two refusals above, this call returns true and records a step, but under the
    // delete command's name.
    ASSERT_TRUE(flattenGroup(*s.session, 1));
    EXPECT_EQ(lastStep(s), "Delete Group");
    EXPECT_EQ(s.names(), (std::vector<std::string> {"a"}));
}

TEST(PanelDuplicate, CopiesTheLayerAtTheIndexWithFreshIds)
{
    LayerSession s;
    Artwork art = groupedArtwork();
    paint(art, 1, 0, red);
    s.load(art);
    // Another layer is active on purpose: the command works on the index it is given and not on
    // the active layer.
    s.tools().activeLayerIndex.set(0);
    ASSERT_TRUE(duplicateLayerAt(*s.session, 3)); // the group
    EXPECT_EQ(lastStep(s), "Duplicate Layer");
    const int copy = s.tools().activeLayerIndex();
    EXPECT_EQ(s.art().layers[std::size_t(copy)].name, "G copy");
    EXPECT_NE(s.art().layers[std::size_t(copy)].id, s.art().layers[3].id);
    // The member copies' cels are new cels with the same picture.
    const Uuid aCopy = s.art().layers[4].id;
    // The copies go in above "G" at 3, so index 4 is the copy of "a". The assertion guards the
    // pointer that the next line reads through.
    ASSERT_TRUE(s.art().frames[0].trace(aCopy));
    EXPECT_NE(s.art().frames[0].trace(aCopy)->id, s.art().frames[0].trace(s.art().layers[1].id)->id);
    EXPECT_EQ(pixelOf(s.art(), 4, 0), red);
    s.history().undo();
    EXPECT_EQ(s.names(), (std::vector<std::string> {"bottom", "a", "b", "G", "top"}));
    // Undo returns to the duplicated row, 3, and not to the 0 that was active before the call.
    EXPECT_EQ(s.tools().activeLayerIndex(), 3);
    // With five layers, 5 is the first index past the end; it and -1 are both refused.
    EXPECT_FALSE(duplicateLayerAt(*s.session, 5));
    EXPECT_FALSE(duplicateLayerAt(*s.session, -1));
}

TEST(PanelDelete, OneLayerOrAGroupWithItsCels)
{
    LayerSession s;
    Artwork art = groupedArtwork(2);
    paint(art, 1, 1, red);
    s.load(art);
    s.tools().activeLayerIndex.set(4);
    ASSERT_TRUE(deleteLayerAt(*s.session, 3));
    EXPECT_EQ(lastStep(s), "Delete Group");
    EXPECT_EQ(s.names(), (std::vector<std::string> {"bottom", "top"}));
    // The active layer "top" was not deleted, so the index follows it: three rows beneath it are
    // gone and 4 becomes 1.
    EXPECT_EQ(s.tools().activeLayerIndex(), 1);
    s.history().undo();
    EXPECT_EQ(s.names(), (std::vector<std::string> {"bottom", "a", "b", "G", "top"}));
    EXPECT_EQ(pixelOf(s.art(), 1, 1), red);
    EXPECT_EQ(s.tools().activeLayerIndex(), 4);

    // One layer left: nothing.
    LayerSession one;
    one.load(artworkWith({"only"}));
    EXPECT_FALSE(deleteLayerAt(*one.session, 0));
    EXPECT_EQ(one.steps(), 0u);
}

TEST(PanelDelete, TheSelectionAsLayersWithUndoOfTheCels)
{
    struct Case {
        const char* what;
        std::set<int> selected;
        std::vector<std::string> left; // empty: refused
        const char* step;
    };
    // The step name counts the valid selected rows, not the layers removed: {1, 3} also removes
    // "b" through its group, three layers in all, yet reads "Delete 2 Layers". {0, 3} takes "a"
    // and "b" along and leaves "top". {3, 4, 0} does not list every row, but with the group's
    // members nothing would be left, so it is refused.
    const Case cases[] = {
        {"three plain layers", {0, 2, 4}, {"a", "G"}, "Delete 3 Layers"},
        {"a group with one of its members", {1, 3}, {"bottom", "top"}, "Delete 2 Layers"},
        {"stale indices left out", {0, 4, 11, 12}, {"a", "b", "G"}, "Delete 2 Layers"},
        {"every layer", {0, 1, 2, 3, 4}, {}, ""},
        {"a group holding the rest but one", {0, 3}, {"top"}, "Delete 2 Layers"},
        {"every layer by a group", {3, 4, 0}, {}, ""},
        {"only stale indices", {20, 21}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayerSession s;
        Artwork art = groupedArtwork(2);
        for (int i = 0; i < 5; ++i)
            if (i != 3) paint(art, i, 1, PixelColor {std::uint8_t(i * 40), 0, 0, 255});
        s.load(art);
        const Artwork before = s.art();
        s.tools().activeLayerIndex.set(2);
        s.tools().selectedLayerIndices.set(c.selected);
        const bool done = deleteActiveOrSelectedLayers(*s.session);
        // An empty list marks a refusal, which must leave both layers and history untouched. With
        // only stale indices the active layer 2 is not deleted in their place.
        if (c.left.empty()) {
            EXPECT_FALSE(done);
            EXPECT_EQ(s.steps(), 0u);
            EXPECT_EQ(s.names().size(), 5u);
            continue;
        }
        ASSERT_TRUE(done);
        EXPECT_EQ(s.names(), c.left);
        EXPECT_EQ(lastStep(s), c.step);
        EXPECT_TRUE(s.tools().selectedLayerIndices().empty());
        s.history().undo();
        ASSERT_EQ(s.names().size(), 5u);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(s.art().layers[std::size_t(i)].id, before.layers[std::size_t(i)].id);
            EXPECT_EQ(pixelOf(s.art(), i, 1), pixelOf(before, i, 1));
        }
        EXPECT_EQ(s.tools().activeLayerIndex(), 2);
        // Undo brings back the layers and the active index, but not the selection that was
        // deleted.
        EXPECT_TRUE(s.tools().selectedLayerIndices().empty());
        s.history().redo();
        EXPECT_EQ(s.names(), c.left);
    }
}

TEST(PanelMergeDown, RefusalsShowInTheStatusLine)
{
    struct Case {
        int active;
        int reference; // -1: none
        const char* message; // null: merges
    };
    // A layer at 0 has nothing beneath it, and -1 names no layer, so both get the same message.
    // With "C" active at 2 the reference flag is tried on "C" itself and then on "B", the layer it
    // would merge into.
    const Case cases[] = {
        {0, -1, "No layer below to merge into"},
        {-1, -1, "No layer below to merge into"},
        {2, 2, "Cannot merge reference layer"},
        {2, 1, "Cannot merge into reference layer"},
        {2, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.active);
        LayerSession s;
        Artwork art = artworkWith({"A", "B", "C"});
        if (c.reference >= 0) art.layers[std::size_t(c.reference)].isReference = true;
        s.load(art);
        s.tools().activeLayerIndex.set(c.active);
        LayersController controller(*s.session, s.env.documents.scheduler);
        const bool merged = controller.mergeDown();
        if (c.message) {
            EXPECT_FALSE(merged);
            EXPECT_EQ(controller.statusMessage(), std::optional<std::string>(c.message));
            // A refusal reaches the user through the message only; no step may be stored for it.
            EXPECT_EQ(s.steps(), 0u);
        } else {
            EXPECT_TRUE(merged);
            EXPECT_EQ(lastStep(s), "Merge Down");
            EXPECT_FALSE(controller.statusMessage());
        }
    }
}

TEST(PanelToolbar, EnablingAndTheAddLayerMenu)
{
    LayerSession s;
    s.load(artworkWith({"only"}));
    LayersController controller(*s.session, s.env.documents.scheduler);
    s.tools().activeLayerIndex.set(0);
    auto state = controller.toolbarState();
    // Both buttons need a second layer: the last one cannot be deleted, and there is nothing
    // beneath it to merge into.
    EXPECT_FALSE(state.deleteEnabled);
    EXPECT_FALSE(state.mergeDownEnabled);
    EXPECT_TRUE(state.effectEnabled);

    Artwork art = artworkWith({"A", "ref"});
    art.layers[1].isReference = true;
    s.load(art);
    s.tools().activeLayerIndex.set(1);
    state = controller.toolbarState();
    EXPECT_TRUE(state.deleteEnabled);
    EXPECT_TRUE(state.mergeDownEnabled);
    // The reference flag on the active layer turns off effects but not the merge button; the
    // refusal to merge a reference layer comes when the command is run.
    EXPECT_FALSE(state.effectEnabled);
    s.tools().activeLayerIndex.set(5); // names no layer
    EXPECT_TRUE(controller.toolbarState().effectEnabled);
    // One rule for the button and its menu: a text layer takes effects (its
    // outline is drawn).
    Artwork text = artworkWith({"A", "caption"});
    text.layers[1].isText = true;
    s.load(text);
    s.tools().activeLayerIndex.set(1);
    EXPECT_TRUE(controller.toolbarState().effectEnabled);
    for (const StyledMenuRow& row : controller.effectMenu()) EXPECT_FALSE(row.disabled) << row.title;

    const std::vector<StyledMenuRow> menu = controller.addLayerMenu();
    std::vector<std::string> titles;
    // Dividers are written as "-" so that they keep their places in the list. The indices used
    // below count them: 5 is the tilemap row and 7 the last one.
    for (const StyledMenuRow& row : menu) titles.push_back(row.kind == StyledMenuRow::Kind::divider ? "-" : row.title);
    EXPECT_EQ(titles,
        (std::vector<std::string> {"New Layer", "Layer from Image...", "New Reference from File\u2026",
            "New Layer from Clipboard", "-", "New Tilemap from File\u2026", "-", "New Layer at Top"}));
    EXPECT_EQ(menu[0].iconSize, 14);
    EXPECT_EQ(menu[1].iconSize, 11);

    // "New Tilemap from File…" asks the window; "New Layer at Top" adds.
    editortest::Posts tilemap {s.env.center(), command::showNewTilemapFromFileDialog};
    menu[5].action();
    EXPECT_EQ(tilemap.seen.size(), 1u);
    menu[7].action();
    // The artwork has two layers, so the next is number 3, and it goes to the end of the list.
    EXPECT_EQ(s.names().back(), "Layer 3");
}

} // namespace
} // namespace ferno
