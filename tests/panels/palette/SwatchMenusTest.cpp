/*
 * These tests check the swatch menus, the callbacks behind their rows, the toolbar actions and
 * what happens when a palette file cannot be written. Menu rows are built from a cell and a set of
 * callbacks, so the tests compare titles first and then run actions to see their effect on the
 * palette. Edits go through the model to the palette manager and are checked against the recorded
 * history steps, often with an undo afterwards. Callbacks belong to a frame and an index, which is
 * why they are mostly fetched again after the palette has changed.
 */
#include "PaletteGridFixture.h"

#include "panels/palette/SwatchMenus.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ferno;
using namespace ferno::palettetest;

namespace {

// Dividers turn into "--", so comparing one list of strings checks where the groups are split as
// well as which rows they hold.
std::vector<std::string> titles(const std::vector<StyledMenuRow>& rows)
{
    std::vector<std::string> out;
    for (const StyledMenuRow& r : rows) out.push_back(r.kind == StyledMenuRow::Kind::divider ? "--" : r.title);
    return out;
}

// A single character, unlike the three separate dots in "Rename..." and "Edit Color...", so the
// two spellings do not compare equal.
const std::string ellipsis = "\xE2\x80\xA6";

TEST(SwatchMenus, EmptySlotRowsFollowTheColumnOfTheCell)
{
    struct Case {
        int columns;
        int column;
        std::vector<std::string> rows;
    };
    // The fill count is columns - 1 - column: 8 - 1 - 2 = 5, and 7 for column 0. In the last
    // column it is 0 and the row is dropped. The added rows are 8 and 3 * 8 = 24 slots. With no
    // known column count nothing can be measured in rows, so a single row asking for a number
    // takes their place under a longer title.
    const Case cases[] = {
        {8, 2, {"Insert Empty Slot After", "Fill to End of Row (5)", "Add Row (8)", "Add 3 Rows (24)", "Custom" + ellipsis}},
        {8, 7, {"Insert Empty Slot After", "Add Row (8)", "Add 3 Rows (24)", "Custom" + ellipsis}},
        {8, 0, {"Insert Empty Slot After", "Fill to End of Row (7)", "Add Row (8)", "Add 3 Rows (24)", "Custom" + ellipsis}},
        {0, 3, {"Insert Empty Slot After", "Insert Empty Slots After" + ellipsis}},
    };
    std::vector<int> inserted;
    SwatchCallbacks cb;
    cb.onInsertEmptySlot = [] {};
    cb.onInsertEmptySlotsBulk = [&](int n) { inserted.push_back(n); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        PaletteGridCell cell;
        cell.gridColumns = c.columns;
        cell.gridColumnIndex = c.column;
        const auto rows = emptySlotRows(cell, cb, {});
        EXPECT_EQ(titles(rows), c.rows);
        for (const StyledMenuRow& r : rows)
            if (r.title.starts_with("Fill") || r.title.starts_with("Add")) r.action();
    }
    // The actions run in menu order: 5, 8, 24 for column 2, then 8, 24 for the last column, then
    // 7, 8, 24 for column 0. The case without columns adds nothing, as it has no fill or add rows.
    EXPECT_EQ(inserted, (std::vector<int> {5, 8, 24, 8, 24, 7, 8, 24}));
    PaletteGridCell cell;
    cell.gridColumns = 8;
    cell.gridColumnIndex = 2;
    const auto rows = emptySlotRows(cell, cb, {});
    EXPECT_EQ(rows[1].icon, "arrow.down.app.dashed");
    EXPECT_EQ(rows[1].iconRotationDegrees, -90);
    EXPECT_EQ(rows[0].iconSize, 11);
    EXPECT_EQ(emptySlotsToEndOfRow(8, 7), 0);
    EXPECT_EQ(emptySlotsToEndOfRow(0, 7), 0);
}

TEST(SwatchMenus, TheSwatchMenuOffersWhatTheCallbacksAndTheLockAllow)
{
    Grid g;
    g.user(10);
    g.m().insertEmptySlot(9);
    g.m().selectedIndices.set({2, 3, 4});
    // Frame, cell and callbacks are taken anew on each call, so the same helper shows the effect
    // of later changes to the lock and the selection.
    const auto rowsOf = [&](int i) {
        return titles(swatchMenuRows(g.cellOf(i), g->callbacks(g.frame(), i), {}));
    };
    const std::string dash = "\xE2\x80\x93";
    // Swatch 3 is cell 4 in column 4 of 8, which leaves 8 - 1 - 4 = 3 slots to the end of its row.
    // The titles name the range 2 to 4, while the delete row gives the number of selected
    // swatches.
    EXPECT_EQ(rowsOf(3),
        (std::vector<std::string> {"Copy Hex", "Rename...", "Edit Color...", "--", "Generate Ramp (2" + dash + "4)", "--",
            "Gradient (2" + dash + "4)", "Gradient by Hue (2" + dash + "4)", "--", "Insert Empty Slot After",
            "Fill to End of Row (3)", "Add Row (8)", "Add 3 Rows (24)", "Custom" + ellipsis, "Delete All Empty Slots", "--",
            "Delete 3 Swatches"}));
    // Outside the selection the delete row removes the current swatch.
    EXPECT_EQ(rowsOf(7).back(), "Delete");

    // Locked: no colour edit and no delete, but the rest stays.
    g.m().toggleLock(g.m().activePaletteIndex());
    g.m().selectedIndices.set({2, 3, 4});
    // The gradient and empty slot rows go too, since they would change the colours. The list ends
    // with the ramp row, so no divider may be left dangling after it.
    EXPECT_EQ(rowsOf(3),
        (std::vector<std::string> {"Copy Hex", "Rename...", "--", "Generate Ramp (2" + dash + "4)"}));

    // The empty slot's own menu.
    Grid e;
    e.lib.user("E", {grey(1), slot});
    const auto slotRows = titles(emptySlotMenuRows(e.cellOf(1), e->callbacks(e.frame(), 1), {}));
    EXPECT_EQ(slotRows.back(), "Delete Empty Slot");
    EXPECT_EQ(slotRows[slotRows.size() - 2], "--");
    e.m().toggleLock(e.m().activePaletteIndex());
    // A locked palette leaves an empty slot with no rows at all, so whoever shows this menu has to
    // expect an empty list.
    EXPECT_TRUE(emptySlotMenuRows(e.cellOf(1), e->callbacks(e.frame(), 1), {}).empty());
}

TEST(SwatchMenus, MenuRowsActOnThePalette)
{
    Grid g;
    g.user(4);
    g->clickSwatch(1, {});
    const auto cb = g->callbacks(g.frame(), 1);
    // The two slots land behind swatch 1, giving the order 0, 1, slot, slot, 2, 3. Index 3 below
    // is therefore the second slot, and deleting all empty slots afterwards removes the one that
    // is left.
    cb.onInsertEmptySlotsBulk(2);
    EXPECT_EQ(g.active().colors.size(), 6u);
    EXPECT_EQ(g.lib.steps().back(), "Insert 2 Empty Slots");
    g->callbacks(g.frame(), 3).onDeleteEmptySlot();
    EXPECT_EQ(g.lib.steps().back(), "Delete Empty Slot");
    g->callbacks(g.frame(), 0).onDeleteAllEmptySlots();
    EXPECT_EQ(g.active().colors, greys(4));
    g->callbacks(g.frame(), 1).onDelete();
    EXPECT_EQ(g.active().colors, (std::vector<PixelColor> {grey(0), grey(2), grey(3)}));
    EXPECT_EQ(g.lib.steps().back(), "Remove Swatch");
}

TEST(SwatchMenus, TheStepperStaysWithinOneAndSixtyFour)
{
    EXPECT_EQ(steppedBulkInsertCount(1, -1), 1);
    // The result is clamped after the step is added, so even a step of 0 brings a count of 500
    // back to 64.
    EXPECT_EQ(steppedBulkInsertCount(64, 1), 64);
    EXPECT_EQ(steppedBulkInsertCount(5, 1), 6);
    EXPECT_EQ(steppedBulkInsertCount(500, 0), 64);
    EXPECT_EQ(bulkInsertLabel(1), "1 slot");
    EXPECT_EQ(bulkInsertLabel(2), "2 slots");
}

TEST(SwatchEdits, RenamingIsOneStepAndAnUnchangedNameNone)
{
    Grid g;
    g.user(3);
    const auto rename = g->callbacks(g.frame(), 1).onRename;
    rename("Deep Shadow");
    EXPECT_EQ(g.active().colorNames.at(1), "Deep Shadow");
    EXPECT_EQ(g.lib.steps(), std::vector<std::string> {"Rename Swatch"});
    EXPECT_EQ(g.lib.history.entries().back().iconName, "pencil");
    rename("Deep Shadow");
    EXPECT_EQ(g.lib.steps().size(), 1u) << "the same name again";
    // Clearing takes the entry out of the name map instead of storing an empty text. It counts as
    // a change and is recorded, so the undo below brings the name back.
    rename("");
    EXPECT_FALSE(g.active().colorNames.contains(1)) << "an empty name clears it";
    EXPECT_EQ(g.lib.steps().size(), 2u);
    g.lib.history.undo();
    EXPECT_EQ(g.active().colorNames.at(1), "Deep Shadow");
}

TEST(SwatchEdits, ALiveEditRecordsOneStepWhenItEnds)
{
    Grid g;
    g.user(3);
    const auto cb = g->callbacks(g.frame(), 2);
    // Copied before the edits, because the live changes overwrite the palette at once. The commit
    // is given this colour as the state to go back to, and that is how two changes become one undo
    // step.
    const PixelColor start = g.active().colors[2];
    cb.onEditColor(PixelColor {50, 60, 70, 255});
    cb.onEditColor(PixelColor {80, 90, 100, 255});
    EXPECT_EQ(g.active().colors[2], (PixelColor {80, 90, 100, 255}));
    EXPECT_TRUE(g.lib.steps().empty()) << "nothing while the drag goes on";
    cb.onEditColorCommit(start);
    EXPECT_EQ(g.lib.steps(), std::vector<std::string> {"Edit Swatch"});
    g.lib.history.undo();
    EXPECT_EQ(g.active().colors[2], start);

    // Closing without a change records nothing.
    g->callbacks(g.frame(), 0).onEditColorCommit(g.active().colors[0]);
    EXPECT_EQ(g.lib.steps().size(), 1u);
}

TEST(PaletteToolbarModel, NewFromCurrentAndTheLockPostOrActAsTheButtonsSay)
{
    Grid g;
    // The suffix is added to whatever the name is, even if it already ends in it. The button makes
    // no palette itself; it posts a request that carries the proposed name.
    g.user(2, "X Copy");
    g->newFromCurrent();
    ASSERT_EQ(g.posts.size(), 1u);
    EXPECT_EQ(g.posts[0].first, "requestNewPaletteDialog");
    EXPECT_EQ(g.posts[0].second, "X Copy Copy");

    EXPECT_EQ(g->activePaletteLocked(), false);
    EXPECT_STREQ(PaletteGridModel::lockTooltip(false), "Lock palette");
    g->pressLock();
    EXPECT_EQ(g->activePaletteLocked(), true);
    EXPECT_EQ(g.lib.steps().back(), "Lock Palette");
    // On a locked palette the press posts a request without an object and leaves the lock as it
    // was. The first press posted nothing, so the count goes from 1 to 2.
    g->pressLock();
    EXPECT_EQ(g->activePaletteLocked(), true) << "the lock opens only through a copy";
    ASSERT_EQ(g.posts.size(), 2u);
    EXPECT_EQ(g.posts[1].first, "requestUnlockPaletteConfirm");
    EXPECT_FALSE(g.posts[1].second);

    // Without an active palette the proposed name falls back to a fixed one.
    g.m().activePaletteIndex.set(999);
    EXPECT_EQ(g->proposedNewPaletteName(), "Palette Copy");
    EXPECT_FALSE(g->activePaletteLocked());
}

TEST(PaletteToolbarModel, TheDeleteButtonRemovesTheCurrentSwatchOnly)
{
    Grid g;
    g.user(1, "Only");
    EXPECT_FALSE(g->canDeleteSelected());
    EXPECT_TRUE(g->deleteLooksDimmed());
    g->clickErase();
    EXPECT_FALSE(g->canDeleteSelected());
    EXPECT_FALSE(g->deleteLooksDimmed()) << "the erase cell: refused but not dimmed";
    // With the erase cell as the current choice the call must do nothing, so the only colour
    // stays.
    g->deleteSelected();
    EXPECT_EQ(g.active().colors.size(), 1u);

    g->clickSwatch(0, {});
    const Palette before = g.active();
    g->deleteSelected();
    EXPECT_TRUE(g.active().colors.empty());
    // Removing the last swatch leaves no index to move to, so the selection is cleared and does
    // not point into an empty palette.
    EXPECT_FALSE(g.m().selectedColorIndex());
    EXPECT_EQ(g.lib.steps().back(), "Remove Swatch");
    g.lib.history.undo();
    EXPECT_EQ(g.active(), before);

    // A built-in's swatch goes from its editable copy only.
    g.builtIn(0);
    // Taken as a copy, because the deletion below makes a different palette the active one. The
    // original has to keep its colours in slot 0 while the copy has one fewer.
    const Palette original = *g.frame().palette;
    g->clickSwatch(0, {});
    g->deleteSelected();
    EXPECT_EQ(g.frame().palette->name, original.name + " (Custom)");
    EXPECT_EQ(g.frame().palette->colors.size(), original.colors.size() - 1);
    EXPECT_EQ(g.m().palettes()[0].colors, original.colors);
}

TEST(PaletteFiles, APaletteThatCannotBeWrittenIsToldAndKeptInMemory)
{
    Grid g;
    g.user(2, "Unwritable");
    // The palette's file becomes a folder: writing it fails.
    const auto file = g.m().paletteFileURL(g.active());
    ASSERT_TRUE(file);
    std::filesystem::remove(*file);
    // The inner folder keeps this one from being empty, so it cannot be cleared away with a plain
    // remove either.
    std::filesystem::create_directories(*file / "inside");
    // Emptied first, so that the count below covers the message from adding the swatch and none
    // from the setup. The new colour stays in the palette although saving it failed.
    g.lib.messages.clear();
    g.m().addSwatch(grey(9));
    EXPECT_EQ(g.active().colors.size(), 3u);
    ASSERT_EQ(g.lib.messages.size(), 1u);
    EXPECT_NE(g.lib.messages[0].find("Unwritable"), std::string::npos);
}

} // namespace
