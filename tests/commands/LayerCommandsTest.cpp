/*
 * Runs the layer commands against a small in-memory artwork and checks the layer order, cels,
 * active layer, selection and undo history that result. A test loads an artwork, sets the active
 * index and selection on the tool manager, calls a command, then reads the document back through
 * the session. Layers are listed bottom first, so a higher index is higher in the stack, and a
 * group sits above its members. Commands are called directly, or reached through posted names and
 * session actions once the routes are registered.
 */
#include "LayerCommandsTestSupport.h"

#include "commands/LayerCommandRoutes.h"
#include "commands/LayerCommands.h"
#include "commands/LayerStateCommands.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using namespace layertest;

TEST(AddLayer, GoesAboveTheHighestSelectedLayer)
{
    // The selection decides the place here, not the active layer: the highest selected index is 4,
    // so the new layer lands at 5 and F moves up to 6. With the active index 1 as anchor it would
    // have landed at 2.
    LayerSession s;
    s.load(artworkWith({"A", "B", "C", "D", "E", "F"}));
    s.tools().activeLayerIndex.set(1);
    s.tools().selectedLayerIndices.set({0, 4, 2});
    ASSERT_TRUE(addLayer(*s.session));
    // artworkWith sets the next number to the layer count plus one, so six layers give "Layer 7"
    // and leave 8 for the next.
    EXPECT_EQ(s.names()[5], "Layer 7");
    EXPECT_EQ(s.tools().activeLayerIndex(), 5);
    // The active index is held both by the tool manager and by the artwork, and the command has to
    // keep the two equal.
    EXPECT_EQ(s.art().activeLayerIndex, 5);
    EXPECT_TRUE(s.tools().selectedLayerIndices().empty());
    EXPECT_EQ(s.art().nextLayerNumber, 8);
    // An empty cel in the active frame only.
    EXPECT_TRUE(s.art().frames[0].trace(s.art().layers[5].id));
    EXPECT_EQ(s.history().entries().back().actionName, "Add Layer");

    // Undo gives back the active layer and the selection.
    s.history().undo();
    EXPECT_EQ(s.names().size(), 6u);
    EXPECT_EQ(s.tools().activeLayerIndex(), 1);
    EXPECT_EQ(s.tools().selectedLayerIndices(), (std::set<int> {0, 2, 4}));
    s.history().redo();
    EXPECT_EQ(s.names()[5], "Layer 7");
    EXPECT_EQ(s.tools().activeLayerIndex(), 5);
    s.history().undo();
    // Undo moves the current index back but keeps the entry, so a redo stays possible: one entry,
    // index 0.
    EXPECT_EQ(s.steps(), 1u);
    EXPECT_EQ(s.history().currentIndex(), 0);
}

// With nothing selected the new layer goes one above the active index, held within the list. For
// two layers, -1 gives slot 0 at the bottom, and 9 gives slot 2 at the top.
TEST(AddLayer, ClampsTheAnchor)
{
    struct Case {
        int active;
        std::size_t expected;
    };
    for (const Case c : {Case {-1, 0}, Case {9, 2}}) {
        LayerSession s;
        s.load(artworkWith({"A", "B"}));
        s.tools().activeLayerIndex.set(c.active);
        ASSERT_TRUE(addLayer(*s.session));
        EXPECT_EQ(s.names()[c.expected], "Layer 3") << c.active;
    }
}

// A refused add must leave no trace but the warning: the layer count, history, active index and
// selection all stay as they were. The artwork starts with exactly 50 layers, so the next one
// would be the 51st.
TEST(AddLayer, AtTheLimitWarnsAndAddsNothing)
{
    LayerSession s;
    std::vector<std::string> fifty;
    for (int i = 0; i < 50; ++i) fifty.push_back("L" + std::to_string(i));
    s.load(artworkWith(fifty));
    s.tools().activeLayerIndex.set(3);
    s.tools().selectedLayerIndices.set({1});
    EXPECT_FALSE(addLayer(*s.session));
    EXPECT_EQ(s.art().layers.size(), 50u);
    EXPECT_EQ(s.steps(), 0u);
    EXPECT_EQ(s.tools().activeLayerIndex(), 3);
    EXPECT_EQ(s.tools().selectedLayerIndices(), std::set<int> {1});
    EXPECT_EQ(s.lastWarning(), layerLimitWarning);
    // Duplication has no limit.
    EXPECT_TRUE(duplicateLayer(*s.session));
    EXPECT_EQ(s.art().layers.size(), 51u);
}

// Duplicating a group copies its members as well and puts the whole copy directly above the
// original. The group is at 2, so the copied member lands at 3, the copied group at 4, and Top
// moves from 3 to 5. Only the group's own name gains "copy".
TEST(DuplicateLayer, GroupWithContentsAndItsUndo)
{
    LayerSession s;
    Artwork art = artworkWith({"Under", "In", "Top"}, 2);
    // Cels are stored per frame under the layer's id, so painting before the grouping is fine: the
    // pictures stay with "In" whatever its index becomes. Two colours in two frames show whether
    // each frame's cel was copied to the right place.
    paint(art, 1, 0, red);
    paint(art, 1, 1, green);
    const auto g = art.groupLayers(std::string("G"), {1});
    ASSERT_EQ(g, 2);
    s.load(art);
    s.tools().activeLayerIndex.set(2);
    ASSERT_TRUE(duplicateLayer(*s.session));
    EXPECT_EQ(s.names(), (std::vector<std::string> {"Under", "In", "G", "In", "G copy", "Top"}));
    EXPECT_EQ(s.tools().activeLayerIndex(), 4);
    EXPECT_EQ(pixelOf(s.art(), 3, 1), green);
    // The copy needs a cel with an id of its own, not a second reference to the original's cel.
    EXPECT_NE(s.art().frames[1].trace(s.art().layers[3].id)->id, s.art().frames[1].trace(s.art().layers[1].id)->id);
    s.history().undo();
    EXPECT_EQ(s.names(), (std::vector<std::string> {"Under", "In", "G", "Top"}));
    EXPECT_EQ(s.tools().activeLayerIndex(), 2);
    s.history().redo();
    EXPECT_EQ(s.names(), (std::vector<std::string> {"Under", "In", "G", "In", "G copy", "Top"}));
    EXPECT_EQ(pixelOf(s.art(), 3, 0), red);
}

// Deleting a group takes its members and their cels in all three frames. B is blue in frame 1 and
// green in the others, so an undo that put cels back into the wrong frame would show.
TEST(DeleteLayer, GroupAndUndoRestoreEveryCel)
{
    LayerSession s;
    Artwork art = artworkWith({"Base", "A", "B", "Top"}, 3);
    for (int f = 0; f < 3; ++f) {
        paint(art, 1, f, red);
        paint(art, 2, f, f == 1 ? blue : green);
    }
    art.groupLayers(std::string("G"), {1, 2});
    s.load(art);
    const Artwork before = s.art();
    s.tools().activeLayerIndex.set(3); // the group
    ASSERT_TRUE(deleteLayer(*s.session));
    EXPECT_EQ(s.names(), (std::vector<std::string> {"Base", "Top"}));
    EXPECT_EQ(s.tools().activeLayerIndex(), 1);
    // Base and Top were never painted, so no cel at all may remain once the group's are gone.
    for (const Frame& f : s.art().frames) EXPECT_EQ(f.traces.size(), 0u);

    s.history().undo();
    ASSERT_EQ(s.names(), (std::vector<std::string> {"Base", "A", "B", "G", "Top"}));
    EXPECT_EQ(s.tools().activeLayerIndex(), 3);
    // Undo has to bring back the same ids, not just equal names, because both cels and group
    // membership refer to layers by id.
    for (std::size_t i = 0; i < before.layers.size(); ++i) EXPECT_EQ(s.art().layers[i].id, before.layers[i].id);
    EXPECT_EQ(s.art().layers[1].parentGroupId, s.art().layers[3].id);
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(pixelOf(s.art(), 1, f), red);
        EXPECT_EQ(pixelOf(s.art(), 2, f), f == 1 ? blue : green);
    }
    s.history().redo();
    EXPECT_EQ(s.names(), (std::vector<std::string> {"Base", "Top"}));
}

TEST(DeleteLayer, AsksFirstAndNeverDeletesTheLastLayer)
{
    LayerSession s;
    s.load(artworkWith({"A", "B"}));
    s.tools().activeLayerIndex.set(1);
    std::vector<std::string> asked;
    // The confirmation is kept rather than run, which lets the test look at the document between
    // the question and the answer.
    std::function<void()> yes;
    const ConfirmQuestion ask = [&](EditorSession&, std::string q, std::function<void()> confirmed) {
        asked.push_back(q);
        yes = std::move(confirmed);
    };
    ASSERT_TRUE(confirmDeleteLayer(*s.session, ask));
    EXPECT_EQ(asked, std::vector<std::string> {"Delete layer?"});
    EXPECT_EQ(s.art().layers.size(), 2u); // not before "Yes"
    yes();
    EXPECT_EQ(s.names(), std::vector<std::string> {"A"});
    EXPECT_EQ(s.tools().activeLayerIndex(), 0);
    // With one layer left the command returns false before asking, so the count of questions stays
    // at 1. The direct delete refuses too, and the history keeps its single step.
    EXPECT_FALSE(confirmDeleteLayer(*s.session, ask));
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_FALSE(deleteLayer(*s.session));
    EXPECT_EQ(s.steps(), 1u);
}

// An undo step looks its layer up by id when it runs. C is locked at index 2 and then swapped to
// index 0, so the undo must unlock index 0.
TEST(LayerUndo, FollowsItsLayerByIdNotByPosition)
{
    LayerSession s;
    s.load(artworkWith({"A", "B", "C"}));
    s.tools().activeLayerIndex.set(2);
    ASSERT_TRUE(toggleLayerLock(*s.session));
    EXPECT_TRUE(s.art().layers[2].isLocked);
    // The layer moves without a step (a panel reorder the history missed).
    FernoFileDocument doc = s.session->document().document();
    std::swap(doc.artwork.layers[0], doc.artwork.layers[2]);
    s.session->document().setDocument(doc);
    s.history().undo();
    EXPECT_FALSE(s.art().layers[0].isLocked);
    EXPECT_EQ(s.art().layers[0].name, "C");

    // A layer that is gone leaves the step with nothing to do.
    ASSERT_TRUE(addLayer(*s.session));
    // Read the document again, since the earlier copy was taken before the add and writing it back
    // would drop the new layer by itself.
    doc = s.session->document().document();
    const Uuid added = doc.artwork.layers[std::size_t(*doc.artwork.activeLayerIndex)].id;
    doc.artwork.layers.erase(doc.artwork.layers.begin() + *doc.artwork.layerIndex(added));
    s.session->document().setDocument(doc);
    const auto names = s.names();
    s.history().undo();
    EXPECT_EQ(s.names(), names);
}

// These steps build on each other: the undo leaves B locked, and the isolate undo leaves only B
// visible when the group is made.
TEST(LayerState, LockIsolateAndGroup)
{
    LayerSession s;
    s.load(artworkWith({"A", "B", "C"}));
    s.tools().activeLayerIndex.set(1);
    ASSERT_TRUE(toggleLayerLock(*s.session));
    ASSERT_TRUE(toggleLayerLock(*s.session));
    ASSERT_EQ(s.steps(), 2u);
    EXPECT_EQ(s.history().entries()[0].actionName, "Lock Layer");
    EXPECT_EQ(s.history().entries()[0].iconName, "lock");
    EXPECT_EQ(s.history().entries()[1].actionName, "Unlock Layer");
    EXPECT_EQ(s.history().entries()[1].iconName, "lock.open");
    s.history().undo();
    EXPECT_TRUE(s.art().layers[1].isLocked);

    ASSERT_TRUE(isolateLayer(*s.session));
    EXPECT_EQ(
        (std::vector<bool> {s.art().layers[0].isVisible, s.art().layers[1].isVisible, s.art().layers[2].isVisible}),
        (std::vector<bool> {false, true, false}));
    // Isolating the layer that is already the only visible one shows all layers again. Its undo
    // returns to the isolated state, not to the one before both calls.
    ASSERT_TRUE(isolateLayer(*s.session));
    for (const auto& l : s.art().layers) EXPECT_TRUE(l.isVisible);
    s.history().undo();
    EXPECT_FALSE(s.art().layers[0].isVisible);

    // With no selection the active layer alone is grouped. The group row goes directly above it,
    // at index 2, and becomes active.
    ASSERT_TRUE(createLayerGroup(*s.session));
    EXPECT_EQ(s.names(), (std::vector<std::string> {"A", "B", "Group 1", "C"}));
    EXPECT_EQ(s.tools().activeLayerIndex(), 2);
    EXPECT_EQ(s.art().layers[1].parentGroupId, s.art().layers[2].id);
    s.history().undo();
    EXPECT_EQ(s.names(), (std::vector<std::string> {"A", "B", "C"}));
    EXPECT_FALSE(s.art().layers[1].parentGroupId);
    EXPECT_EQ(s.tools().activeLayerIndex(), 1);
    s.history().redo();
    EXPECT_EQ(s.names(), (std::vector<std::string> {"A", "B", "Group 1", "C"}));
    EXPECT_EQ(s.art().layers[1].parentGroupId, s.art().layers[2].id);

    // An active index naming no layer: nothing.
    s.tools().activeLayerIndex.set(7);
    const auto steps = s.steps();
    EXPECT_FALSE(toggleLayerLock(*s.session));
    EXPECT_FALSE(isolateLayer(*s.session));
    EXPECT_FALSE(createLayerGroup(*s.session));
    EXPECT_EQ(s.steps(), steps);
}

TEST(CreateLayerGroup, TheMenuGroupsTheSelectionAsThePanelsButtonDoes)
{
    // Layer > New Group with layers A and C highlighted, and the panel's
    // group button on the same selection: both take the two into one group.
    std::vector<std::vector<std::optional<std::string>>> parents;
    for (const bool menu : {true, false}) {
        SCOPED_TRACE(menu ? "menu" : "button");
        LayerSession s;
        registerLayerCommands(s.env.routes, LayerCommandPorts {});
        s.load(artworkWith({"A", "B", "C"}));
        // Posted commands act on the focused document, so the session must be focused before the
        // menu post.
        s.env.focused = s.session->id();
        s.tools().activeLayerIndex.set(2);
        s.tools().selectedLayerIndices.set({0, 2});
        if (menu)
            s.env.center().post("createLayerGroup");
        else
            ASSERT_TRUE(newGroup(*s.session));
        // The group goes above the highest selected layer. B keeps its place between A and C
        // without becoming a member.
        ASSERT_EQ(s.names(), (std::vector<std::string> {"A", "B", "C", "Group 1"}));
        const Uuid group = s.art().layers[3].id;
        EXPECT_EQ(s.art().layers[0].parentGroupId, group);
        EXPECT_FALSE(s.art().layers[1].parentGroupId);
        EXPECT_EQ(s.art().layers[2].parentGroupId, group);
        EXPECT_EQ(s.tools().activeLayerIndex(), 3);
        EXPECT_EQ(s.steps(), 1u);
        s.history().undo();
        EXPECT_EQ(s.names(), (std::vector<std::string> {"A", "B", "C"}));
        for (const ArtworkLayer& l : s.art().layers) EXPECT_FALSE(l.parentGroupId);
    }
}

TEST(LayerCommandRoutes, MenusAndKeysReachTheCommands)
{
    LayerSession s;
    int asked = 0;
    // This port answers yes at once, so a delete finishes inside the call and the counter shows
    // that the question was asked.
    registerLayerCommands(s.env.routes, LayerCommandPorts {[&](EditorSession&, std::string, std::function<void()> yes) {
        ++asked;
        yes();
    }});
    s.load(artworkWith({"A"}));
    s.env.focused = s.session->id();
    EXPECT_TRUE(s.env.routes.isReceived("addLayer"));
    s.env.center().post("addLayer");
    EXPECT_EQ(s.art().layers.size(), 2u);
    s.session->perform(AppCommand::newLayer);
    s.session->perform(AppCommand::duplicateLayer);
    EXPECT_EQ(s.art().layers.size(), 4u);
    s.session->perform(AppCommand::deleteLayer);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(s.art().layers.size(), 3u);
    s.session->perform(AppCommand::mergeDown);
    EXPECT_EQ(s.art().layers.size(), 2u);
    // A post for another document does nothing here.
    s.env.focused = Uuid::random();
    s.env.center().post("toggleLayerLock");
    EXPECT_FALSE(s.art().layers[size_t(s.tools().activeLayerIndex())].isLocked);
    // Five edits took effect: add, new, duplicate, delete and merge. The ignored lock post adds no
    // sixth step.
    EXPECT_EQ(s.steps(), 5u);
}

} // namespace
} // namespace ferno
