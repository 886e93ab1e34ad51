/*
 * Checks the gradient browser from listing to saving, with a real gradient library and palette
 * library on temporary storage. Sections are built from both libraries for a search text, a tab
 * and a colour context; dynamic presets are resolved to actual colours before they are compared
 * with the tool's stops. Saving first depends on the active palette, which decides whether to ask
 * for a name at once or to unlock or copy the palette before that. The gradient then goes into the
 * library and, if a palette is active, into that palette as an undoable step. The last test drives
 * the short "saved" notice with a manual clock.
 */
#include "libraries/browse/GradientBrowser.h"

#include "../PaletteManagerFixture.h"
#include "BrowserTestSupport.h"
#include "base/ManualScheduler.h"
#include "libraries/GradientManager.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using namespace librarytest;


// Keeps the order of the rows, so comparing the result checks sorting as well as content.
std::vector<std::string> rowNames(const GradientBrowserSection& s)
{
    std::vector<std::string> out;
    for (const auto& r : s.rows) out.push_back(r.preset.name);
    return out;
}

std::vector<std::string> titles(const std::vector<GradientBrowserSection>& sections)
{
    std::vector<std::string> out;
    for (const auto& s : sections) out.push_back(s.title);
    return out;
}

// Returns a reference into the given list, which must therefore outlive its use; a title not found
// gives the static "none" section with no rows.
const GradientBrowserSection& find(const std::vector<GradientBrowserSection>& sections, std::string_view title)
{
    for (const auto& s : sections)
        if (s.title == title) return s;
    static const GradientBrowserSection none {"none", {}, {}};
    return none;
}

// The library's own gradients, without the built-ins.
std::vector<std::string> userGradients(const GradientManager& m)
{
    std::vector<std::string> out;
    // The lock is what tells a built-in from a user gradient here, so an unlocked preset added by
    // a test is counted and a locked one would not be.
    for (const auto& g : m.gradients())
        if (!g.isLocked) out.push_back(g.name);
    return out;
}

// The palette fixture comes first because the gradient library keeps its files below that
// fixture's temporary folder. The browser comes after both libraries, since it is given the one
// and a pointer to the other.
struct GradientBrowserFixture : ::testing::Test {
    Library palettes;
    InMemoryDefaultsStore defaults;
    GradientManager library {palettes.temp / "Gradients", &defaults};
    GradientBrowser browser {library, &*palettes};
    GradientColorContext context;

    // An editable user palette, active, holding the gradients.
    void paletteWith(std::string name, std::vector<GradientPreset> list)
    {
        Palette p(std::move(name), greys(4));
        p.gradients = std::move(list);
        // Adding also makes the palette active, which the tests rely on when they ask for sections
        // right afterwards.
        palettes->addPalette(p);
    }
    // Points past the end of the list, whatever its length, so that no palette is active.
    void noActivePalette() { palettes->activePaletteIndex.set(int(palettes->palettes().size()) + 5); }
    std::function<std::vector<PixelColor>()> stops(std::vector<PixelColor> colors)
    {
        // Captured by value: the browser calls this only once the name is confirmed, so it must
        // not refer to the parameter.
        return [colors] { return colors; };
    }
};

TEST_F(GradientBrowserFixture, BrowseSortsPaletteGradientsByCodePointAndSearchesBothLists)
{
    // Added out of order so that sorting shows. The last two names look the same but are encoded
    // differently, one with a ready-made first letter and one with "e" plus a combining accent.
    // Compared by raw code points the second would come first, as "e" sorts below the accented
    // letter; the expected order holds only if both count as equal and the sort is stable.
    paletteWith("Sunset", {gradientPreset("beta", greys(2)), gradientPreset("Alpha", greys(3)), gradientPreset("alpha", greys(2)),
                              gradientPreset("Zebra", greys(2)), gradientPreset("\u00E9t\u00E9", greys(2)),
                              gradientPreset("e\u0301t\u00E9", greys(3))});
    library.addGradient(gradientPreset("Sunset", greys(2)));
    library.addGradient(gradientPreset("SUNRISE", greys(2)));
    library.addGradient(gradientPreset("Midnight Sun", greys(2)));

    auto sections = browser.sections("", 0, context);
    ASSERT_EQ(titles(sections), (std::vector<std::string> {"Palette Gradients (Sunset)", "Global"}));
    // Upper case first; canonically equal names side by side in palette order.
    EXPECT_EQ(rowNames(sections[0]), (std::vector<std::string> {"Alpha", "Zebra", "alpha", "beta", "\u00E9t\u00E9",
                                         "e\u0301t\u00E9"}));
    for (const auto& r : sections[0].rows) EXPECT_TRUE(r.isPaletteGradient);
    for (const auto& r : sections[1].rows) EXPECT_FALSE(r.isPaletteGradient);
    // The palette itself keeps its order.
    EXPECT_EQ(palettes->activePalette()->gradients[0].name, "beta");

    const std::vector<std::pair<std::string, std::vector<std::string>>> searches {
        {"sun", {"Sunset", "SUNRISE", "Midnight Sun"}},
        {" sun", {"Midnight Sun"}},
        {"SUN", {"Sunset", "SUNRISE", "Midnight Sun"}},
    };
    for (const auto& [query, global] : searches) {
        sections = browser.sections(query, 0, context);
        EXPECT_EQ(rowNames(find(sections, "Global")), global) << query;
        // No palette gradient matches: the header without the name, and the message.
        ASSERT_EQ(sections[0].title, "Palette Gradients") << query;
        EXPECT_TRUE(sections[0].rows.empty());
        EXPECT_EQ(sections[0].emptyMessage, "No gradients in active palette.");
    }
    EXPECT_EQ(rowNames(browser.sections("alp", 0, context)[0]), (std::vector<std::string> {"Alpha", "alpha"}));

    noActivePalette();
    sections = browser.sections("", 0, context);
    EXPECT_EQ(sections[0].title, "Palette Gradients");
    EXPECT_EQ(sections[0].emptyMessage, "No gradients in active palette.");
    // The palette library is optional: with a null pointer the palette section is still listed,
    // under its plain title.
    GradientBrowser withoutPalettes(library, nullptr);
    EXPECT_EQ(withoutPalettes.sections("", 0, context)[0].title, "Palette Gradients");
}

TEST_F(GradientBrowserFixture, RowsResolveDynamicPresetsAndHighlightEveryEqualOne)
{
    const PixelColor red {255, 0, 0, 255}, blue {0, 0, 255, 255};
    library.addGradient(gradientPreset("One", {red, blue}));
    library.addGradient(gradientPreset("Two", {red, blue}));
    library.addGradient(gradientPreset("Three", {blue, red}));
    // The stored grey is a decoy: a dynamic preset must show the colours of the context, not those
    // it was saved with.
    GradientPreset fgBg = gradientPreset("Fore to Back", {grey(9)});
    fgBg.dynamicType = DynamicGradientType::fgToBg;
    library.addGradient(fgBg);
    GradientPreset lowHigh = gradientPreset("Low to High", {});
    lowHigh.dynamicType = DynamicGradientType::lowestToHighest;
    library.addGradient(lowHigh);
    // Becomes the active palette, which the lowest-to-highest preset takes its colours from.
    Palette twenty("Twenty", greys(20));
    palettes->addPalette(twenty);
    palettes->indexPaintingEnabled.set(true);

    context.foreground = red;
    context.background = blue;
    context.toolStops = {red, blue};
    const auto sections = browser.sections("", 0, context);
    std::map<std::string, GradientBrowserRow> rows;
    // The rows are copied into the map by name, so names must be unique among those looked up.
    for (const auto& r : find(sections, "Global").rows) rows[r.preset.name] = r;
    EXPECT_TRUE(rows["One"].isSelected);
    EXPECT_TRUE(rows["Two"].isSelected);
    EXPECT_FALSE(rows["Three"].isSelected);
    // The dynamic one: two stops from the current colours, so it is chosen too.
    EXPECT_EQ(rows["Fore to Back"].colors, (std::vector<PixelColor> {red, blue}));
    EXPECT_TRUE(rows["Fore to Back"].isSelected);
    // Twenty palette colours sample to sixteen.
    EXPECT_EQ(rows["Low to High"].colors.size(), 16u);
    EXPECT_EQ(rows["Low to High"].colors.front(), grey(0));
    EXPECT_EQ(rows["Low to High"].colors.back(), grey(19));

    // An alpha-only difference is another stop.
    context.toolStops = {red, PixelColor {0, 0, 255, 254}};
    const auto again = browser.sections("", 0, context);
    for (const auto& r : find(again, "Global").rows) EXPECT_FALSE(r.isSelected) << r.preset.name;
}

TEST_F(GradientBrowserFixture, LibraryTabFavoritesRecentAndTheRest)
{
    const GradientPreset warm = gradientPreset("Warm", greys(2));
    const GradientPreset cool = gradientPreset("Cool", greys(3));
    const GradientPreset dusk = gradientPreset("Dusk", greys(4));
    const GradientPreset own = gradientPreset("Palette Own", greys(5));
    for (const auto& g : {warm, cool, dusk}) library.addGradient(g);
    // This gradient exists only in the palette, not in the library; favourites and recents find it
    // by the id that the palette's copy keeps.
    paletteWith("Mine", {own});
    const auto builtIns = GradientPreset::builtInGradients();
    // A favourite is not listed again under "Gradients", so only the gradients added above can
    // turn up there.
    for (const auto& g : builtIns) library.toggleFavorite(g.id); // out of the way of "Gradients"
    library.toggleFavorite(warm.id);
    library.toggleFavorite(own.id);
    library.addToRecents(warm);
    library.addToRecents(cool);
    library.addToRecents(own);

    auto sections = browser.sections("", 1, context);
    ASSERT_EQ(titles(sections), (std::vector<std::string> {"Favorites", "Recent", "Gradients"}));
    std::vector<std::string> favorites;
    for (const auto& g : builtIns) favorites.push_back(g.name);
    favorites.push_back("Warm");
    favorites.push_back("Palette Own"); // the palette's favourites after the library's
    EXPECT_EQ(rowNames(sections[0]), favorites);
    EXPECT_TRUE(sections[0].rows.back().isPaletteGradient);
    // Newest first, with library and palette gradients mixed; the flag on each row tells which
    // list it came from.
    EXPECT_EQ(rowNames(sections[1]), (std::vector<std::string> {"Palette Own", "Cool", "Warm"}));
    EXPECT_TRUE(sections[1].rows.front().isPaletteGradient);
    EXPECT_FALSE(sections[1].rows.back().isPaletteGradient);
    // Warm is a favourite and Cool is recent, so Dusk is the only one left for this section.
    EXPECT_EQ(rowNames(sections[2]), (std::vector<std::string> {"Dusk"}));

    // The search narrows "Favorites" and "Gradients", never "Recent".
    sections = browser.sections("arm", 1, context);
    // Dusk does not contain "arm", so "Gradients" is dropped with its header; a section of this
    // tab that is left empty is not listed.
    EXPECT_EQ(titles(sections), (std::vector<std::string> {"Favorites", "Recent"}));
    EXPECT_EQ(rowNames(sections[0]), (std::vector<std::string> {"Warm"}));
    EXPECT_EQ(rowNames(sections[1]).size(), 3u);
    sections = browser.sections("dus", 1, context);
    EXPECT_EQ(titles(sections), (std::vector<std::string> {"Recent", "Gradients"}));

    // Any other stored tab is the library; an empty library tab lists nothing.
    EXPECT_EQ(titles(browser.sections("", 5, context)), titles(browser.sections("", 1, context)));
    GradientManager empty;
    // A new manager starts with the built-ins, so they are removed to get a truly empty library.
    empty.gradients.set({});
    EXPECT_TRUE(GradientBrowser(empty, nullptr).sections("", 1, context).empty());
}

TEST_F(GradientBrowserFixture, ApplyGoesToTheCallbackOrTheToolAndKeepsOneRecent)
{
    const GradientPreset g = gradientPreset("Warm", greys(3));
    library.addGradient(g);
    std::vector<std::vector<PixelColor>> toCallback, toTool;
    const auto callback = [&](const std::vector<PixelColor>& c) { toCallback.push_back(c); };
    const auto tool = [&](const std::vector<PixelColor>& c) { toTool.push_back(c); };

    browser.applyGradient(g, greys(3), callback, tool);
    EXPECT_EQ(toCallback.size(), 1u);
    EXPECT_TRUE(toTool.empty());
    // Without a callback the colours go to the tool; with one, as above, the tool is left
    // untouched.
    browser.applyGradient(g, greys(3), nullptr, tool);
    EXPECT_EQ(toTool.size(), 1u);
    // Applied twice, listed once: using a gradient again does not add a second recent entry.
    ASSERT_EQ(library.recentGradients().size(), 1u);
    EXPECT_EQ(library.recentGradients()[0].id, g.id);
}

TEST_F(GradientBrowserFixture, SaveRoutesByPaletteKind)
{
    const auto builtIn = palettes->palettes()[0];
    palettes->selectPalette(0);
    EXPECT_EQ(browser.activePaletteKind(), ActivePaletteKind::predefined);
    EXPECT_EQ(browser.saveRoute(), GradientSaveRoute::predefinedPrompt);

    Palette doc(PaletteManager::documentPaletteName, {grey(1), grey(2)}, true);
    doc.id = PaletteManager::documentPaletteID;
    // Inserted at index 0, ahead of the built-in palette tested above, so selecting 0 now means
    // the document's palette.
    palettes->insertPalette(doc, 0);
    palettes->setDocumentPalette(doc);
    palettes->selectPalette(0);
    EXPECT_EQ(browser.activePaletteKind(), ActivePaletteKind::documentPalette);
    // The document's palette is a kind of its own but takes the same route as a built-in: it must
    // be copied before a gradient can be saved into it.
    EXPECT_EQ(browser.saveRoute(), GradientSaveRoute::predefinedPrompt);

    palettes.user("Mine", greys(2));
    EXPECT_EQ(browser.saveRoute(), GradientSaveRoute::nameDialog);
    // Locking the same palette changes the route from the name dialog to the unlock prompt.
    palettes->toggleLock(palettes->activePaletteIndex());
    EXPECT_EQ(browser.activePaletteKind(), ActivePaletteKind::lockedUser);
    EXPECT_EQ(browser.saveRoute(), GradientSaveRoute::lockedPrompt);

    noActivePalette();
    // With no palette there is nothing to unlock or copy, so the name is asked for directly.
    EXPECT_EQ(browser.saveRoute(), GradientSaveRoute::nameDialog);
}

TEST_F(GradientBrowserFixture, SavingIntoTheLibraryAndTheEditablePalette)
{
    ScriptedPrompt prompt;
    // No palette: the library only, the stops as they are when confirmed.
    noActivePalette();
    std::vector<PixelColor> now = greys(2);
    prompt.answers = {std::string("")};
    // Changes the stops from two greys to three while the dialog is open. The saved preset has
    // three, so the stops are read after the answer, not when the dialog opens.
    prompt.whileOpen = [&] { now = greys(3); };
    EXPECT_TRUE(browser.promptAndSaveGradient(prompt, [&] { return now; }));
    // Cleared so that the later prompts in this test do not change the stops again.
    prompt.whileOpen = nullptr;
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].message, "Save Gradient");
    EXPECT_EQ(prompt.asked[0].informativeText, "Enter a name for this gradient preset:");
    EXPECT_EQ(prompt.asked[0].initialText, "New Gradient");
    EXPECT_EQ(prompt.asked[0].confirmLabel, "Save");
    EXPECT_EQ(userGradients(library), (std::vector<std::string> {"Untitled"}));
    // A copy, because its id is compared again after another gradient has joined the library.
    const GradientPreset saved = library.gradients().back();
    EXPECT_EQ(saved.colors, greys(3));
    EXPECT_FALSE(saved.dynamicType);
    EXPECT_TRUE(std::filesystem::exists(palettes.temp / "Gradients" / (saved.id.toString() + ".json")));

    // Cancelled: nothing.
    prompt.answers = {std::nullopt};
    EXPECT_FALSE(browser.promptAndSaveGradient(prompt, stops(greys(2))));
    EXPECT_EQ(userGradients(library).size(), 1u);

    // An editable palette: both, with one id; spaces are kept.
    palettes.user("Mine", greys(2));
    // Drops the step or steps recorded while setting up the palette, so the list below holds only
    // what saving and deleting record.
    palettes.history.clear();
    prompt.answers = {std::string("  Dawn ")};
    EXPECT_TRUE(browser.promptAndSaveGradient(prompt, stops(greys(4))));
    ASSERT_EQ(palettes.active().gradients.size(), 1u);
    EXPECT_EQ(palettes.active().gradients[0].name, "  Dawn ");
    EXPECT_EQ(palettes.active().gradients[0].id, library.gradients().back().id);
    EXPECT_NE(palettes.active().gradients[0].id, saved.id);
    // One step for the two additions: only the change to the palette is undoable, the library's is
    // not recorded.
    EXPECT_EQ(palettes.steps(), std::vector<std::string> {"Add Gradient"});

    // Deleting under "Palette Gradients" touches only the palette (one
    // step); under "Global" only the library.
    const GradientPreset dawn = library.gradients().back();
    // The flag says which list the row was under. It is needed because both copies share one id,
    // so the id alone could not tell them apart.
    browser.deleteGradient(dawn, true);
    EXPECT_TRUE(palettes.active().gradients.empty());
    EXPECT_EQ(library.gradients().back().id, dawn.id);
    EXPECT_EQ(palettes.steps(), (std::vector<std::string> {"Add Gradient", "Remove Gradient"}));
    browser.deleteGradient(dawn, false);
    EXPECT_EQ(userGradients(library), (std::vector<std::string> {"Untitled"}));
    // A locked preset stays.
    const GradientPreset builtIn = library.gradients().front();
    browser.deleteGradient(builtIn, false);
    EXPECT_EQ(library.gradients().front().id, builtIn.id);
}

TEST_F(GradientBrowserFixture, PromptsUnlockOrCopyTheActivePaletteFirst)
{
    ScriptedPrompt prompt;
    // A built-in palette: "Create Custom" makes "<name> (Custom)" active and saves into it.
    palettes->selectPalette(0);
    const std::string builtInName = palettes.active().name;
    prompt.answers = {std::string("Glow")};
    // The scripted answer names the gradient, not the new palette, whose name is derived from the
    // palette it copies.
    EXPECT_TRUE(browser.createCustomPaletteAndSave(prompt, stops(greys(2))));
    EXPECT_EQ(palettes.active().name, builtInName + " (Custom)");
    ASSERT_EQ(palettes.active().gradients.size(), 1u);
    EXPECT_EQ(palettes.active().gradients[0].name, "Glow");

    // "Artwork Colors" likewise; the copy stays when the dialog is cancelled.
    Palette doc(PaletteManager::documentPaletteName, {grey(1), grey(2)}, true);
    doc.id = PaletteManager::documentPaletteID;
    palettes->insertPalette(doc, 0);
    palettes->setDocumentPalette(doc);
    palettes->selectPalette(0);
    prompt.answers = {std::nullopt};
    // The copy is made before the name is asked for, so cancelling returns false and saves no
    // gradient, but the new palette is already there and active.
    EXPECT_FALSE(browser.createCustomPaletteAndSave(prompt, stops(greys(2))));
    EXPECT_EQ(palettes.active().name, "Artwork Colors (Custom)");
    EXPECT_TRUE(palettes.active().gradients.empty());

    // A locked user palette: "Unlock" records "Unlock Palette", then the dialog.
    palettes.user("Mine", greys(2));
    palettes->toggleLock(palettes->activePaletteIndex());
    // Cleared after locking, so that the lock itself is not among the steps compared below.
    palettes.history.clear();
    prompt.answers = {std::string("Ember")};
    EXPECT_TRUE(browser.unlockPaletteAndSave(prompt, stops(greys(3))));
    EXPECT_FALSE(palettes.active().isLocked);
    // Unlocking and adding are separate steps, so undoing once takes back the gradient and leaves
    // the palette unlocked.
    EXPECT_EQ(palettes.steps(), (std::vector<std::string> {"Unlock Palette", "Add Gradient"}));
    EXPECT_EQ(palettes.active().gradients.back().name, "Ember");
}

TEST(SavedFlashTest, ShowsForTwoSecondsAndNeverFiresAfterItsBrowserClosed)
{
    ManualScheduler clock;
    // Lives outside the block below, so it can still be read, and counted up by a stray callback,
    // after the flash is destroyed.
    int changes = 0;
    {
        SavedFlash flash(clock);
        flash.onChanged = [&] { ++changes; };
        flash.show();
        EXPECT_TRUE(flash.isShown());
        clock.advance(1.0);
        // Shown at 0 and again at 1.0, the notice is still up at 1.999 and gone at 2.001. The
        // second call neither restarts the two seconds nor reports a change, so there are two
        // changes in all: shown and hidden.
        flash.show(); // a second save: the first reset still ends it
        clock.advance(0.999);
        EXPECT_TRUE(flash.isShown());
        clock.advance(0.002);
        EXPECT_FALSE(flash.isShown());
        EXPECT_EQ(changes, 2);
        // Runs past 3.0, where a reset scheduled by the second call would have fired.
        clock.advance(5);
        EXPECT_EQ(changes, 2);
        // Leaves a reset waiting on purpose as the block ends; this is the third change.
        flash.show();
        EXPECT_EQ(clock.pendingCount(), 1u);
    }
    // Closed with a reset pending: it is gone, and nothing runs.
    EXPECT_EQ(clock.pendingCount(), 0u);
    clock.advance(5);
    EXPECT_EQ(changes, 3);
}

} // namespace
} // namespace ferno
