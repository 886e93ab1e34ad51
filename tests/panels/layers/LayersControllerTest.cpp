/*
 * Checks the list of rows shown for an artwork's layers and the controller that handles clicks,
 * renames, status messages and text editing on them. The row tests call layerRows as a plain
 * function of artwork, active index and selection; the controller tests start a session, call the
 * panel and read the result from the tools, the document and the history. Layers are stored bottom
 * first but listed top first, so row positions and layer indices run in opposite directions.
 * Changes to selection or group expansion must leave the history and the dirty flag alone, while a
 * rename is one undoable step.
 */
#include "commands/LayerCommandsTestSupport.h"

#include "canvas/LayerRowsModel.h"
#include "editor/EditorSession.h"
#include "panels/layers/LayersController.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

namespace ferno::layertest {
namespace {

// Layer 3 is a group holding layers 1 and 2; layer 0 stands alone.
Artwork groupedArtwork(bool expanded)
{
    Artwork art = artworkWith({"bottom", "a", "b", "group", "top"});
    art.layers[3].isGroup = true;
    art.layers[3].isExpanded = expanded;
    art.layers[1].parentGroupId = art.layers[3].id;
    art.layers[2].parentGroupId = art.layers[3].id;
    return art;
}

// Reduces rows to their layer indices, keeping display order, so one comparison covers both the
// order and which layers are hidden.
std::vector<int> indicesOf(const std::vector<LayerRowModel>& rows)
{
    std::vector<int> out;
    for (const LayerRowModel& r : rows) out.push_back(r.layerIndex);
    return out;
}

TEST(LayerRows, TopLayerFirstWithGroupsIndentedAndCollapsedMembersHidden)
{
    const Artwork open = groupedArtwork(true);
    const auto rows = layerRows(open, 0, {});
    // With five layers shown, row p holds layer 4 - p: rows[1] is the group, rows[2] its member
    // "b", and rows[4] the active layer 0.
    EXPECT_EQ(indicesOf(rows), (std::vector<int> {4, 3, 2, 1, 0}));
    EXPECT_EQ(rows[1].indentLevel, 0);
    EXPECT_EQ(rows[2].indentLevel, 1);
    EXPECT_TRUE(rows[4].isActive);
    EXPECT_EQ(indicesOf(layerRows(groupedArtwork(false), 0, {})), (std::vector<int> {4, 3, 0}));
    // An active index past the end makes no row active.
    for (const LayerRowModel& r : layerRows(open, 9, {})) EXPECT_FALSE(r.isActive);
}

TEST(LayerRows, RunsOfSelectedRowsAreMarkedAtTheirEnds)
{
    const Artwork art = artworkWith({"0", "1", "2"});
    struct Case {
        std::set<int> selected;
        std::vector<std::pair<bool, bool>> topBottom; // rows 2, 1, 0
    };
    const Case cases[] = {
        {{0, 1, 2}, {{true, false}, {false, false}, {false, true}}},
        {{0, 2}, {{true, true}, {false, false}, {true, true}}},
        {{1}, {{false, false}, {true, true}, {false, false}}},
    };
    for (const Case& c : cases) {
        const auto rows = layerRows(art, 0, c.selected);
        for (std::size_t p = 0; p < rows.size(); ++p) {
            SCOPED_TRACE(p);
            EXPECT_EQ(rows[p].isMultiSelectTop, c.topBottom[p].first);
            EXPECT_EQ(rows[p].isMultiSelectBottom, c.topBottom[p].second);
        }
    }
    // A run continues across members hidden in a collapsed group.
    const auto collapsed = layerRows(groupedArtwork(false), 0, {0, 3, 2});
    EXPECT_TRUE(collapsed[1].isMultiSelectTop);
    EXPECT_FALSE(collapsed[1].isMultiSelectBottom);
    EXPECT_TRUE(collapsed[2].isMultiSelectBottom);
}

TEST(LayerRows, BadgesLabelsAndHeights)
{
    Artwork art = artworkWith({"ref", "text", "tiles", "faded"});
    art.layers[0].isReference = true;
    art.layers[0].isText = true; // the reference badge comes first
    art.layers[1].isText = true;
    art.layers[2].isTilemap = true;
    art.layers[2].tileWidth = 8;
    art.layers[3].opacity = 0.5;
    art.layers[3].blendMode = BlendMode::multiply;
    const auto rows = layerRows(art, 0, {});
    // The order is reversed here too: rows[3] is "ref" and rows[0] is "faded".
    EXPECT_EQ(rows[3].badge, LayerBadge::reference);
    EXPECT_EQ(rows[2].badge, LayerBadge::text);
    EXPECT_EQ(rows[1].badge, LayerBadge::tilemap);
    // Only the width was set, to 8; the 16 is the height the layer had already.
    EXPECT_EQ(rows[1].tilemapTooltip, "Tilemap layer — tile size: 8×16");
    EXPECT_EQ(rows[0].opacityLabel, "128"); // 127.5 rounds away from zero
    EXPECT_EQ(rows[0].blendLabel, "Multiply");
    // Full opacity and the normal blend mode give empty labels, so only layers that depart from
    // them show text.
    EXPECT_TRUE(rows[1].opacityLabel.empty() && rows[1].blendLabel.empty() && rows[1].tilemapTooltip != "");
    EXPECT_EQ(layerRowHeight(true, 24), 22);
    // With false as first argument the height is the second plus 8: 24 gives 32 and 40 gives 48.
    // With true, 24 gives 22.
    EXPECT_EQ(layerRowHeight(false, 24), 32);
    EXPECT_EQ(layerRowHeight(false, 40), 48);
}

// Adds a controller to the session, created after the artwork is loaded. As a member of the
// derived struct it is destroyed before the session in the base.
struct PanelSession : LayerSession {
    std::unique_ptr<LayersController> panel;
    explicit PanelSession(Artwork art)
    {
        load(std::move(art));
        panel = std::make_unique<LayersController>(*session, env.documents.scheduler);
    }
    // Writes the tool state directly, bypassing the click rules, so a case can start from a
    // combination of its choosing.
    void setSelection(std::set<int> s, int active)
    {
        tools().selectedLayerIndices.set(std::move(s));
        tools().activeLayerIndex.set(active);
    }
};

TEST(LayersController, SelectionClicksFollowTheModifierKeys)
{
    const ModifierFlags none {}, ctrl {ModifierFlags::command}, shift {ModifierFlags::shift}, alt {ModifierFlags::option};
    struct Case {
        const char* what;
        std::set<int> selected;
        int active;
        int clicked;
        ModifierFlags keys;
        std::set<int> selectedAfter;
        int activeAfter;
    };
    // Ctrl with nothing selected takes the active layer in as well: active 0 and a click on 2 give
    // {0, 2}. When a toggle would leave one layer, the set is emptied and that layer becomes
    // active, as {0, 2} minus 2 shows. A Shift range leaves the active layer in place as its
    // anchor.
    const Case cases[] = {
        {"plain click", {0, 2}, 0, 1, none, {}, 1},
        {"ctrl, nothing selected", {}, 0, 2, ctrl, {0, 2}, 2},
        {"ctrl on a selected layer of two", {0, 2}, 2, 2, ctrl, {}, 0},
        {"ctrl on a selected layer of three", {0, 2, 3}, 0, 3, ctrl, {0, 2}, 3},
        {"ctrl adds", {0, 2}, 2, 4, ctrl, {0, 2, 4}, 4},
        {"shift ranges from the active layer", {}, 1, 4, shift, {1, 2, 3, 4}, 1},
        {"alt on the only selected layer", {3}, 1, 3, alt, {}, 3},
        {"alt leaves the rest", {1, 3}, 1, 3, alt, {1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new session for each case keeps selection and history from carrying over.
        PanelSession s(artworkWith({"0", "1", "2", "3", "4"}));
        s.setSelection(c.selected, c.active);
        s.panel->selectLayer(c.clicked, c.keys);
        EXPECT_EQ(s.tools().selectedLayerIndices(), c.selectedAfter);
        EXPECT_EQ(s.tools().activeLayerIndex(), c.activeAfter);
        EXPECT_EQ(s.steps(), 0u);
        EXPECT_FALSE(s.session->document().isDirty());
    }
    // A plain click writes the document's own active layer; a Shift range does not.
    PanelSession s(artworkWith({"0", "1", "2"}));
    s.panel->selectLayer(2, none);
    EXPECT_EQ(s.art().activeLayerIndex, 2);
    s.panel->selectLayer(0, shift);
    // The artwork keeps 2 from the plain click before, since extending a range moves no active
    // layer.
    EXPECT_EQ(s.art().activeLayerIndex, 2);
}

TEST(LayersController, ExpandingAGroupIsAViewChangeAndRenamingIsOneStep)
{
    PanelSession s(groupedArtwork(false));
    EXPECT_EQ(indicesOf(s.panel->rows()), (std::vector<int> {4, 3, 0}));
    s.panel->toggleGroupExpanded(3);
    EXPECT_EQ(indicesOf(s.panel->rows()), (std::vector<int> {4, 3, 2, 1, 0}));
    EXPECT_EQ(s.steps(), 0u);
    EXPECT_FALSE(s.session->document().isDirty());

    // Surrounding spaces and line breaks are trimmed before the name is compared or stored. The
    // result is false when nothing was changed, and then no history step is added.
    EXPECT_TRUE(s.panel->renameLayer(0, "  Sky \n"));
    EXPECT_EQ(s.art().layers[0].name, "Sky");
    ASSERT_EQ(s.steps(), 1u);
    EXPECT_EQ(s.history().entries()[0].actionName, "Rename Layer");
    EXPECT_FALSE(s.panel->renameLayer(0, "Sky"));  // unchanged
    EXPECT_FALSE(s.panel->renameLayer(0, " \t ")); // empty after trimming
    EXPECT_FALSE(s.panel->renameLayer(9, "Nine"));
    EXPECT_EQ(s.steps(), 1u);
    s.history().undo();
    EXPECT_EQ(s.art().layers[0].name, "bottom");
    s.history().redo();
    EXPECT_EQ(s.art().layers[0].name, "Sky");
}

TEST(LayersController, NamesAreCutToSixtyFourCharactersNeverInsideOne)
{
    std::string flags;
    for (int i = 0; i < 70; ++i) flags += "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"; // thumbs up with a skin tone: one character
    const std::string cut = cleanedLayerName(flags);
    // One such character is two code points of four bytes each, so 64 of them take 512 bytes of
    // the 560 given. Counting bytes or code points would cut sooner and could split a character.
    EXPECT_EQ(cut.size(), 64u * 8);
    EXPECT_EQ(cleanedLayerName(std::string(100, 'a')), std::string(64, 'a'));
    EXPECT_EQ(layerNameForEditing("short"), "short");
}

TEST(LayersController, AStatusMessageStaysTwoSecondsUnlessReplaced)
{
    PanelSession s(artworkWith({"0"}));
    ManualScheduler& clock = s.env.documents.scheduler;
    s.panel->showStatusMessage("first");
    clock.advance(1.5);
    clock.runPending();
    // "first" was due to end at 2.0 seconds. "second" starts at 1.5 and runs to 3.5, so it is
    // still there at 2.1 and gone at 3.6. The older timer must not clear the newer message.
    s.panel->showStatusMessage("second");
    clock.advance(0.6); // the first message's time is up
    clock.runPending();
    EXPECT_EQ(s.panel->statusMessage(), "second");
    clock.advance(1.5);
    clock.runPending();
    EXPECT_FALSE(s.panel->statusMessage());
}

TEST(LayersController, ATextLayerDoubleClickTakesTheTextTool)
{
    Artwork art = artworkWith({"plain", "words"});
    art.layers[1].isText = true;
    PanelSession s(std::move(art));
    s.panel->activateTextEdit(0);
    // Tools are compared by address, so this asks for the very same tool object and not for one of
    // the same kind.
    EXPECT_NE(&s.tools().currentTool(), &s.tools().textTool);
    s.panel->activateTextEdit(1);
    EXPECT_EQ(&s.tools().currentTool(), &s.tools().textTool);
}

} // namespace
} // namespace ferno::layertest
