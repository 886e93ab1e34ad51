/*
 * Runs the mask and group-removal commands on a small in-memory artwork and checks layer links,
 * pixels, active layer and history. A test builds its artwork, loads it into a session, calls the
 * command and then walks the undo history. Layers are addressed by index from the bottom up, and a
 * group sits above its members, so adding a layer shifts the indices over it. Ids are therefore
 * noted before a change and compared afterwards.
 */
#include "LayerCommandsTestSupport.h"

#include "commands/LayerRecords.h"
#include "commands/LayerStateCommands.h"
#include "commands/MaskCommands.h"
#include "editor/CommandFrame.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using namespace layertest;

// Calling back() on an empty list is undefined, so a history without steps yields an empty string.
std::string lastStep(const LayerSession& s)
{
    return s.steps() ? s.history().entries().back().actionName : "";
}

TEST(AddMask, AWhiteTopLevelMaskAboveTheLayerInTheActiveFrameOnly)
{
    LayerSession s;
    Artwork art = artworkWith({"bottom", "Ink", "G"}, 2);
    art.layers[2].isGroup = true;
    art.layers[1].parentGroupId = art.layers[2].id;
    art.activeFrameIndex = 1;
    s.load(art);
    const Uuid owner = s.art().layers[1].id;
    ASSERT_TRUE(addMask(*s.session, 1));
    EXPECT_EQ(lastStep(s), "Add Mask");
    const ArtworkLayer& mask = s.art().layers[2];
    EXPECT_EQ(mask.name, "Ink Mask");
    EXPECT_TRUE(mask.isMask);
    // Ink is inside G, yet its mask has no parent. The mask goes in at index 2, directly above
    // Ink, and pushes G to 3.
    EXPECT_FALSE(mask.parentGroupId);
    EXPECT_EQ(s.art().layers[1].maskLayerID, mask.id);
    EXPECT_EQ(s.tools().activeLayerIndex(), 2);
    // No cel exists in frame 0; only frame 1, the active one, was filled.
    EXPECT_FALSE(pixelOf(s.art(), 2, 0));
    EXPECT_EQ(pixelOf(s.art(), 2, 1, 3, 3), (PixelColor {255, 255, 255, 255}));

    // A mask, or a layer with one, gets none.
    const std::size_t steps = s.steps();
    // Index 1 already has a mask, 2 is the mask itself, and 9 is past the four layers.
    EXPECT_FALSE(addMask(*s.session, 1));
    EXPECT_FALSE(addMask(*s.session, 2));
    EXPECT_FALSE(addMask(*s.session, 9));
    EXPECT_EQ(s.steps(), steps);

    // Undo finds the mask by id, wherever it went meanwhile.
    const Uuid maskId = mask.id;
    Artwork moved = s.art();
    // The order becomes mask, Ink, bottom, G. An undo that removed index 2 would now delete
    // "bottom" and leave the mask.
    std::swap(moved.layers[0], moved.layers[2]); // moved outside the history
    CommandFrame(*s.session).write(moved);
    s.history().undo();
    EXPECT_EQ(s.art().layers.size(), 3u);
    for (const ArtworkLayer& l : s.art().layers) EXPECT_NE(l.id, maskId);
    EXPECT_FALSE(s.art().layers[std::size_t(indexOfLayer(s.art(), owner))].maskLayerID);
    for (const Frame& f : s.art().frames) EXPECT_FALSE(f.trace(maskId));
    s.history().redo();
    EXPECT_EQ(s.art().layers[std::size_t(indexOfLayer(s.art(), owner))].maskLayerID, maskId);
}

TEST(RemoveMask, UnlinksAndKeepsTheMaskLayer)
{
    LayerSession s;
    s.load(artworkWith({"A"}));
    ASSERT_TRUE(addMask(*s.session, 0));
    const Uuid maskId = s.art().layers[1].id;
    ASSERT_TRUE(removeMask(*s.session, 0));
    EXPECT_EQ(lastStep(s), "Remove Mask");
    EXPECT_FALSE(s.art().layers[0].maskLayerID);
    EXPECT_TRUE(s.art().layers[1].isMask);
    // With the link gone there is nothing to remove. The refusal must add no step, or the undo
    // below would not restore the link.
    EXPECT_FALSE(removeMask(*s.session, 0));
    s.history().undo();
    EXPECT_EQ(s.art().layers[0].maskLayerID, maskId);
    s.history().redo();
    EXPECT_FALSE(s.art().layers[0].maskLayerID);
}

TEST(RemoveFromGroup, OneStepThatKeepsTheLayersPlace)
{
    LayerSession s;
    Artwork art = artworkWith({"a", "G"});
    art.layers[1].isGroup = true;
    art.layers[0].parentGroupId = art.layers[1].id;
    s.load(art);
    const Uuid g = s.art().layers[1].id;
    EXPECT_FALSE(removeFromGroup(*s.session, 1)); // top level
    ASSERT_TRUE(removeFromGroup(*s.session, 0));
    EXPECT_EQ(lastStep(s), "Remove from Group");
    EXPECT_EQ(s.names(), (std::vector<std::string> {"a", "G"}));
    EXPECT_FALSE(s.art().layers[0].parentGroupId);
    s.history().undo();
    EXPECT_EQ(s.art().layers[0].parentGroupId, g);
}

TEST(RemoveFromGroup, OutOfAHiddenGroupTheLayerStaysHidden)
{
    LayerSession s;
    Artwork art = artworkWith({"a", "Inner", "Outer"});
    art.layers[1].isGroup = true;
    art.layers[2].isGroup = true;
    art.layers[0].parentGroupId = art.layers[1].id;
    art.layers[1].parentGroupId = art.layers[2].id;
    // Only Outer is hidden, two levels above "a", whose own flag stays true.
    art.layers[2].isVisible = false;
    s.load(art);
    ASSERT_TRUE(removeFromGroup(*s.session, 0));
    // Leaving the group would make "a" appear, so the command clears its own flag in the same
    // step; the undo restores flag and parent together.
    EXPECT_FALSE(s.art().layers[0].isVisible);
    EXPECT_FALSE(s.art().isLayerEffectivelyVisible(0));
    s.history().undo();
    EXPECT_TRUE(s.art().layers[0].isVisible);
    EXPECT_EQ(s.art().layers[0].parentGroupId, s.art().layers[1].id);
    s.history().redo();
    EXPECT_FALSE(s.art().layers[0].isVisible);
    // A group taken out is hidden itself, and its layers with it.
    s.history().undo();
    // Index 1 is Inner. Its member "a" keeps its own flag and is hidden through Inner.
    ASSERT_TRUE(removeFromGroup(*s.session, 1));
    EXPECT_FALSE(s.art().isLayerEffectivelyVisible(0));
}

} // namespace
} // namespace ferno
