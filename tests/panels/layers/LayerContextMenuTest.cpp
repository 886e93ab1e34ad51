/*
 * Checks the context menu the layers panel builds for one row, both by reading its rows as text
 * and by running their actions against an editor session. A test prepares an Artwork, hands it to
 * the fixture and asks for a menu by layer index, counted from the bottom layer. A chosen row's
 * action works through the LayersController on the session's document, history and tool state,
 * which the test then reads back. The highlighted layer and the multi-selection live in the
 * ToolManager, separate from the index of the clicked row, and several tests depend on the two
 * being different. A menu shows the state at the time it was built, so a later change is visible
 * only in a new one.
 */
#include "commands/LayerCommandsTestSupport.h"

#include "documents/CommandNames.h"
#include "editor/CommandFrame.h"
#include "model/EffectClipboard.h"
#include "panels/layers/LayerContextMenu.h"
#include "panels/layers/LayersController.h"
#include "shell/FilePorts.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ferno::layertest {
namespace {

// A session whose file panel the test answers, with a controller over its
// own effect clipboard.
struct MenuFixture {
    // Plays a user who cancels: it returns no path and counts the calls, so a test can tell
    // whether a row opened the file panel at all.
    struct AskingPanel : FilePanel {
        int asked = 0;
        std::optional<std::filesystem::path> run(const FilePanelRequest&) override
        {
            ++asked;
            return std::nullopt;
        }
    };
    // Members are destroyed in reverse order of declaration, so the controller goes before the
    // clipboard and session it was given, and the session goes before the panel and environment it
    // was made with. Keep this order when adding members.
    editortest::EditorTestEnvironment env;
    AskingPanel panel;
    std::shared_ptr<EditorSession> session;
    EffectClipboard clipboard;
    std::unique_ptr<LayersController> controller;

    explicit MenuFixture(Artwork art)
    {
        EditorServices services = env.services();
        // The services carry a plain pointer to the fixture's own panel, so it has to be set
        // before make() receives them, and the fixture has to outlive the session's use of it.
        services.filePanel = &panel;
        session = EditorSession::make(env.documents.makeDocument(4, 4), services);
        env.focused = session->id();
        session->document().loadNewArtwork(std::move(art), std::nullopt);
        // Moves the scheduler's clock on by the loading grace period before the controller is
        // created, so the checks begin after that period and not inside it.
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        controller = std::make_unique<LayersController>(*session, env.documents.scheduler, &clipboard);
    }
    const Artwork& art() const { return session->document().document().artwork; }
    ToolManager& tools() const { return session->toolManager(); }
    // The number of history entries. Two readings around an action show whether it was recorded
    // and as how many steps.
    std::size_t steps() const { return session->history().entries().size(); }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const ArtworkLayer& l : art().layers) out.push_back(l.name);
        return out;
    }
    // Builds a new menu from the controller's present state on each call. It dereferences the
    // controller, so it can't be used once the controller has been reset.
    LayerContextMenu menu(int i) const { return layerContextMenu(*controller, i); }
};

// The rows as text: titles, "-" for a divider, a trailing "(off)" when disabled.
std::vector<std::string> lines(const LayerContextMenu& menu)
{
    std::vector<std::string> out;
    for (const StyledMenuRow& r : menu.rows) {
        if (r.kind == StyledMenuRow::Kind::divider)
            out.push_back("-");
        else
            out.push_back(r.title + (r.disabled ? " (off)" : ""));
    }
    return out;
}

// Finds the first row with exactly this title, or returns null. The pointer leads into menu.rows:
// with a temporary menu it is good until the end of the full expression, and it must not be stored
// for longer than the menu lives.
const StyledMenuRow* row(const LayerContextMenu& menu, const std::string& title)
{
    const auto it
        = std::find_if(menu.rows.begin(), menu.rows.end(), [&](const StyledMenuRow& r) { return r.title == title; });
    return it == menu.rows.end() ? nullptr : &*it;
}

// Runs a row's action as a click would, but without looking at its disabled flag, so a dimmed row
// would run too. The ASSERT returns from this helper only; after a missing title the calling test
// records the failure and goes on.
void choose(const LayerContextMenu& menu, const std::string& title)
{
    const StyledMenuRow* r = row(menu, title);
    ASSERT_TRUE(r) << title;
    r->action();
}

// The effect type is fixed because the menu tests vary only visibility, which decides between the
// "Show All" and "Hide All" titles.
LayerEffect effect(bool visible)
{
    LayerEffect e = LayerEffect::make(LayerEffectType::outline);
    e.isVisible = visible;
    return e;
}

// Compares whole row lists, dividers included, so an added, missing or moved row fails the case
// for that layer kind.
TEST(LayerContextMenu, RowsFollowTheLayersKindInTheirOrder)
{
    // 0 plain, 1 group (holding 2), 2 reference in the group, 3 tilemap, 4 a mask without one.
    Artwork art = artworkWith({"plain", "group", "ref", "tiles", "mask"});
    art.layers[1].isGroup = true;
    // Membership comes from parentGroupId, not from position: the member here has a higher index
    // than its group.
    art.layers[2].parentGroupId = art.layers[1].id;
    art.layers[2].isReference = true;
    art.layers[3].isTilemap = true;
    art.layers[4].isMask = true;
    MenuFixture f(art);

    const std::vector<std::string> tail {"-", "Delete"};
    // Takes the rows by value, so the shared ending is appended to a copy that belongs to this
    // call.
    const auto withTail = [&](std::vector<std::string> rows) {
        rows.insert(rows.end(), tail.begin(), tail.end());
        return rows;
    };
    struct Case {
        int index;
        std::vector<std::string> rows;
    };
    // Index 0 has nothing beneath it, so "Merge Down" is dimmed only there. The group swaps in
    // "Flatten Group" and drops the mask, grouping and conversion rows. The reference layer gains
    // "Set Reference Image" and can go back to normal, the tilemap offers to become the active one
    // in place of a conversion, and the mask has no "Add Mask Layer". "Remove from Group" is live
    // only for index 2, the one layer with a parent.
    const Case cases[] = {
        {0,
            withTail({"-", "Duplicate", "Merge Down (off)", "Add Mask Layer", "-", "Toggle Visibility", "Solo Layer",
                "Lock Layer", "-", "Remove from Group (off)", "Convert to Reference Layer",
                "Convert to Tilemap Layer"})},
        {1,
            withTail({"-", "Duplicate", "Flatten Group", "Merge Down", "-", "Toggle Visibility", "Solo Layer",
                "Lock Layer"})},
        {2,
            withTail({"-", "Duplicate", "Merge Down", "Add Mask Layer", "-", "Toggle Visibility", "Solo Layer",
                "Lock Layer", "-", "Remove from Group", "Set Reference Image\u2026", "Convert to Normal Layer",
                "Convert to Tilemap Layer"})},
        {3,
            withTail({"-", "Duplicate", "Merge Down", "Add Mask Layer", "-", "Toggle Visibility", "Solo Layer",
                "Lock Layer", "-", "Remove from Group (off)", "Convert to Reference Layer", "Set as Active Tilemap"})},
        {4,
            withTail({"-", "Duplicate", "Merge Down", "-", "Toggle Visibility", "Solo Layer", "Lock Layer", "-",
                "Remove from Group (off)", "Convert to Reference Layer", "Convert to Tilemap Layer"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const LayerContextMenu menu = f.menu(c.index);
        EXPECT_EQ(lines(menu), c.rows);
        // The background colour entry is kept in head, apart from rows, which is why it is missing
        // from the expected lists.
        ASSERT_EQ(menu.head.size(), 1u);
        EXPECT_EQ(menu.head[0].title, "Background Color");
    }
    // With five layers the valid indices are 0 to 4, so 5 and -1 lie just outside at either end
    // and give an empty menu instead of a failure.
    EXPECT_TRUE(f.menu(5).isEmpty());
    EXPECT_TRUE(f.menu(-1).isEmpty());

    // Icons and sizes of a few rows, and the delete row's look.
    const LayerContextMenu menu = f.menu(0);
    EXPECT_EQ(row(menu, "Duplicate")->icon, "duplicate.layer");
    EXPECT_EQ(row(menu, "Duplicate")->iconSize, 14);
    EXPECT_EQ(row(menu, "Toggle Visibility")->icon, "eye.slash");
    EXPECT_EQ(row(menu, "Remove from Group")->iconSize, 11);
    EXPECT_TRUE(row(menu, "Delete")->isDestructive);
    EXPECT_EQ(row(f.menu(3), "Set as Active Tilemap")->icon, "pin");
}

TEST(LayerContextMenu, SwatchesOfferNoColourAndTheSevenTagsAndMarkTheLayersTag)
{
    Artwork art = artworkWith({"a"});
    // The layer stores a colour with alpha, while the menu compares tags by three components, so
    // the alpha of 1 has no counterpart in selectedColor below.
    art.layers[0].userColor = CodableColor {0.85, 0.30, 0.30, 1};
    MenuFixture f(art);
    const LayerContextMenu menu = f.menu(0);
    // Eight swatches are one empty entry plus seven presets. The empty one comes first and shifts
    // the rest by one, so swatch 2 is preset 1.
    ASSERT_EQ(menu.swatches.size(), 8u);
    EXPECT_FALSE(menu.swatches[0]);
    EXPECT_EQ(menu.swatches[2], tagColorPresets[1]);
    EXPECT_EQ(menu.selectedColor, (TagColor {0.85, 0.30, 0.30}));
    // An empty choice clears the tag instead of storing some neutral colour. The same menu object
    // is then used for a second pick, so picking doesn't use it up.
    menu.pickColor(std::nullopt);
    EXPECT_FALSE(f.art().layers[0].userColor);
    menu.pickColor(tagColorPresets[4]);
    ASSERT_TRUE(f.art().layers[0].userColor);
    EXPECT_EQ(f.art().layers[0].userColor->green, tagColorPresets[4][1]);
}

TEST(LayerContextMenu, MultiSelectionRowsCountAndDisableByTheSelection)
{
    MenuFixture f(artworkWith({"a", "b", "c"}));
    f.tools().selectedLayerIndices.set({1, 2});
    // Layer 2 belongs to the selection {1, 2}, so its menu speaks for both layers: the counted
    // title replaces the plain "Delete" and does not appear beside it.
    const LayerContextMenu selectedRow = f.menu(2);
    ASSERT_TRUE(row(selectedRow, "Merge Selected"));
    ASSERT_TRUE(row(selectedRow, "Delete 2 Layers"));
    EXPECT_FALSE(row(selectedRow, "Delete 2 Layers")->disabled);
    EXPECT_FALSE(row(selectedRow, "Delete"));
    // The unselected row acts on itself alone.
    const LayerContextMenu other = f.menu(0);
    EXPECT_FALSE(row(other, "Merge Selected"));
    EXPECT_TRUE(row(other, "Delete"));

    // With all three layers selected, deleting would leave the artwork without a layer, so the row
    // is still shown but dimmed.
    f.tools().selectedLayerIndices.set({0, 1, 2});
    EXPECT_TRUE(row(f.menu(0), "Delete 3 Layers")->disabled);

    // A locked or reference layer in the selection dims the rows it stops.
    Artwork art = f.art();
    art.layers[1].isLocked = true;
    art.layers[2].isReference = true;
    // art() gives read access only, so the flags are set on a copy, which is then written back to
    // the session through a command frame.
    CommandFrame(*f.session).write(art);
    f.tools().selectedLayerIndices.set({1, 2});
    EXPECT_TRUE(row(f.menu(2), "Delete 2 Layers")->disabled);
    EXPECT_TRUE(row(f.menu(2), "Merge Selected")->disabled);
}

// The block depends on two things: whether the layer has effects, and whether the clipboard holds
// some. With neither, none of its rows appear; with effects alone, paste is shown but dimmed; with
// a full clipboard alone, only the paste row is added.
TEST(LayerContextMenu, TheEffectsBlockFollowsTheActiveCelsEffectsAndTheClipboard)
{
    Artwork art = artworkWith({"plain", "effects", "locked"});
    paint(art, 1, 0, red);
    // Both effects are hidden, so the menu offers to show them. One visible effect, as on layer 2,
    // is enough to offer hiding instead.
    art.layers[1].effects = {effect(false), effect(false)};
    art.layers[2].effects = {effect(true)};
    art.layers[2].isLocked = true;
    MenuFixture f(art);

    for (const char* absent : {"Show All Effects", "Hide All Effects", "Paste Effects"})
        EXPECT_FALSE(row(f.menu(0), absent)) << absent;

    // All hidden: "Show All Effects"; the block ends with a dimmed paste.
    std::vector<std::string> rows = lines(f.menu(1));
    const auto at = std::find(rows.begin(), rows.end(), "Show All Effects");
    ASSERT_NE(at, rows.end());
    EXPECT_EQ(*(at - 1), "-");
    EXPECT_EQ(std::vector<std::string>(at, at + 5),
        (std::vector<std::string> {
            "Show All Effects", "Copy Effects", "Rasterize Effects", "Delete All Effects", "Paste Effects (off)"}));
    EXPECT_EQ(row(f.menu(1), "Show All Effects")->icon, "eye");
    EXPECT_TRUE(row(f.menu(1), "Delete All Effects")->isDestructive);

    // Locked: no rasterizing and no deleting, but the effects can go.
    const LayerContextMenu locked = f.menu(2);
    EXPECT_EQ(row(locked, "Hide All Effects")->icon, "eye.slash");
    EXPECT_TRUE(row(locked, "Rasterize Effects")->disabled);
    EXPECT_TRUE(row(locked, "Delete")->disabled);
    EXPECT_FALSE(row(locked, "Delete All Effects")->disabled);
    EXPECT_EQ(row(locked, "Unlock Layer")->icon, "lock.open");

    // After a copy, the plain layer offers the paste behind its own divider.
    choose(f.menu(1), "Copy Effects");
    // Copying takes hidden effects as well: both effects of layer 1 have isVisible false, and both
    // arrive.
    EXPECT_EQ(f.clipboard.effects().size(), 2u);
    // Assigning to rows makes the iterator found earlier invalid, so the paste row is looked up
    // afresh.
    rows = lines(f.menu(0));
    const auto paste = std::find(rows.begin(), rows.end(), "Paste Effects");
    ASSERT_NE(paste, rows.end());
    EXPECT_EQ(*(paste - 1), "-");
    choose(f.menu(0), "Paste Effects");
    EXPECT_EQ(f.art().layers[0].effects.size(), 2u);
    // A pasted effect gets an id of its own. With the copied id, two layers would hold effects
    // that could not be told apart by id.
    EXPECT_NE(f.art().layers[0].effects[0].id, f.art().layers[1].effects[0].id);
}

TEST(LayerContextMenu, RowsRunTheirCommandsOnTheRowsLayer)
{
    Artwork art = artworkWith({"a", "b", "group"});
    art.layers[2].isGroup = true;
    art.layers[1].parentGroupId = art.layers[2].id;
    art.layers[0].effects = {effect(true)};
    // Layer 0 gets pixels and layer 1 stays blank. That difference decides below whether
    // converting to a reference layer opens the file panel.
    paint(art, 0, 0, red);
    MenuFixture f(art);

    // Remove from Group: the layer stays where it is, outside the group, as one step.
    choose(f.menu(1), "Remove from Group");
    // Only the parent link is cleared; the name check that follows shows that "b" is still at
    // index 1.
    EXPECT_FALSE(f.art().layers[1].parentGroupId);
    EXPECT_EQ(f.art().layers[1].name, "b");
    EXPECT_EQ(f.session->history().entries().back().actionName, "Remove from Group");

    // A reference layer loses its effects, and says so.
    choose(f.menu(0), "Convert to Reference Layer");
    EXPECT_TRUE(f.art().layers[0].isReference);
    EXPECT_TRUE(f.art().layers[0].effects.empty());
    EXPECT_EQ(f.controller->statusMessage(), "Effects removed \u2014 reference layers don't support effects");
    EXPECT_EQ(f.panel.asked, 0); // it shows a picture already

    // A layer that shows nothing asks for a picture at once; cancelling keeps it converted.
    const std::size_t steps = f.steps();
    choose(f.menu(1), "Convert to Reference Layer");
    EXPECT_EQ(f.panel.asked, 1);
    EXPECT_TRUE(f.art().layers[1].isReference);
    // The conversion is the only step added: the cancelled panel neither takes it back nor records
    // an entry.
    EXPECT_EQ(f.steps(), steps + 1);

    choose(f.menu(1), "Convert to Normal Layer");
    EXPECT_FALSE(f.art().layers[1].isReference);
    EXPECT_EQ(f.controller->statusMessage(), "Now a normal layer \u2014 renders pixel-perfect without smooth scaling");

    // Convert to Tilemap only asks the window.
    editortest::Posts posts(f.env.center(), command::showConvertToTilemapDialog);
    const std::size_t before = f.steps();
    choose(f.menu(1), "Convert to Tilemap Layer");
    ASSERT_EQ(posts.seen.size(), 1u);
    // The post carries the index of the clicked row, so the receiver doesn't have to work it out
    // from the highlighted layer.
    EXPECT_EQ(posts.seen[0].info<int>("layerIndex"), 1);
    EXPECT_EQ(f.steps(), before);
}

TEST(LayerContextMenu, MergeDuplicateAndDeleteActOnTheRowClickedNotTheHighlightedLayer)
{
    // Bottom first: bg, shade, Layer 4 (a tilemap), body.
    Artwork art = artworkWith({"bg", "shade", "Layer 4", "body"});
    // Four different colours make it possible to tell by a pixel which layer ended up at an index
    // after a merge.
    paint(art, 0, 0, red);
    paint(art, 1, 0, PixelColor {0, 0, 255, 128});
    paint(art, 2, 0, green);
    paint(art, 3, 0, blue);
    art.layers[2].isTilemap = true;
    art.layers[2].tilesetID = Uuid::random();
    MenuFixture f(art);

    // "body" highlighted, Merge Down on the tilemap's row: the tilemap goes
    // into "shade"; "body" stays as it was.
    f.tools().activeLayerIndex.set(3);
    choose(f.menu(2), "Merge Down");
    ASSERT_EQ(f.names(), (std::vector<std::string> {"bg", "shade", "body"}));
    // The merge removes one layer below "body", which slides from index 3 to 2 with its blue pixel
    // unchanged. The active index becomes 1, the layer that received the merge.
    EXPECT_EQ(pixelOf(f.art(), 2, 0), blue);
    EXPECT_EQ(f.tools().activeLayerIndex(), 1);
    f.session->history().undo();
    ASSERT_EQ(f.names(), (std::vector<std::string> {"bg", "shade", "Layer 4", "body"}));
    EXPECT_TRUE(f.art().layers[2].isTilemap);
    // Undo brings back the highlighted index along with the layers and the tilemap flag, although
    // that index is tool state.
    EXPECT_EQ(f.tools().activeLayerIndex(), 3);

    // "bg" highlighted, Merge Down on "shade": shade goes into bg.
    f.tools().activeLayerIndex.set(0);
    choose(f.menu(1), "Merge Down");
    EXPECT_EQ(f.names(), (std::vector<std::string> {"bg", "Layer 4", "body"}));
    EXPECT_EQ(f.session->history().entries().back().actionName, "Merge Down");
    EXPECT_FALSE(f.controller->statusMessage());
    f.session->history().undo();

    // Merge Down on "body" would turn the tilemap below into pixels: refused.
    choose(f.menu(3), "Merge Down");
    // The refusal depends on the layer below, not on the one being moved: the tilemap itself could
    // be merged down into "shade" earlier.
    EXPECT_EQ(f.names(), (std::vector<std::string> {"bg", "shade", "Layer 4", "body"}));
    EXPECT_EQ(f.controller->statusMessage(), "Cannot merge into a tilemap layer");

    // Duplicate and Delete take the row too.
    f.tools().activeLayerIndex.set(0);
    choose(f.menu(1), "Duplicate");
    EXPECT_EQ(f.names(), (std::vector<std::string> {"bg", "shade", "shade copy", "Layer 4", "body"}));
    // The copy was inserted at index 2, directly above "shade", so "Layer 4" has moved from 2 to 3
    // and this removes the tilemap, not the copy.
    choose(f.menu(3), "Delete");
    EXPECT_EQ(f.names(), (std::vector<std::string> {"bg", "shade", "shade copy", "body"}));
}

TEST(LayerContextMenu, RowsOutlivingTheirControllerDoNothing)
{
    MenuFixture f(artworkWith({"a", "b"}));
    // The menu is taken while the controller still exists and is kept past it, as an open menu
    // could be when its panel closes. Its rows and actions remain callable, so they have to notice
    // that the controller is gone.
    const LayerContextMenu menu = f.menu(1);
    f.controller.reset();
    choose(menu, "Duplicate");
    menu.pickColor(tagColorPresets[0]);
    EXPECT_EQ(f.art().layers.size(), 2u);
    EXPECT_FALSE(f.art().layers[1].userColor);
}

} // namespace
} // namespace ferno::layertest
