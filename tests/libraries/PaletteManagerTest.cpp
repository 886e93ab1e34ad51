/*
 * Checks the palette library through its public calls, looking at the palette list, the undo
 * steps, the files on disk and the notices sent out. The usual course is to build a Library, add a
 * palette with user(), which also makes it active, edit it, and then undo, rescan or reopen. The
 * six built-in palettes come first, so the first user palette is at index 6, or at 7 once the
 * document palette has been inserted at 0. Steps and counters run on through a test, so some
 * checks compare with a count taken earlier.
 */
#include "PaletteManagerFixture.h"

#include "history/HistoryManager.h"
#include "libraries/PaletteManager.h"
#include "model/BuiltInPresetId.h"
#include "settings/AppSettings.h"
#include "settings/InMemoryDefaultsStore.h"

#include <gtest/gtest.h>

using namespace ferno;
using namespace ferno::librarytest;

namespace {

TEST(PaletteManager, AFirstStartCreatesTheFolderAndListsExactlyTheBuiltIns)
{
    Library lib;
    // TempFolder creates only the parent folder, so this one must have been made by the manager.
    EXPECT_TRUE(fs::is_directory(lib.folder));
    EXPECT_EQ(names(lib->palettes()), builtInNames());
    EXPECT_EQ(lib->activePaletteIndex(), 0);
    EXPECT_TRUE(lib->favoriteIds().empty());
    EXPECT_TRUE(fileNames(lib.folder).empty()) << "nothing is written at start-up";

    // Built-in ids are stable across runs: derived from their names.
    EXPECT_EQ(lib->palettes()[0].id, builtInPresetId("palette", lib->palettes()[0].name));
}

TEST(PaletteManager, ReadsTheFolderInByteOrderOfNamesSkippingWhatItCannotRead)
{
    // The manager has already scanned the empty folder by now; the files written below are seen
    // only after loadUserPalettes().
    Library lib;
    writeBytes(lib.folder / "b.gpl", "GIMP Palette\nName: From GPL\n#\n 10  20  30\tx\n");
    writeBytes(lib.folder / "A.json", Palette("From JSON", {grey(1)}).jsonData());
    // This format carries no palette name, so the list shows the file's stem, "a".
    writeBytes(lib.folder / "a.hex", "#FF0000\n00FF00\n");
    // An extension in capitals is accepted too.
    writeBytes(lib.folder / "X.GPL", "GIMP Palette\nName: Upper\n1 2 3\n");
    // The next three are left out: one for its extension although the content is valid, one
    // because its JSON is cut short, one because it has no colours.
    writeBytes(lib.folder / "c.txt", "GIMP Palette\nName: Text\n1 2 3\n");
    writeBytes(lib.folder / "broken.json", "{\"id\": 3");
    writeBytes(lib.folder / "empty.gpl", "GIMP Palette\nName: No colours\n");
    lib->loadUserPalettes();

    std::vector<std::string> expected = builtInNames();
    // The files sort as A.json, X.GPL, a.hex, b.gpl, since capitals come before small letters in
    // byte order. The names inside the files play no part: "From GPL" comes last.
    for (const char* n : {"From JSON", "Upper", "a", "From GPL"}) expected.push_back(n);
    EXPECT_EQ(names(lib->palettes()), expected);
    EXPECT_EQ(names(lib->userPalettes()), std::vector<std::string>(expected.begin() + 6, expected.end()));

    // A rescan finds the active palette again by its id.
    writeBytes(lib.folder / "0.json", Palette("First", {grey(2)}).jsonData());
    // Index 6 is "From JSON" until the rescan. 0.json sorts before A.json and takes that index, so
    // the active index has to move to 7 to stay on the same palette.
    lib->selectPalette(6);
    lib->loadUserPalettes();
    EXPECT_EQ(lib->activePalette()->name, "From JSON");
    EXPECT_EQ(lib->activePaletteIndex(), 7);
}

TEST(PaletteManager, AUserPaletteSurvivesAReloadWithEverythingItHolds)
{
    Library lib;
    // Uses every kind of content at once: a translucent colour, an empty slot, a colour name, a
    // ramp that repeats an index, and mixed custom flags. The comparison below is of whole
    // palettes, so losing any one of them in the file fails the test.
    Palette p("Keeps All", {PixelColor {10, 20, 30, 128}, slot, grey(9)});
    p.colorNames[2] = "Nine";
    p.ramps.push_back(ColorRamp {Uuid::random(), "Ramp", {0, 2, 2}});
    p.isCustomColor = {true, false, true};
    lib->addPalette(p);
    EXPECT_EQ(fileNames(lib.folder), std::vector<std::string> {"Keeps All.json"});

    // A new manager has only the file to go by, so nothing can come from the first one's memory.
    auto again = lib.make();
    ASSERT_EQ(again->palettes().size(), 7u);
    EXPECT_EQ(again->palettes()[6], p);
}

TEST(PaletteManager, StoredBuiltInOrdersApplyOnlyWithTheRightColourCount)
{
    const Palette& sweetie = Palette::builtInPalettes()[1];
    const Palette& pico = Palette::builtInPalettes()[2];
    std::vector<PixelColor> reversed(sweetie.colors.rbegin(), sweetie.colors.rend());
    Json orders = Json::object();
    orders[sweetie.name] = writeJson(reversed);
    // One colour does not match the palette's count, so this order must be ignored while the other
    // one is applied.
    orders[pico.name] = writeJson(std::vector<PixelColor> {grey(1)});

    Library lib;
    lib.store->set(PaletteManager::builtInOrdersKey, dumpJson(orders));
    // The first manager loaded before the orders were stored; a new one is needed to read them.
    lib.open();
    EXPECT_EQ(lib->palettes()[1].colors, reversed);
    // Only the order of the colours changes; the id stays, so favourites and lookups by id still
    // find the palette.
    EXPECT_EQ(lib->palettes()[1].id, sweetie.id);
    EXPECT_EQ(lib->palettes()[2].colors, pico.colors);
    lib->loadUserPalettes();
    EXPECT_EQ(lib->palettes()[1].colors, reversed) << "a rescan keeps the order";

    // Reset must both restore the list and drop the stored entry; with only the first, the order
    // would come back at the reopen below.
    lib->resetBuiltInOrder(1);
    EXPECT_EQ(lib->palettes()[1].colors, sweetie.colors);
    EXPECT_FALSE(lib->builtInOrders().contains(sweetie.name));
    EXPECT_TRUE(lib->builtInOrders().contains(pico.name)) << "a mismatched order stays stored";
    lib.open();
    EXPECT_EQ(lib->palettes()[1].colors, sweetie.colors);

    // Damaged data leaves the built-in orders alone.
    lib.store->set(PaletteManager::builtInOrdersKey, "{\"Pico-8\": [");
    lib.open();
    EXPECT_EQ(lib->palettes()[2].colors, pico.colors);
}

TEST(PaletteManager, FavouritesOfBuiltInsSurviveARestartAndTwoDocumentsKeepEachOthersToggles)
{
    Library lib;
    const Uuid kiln = lib->palettes()[0].id;
    const Uuid pico = lib->palettes()[2].id;
    // Made before either toggle, so this manager has not loaded the other's favourite. Its own
    // toggle must add to what the store holds now; writing back just the set it loaded would lose
    // the first one.
    auto other = lib.make();
    lib->toggleFavorite(kiln);
    other->toggleFavorite(pico);
    EXPECT_EQ(other->favoriteIds(), (std::set<Uuid> {kiln, pico}));

    auto second = lib.make();
    EXPECT_EQ(second->favoriteIds(), (std::set<Uuid> {kiln, pico}));
    EXPECT_EQ(second->palettes()[0].id, kiln);
    // Two toggles cancel out, so the favourite has to be there again afterwards.
    second->toggleFavorite(kiln);
    second->toggleFavorite(kiln);
    EXPECT_TRUE(second->favoriteIds().contains(kiln));
}

TEST(PaletteManager, IndexMapsOfAMove)
{
    struct Case {
        int count;
        std::vector<int> moved;
        // A gap in the order before the move: the block goes in front of the colour that had this
        // index, and a target equal to the count puts it at the end.
        int target;
        // Holds the new index for each old one. Moving 1 and 2 of five to target 4 gives the order
        // 0, 3, 1, 2, 4, so old 1 is now at 2, old 2 at 3 and old 3 at 1.
        std::vector<int> map;
        // The other direction: the old index for each new one, which is the new order itself.
        std::vector<int> inverse;
    };
    const Case cases[] = {
        {5, {1, 2}, 4, {0, 2, 3, 1, 4}, {0, 3, 1, 2, 4}},
        {4, {3}, 0, {1, 2, 3, 0}, {3, 0, 1, 2}},
        {3, {0}, 3, {2, 0, 1}, {1, 2, 0}},
        {5, {3, 1}, 0, {2, 1, 3, 0, 4}, {3, 1, 0, 2, 4}}, // the block keeps the given order
        // An index outside, or given twice, counts at most once: the map
        // stays a permutation of the palette's indices.
        {3, {7}, 1, {0, 1, 2}, {0, 1, 2}},
        {4, {1, 1}, 0, {1, 0, 2, 3}, {1, 0, 2, 3}},
        {0, {}, 0, {}, {}},
    };
    for (const Case& c : cases) {
        const auto map = PaletteManager::moveIndexRemap(c.count, c.moved, c.target);
        EXPECT_EQ(map, c.map) << c.count << " moved to " << c.target;
        EXPECT_EQ(PaletteManager::inverseIndexRemap(map), c.inverse);
    }
}

TEST(PaletteManager, EditingALockedBuiltInOrTheSlotGoesToACustomCopyThatUndoKeeps)
{
    Library lib;
    // A copy, so that the built-in can be compared with its earlier state after the edit.
    const Palette kiln = lib->palettes()[0];
    lib->addSwatch(grey(7));
    ASSERT_EQ(lib->palettes().size(), 7u);
    EXPECT_EQ(lib->activePaletteIndex(), 6);
    const Palette copy = lib.active();
    EXPECT_EQ(copy.name, "Kiln32 (Custom)");
    EXPECT_NE(copy.id, kiln.id);
    EXPECT_EQ(copy.colors.back(), grey(7));
    EXPECT_EQ(lib->palettes()[0], kiln) << "the built-in itself is untouched";
    // Making the custom copy is not a step of its own; only the added swatch is recorded.
    EXPECT_EQ(lib.steps(), std::vector<std::string> {"Add Swatch"});
    // The brackets of the name become underscores in the file name.
    EXPECT_EQ(fileNames(lib.folder), std::vector<std::string> {"Kiln32 _Custom_.json"});

    lib.history.undo();
    // Undo takes back the swatch but leaves the copy in the list, with the built-in's colours.
    // That way redo still has a palette to work on.
    EXPECT_EQ(lib->palettes().size(), 7u);
    EXPECT_EQ(lib.active().colors, kiln.colors);
    lib.history.redo();
    EXPECT_EQ(lib.active().colors.back(), grey(7));

    // The document palette's slot.
    Palette doc(PaletteManager::documentPaletteName, {grey(1), grey(2)}, true);
    doc.id = PaletteManager::documentPaletteID;
    // Inserted at 0, the document palette moves each other palette up by one.
    lib->insertPalette(doc, 0);
    lib->setDocumentPalette(doc);
    lib->selectPalette(0);
    lib->addSwatch(grey(3));
    EXPECT_EQ(lib->activePalette()->name, "Artwork Colors (Custom)");
    EXPECT_EQ(lib->activePalette()->colors, (std::vector<PixelColor> {grey(1), grey(2), grey(3)}));
    EXPECT_EQ(lib->palettes()[0], doc);

    // A locked user palette refuses the edit.
    lib.user("Mine", {grey(1)});
    lib->toggleLock(lib->activePaletteIndex());
    // Taken after the lock, because locking is a step itself.
    const auto before = lib.steps().size();
    const auto count = lib->palettes().size();
    lib->addSwatch(grey(2));
    // A colour change alone records no step, so the check of the colours below is what shows that
    // this one was refused.
    lib->setSwatchColor(grey(5), 0);
    lib->insertEmptySlot(0);
    EXPECT_EQ(lib.active().colors, std::vector<PixelColor> {grey(1)});
    EXPECT_EQ(lib.steps().size(), before);
    // Unlike a built-in, a locked user palette is not copied on an edit; the edit just does
    // nothing.
    EXPECT_EQ(lib->palettes().size(), count);
}

TEST(PaletteManager, UndoFindsItsPaletteByIdAfterARescanAndTheSlotInsertion)
{
    Library lib;
    lib.user("One", {grey(1)});
    const Uuid two = lib.user("Two", {grey(2)}).id;
    // Adding "Two" made it active, so "One" has to be selected again before the edit.
    lib->selectPalette(6);
    const Uuid one = lib.active().id;
    lib->addSwatch(grey(3));
    const std::string twoFile = readText(lib.folder / "Two.json");

    // The rescan rebuilds the list and the slot then shifts it, so "One" goes from 6 to 7. A step
    // that remembered index 6 would now hit the last built-in.
    lib->loadUserPalettes();
    Palette doc(PaletteManager::documentPaletteName, {grey(9)}, true);
    doc.id = PaletteManager::documentPaletteID;
    lib->insertPalette(doc, 0);
    ASSERT_EQ(lib->palettes()[7].id, one);

    lib.history.undo();
    EXPECT_EQ(lib->palettes()[7].colors, std::vector<PixelColor> {grey(1)});
    EXPECT_EQ(lib->palettes()[8].id, two);
    EXPECT_EQ(lib->palettes()[8].colors, std::vector<PixelColor> {grey(2)});
    EXPECT_EQ(lib->palettes()[0], doc);
    // The neighbour's file must be unchanged to the byte, which shows that undo wrote to the right
    // palette's file.
    EXPECT_EQ(readText(lib.folder / "Two.json"), twoFile);
    EXPECT_EQ(fileNames(lib.folder), (std::vector<std::string> {"One.json", "Two.json"}));
    // Undo has to update the file as well as the list; otherwise the undone swatch would return at
    // the next start.
    EXPECT_EQ(readJson<Palette>(parseJson(readText(lib.folder / "One.json"))).colors, std::vector<PixelColor> {grey(1)});

    // A palette that is gone: the step changes nothing.
    fs::remove(lib.folder / "One.json"); // by hand, outside the library
    lib->loadUserPalettes();
    const auto list = lib->palettes();
    lib.history.redo();
    EXPECT_EQ(lib->palettes(), list);
    // Redo must not bring back a file that the user deleted.
    EXPECT_FALSE(fs::exists(lib.folder / "One.json"));
}

TEST(PaletteManager, AddingSwatchesStopsAt256)
{
    Library lib;
    lib.user("Full", greys(256));
    lib->addSwatch(grey(1));
    EXPECT_TRUE(lib.steps().empty());
    EXPECT_EQ(lib.active().colors.size(), 256u);

    lib->addSwatches({grey(1), grey(2), grey(3)});
    EXPECT_TRUE(lib.steps().empty()) << "nothing fitted, nothing to undo";
    EXPECT_EQ(lib.active().colors.size(), 256u);

    lib.user("Nearly", greys(250));
    // A marker for later: adding a list must leave this selection alone, while adding one swatch
    // selects the new one.
    lib->selectedColorIndex.set(4);
    lib->addSwatches({grey(1), grey(2), grey(3)});
    EXPECT_EQ(lib.active().colors.size(), 253u);
    EXPECT_EQ(lib.steps().back(), "Add 3 Swatches");
    // The step names the colours that fitted, not the ones handed in.
    lib->addSwatches({grey(5), grey(6), grey(7), grey(8), grey(9)});
    EXPECT_EQ(lib.active().colors.size(), 256u);
    EXPECT_EQ(lib.steps().back(), "Add 3 Swatches");
    EXPECT_EQ(lib.active().colors.back(), grey(7));
    lib.history.undo();
    EXPECT_EQ(lib.active().colors.size(), 253u);
    EXPECT_EQ(lib->selectedColorIndex(), 4) << "adding a list leaves the selection";
    lib->addSwatch(grey(4));
    // The list had 253 colours after the undo, so the new swatch is at index 253.
    EXPECT_EQ(lib->selectedColorIndex(), 253);
    EXPECT_EQ(lib.active().isCustomColor.back(), true);
}

TEST(PaletteManager, RemovingSwatchesKeepsTheOthersAndMovesTheSelection)
{
    Library lib;
    lib.user("Six", greys(6));
    // Index 9 lies outside the six colours and must be ignored; 1, 3 and 5 go, which leaves 0, 2
    // and 4.
    lib->selectedIndices.set({1, 3, 5, 9});
    lib->selectedColorIndex.set(2);
    lib->removeSelectedSwatches();
    EXPECT_EQ(lib.active().colors, (std::vector<PixelColor> {grey(0), grey(2), grey(4)}));
    EXPECT_TRUE(lib->selectedIndices().empty());
    EXPECT_FALSE(lib->selectedColorIndex());
    EXPECT_EQ(lib.steps(), std::vector<std::string> {"Remove Swatches"});
    // One notice for the whole removal, not one for each colour. Adding the palette sent none.
    EXPECT_EQ(lib.structureChanges, 1);

    struct Case {
        int size;
        int selected;
        // The selection stays at its index, which now holds the next colour: 2 of five stays 2. If
        // the last colour was removed it steps back, 4 to 3, and with no colours left there is no
        // selection.
        std::optional<int> after;
    };
    for (const Case& c : {Case {5, 4, 3}, Case {1, 0, std::nullopt}, Case {5, 2, 2}}) {
        lib.user("Some", greys(c.size));
        lib->selectedColorIndex.set(c.selected);
        lib->removeSelectedSwatch();
        EXPECT_EQ(lib.active().colors.size(), std::size_t(c.size - 1));
        EXPECT_EQ(lib->selectedColorIndex(), c.after) << c.size << " " << c.selected;
    }

    // Names above move down; ramps are renumbered in the same step.
    Palette named("Named", greys(5));
    named.colorNames = {{2, "two"}, {3, "three"}, {4, "four"}};
    // With index 2 removed, 1 stays while 3 and 4 become 2 and 3. The ramp goes on pointing at the
    // same colours.
    named.ramps.push_back(ColorRamp {Uuid::random(), "R", {1, 3, 4}});
    lib->addPalette(named);
    lib->selectedColorIndex.set(2);
    lib->removeSelectedSwatch();
    EXPECT_EQ(lib.active().colorNames, (std::map<int, std::string> {{2, "three"}, {3, "four"}}));
    EXPECT_EQ(lib.active().ramps[0].indices, (std::vector<int> {1, 2, 3}));

    const auto steps = lib.steps().size();
    // With nothing selected there is nothing to remove, and no step may appear.
    lib->selectedColorIndex.set(std::nullopt);
    lib->removeSelectedSwatch();
    EXPECT_EQ(lib.steps().size(), steps);
}

TEST(PaletteManager, AColourEditIsOneStepThatReachesTheArtwork)
{
    Library lib;
    lib.user("Edit", greys(3));
    // These two calls stand for a drag in a colour picker: each one changes the palette and its
    // file at once, but records no step and sends no notice to the artwork.
    lib->setSwatchColor(grey(50), 1);
    lib->setSwatchColor(grey(60), 1);
    EXPECT_TRUE(lib.steps().empty());
    EXPECT_EQ(readJson<Palette>(parseJson(readText(lib.folder / "Edit.json"))).colors[1], grey(60));

    // Ends the edit. It is given the colour from before the first change, so a single undo goes
    // back to grey(1) and skips grey(50).
    lib->recordSwatchEdit(1, grey(1));
    EXPECT_EQ(lib.steps(), std::vector<std::string> {"Edit Swatch"});
    lib.history.undo();
    EXPECT_EQ(lib.active().colors[1], grey(1));
    lib.history.redo();
    EXPECT_EQ(lib.active().colors[1], grey(60));
    // One notice each for the recorded edit, the undo and the redo. The colour grey(50) is not
    // among them.
    EXPECT_EQ(lib.edited, (std::vector<std::pair<int, PixelColor>> {{1, grey(60)}, {1, grey(1)}, {1, grey(60)}}));

    // The colour passed as the old one equals the present one, so there is no change to record.
    lib->recordSwatchEdit(1, grey(60));
    EXPECT_EQ(lib.steps().size(), 1u) << "an unchanged colour records nothing";

    // A live edit of a built-in moves to its copy at the first change.
    lib->selectPalette(2);
    // Read before the edit, because the edit makes the copy active and the old colour is needed to
    // close the step.
    const PixelColor old = lib->palettes()[2].colors[0];
    lib->setSwatchColor(grey(70), 0);
    // Index 0 now refers to the copy that the line above made active, so the step belongs to the
    // copy and undo leaves the built-in alone.
    lib->recordSwatchEdit(0, old);
    EXPECT_EQ(lib.active().name, "Pico-8 (Custom)");
    lib.history.undo();
    EXPECT_EQ(lib.active().colors[0], old);
    EXPECT_EQ(lib->palettes()[2].colors[0], old);
}

TEST(PaletteManager, RenamingASwatch)
{
    Library lib;
    lib.user("Names", greys(3));
    lib->renameSwatch(1, " Sky ");
    // The blanks around a name are kept as typed.
    EXPECT_EQ(lib.active().colorNames.at(1), " Sky ");
    // Space, tab and a no-break space (the bytes C2 A0 in UTF-8): a name made only of blanks
    // removes the entry, and that is a step as well.
    lib->renameSwatch(1, " \t\xC2\xA0");
    EXPECT_FALSE(lib.active().colorNames.contains(1));
    lib->renameSwatch(2, "\n");
    EXPECT_EQ(lib.active().colorNames.at(2), "\n") << "line breaks are not blanks";
    EXPECT_EQ(lib.steps(), (std::vector<std::string> {"Rename Swatch", "Rename Swatch", "Rename Swatch"}));
}

TEST(PaletteManager, InsertingEmptySlotsRenumbersNamesAndRamps)
{
    Library lib;
    Palette p("Slots", greys(7));
    p.colorNames = {{1, "a"}, {2, "b"}, {5, "c"}};
    p.ramps.push_back(ColorRamp {Uuid::random(), "R", {0, 2, 5, 2}});
    lib->addPalette(p);
    // The slot goes in after index 1 and so lands at 2. Indices up to 1 stay and those from 2 on
    // go up by one: the name at 5 moves to 6, and the ramp's 0, 2, 5, 2 becomes 0, 3, 6, 3.
    lib->insertEmptySlot(1);
    EXPECT_EQ(lib.active().colors[2], slot);
    EXPECT_EQ(lib.active().isCustomColor[2], true);
    EXPECT_EQ(lib.active().colorNames, (std::map<int, std::string> {{1, "a"}, {3, "b"}, {6, "c"}}));
    EXPECT_EQ(lib.active().ramps[0].indices, (std::vector<int> {0, 3, 6, 3}));
    EXPECT_EQ(lib.steps(), std::vector<std::string> {"Insert Empty Slot"});
    EXPECT_EQ(lib.structureChanges, 1);

    struct Case {
        int size;
        int after;
        int count;
        // Where the first new slot is expected.
        int at;
        const char* step;
    };
    // An index past the end inserts at the end and -1 inserts at the front. Near the limit only
    // the slots that fit are added: 254 colours have room for two of the five, 255 for one, and
    // the step is named after that number.
    const Case cases[] = {
        {3, 2, 1, 3, "Insert Empty Slot"},
        {3, 9, 1, 3, "Insert Empty Slot"},
        {3, -1, 1, 0, "Insert Empty Slot"},
        {254, 0, 5, 1, "Insert 2 Empty Slots"},
        {255, 0, 5, 1, "Insert Empty Slot"},
    };
    for (const Case& c : cases) {
        lib.user("Case", greys(c.size));
        lib->insertEmptySlots(c.after, c.count);
        EXPECT_EQ(lib.active().colors[std::size_t(c.at)], slot) << c.size << " after " << c.after;
        EXPECT_EQ(lib.steps().back(), c.step);
    }
    // At 256 colours neither call may change the palette or record a step.
    lib.user("Full", greys(256));
    const auto steps = lib.steps().size();
    lib->insertEmptySlot(0);
    lib->insertEmptySlots(0, 3);
    EXPECT_EQ(lib.active().colors.size(), 256u);
    EXPECT_EQ(lib.steps().size(), steps);
}

TEST(PaletteManager, DeletingEmptySlots)
{
    Library lib;
    const PixelColor A = grey(10), B = grey(11), C = grey(12);
    Palette p("Gaps", {A, slot, B, slot, C});
    // The entry 1 points at a slot and is dropped with it; 0, 2 and 4 become 0, 1 and 2.
    p.ramps.push_back(ColorRamp {Uuid::random(), "R", {0, 2, 4, 1}});
    lib->addPalette(p);
    lib->deleteAllEmptySlots();
    EXPECT_EQ(lib.active().colors, (std::vector<PixelColor> {A, B, C}));
    EXPECT_EQ(lib.active().ramps[0].indices, (std::vector<int> {0, 1, 2}));
    EXPECT_EQ(lib.steps(), std::vector<std::string> {"Delete 2 Empty Slots"});
    // A second call finds no slots, so the number of steps stays at one.
    lib->deleteAllEmptySlots();
    EXPECT_EQ(lib.steps().size(), 1u);

    Palette q("One Gap", {A, B, PixelColor {0, 0, 0, 0}, slot, C});
    q.ramps.push_back(ColorRamp {Uuid::random(), "R", {1, 3, 4, 3}});
    lib->addPalette(q);
    // Index 2 holds a fully transparent black, which differs from the slot colour, so the call
    // must leave it alone.
    lib->deleteEmptySlot(2);
    EXPECT_EQ(lib.active().colors.size(), 5u) << "(0, 0, 0, 0) is a colour";
    lib->deleteEmptySlot(3);
    EXPECT_EQ(lib.active().colors, (std::vector<PixelColor> {A, B, PixelColor {0, 0, 0, 0}, C}));
    // Both entries for the deleted index 3 are gone, and 4 has become 3.
    EXPECT_EQ(lib.active().ramps[0].indices, (std::vector<int> {1, 3}));
    EXPECT_EQ(lib.steps().back(), "Delete Empty Slot");
}

TEST(PaletteManager, FillingAnEmptySlotMovesTheSwatchIntoIt)
{
    const PixelColor A = grey(1), B = grey(2), C = grey(3), D = grey(4), F = grey(6);
    // The swatch takes the slot's place and its old place closes up, so the palette gets one
    // shorter. Moving B from 1 to the slot at 4 gives A, C, D, B, F: B ends at 3, because the
    // colours after its old place moved down.
    struct Case {
        std::vector<PixelColor> colors;
        int from;
        int to;
        std::vector<PixelColor> result;
    };
    const Case cases[] = {
        {{A, B, C, D, slot, F}, 1, 4, {A, C, D, B, F}},
        {{A, B, slot, C, D, F}, 5, 2, {A, B, F, C, D}},
        {{A, B, C}, 0, 2, {A, B, C}}, // onto an ordinary swatch
        {{A, slot, slot}, 1, 2, {A, slot, slot}}, // an empty slot dragged
        {{A, slot}, 0, 5, {A, slot}},
    };
    for (const Case& c : cases) {
        // A new library for each case, so steps and the notice counter start from zero. The one
        // before is destroyed first, which matters because both use the same folder path within a
        // test.
        Library lib;
        lib.user("Fill", c.colors);
        lib->fillEmptySlot(c.from, c.to);
        EXPECT_EQ(lib.active().colors, c.result) << c.from << " -> " << c.to;
        const bool changed = c.result != c.colors;
        // The cases that are refused must leave no step and send no notice.
        EXPECT_EQ(lib.steps(), changed ? std::vector<std::string> {"Fill Empty Slot"} : std::vector<std::string> {});
        EXPECT_EQ(lib.structureChanges, changed ? 1 : 0);
    }
}

TEST(PaletteManager, BlendingARunIsOneStepAndRecoloursTheArtwork)
{
    Library lib;
    std::vector<PixelColor> colors = greys(7);
    colors[2] = grey(0);
    colors[5] = grey(255);
    lib.user("Blend", colors);
    // Index 3 is missing, so this is not a run and nothing is blended.
    lib->selectedIndices.set({2, 4, 5});
    lib->blendSelection(false);
    // Two neighbours have no colour between them to fill in.
    lib->selectedIndices.set({2, 3});
    lib->blendSelection(false);
    EXPECT_EQ(lib.active().colors, colors);
    EXPECT_TRUE(lib.steps().empty());

    lib->selectedIndices.set({2, 3, 4, 5});
    lib->blendSelection(false);
    // The ends stay as they are and the inner colours are spaced evenly: 0 + 255 / 3 = 85, then
    // 170.
    EXPECT_EQ(lib.active().colors[3], grey(85));
    EXPECT_EQ(lib.active().colors[4], grey(170));
    EXPECT_EQ(lib.steps().size(), 1u);
    // The artwork is told about the two inner colours only, since the ends did not change.
    EXPECT_EQ(lib.edited, (std::vector<std::pair<int, PixelColor>> {{3, grey(85)}, {4, grey(170)}}));
    lib.history.undo();
    EXPECT_EQ(lib.active().colors, colors);
    // Undo sends the old colours to the artwork too, or it would go on showing the blend.
    EXPECT_EQ(lib.edited.back(), (std::pair<int, PixelColor> {4, colors[4]}));

    // Alpha blends too, rounding halves away from zero: 0 -> 1 over 2 gives 0.5 -> 1.
    lib.user("Alpha", {PixelColor {0, 0, 0, 0}, grey(0), PixelColor {0, 0, 0, 1}});
    lib->selectedIndices.set({0, 1, 2});
    lib->blendSelection(false);
    EXPECT_EQ(lib.active().colors[1], (PixelColor {0, 0, 0, 1}));

    // By hue the short way round: red to blue passes through purple.
    lib.user("Hue", {PixelColor {255, 0, 0, 255}, grey(0), grey(0), PixelColor {0, 0, 255, 255}});
    lib->selectedIndices.set({0, 1, 2, 3});
    lib->blendSelection(true);
    // Red is at 0 or 360 degrees and blue at 240, so three steps of 40 degrees downwards pass 320
    // and 280. The long way round would give 80 and 160. The tolerance allows for rounding to
    // whole channel values.
    EXPECT_NEAR(lib.active().colors[1].hue(), 320.0, 1.0);
    EXPECT_NEAR(lib.active().colors[2].hue(), 280.0, 1.0);
}

TEST(PaletteManager, FileNamesStayInsideTheFolderAndNeverCollide)
{
    Library lib;
    lib.user("a/b", {grey(1)});
    // After replacement this has the same file name as "a/b", so it gets a number: "a_b 2.json".
    lib.user("a:b", {grey(2)});
    // Dots and slash all become underscores, five in total, so the name cannot lead out of the
    // folder.
    lib.user("../..", {grey(3)});
    lib.user(std::string(400, 'x'), {grey(4)});
    lib.user("Grün", {grey(5)});
    // A built-in's name on a user palette: still the user's, so written.
    lib.user("Sweetie 16", {grey(6)});
    const auto files = fileNames(lib.folder);
    // Sorted by bytes, which puts "a_b 2.json" before "a_b.json": a space comes before a dot.
    EXPECT_EQ(files,
        (std::vector<std::string> {"Grün.json", "Sweetie 16.json", "_____.json", "a_b 2.json", "a_b.json",
            std::string(PaletteManager::maxFileStemBytes, 'x') + ".json"}));

    // Each palette keeps its own file across a restart.
    lib.open();
    std::set<std::string> loaded;
    for (const Palette& p : lib->userPalettes()) loaded.insert(p.name);
    // The names come from inside the files, so the replaced characters and the shortened 400
    // letters are back in full.
    EXPECT_EQ(loaded, (std::set<std::string> {"a/b", "a:b", "../..", std::string(400, 'x'), "Grün", "Sweetie 16"}));
    // Index 7 is the second file in byte order, "Sweetie 16.json". Saving it after an edit must go
    // to that same file and not start another one.
    lib->selectPalette(7);
    lib->addSwatch(grey(9));
    EXPECT_EQ(fileNames(lib.folder), files);
}

TEST(PaletteManager, ATextPaletteOnceEditedIsKeptAsJsonBesideItsFile)
{
    Library lib;
    writeBytes(lib.folder / "old.gpl", "GIMP Palette\nName: Old\n1 2 3\n");
    lib->loadUserPalettes();
    lib->selectPalette(6);
    // An alpha of 7 serves as a mark: the text line above holds three channels, so finding it
    // after the rescan shows that the palette was read from the JSON file.
    lib->addSwatch(PixelColor {4, 5, 6, 7});
    EXPECT_EQ(fileNames(lib.folder), (std::vector<std::string> {"old.gpl", "old.gpl.json"}));
    lib->loadUserPalettes();
    // Both files are in the folder, yet the palette may be listed only once, in its edited form.
    EXPECT_EQ(names(lib->userPalettes()), std::vector<std::string> {"Old"});
    EXPECT_EQ(lib->userPalettes()[0].colors.back(), (PixelColor {4, 5, 6, 7}));
}

TEST(PaletteManager, LockingDuplicatingAndSelecting)
{
    Library lib;
    lib->toggleLock(1);
    EXPECT_TRUE(lib.steps().empty()) << "built-ins are neither locked nor unlocked";

    lib.user("Lock", {grey(1)});
    const int at = lib->activePaletteIndex();
    lib->toggleLock(at);
    EXPECT_TRUE(lib.active().isLocked);
    EXPECT_EQ(lib.steps(), std::vector<std::string> {"Lock Palette"});
    lib.history.undo();
    EXPECT_FALSE(lib.active().isLocked);
    lib.history.redo();
    // The new manager reads the lock from the file, so the redo just before must have written it
    // there.
    lib.open();
    EXPECT_TRUE(lib->palettes().back().isLocked) << "the lock survives a restart";

    lib->selectPalette(int(lib->palettes().size()) - 1);
    // Each copy becomes the active palette, so the second call copies the first copy and the
    // suffix appears twice. The source is locked, but its copies are not.
    lib->duplicatePalette();
    lib->duplicatePalette();
    EXPECT_EQ(lib.active().name, "Lock (Copy) (Copy)");
    EXPECT_FALSE(lib.active().isLocked);

    lib->selectedColorIndex.set(1);
    lib->selectedIndices.set({1});
    lib->activeRampID.set(Uuid::random());
    // One past the end: the call is ignored and leaves the selection as it was.
    lib->selectPalette(int(lib->palettes().size()));
    EXPECT_EQ(lib->selectedColorIndex(), 1);
    // Selecting the palette that is already active still clears the selected colour, the multiple
    // selection and the ramp.
    lib->selectPalette(lib->activePaletteIndex());
    EXPECT_FALSE(lib->selectedColorIndex());
    EXPECT_TRUE(lib->selectedIndices().empty());
    EXPECT_FALSE(lib->activeRampID());
}

TEST(PaletteManager, QueriesOfTheActivePalette)
{
    Library lib;
    EXPECT_FALSE(lib->hasEmptySlots());
    Palette doc(PaletteManager::documentPaletteName, {grey(1), slot, grey(2)}, true);
    doc.id = PaletteManager::documentPaletteID;
    const ColorRamp ramp {Uuid::random(), "Shade", {0, 2}};
    lib->insertPalette(doc, 0);
    // Hands over the document palette separately from the list entry at 0; the ramp check below
    // relies on the two being distinct.
    lib->setDocumentPalette(doc);
    lib->selectPalette(0);
    EXPECT_TRUE(lib->hasEmptySlots());

    Palette withRamp = doc;
    withRamp.ramps = {ramp};
    // Puts the ramp into the list entry only. The document palette gets it from the mirror call
    // that follows.
    lib->replacePalettes([&] {
        auto list = lib->palettes();
        list[0] = withRamp;
        return list;
    }(), 0);
    lib->mirrorRampsToDocumentPalette(0);
    EXPECT_EQ(lib->documentPalette()->ramps, std::vector<ColorRamp> {ramp});
    lib->activeRampID.set(ramp.id);
    EXPECT_EQ(lib->activeRamp(), ramp);
    // An id that is not in the active palette gives no ramp.
    lib->activeRampID.set(Uuid::random());
    EXPECT_FALSE(lib->activeRamp());

    // A run needs at least three indices without a gap, which is why the pair 2, 3 does not count.
    for (const auto& [selection, contiguous] : std::vector<std::pair<std::set<int>, bool>> {
             {{2, 3, 4}, true}, {{2, 3}, false}, {{1, 2, 4}, false}, {{}, false}}) {
        lib->selectedIndices.set(selection);
        EXPECT_EQ(lib->isSelectionContiguous(), contiguous);
    }
    int told = 0;
    lib->selectedIndices.changed.connect([&] { ++told; });
    // The last selection set in the loop was empty, so this call changes nothing and must still
    // send its notice.
    lib->clearMultiSelection();
    EXPECT_EQ(told, 1) << "told even when it was empty";
}

TEST(PaletteManager, WithoutAFolderNothingIsReadOrWritten)
{
    // Built without services: no folder, no store, and no history attached either. Editing still
    // has to work in memory.
    PaletteManager manager;
    EXPECT_EQ(names(manager.palettes()), builtInNames());
    manager.addPalette(Palette("Memory", {grey(1)}));
    manager.addSwatch(grey(2));
    EXPECT_EQ(manager.activePalette()->colors.size(), 2u);
    // With no folder there is no path to give, even for a palette that was added by hand.
    EXPECT_FALSE(manager.paletteFileURL(*manager.activePalette()));
}

} // namespace
