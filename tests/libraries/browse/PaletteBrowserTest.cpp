/*
 * Checks what the palette browser shows, how dragging reorders palettes, and how the palette
 * editor changes a single palette. Browser tests fill a Library, wrap its manager in a
 * PaletteBrowser and read the sections that content() builds from a search text, a tab number and
 * the chosen palette. Drag tests set the dragged id, enter a target and drop, then read the order
 * back from the manager. Editor tests address a palette by id and compare colours, names, flags
 * and the count of structure changes the Library keeps.
 */
#include "libraries/browse/PaletteBrowser.h"
#include "libraries/browse/PaletteEditor.h"

#include "../PaletteManagerFixture.h"
#include "libraries/PaletteChoice.h"
#include "libraries/browse/BrowserSearch.h"
#include "platform/text/SearchText.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using namespace librarytest;

// Keeps the order of the rows, so a comparison with its result checks the sorting as well as the
// membership.
std::vector<std::string> rowNames(const PaletteBrowserSection& section)
{
    std::vector<std::string> out;
    for (const auto& r : section.rows) out.push_back(r.palette.name);
    return out;
}

// The result points into c, so the content has to outlive it. It is null when no section has the
// title, which lets a test tell a missing section from an empty one.
const PaletteBrowserSection* section(const PaletteBrowserContent& c, std::string_view title)
{
    for (const auto& s : c.sections)
        if (s.title == title) return &s;
    return nullptr;
}

// Built-ins are left out so that the expected lists hold just the palettes a test added, in the
// manager's order.
std::vector<std::string> userNames(const PaletteManager& m)
{
    std::vector<std::string> out;
    for (const Palette& p : m.palettes())
        if (!PaletteManager::isBuiltInPalette(p)) out.push_back(p.name);
    return out;
}

TEST(SearchTextTest, LowercasesWithTheFullMappingOfNoLocale)
{
    EXPECT_EQ(searchLowercased("SUNRISE"), "sunrise");
    // One code point becomes two here, so lowercased text can be longer than its input.
    EXPECT_EQ(searchLowercased("\u0130"), "i\u0307"); // dotted capital I, the full mapping
    EXPECT_EQ(searchLowercased("\u00C9t\u00C9"), "\u00E9t\u00E9");
    EXPECT_EQ(searchLowercased(""), "");
    // A byte that is not valid UTF-8 comes out as the replacement character and does not make the
    // call fail.
    EXPECT_EQ(searchLowercased("a\xFF"), "a\uFFFD");
}

// Browse is tab 0 and the library is tab 1. The search filters Global Library by a case-blind
// substring and leaves the order alone; Artwork Colors and Custom Saved ignore it.
TEST(PaletteBrowserTest, SearchNarrowsTheLibraryButNotArtworkColorsOrCustomSaved)
{
    Library lib;
    lib.user("Sunset", greys(2));
    lib.user("SUNRISE", greys(2));
    lib.user("Midnight Sun", greys(2));
    lib.user("Forest", greys(2));
    lib->setArtworkColorsPalette({grey(1), grey(2)});
    PaletteBrowser browser(*lib, true);

    const auto all = browser.content("", 0, std::nullopt);
    EXPECT_TRUE(all.showsNoPalette);
    ASSERT_NE(section(all, "Artwork Colors"), nullptr);
    EXPECT_EQ(all.firstFooterButton, PaletteBrowserFooter::saveArtworkColors);

    // An active search hides the "no palette" row, although this browser was made to offer it.
    const auto sun = browser.content("sun", 0, std::nullopt);
    EXPECT_FALSE(sun.showsNoPalette);
    EXPECT_EQ(rowNames(*section(sun, "Global Library")), (std::vector<std::string> {"Sunset", "SUNRISE", "Midnight Sun"}));
    EXPECT_EQ(rowNames(*section(sun, "Artwork Colors")), std::vector<std::string> {"Artwork Colors"});

    // The leading space is part of the search and is not trimmed: "Midnight Sun" has a space
    // before "sun", while "Sunset" and "SUNRISE" start with it.
    const auto spaced = browser.content(" sun", 0, std::nullopt);
    EXPECT_EQ(rowNames(*section(spaced, "Global Library")), std::vector<std::string> {"Midnight Sun"});

    // Without a match the Global Library section itself remains, with no rows.
    const auto none = browser.content("zzz", 0, std::nullopt);
    ASSERT_NE(section(none, "Global Library"), nullptr);
    EXPECT_TRUE(section(none, "Global Library")->rows.empty());

    const auto library = browser.content("zzz", 1, std::nullopt);
    EXPECT_EQ(rowNames(*section(library, "Custom Saved")),
        (std::vector<std::string> {"Sunset", "SUNRISE", "Midnight Sun", "Forest"}));
    EXPECT_EQ(library.firstFooterButton, PaletteBrowserFooter::reload);
}

// A favourite leaves Custom Saved, so A is listed once and B stays behind.
TEST(PaletteBrowserTest, LibraryTabSortsFavouritesFromCustomSaved)
{
    Library lib;
    const Uuid a = lib.user("A", greys(2)).id;
    lib.user("B", greys(2));
    lib->toggleFavorite(a);
    // Marked after A yet expected before it below, so Favorites does not follow the order in which
    // palettes were marked.
    lib->toggleFavorite(Palette::builtInPalettes()[0].id);
    PaletteBrowser browser(*lib, false);
    // A stored tab other than 0 and 1 shows the library with no tab marked.
    for (std::int64_t tab : {1, 2, -7}) {
        const auto c = browser.content("", tab, std::nullopt);
        EXPECT_EQ(rowNames(*section(c, "Favorites")),
            (std::vector<std::string> {Palette::builtInPalettes()[0].name, "A"}));
        EXPECT_EQ(rowNames(*section(c, "Custom Saved")), std::vector<std::string> {"B"});
    }
    InMemoryDefaultsStore defaults;
    // Nothing is stored under the key yet, and the state then falls back to the browse tab.
    EXPECT_TRUE(BrowserTabState::read(&defaults, BrowserTabState::paletteKey).showsBrowse());
    defaults.set(BrowserTabState::paletteKey, 2);
    const auto stored = BrowserTabState::read(&defaults, BrowserTabState::paletteKey);
    EXPECT_FALSE(stored.showsBrowse());
    EXPECT_FALSE(stored.browseMarked());
    EXPECT_FALSE(stored.libraryMarked());
}

// With no palette chosen, the mark goes to the "no palette" row if the browser offers one, and
// otherwise to the Artwork Colors row.
TEST(PaletteBrowserTest, SelectionMarksTheChosenRowOrTheArtworkRow)
{
    Library lib;
    const Palette a = lib.user("A", greys(2));
    lib->setArtworkColorsPalette({grey(1)});
    PaletteBrowser withNone(*lib, true);
    PaletteBrowser withoutNone(*lib, false);
    // Returns a copy of the row, since one call below passes a temporary content that is gone
    // after the statement.
    const auto artwork = [](const PaletteBrowserContent& c) { return section(c, "Artwork Colors")->rows[0]; };
    const auto c1 = withNone.content("", 0, std::nullopt);
    EXPECT_TRUE(c1.noPaletteSelected);
    EXPECT_FALSE(artwork(c1).isSelected);
    EXPECT_TRUE(artwork(withoutNone.content("", 0, std::nullopt)).isSelected);
    const auto c2 = withNone.content("", 0, a);
    EXPECT_FALSE(c2.noPaletteSelected);
    // Compares both ways: the row of A must be marked and every other row must not be.
    for (const auto& r : section(c2, "Global Library")->rows) EXPECT_EQ(r.isSelected, r.palette.id == a.id);
    // Built-ins and the document palette have no pencil and are never custom saved.
    const Palette builtIn = Palette::builtInPalettes()[0];
    EXPECT_TRUE(withNone.hidesEditButton(builtIn));
    EXPECT_FALSE(withNone.isCustomSaved(builtIn));
    EXPECT_FALSE(withNone.isCustomSaved(*lib->documentPalette()));
    EXPECT_TRUE(withNone.isCustomSaved(a));
}

// The document palette could turn up three times here: as the artwork row, as an entry of the
// library's own list and as a favourite. Browse must show it once and the library tab not at all.
TEST(PaletteBrowserTest, ArtworkColorsIsOneRowWhileTheLibraryHoldsItsSlot)
{
    Library lib;
    lib.user("A", greys(2));
    lib->setArtworkColorsPalette({grey(1), grey(2)});
    // Shown as the active palette, the document palette takes its slot in
    // the library's list, as an artwork without a palette of its own does.
    ASSERT_TRUE(choosePalette(*lib, *lib->documentPalette()));
    lib->toggleFavorite(PaletteManager::documentPaletteID);
    PaletteBrowser browser(*lib, true);
    // Counts over all sections, so a second row under another title would raise the result above
    // 1.
    const auto count = [](const PaletteBrowserContent& c) {
        int rows = 0;
        for (const auto& s : c.sections)
            for (const auto& r : s.rows) rows += r.palette.id == PaletteManager::documentPaletteID;
        return rows;
    };
    const auto browse = browser.content("", 0, lib->activePalette());
    EXPECT_EQ(count(browse), 1);
    ASSERT_NE(section(browse, "Artwork Colors"), nullptr);
    EXPECT_TRUE(section(browse, "Artwork Colors")->rows[0].isSelected);
    // "art" also matches the name "Artwork Colors", and that match must not add a Global Library
    // row.
    EXPECT_EQ(count(browser.content("art", 0, lib->activePalette())), 1);
    EXPECT_EQ(count(browser.content("", 1, lib->activePalette())), 0);
}

// A drop takes the dragged palette out and inserts it before the target. Dragging D onto B turns A
// B C D into A D B C; dropping B onto itself is refused.
TEST(PaletteBrowserTest, DropPutsTheDraggedPaletteBeforeTheTargetAndKeepsTheActiveOne)
{
    struct Case {
        std::string dragged, target;
        std::vector<std::string> expected;
        bool accepted;
    };
    const std::vector<Case> cases {
        {"A", "C", {"B", "A", "C", "D"}, true},
        {"D", "B", {"A", "D", "B", "C"}, true},
        {"B", "B", {"A", "B", "C", "D"}, false},
    };
    for (const Case& c : cases) {
        Library lib;
        std::map<std::string, Uuid> ids;
        for (const char* n : {"A", "B", "C", "D"}) ids[n] = lib.user(n, greys(2)).id;
        // The manager selects by position, so the id is first turned into an index.
        lib->selectPalette(*PaletteBrowser(*lib, false).indexOf(ids["C"]));
        PaletteBrowser browser(*lib, false);
        browser.draggingPaletteId = ids[c.dragged];
        browser.dragEntered(ids[c.target]);
        EXPECT_EQ(browser.drop(ids[c.target]), c.accepted) << c.dragged << " onto " << c.target;
        EXPECT_EQ(userNames(*lib), c.expected);
        // The selection has to follow the palette and not its position: in the second case C moves
        // from third to fourth among the user's palettes.
        EXPECT_EQ(lib.active().name, "C");
        // An accepted drop ends the drag itself, without a call to dragEnded().
        if (c.accepted) {
            EXPECT_FALSE(browser.draggingPaletteId);
            EXPECT_FALSE(browser.dropTargetPaletteId);
        }
    }
}

// drop() relies on the dragged id, so ending the drag first makes a late drop a no-op that returns
// false.
TEST(PaletteBrowserTest, DropAfterAnEndedDragMovesNothing)
{
    Library lib;
    const Uuid a = lib.user("A", greys(2)).id;
    const Uuid b = lib.user("B", greys(2)).id;
    PaletteBrowser browser(*lib, false);
    browser.draggingPaletteId = a;
    browser.dragEntered(b);
    browser.dragLeft(a); // another row's leave keeps the target
    EXPECT_EQ(browser.dropTargetPaletteId, b);
    browser.dragEnded(); // the drag was cancelled
    EXPECT_FALSE(browser.drop(b));
    EXPECT_EQ(userNames(*lib), (std::vector<std::string> {"A", "B"}));
    // A palette gone from the list refuses the drop.
    browser.draggingPaletteId = Uuid::random();
    EXPECT_FALSE(browser.drop(b));
}

// A row holds 30 swatches of 10 with gaps of 1, so the width is 30 * 10 + 29 = 329. The height
// follows the rows: 31 colours need two, 2 * 10 + 1 = 21. At most 120 are drawn, so 121 colours
// give the same four rows, 43 high, as 120.
TEST(PaletteBrowserTest, SwatchStripGeometry)
{
    struct Case {
        std::size_t colors;
        int drawn;
        double height;
    };
    for (const Case& c : {Case {0, 0, 0}, Case {1, 1, 10}, Case {30, 30, 10}, Case {31, 31, 21}, Case {90, 90, 32},
             Case {120, 120, 43}, Case {121, 120, 43}}) {
        const auto g = SwatchStripGeometry::of(c.colors);
        EXPECT_EQ(g.width, 329);
        EXPECT_EQ(g.drawn, c.drawn) << c.colors;
        EXPECT_EQ(g.height, c.height) << c.colors;
    }
    const auto g = SwatchStripGeometry::of(120);
    // Index 31 is the second swatch of the second row, one step of 10 + 1 from the left and from
    // the top.
    EXPECT_EQ(g.x(31), 11);
    EXPECT_EQ(g.y(31), 11);
    EXPECT_EQ(colorCountText(0), "0 colors");
    EXPECT_EQ(colorCountText(1), "1 color");
}

// ---- The editor --------------------------------------------------------------

PixelColor rgb(int r, int g, int b, int a = 255)
{
    // Brace initialisation does not accept a narrowing int, hence the casts. They wrap modulo 256,
    // so arguments should stay within 0 to 255.
    return PixelColor {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), std::uint8_t(a)};
}

// A library with one palette of four distinct colours. Just the first and last have names and just
// the first is flagged custom, so a test can see whether both travel with their colour.
struct EditorFixture {
    Library lib;
    PixelColor A = rgb(255, 0, 0), B = rgb(0, 255, 0), C = rgb(0, 0, 255), D = rgb(255, 255, 0);
    Uuid id;
    EditorFixture()
    {
        Palette p("Four", {A, B, C, D});
        // Names are keyed by colour index, so any reordering has to rekey them.
        p.colorNames = {{0, "a"}, {3, "d"}};
        p.isCustomColor = {true, false, false, false};
        lib->addPalette(p);
        id = p.id;
    }
    // Reads through a new editor each time, so the result is what the library holds and not state
    // kept by the editor under test.
    Palette palette() { return *PaletteEditor(*lib, id).palette(); }
};

// A colour is dropped before its target: A onto D gives B C A D. Dropping a colour onto itself, or
// dragging index 7 of a four-colour palette, is refused and leaves the order as it was.
TEST(PaletteEditorTest, MovesCarryNamesAndFlags)
{
    struct Case {
        int from, to;
        std::vector<int> order; // indices into A, B, C, D
        bool accepted;
    };
    for (const Case& c : {Case {0, 3, {1, 2, 0, 3}, true}, Case {3, 1, {0, 3, 1, 2}, true}, Case {2, 2, {0, 1, 2, 3}, false},
             Case {7, 1, {0, 1, 2, 3}, false}}) {
        EditorFixture f;
        const std::vector<PixelColor> original {f.A, f.B, f.C, f.D};
        PaletteEditor editor(*f.lib, f.id);
        editor.draggedColorIndex = c.from;
        EXPECT_EQ(editor.drop(c.to), c.accepted);
        const Palette p = f.palette();
        std::vector<PixelColor> expected;
        for (int i : c.order) expected.push_back(original[std::size_t(i)]);
        EXPECT_EQ(p.colors, expected) << c.from << " -> " << c.to;
        for (std::size_t i = 0; i < p.colors.size(); ++i) {
            const int was = c.order[i];
            // For an unnamed colour the expected label comes from a palette without names, looked
            // up at the colour's old index.
            EXPECT_EQ(PaletteEditor::cellLabel(p, int(i)), was == 0 ? "a" : was == 3 ? "d" : PaletteEditor::cellLabel(Palette("", original), was));
            EXPECT_EQ(p.isCustomColor[i], was == 0);
        }
        // An accepted move reports one structure change, a refused one none.
        EXPECT_EQ(f.lib.structureChanges, c.accepted ? 1 : 0);
        if (!c.accepted) {
            EXPECT_EQ(editor.draggedColorIndex, c.from); // a refused drop keeps the drag
        }
    }
}

TEST(PaletteEditorTest, ReverseAndSortsKeepNames)
{
    EditorFixture f;
    PaletteEditor editor(*f.lib, f.id);
    editor.reverse();
    Palette p = f.palette();
    EXPECT_EQ(p.colors, (std::vector<PixelColor> {f.D, f.C, f.B, f.A}));
    EXPECT_EQ(PaletteEditor::cellLabel(p, 3), "a");
    EXPECT_EQ(PaletteEditor::cellLabel(p, 0), "d");
    // An unnamed colour is labelled with its hex value.
    EXPECT_EQ(PaletteEditor::cellLabel(p, 1), "#0000FF");
    EXPECT_EQ(p.isCustomColor, (std::vector<bool> {false, false, false, true}));

    // Hue: chromatic colours first, then greys from dark to light.
    Palette mixed("Mixed", {rgb(200, 200, 200), rgb(255, 0, 0), rgb(0, 0, 0), rgb(100, 100, 102), rgb(0, 0, 255)});
    f.lib->addPalette(mixed);
    PaletteEditor hue(*f.lib, mixed.id);
    hue.sortByHue();
    // Red (0 degrees) comes before blue (240). The colour 100, 100, 102 is slightly blue but
    // counts as a grey, so it lands between black and 200.
    EXPECT_EQ(hue.palette()->colors,
        (std::vector<PixelColor> {rgb(255, 0, 0), rgb(0, 0, 255), rgb(0, 0, 0), rgb(100, 100, 102), rgb(200, 200, 200)}));
    // The order from before the sort is kept in originalColors.
    EXPECT_EQ(hue.palette()->originalColors, mixed.colors);
}

// A blank is a fully transparent black entry, and its menu offers "Remove Blank" besides the
// "Delete" that an ordinary colour gets.
TEST(PaletteEditorTest, EmptyPaletteAddsBlanksAndOffersRemoveBlank)
{
    Library lib;
    const Uuid id = lib.user("Empty", {}).id;
    PaletteEditor editor(*lib, id);
    EXPECT_EQ(colorCountText(editor.palette()->colors.size()), "0 colors");
    editor.addBlank();
    editor.addBlank();
    EXPECT_EQ(editor.palette()->colors, (std::vector<PixelColor> {{0, 0, 0, 0}, {0, 0, 0, 0}}));
    const auto menu = PaletteEditor::cellMenu({0, 0, 0, 0});
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].title, "Remove Blank");
    EXPECT_EQ(menu[1].title, "Delete");
    EXPECT_TRUE(menu[1].destructive);
    EXPECT_EQ(PaletteEditor::cellMenu(rgb(1, 2, 3)).size(), 1u);
    editor.deleteColor(0);
    EXPECT_EQ(editor.palette()->colors.size(), 1u);
    // This one comes from the delete; adding blanks reports no structure change.
    EXPECT_EQ(lib.structureChanges, 1);
}

// The third constructor argument locks the palette. The delete is then ignored, but the structure
// change is still reported.
TEST(PaletteEditorTest, LockedPaletteDeletesNothingButStillTells)
{
    Library lib;
    Palette locked("Locked", {grey(1), grey(2)}, true);
    lib->addPalette(locked);
    PaletteEditor editor(*lib, locked.id);
    editor.deleteColor(0);
    EXPECT_EQ(editor.palette()->colors.size(), 2u);
    EXPECT_EQ(lib.structureChanges, 1);
}

// The file keeps its name whatever the palette is called, even with an empty name or one a
// built-in already uses. Reopening the library shows that the new name reached the disk and that
// the id survived.
TEST(PaletteEditorTest, RenameRewritesTheSameFileAlsoToABuiltInName)
{
    for (const std::string& newName : {std::string("Renamed"), Palette::builtInPalettes()[1].name, std::string()}) {
        Library lib;
        const Uuid id = lib.user("Mine", {grey(5)}).id;
        const auto before = fileNames(lib.folder);
        PaletteEditor(*lib, id).rename(newName);
        EXPECT_EQ(fileNames(lib.folder), before) << "one file for the palette, renamed to " << newName;
        lib.open();
        const auto found = PaletteEditor(*lib, id).palette();
        ASSERT_TRUE(found) << newName;
        EXPECT_EQ(found->name, newName);
    }
}

// The editor finds its palette by id at each call, so reordering does not redirect its edits, and
// once the id is gone every edit does nothing.
TEST(PaletteEditorTest, GonePaletteShowsAndEditsNothing)
{
    Library lib;
    const Uuid id = lib.user("Temp", {grey(1)}).id;
    lib.user("Other", {grey(2)});
    PaletteEditor editor(*lib, id);
    // The list changes under the editor: it still edits its own palette.
    reorderPalettes(*lib, lib.active().id, id);
    editor.addBlank();
    // The blank went to the edited palette, now two colours long, and not to the active one, which
    // still has one.
    EXPECT_EQ(editor.palette()->colors.size(), 2u);
    EXPECT_EQ(lib.active().colors.size(), 1u);
    std::vector<Palette> list = lib->palettes();
    std::erase_if(list, [&id](const Palette& p) { return p.id == id; });
    lib->replacePalettes(list, 0);
    EXPECT_FALSE(editor.palette());
    const auto snapshot = lib->palettes();
    editor.addBlank();
    editor.deleteColor(0);
    editor.rename("x");
    EXPECT_EQ(lib->palettes(), snapshot);
    // Unlike a delete on a locked palette, a delete on a missing one reports nothing.
    EXPECT_EQ(lib.structureChanges, 0);
}

} // namespace
} // namespace ferno
