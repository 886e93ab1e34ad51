// Dragging layer rows in the layers panel: where a drag would land (insert
// positions, group targets, the add-layer button) from the rows' heights
// and the pointer, and what the release does to the layer list and history.

#include "LayerCommandsTestSupport.h"

#include "commands/LayerDropCommand.h"
#include "commands/LayerRecords.h"
#include "editor/CommandFrame.h"
#include "panels/layers/LayerDropTarget.h"
#include "panels/layers/LayersController.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using namespace layertest;

// bottom, a, b, G (holding a and b), top: rows from the top are 4 3 2 1 0.
Artwork groupedArtwork()
{
    Artwork art = artworkWith({"bottom", "a", "b", "G", "top"});
    art.layers[3].isGroup = true;
    art.layers[1].parentGroupId = art.layers[3].id;
    art.layers[2].parentGroupId = art.layers[3].id;
    return art;
}

// x inside H inside G: rows G, H, x.
Artwork nestedGroups()
{
    Artwork art = artworkWith({"x", "H", "G"});
    art.layers[1].isGroup = true;
    art.layers[2].isGroup = true;
    art.layers[0].parentGroupId = art.layers[1].id;
    art.layers[1].parentGroupId = art.layers[2].id;
    return art;
}

std::optional<std::string> parentName(const Artwork& art, int i)
{
    const auto& parent = art.layers[std::size_t(i)].parentGroupId;
    if (!parent) return std::nullopt;
    return art.layers[std::size_t(indexOfLayer(art, *parent))].name;
}

// Ids in order with their groups.
std::vector<std::pair<Uuid, std::optional<Uuid>>> placesOf(const Artwork& art)
{
    std::vector<std::pair<Uuid, std::optional<Uuid>>> out;
    for (const ArtworkLayer& l : art.layers) out.emplace_back(l.id, l.parentGroupId);
    return out;
}

std::string lastStep(const LayerSession& s)
{
    return s.steps() ? s.history().entries().back().actionName : "";
}

TEST(LayerDropTarget, InsertPositionsGroupTargetsAndTheAddButton)
{
    const Artwork art = groupedArtwork();
    struct Case {
        const char* what;
        int dragged;
        double dx, dy;
        std::optional<int> insertion;
        int group; // -1: none
        bool addButton;
        bool onButton = false; // the view reports the pointer on the add button
    };
    const Case cases[] = {
        // Below the list is its bottom, not the add button: the layer moves
        // there (the bottom row stays where it is).
        {"bottom row, any way down", 0, 0, 3, std::nullopt, -1, false},
        {"past the last row", 2, 0, 70, 0, -1, false},
        {"far past the last row", 4, 0, 400, 0, -1, false},
        // Only a pointer on the button itself duplicates.
        {"on the add button", 2, 0, 70, std::nullopt, -1, true, true},
        {"on the add button, bottom row", 0, 0, 3, std::nullopt, -1, true, true},
        {"top row further up", 4, 0, -10, 5, -1, false},
        {"over the group row", 4, 0, 20, std::nullopt, 3, false},
        {"over the group row, up to 30 left", 4, -30, 20, std::nullopt, 3, false},
        {"over the group row, more than 30 left", 4, -31, 20, 3, -1, false},
        {"less than half a row up", 1, 0, -10, 2, -1, false},
        {"past the middle of the row above", 1, 0, -20, 3, -1, false},
        {"less than half a row down: its own place", 1, 0, 10, std::nullopt, -1, false},
        {"past the middle of the row below", 2, 0, 20, 1, -1, false},
        {"into the bottom row, past its middle", 1, 0, 20, 0, -1, false},
        {"no movement", 2, 0, 0, std::nullopt, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayerDragState state;
        state.draggedLayerId = art.layers[std::size_t(c.dragged)].id;
        updateLayerDropTarget(state, art, {}, c.dx, c.dy, {}, c.onButton);
        EXPECT_EQ(state.insertionIndex, c.insertion);
        EXPECT_EQ(state.dropTargetGroupId,
            c.group < 0 ? std::nullopt : std::optional<Uuid>(art.layers[std::size_t(c.group)].id));
        EXPECT_EQ(state.isDragOverAddButton, c.addButton);
    }
}

TEST(LayerDropTarget, OpenEffectRowsCountAndGroupsNeverGoInsideThemselves)
{
    // The middle layer's two open effect rows make its row 32 + 2 x 28 high.
    Artwork art = artworkWith({"bottom", "fx", "top"});
    art.addEffect(1, LayerEffect::make(LayerEffectType::outline));
    art.addEffect(1, LayerEffect::make(LayerEffectType::blur));
    art.layers[1].isEffectsExpanded = true;
    EXPECT_EQ(displayedRowHeight(art, 1, {}), 88);
    LayerDragState state;
    state.draggedLayerId = art.layers[2].id;
    updateLayerDropTarget(state, art, {}, 0, 60);
    EXPECT_EQ(state.insertionIndex, 1); // still over the open row, past its middle
    art.layers[1].isEffectsExpanded = false;
    updateLayerDropTarget(state, art, {}, 0, 60);
    EXPECT_EQ(state.insertionIndex, 0); // over the bottom row now

    // G over its own nested group H: nothing is targeted.
    const Artwork nested = nestedGroups();
    LayerDragState g;
    g.draggedLayerId = nested.layers[2].id;
    updateLayerDropTarget(g, nested, {}, 0, 10);
    EXPECT_FALSE(g.dropTargetGroupId);
    EXPECT_FALSE(g.insertionIndex);
    // Nor with a multi-selection that holds the group under the pointer.
    Artwork flat = groupedArtwork();
    LayerDragState m;
    m.draggedLayerId = flat.layers[4].id;
    updateLayerDropTarget(m, flat, {3, 4}, 0, 20);
    EXPECT_FALSE(m.dropTargetGroupId);
    // A dragged layer that is gone leaves the targets as they were.
    LayerDragState gone = m;
    gone.draggedLayerId = Uuid::random();
    gone.insertionIndex = 2;
    updateLayerDropTarget(gone, flat, {}, 0, -50);
    EXPECT_EQ(gone.insertionIndex, 2);
}

struct DragSession : LayerSession {
    LayersController controller {*session, env.documents.scheduler};
    LayerDropResult drag(int layerIndex, double dx, double dy)
    {
        controller.layerDragChanged(art().layers[std::size_t(layerIndex)].id, dx / 2, dy / 2);
        controller.layerDragChanged(art().layers[std::size_t(layerIndex)].id, dx, dy);
        return controller.layerDragEnded();
    }
};

TEST(LayerDrop, MovesIntoGroupsToTheTopLevelAndBelowGroupRows)
{
    struct Case {
        const char* what;
        int dragged;
        double dx, dy;
        std::vector<std::string> order;
        const char* movedName;
        std::optional<std::string> parent;
    };
    const Case cases[] = {
        {"onto the group row: its topmost member", 4, 0, 20, {"bottom", "a", "b", "top", "G"}, "top", "G"},
        {"left of the group row: top level", 4, -40, 20, {"bottom", "a", "b", "top", "G"}, "top", std::nullopt},
        {"directly below the group row: its member", 0, 0, -60, {"a", "b", "bottom", "G", "top"}, "bottom", "G"},
        {"a member to the bottom: top level", 2, 0, 60, {"b", "bottom", "a", "G", "top"}, "b", std::nullopt},
        {"above everything", 0, 0, -200, {"a", "b", "G", "top", "bottom"}, "bottom", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DragSession s;
        s.load(groupedArtwork());
        s.tools().activeLayerIndex.set(c.dragged);
        EXPECT_EQ(s.drag(c.dragged, c.dx, c.dy), LayerDropResult::moved);
        EXPECT_EQ(s.names(), c.order);
        const int moved = int(std::find(c.order.begin(), c.order.end(), c.movedName) - c.order.begin());
        EXPECT_EQ(parentName(s.art(), moved), c.parent);
        EXPECT_EQ(s.tools().activeLayerIndex(), moved); // the dragged layer stays active
        EXPECT_EQ(s.art().activeLayerIndex, moved);
        EXPECT_EQ(lastStep(s), "Reorder Layers");
        EXPECT_FALSE(s.controller.layerDrag().isActive());
    }
}

TEST(LayerDrop, GroupsMoveWithTheirMembersAndNeverIntoThemselves)
{
    {
        // The group taken above "top" by insertion: its members come along.
        DragSession s;
        s.load(groupedArtwork());
        s.tools().activeLayerIndex.set(0);
        EXPECT_EQ(s.drag(3, 0, -20), LayerDropResult::moved);
        EXPECT_EQ(s.names(), (std::vector<std::string> {"bottom", "top", "a", "b", "G"}));
        EXPECT_EQ(parentName(s.art(), 2), "G");
        EXPECT_EQ(parentName(s.art(), 3), "G");
        EXPECT_EQ(s.tools().activeLayerIndex(), 0); // still "bottom"
    }
    {
        // A group dropped into another group brings its members too.
        Artwork art = artworkWith({"y", "K", "x", "H"});
        art.layers[1].isGroup = true;
        art.layers[3].isGroup = true;
        art.layers[0].parentGroupId = art.layers[1].id;
        art.layers[2].parentGroupId = art.layers[3].id;
        DragSession s;
        s.load(art);
        EXPECT_EQ(s.drag(1, 0, -40), LayerDropResult::moved); // K's row over H's
        EXPECT_EQ(s.names(), (std::vector<std::string> {"x", "y", "K", "H"}));
        EXPECT_EQ(parentName(s.art(), 2), "H");
        EXPECT_EQ(parentName(s.art(), 1), "K");
    }
    {
        // G onto its child H, as a stale target: refused, nothing recorded.
        DragSession s;
        s.load(nestedGroups());
        const Artwork before = s.art();
        LayerDragState drag;
        drag.draggedLayerId = before.layers[2].id;
        drag.dropTargetGroupId = before.layers[1].id;
        EXPECT_EQ(performLayerDrop(*s.session, drag), LayerDropResult::refused);
        EXPECT_EQ(placesOf(s.art()), placesOf(before));
        EXPECT_EQ(s.steps(), 0u);
    }
}

TEST(LayerDrop, AMultiSelectionLandsTogetherAndStaysSelected)
{
    DragSession s;
    s.load(artworkWith({"0", "1", "2", "3", "4", "5"}));
    s.tools().selectedLayerIndices.set({0, 2, 4});
    s.tools().activeLayerIndex.set(2);
    EXPECT_EQ(s.drag(2, 0, -100), LayerDropResult::moved); // row of "2" above the top
    EXPECT_EQ(s.names(), (std::vector<std::string> {"1", "3", "5", "0", "2", "4"}));
    EXPECT_EQ(s.tools().selectedLayerIndices(), (std::set<int> {3, 4, 5}));
    EXPECT_EQ(s.tools().activeLayerIndex(), 5);

    // Into a group: the topmost members, in their order, the lowest active.
    Artwork art = groupedArtwork();
    DragSession g;
    g.load(art);
    g.tools().selectedLayerIndices.set({0, 4});
    g.tools().activeLayerIndex.set(4);
    EXPECT_EQ(g.drag(4, 0, 20), LayerDropResult::moved);
    EXPECT_EQ(g.names(), (std::vector<std::string> {"a", "b", "bottom", "top", "G"}));
    EXPECT_EQ(parentName(g.art(), 2), "G");
    EXPECT_EQ(parentName(g.art(), 3), "G");
    EXPECT_EQ(g.tools().selectedLayerIndices(), (std::set<int> {2, 3}));
    EXPECT_EQ(g.tools().activeLayerIndex(), 2);

    // An unselected row moves alone; the selection stays on its layers.
    DragSession u;
    u.load(artworkWith({"0", "1", "2", "3"}));
    u.tools().selectedLayerIndices.set({0, 1});
    EXPECT_EQ(u.drag(3, 0, 70), LayerDropResult::moved);
    EXPECT_EQ(u.names(), (std::vector<std::string> {"0", "3", "1", "2"}));
    EXPECT_EQ(u.tools().selectedLayerIndices(), (std::set<int> {0, 2}));
}

TEST(LayerDrop, TheAddButtonDuplicatesAndNoDropLeavesNoStep)
{
    DragSession s;
    s.load(artworkWith({"0", "1", "2"}));
    s.controller.layerDragChanged(s.art().layers[0].id, 0, 6, true);
    EXPECT_TRUE(s.controller.layerDrag().isDragOverAddButton);
    EXPECT_EQ(s.controller.layerDragEnded(), LayerDropResult::duplicated);
    EXPECT_EQ(s.names().size(), 4u);
    EXPECT_EQ(lastStep(s), "Duplicate Layer");
    EXPECT_FALSE(s.controller.layerDrag().isDragOverAddButton);

    // Dropped below the last row, off the button: the top layer moves to the
    // bottom, one step, no copy.
    DragSession b;
    b.load(artworkWith({"0", "1", "2"}));
    EXPECT_EQ(b.drag(2, 0, 300), LayerDropResult::moved);
    EXPECT_EQ(b.names(), (std::vector<std::string> {"2", "0", "1"}));
    EXPECT_EQ(lastStep(b), "Reorder Layers");
    EXPECT_EQ(b.steps(), 1u);

    // Back to where it was, the top row further up, a locked row: nothing
    // moves and nothing is recorded.
    struct Case {
        const char* what;
        int dragged;
        double dy;
        bool locked;
    };
    for (const Case c :
        {Case {"its own place", 1, 10, false}, Case {"above the top", 2, -10, false}, Case {"locked", 2, 100, true}}) {
        SCOPED_TRACE(c.what);
        DragSession t;
        Artwork art = artworkWith({"0", "1", "2"});
        art.layers[std::size_t(c.dragged)].isLocked = c.locked;
        t.load(art);
        EXPECT_EQ(t.drag(c.dragged, 0, c.dy), LayerDropResult::nothing);
        EXPECT_EQ(t.names(), (std::vector<std::string> {"0", "1", "2"}));
        EXPECT_EQ(t.steps(), 0u);
    }
}

TEST(LayerDrop, UndoAndRedoFindTheLayersByIdAndAreAlwaysRecorded)
{
    DragSession s;
    s.env.documents.settings->setHistoryRecordLayerOps(false);
    s.load(groupedArtwork());
    s.tools().activeLayerIndex.set(4);
    ASSERT_EQ(s.drag(4, 0, 20), LayerDropResult::moved);
    ASSERT_EQ(s.steps(), 1u);
    const Artwork after = s.art();
    s.history().undo();
    EXPECT_EQ(s.names(), (std::vector<std::string> {"bottom", "a", "b", "G", "top"}));
    EXPECT_FALSE(s.art().layers[4].parentGroupId);
    EXPECT_EQ(s.tools().activeLayerIndex(), 4);
    s.history().redo();
    EXPECT_EQ(placesOf(s.art()), placesOf(after));
    EXPECT_EQ(s.tools().activeLayerIndex(), 3);

    // A layer list changed behind the history: undo changes nothing.
    Artwork changed = s.art();
    changed.layers.pop_back();
    CommandFrame(*s.session).write(changed);
    s.history().undo();
    EXPECT_EQ(placesOf(s.art()), placesOf(changed));
}

} // namespace
} // namespace ferno
