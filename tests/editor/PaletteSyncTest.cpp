// Keeping the artwork's palette, the window's palette library and the tool
// colours in step.

#include "EditorTestSupport.h"

#include "history/HistoryManager.h"

#include "model/ColorModeConverter.h"
#include "panels/palette/PaletteGridModel.h"

#include <gtest/gtest.h>

using namespace ferno;
using namespace ferno::editortest;

namespace {

constexpr PixelColor red {255, 0, 0, 255};
constexpr PixelColor green {0, 255, 0, 255};
constexpr PixelColor blue {0, 0, 255, 255};

// A 4 x 1 artwork whose first pixels hold the colours.
Artwork artworkWith(std::vector<PixelColor> colors)
{
    Artwork artwork = Artwork::make(4, 1);
    for (std::size_t x = 0; x < colors.size(); ++x) artwork.setPixel(0, int(x), 0, colors[x]);
    return artwork;
}

Artwork withPalette(Artwork artwork, Palette palette)
{
    artwork.palettes = {std::move(palette)};
    artwork.activePaletteIndex = 0;
    return artwork;
}

std::vector<Uuid> ids(const PaletteLibrary& library)
{
    std::vector<Uuid> result;
    for (const Palette& p : library.palettes()) result.push_back(p.id);
    return result;
}

// One step swaps the palette for its copy in the library and the artwork:
// undo brings the original back in both, redo the copy.
void expectOneStepSwapsInTheCopy(EditorFixture& f, const Palette& original, const Palette& copy)
{
    HistoryManager& history = f.state->historyManager();
    EXPECT_EQ(f.artwork().palettes, std::vector<Palette> {copy});
    history.undo();
    EXPECT_EQ(f.palettes.activePalette(), original);
    EXPECT_EQ(f.artwork().palettes, std::vector<Palette> {original});
    EXPECT_EQ(history.entryCount(), 1);
    EXPECT_TRUE(history.canRedo());

    history.redo();
    EXPECT_EQ(f.palettes.activePalette(), copy);
    EXPECT_EQ(f.artwork().palettes, std::vector<Palette> {copy});
    EXPECT_EQ(history.entryCount(), 1);
}

} // namespace

TEST(PaletteSync, ArtworkColorsGoToTheFrontOnceAndAreSelectedWhereTheyAre)
{
    EditorFixture f;
    f.palettes.addPalette(Palette("Mine", {blue}));
    f.palettes.addPalette(Palette("Other", {green}));
    f.load(artworkWith({red, green, red}));
    f.react().runSetup();

    ASSERT_EQ(f.palettes.palettes().size(), 3u);
    const Palette& generated = f.palettes.palettes()[0];
    EXPECT_EQ(generated.id, PaletteLibrary::documentPaletteID);
    EXPECT_EQ(generated.name, "Artwork Colors");
    EXPECT_EQ(generated.colors, (std::vector<PixelColor> {red, green}));
    EXPECT_EQ(f.palettes.activeIndex(), 0);
    // The generated palette never becomes the artwork's, and showing is no edit.
    EXPECT_TRUE(f.artwork().palettes.empty());
    EXPECT_FALSE(f.state->isDirty());

    // Later runs find it where it is, also after it moved and another
    // palette was chosen (with nobody reacting to the choice).
    f.reactions.reset();
    f.palettes.insertPalette(Palette("Imported", {blue}), 0);
    f.palettes.selectPalette(2);
    const auto before = ids(f.palettes);
    PaletteSync(*f.state, f.tools, f.palettes).syncDocumentPalette();
    EXPECT_EQ(ids(f.palettes), before);
    EXPECT_EQ(f.palettes.activeIndex(), 1);
    EXPECT_TRUE(f.artwork().palettes.empty());
}

TEST(PaletteSync, ABlankArtworkWithoutPalettesSelectsNothing)
{
    EditorFixture f;
    f.palettes.addPalette(Palette("Mine", {blue}));
    f.load(Artwork::make(4, 4));
    f.react().runSetup();
    EXPECT_EQ(f.palettes.palettes().size(), 1u);
    EXPECT_EQ(f.palettes.activeIndex(), 0);
}

TEST(PaletteSync, TheArtworksPaletteIsSelectedOrAddedWithoutDirtying)
{
    const Palette known("Known", {red, green});
    for (const bool inLibrary : {true, false}) {
        SCOPED_TRACE(inLibrary ? "in the library" : "not in the library");
        EditorFixture f;
        f.palettes.addPalette(Palette("First", {blue}));
        if (inLibrary) f.palettes.addPalette(known);
        f.palettes.addPalette(Palette("Last", {blue}));
        f.load(withPalette(artworkWith({red}), known));
        f.react().runSetup();

        const auto& list = f.palettes.palettes();
        ASSERT_TRUE(f.palettes.activeIndex());
        EXPECT_EQ(list[std::size_t(*f.palettes.activeIndex())], known);
        EXPECT_EQ(list.size(), 3u);
        EXPECT_EQ(*f.palettes.activeIndex(), inLibrary ? 1 : 2);
        EXPECT_EQ(f.artwork().palettes, std::vector<Palette> {known});
        EXPECT_FALSE(f.state->isDirty());
    }
}

TEST(PaletteSync, ChoosingAPaletteWritesItIntoTheArtworkButNeverArtworkColors)
{
    EditorFixture f;
    const Palette own("Own", {red});
    const Palette chosen("Chosen", {green, blue});
    f.palettes.addPalette(chosen);
    f.load(withPalette(artworkWith({red}), own));
    f.react().runSetup();
    f.palettes.setArtworkColorsPalette({red});
    f.palettes.insertPalette(*f.palettes.documentPalette(), 0);
    f.env.scheduler.runPending();
    ASSERT_FALSE(f.state->isDirty());

    f.palettes.selectPalette(0); // Artwork Colors
    EXPECT_EQ(f.artwork().palettes, std::vector<Palette> {own});
    EXPECT_FALSE(f.state->isDirty());

    f.palettes.selectPalette(1); // Chosen: replaces the active palette
    EXPECT_EQ(f.artwork().palettes, std::vector<Palette> {chosen});
    EXPECT_EQ(f.artwork().activePaletteIndex, 0);
    EXPECT_TRUE(f.state->isDirty());
    // The synchronisation the write set off found it selected already.
    EXPECT_EQ(f.palettes.activeIndex(), 1);
    EXPECT_EQ(f.palettes.palettes().size(), 3u);

    // One step takes the choice back, and brings it again.
    HistoryManager& history = f.state->historyManager();
    EXPECT_EQ(history.entryCount(), 1);
    history.undo();
    EXPECT_EQ(f.artwork().palettes, std::vector<Palette> {own});
    history.redo();
    EXPECT_EQ(f.artwork().palettes, std::vector<Palette> {chosen});
    EXPECT_EQ(history.entryCount(), 1);
}

// Memory runs out as the history stores the choice's step: the document
// goes back to its own palette, with no step, before the failure goes on.
TEST(PaletteSync, AChoiceWhoseStepCannotBeStoredIsTakenBack)
{
    EditorFixture f;
    const Palette own("Own", {red});
    const Palette chosen("Chosen", {green, blue});
    f.palettes.addPalette(chosen);
    f.load(withPalette(artworkWith({red}), own));
    f.react().runSetup();
    f.env.scheduler.runPending();
    HistoryManager& history = f.state->historyManager();
    const std::int64_t steps = history.entryCount();
    const auto at = std::ranges::find(f.palettes.palettes(), chosen.id, &Palette::id) - f.palettes.palettes().begin();
    ASSERT_LT(std::size_t(at), f.palettes.palettes().size());

    history.setStepAdmission([](const Artwork&) -> bool { throw std::bad_alloc(); });
    EXPECT_THROW(f.palettes.selectPalette(int(at)), std::bad_alloc);
    EXPECT_EQ(f.artwork().palettes, std::vector<Palette> {own});
    EXPECT_EQ(history.entryCount(), steps);
}

TEST(PaletteSync, GrayscaleTurnsBothToolColoursGrey)
{
    EditorFixture f;
    f.load(artworkWith({red}));
    f.react().runSetup();
    f.tools.setForegroundColor({10, 20, 31, 128});
    f.tools.setBackgroundColor({200, 100, 1, 255});

    f.edit([](Artwork& a) { a.colorMode = ColorMode::grayscale; });
    EXPECT_EQ(f.tools.foregroundColor(), (PixelColor {20, 20, 20, 128})); // 61 / 3, remainder dropped
    EXPECT_EQ(f.tools.backgroundColor(), (PixelColor {100, 100, 100, 255}));

    // Back to RGBA changes no colour.
    f.tools.setForegroundColor({10, 20, 31, 128});
    f.edit([](Artwork& a) { a.colorMode = ColorMode::rgba; });
    EXPECT_EQ(f.tools.foregroundColor(), (PixelColor {10, 20, 31, 128}));
}

TEST(PaletteSync, AnIndexedArtworkIsRepaintedFromItsChangedPalette)
{
    EditorFixture f;
    Artwork artwork = withPalette(artworkWith({red, green}), Palette("Indexed", {red, green}));
    ASSERT_TRUE(ColorModeConverter::convertToIndexed(artwork, artwork.palettes[0]));
    artwork.colorMode = ColorMode::indexed;
    f.load(std::move(artwork));
    f.palettes.addPalette(f.artwork().palettes[0]);
    f.react().runSetup();
    f.env.scheduler.runPending();
    EXPECT_FALSE(f.state->isDirty()); // cels already showing their palette stay untouched

    f.edit([](Artwork& a) { a.palettes[0].colors[0] = blue; });
    const Uuid layer = f.artwork().layers[0].id;
    EXPECT_EQ(f.artwork().pixel(layer, 0, 0), blue);
    EXPECT_EQ(f.artwork().pixel(layer, 1, 0), green);
}

// With a scheduler the cels are repainted a turn at a time after the sync
// returns; cels seen to show the palette are not looked at again.
TEST(PaletteSync, ALargeIndexedDocumentIsRepaintedInTurns)
{
    EditorFixture f;
    Artwork artwork = withPalette(artworkWith({red, green}), Palette("Indexed", {red, green}));
    for (int i = 0; i < 3; ++i) artwork.frames.push_back(artwork.frames[0]);
    for (Frame& frame : artwork.frames) frame.id = Uuid::random();
    // Four frames, each cel its own picture (a dot in another place).
    for (int i = 1; i < 4; ++i) {
        Trace& cel = artwork.frames[std::size_t(i)].traces.begin()->second;
        PixelBuffer own(4, 1);
        own.writePixel(i, 0, green);
        cel.image = own;
    }
    ASSERT_TRUE(ColorModeConverter::convertToIndexed(artwork, artwork.palettes[0]));
    artwork.colorMode = ColorMode::indexed;
    f.load(std::move(artwork));
    f.palettes.addPalette(f.artwork().palettes[0]);
    f.react().paletteSync().setScheduler(&f.env.scheduler);
    f.reactions->runSetup();
    f.env.scheduler.runPending();
    EXPECT_FALSE(f.state->isDirty());
    EXPECT_FALSE(f.reactions->paletteSync().isRecoloring());

    f.edit([](Artwork& a) { a.palettes[0].colors[1] = blue; });
    const Uuid layer = f.artwork().layers[0].id;
    const auto celPixel = [&](int frame, int x) {
        return f.artwork().frames[std::size_t(frame)].trace(layer)->image.pixelColor(x, 0);
    };
    // Nothing repainted while the edit's reaction ran.
    EXPECT_TRUE(f.reactions->paletteSync().isRecoloring());
    EXPECT_EQ(celPixel(0, 1), green);
    f.env.scheduler.runPending();
    EXPECT_FALSE(f.reactions->paletteSync().isRecoloring());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(celPixel(i, i == 0 ? 1 : i), blue) << i;

    // A sync with nothing new to look at starts no work.
    f.reactions->paletteSync().syncDocumentPalette();
    EXPECT_FALSE(f.reactions->paletteSync().isRecoloring());
}

TEST(PaletteSync, TheForegroundHighlightsItsFirstSwatch)
{
    EditorFixture f;
    f.palettes.addPalette(Palette("Twice", {blue, red, green, red}));
    f.load(artworkWith({red}));
    f.react();
    f.tools.setForegroundColor({9, 9, 9, 255}); // in no swatch
    int notices = 0;
    ScopedConnection counted(f.palettes.highlightedSwatchIndex.changed,
        f.palettes.highlightedSwatchIndex.changed.connect([&] { ++notices; }));

    const struct {
        PixelColor color;
        std::optional<int> highlighted;
        int notices;
    } steps[] = {
        {red, 1, 1}, {green, 2, 2}, {PixelColor {0, 255, 0, 254}, std::nullopt, 3}, // all four channels count
        {PixelColor {9, 9, 9, 255}, std::nullopt, 3}, // still none: nobody is told
    };
    for (const auto& step : steps) {
        f.tools.setForegroundColor(step.color);
        EXPECT_EQ(f.palettes.highlightedSwatchIndex(), step.highlighted);
        EXPECT_EQ(notices, step.notices);
    }
}

// Showing an artwork selects its palette in the library: no choice of the
// person's, so no step, no unsaved mark, and the artwork keeps its own copy
// even where the library holds an older one under the same id.
TEST(PaletteSync, ShowingTheArtworksPaletteRecordsNothingAndKeepsTheArtworksCopy)
{
    Palette older("Known", {red, green});
    Palette newer = older;
    newer.colors.push_back(blue);
    EditorFixture f;
    f.palettes.addPalette(Palette("First", {blue}));
    f.palettes.addPalette(older);
    f.palettes.selectPalette(0);
    f.load(withPalette(artworkWith({red}), newer));
    f.react().runSetup();
    f.env.scheduler.runPending();

    ASSERT_TRUE(f.palettes.activeIndex());
    EXPECT_EQ(*f.palettes.activeIndex(), 1);
    EXPECT_EQ(f.artwork().palettes, std::vector<Palette> {newer});
    EXPECT_EQ(f.state->historyManager().entryCount(), 0);
    EXPECT_FALSE(f.state->isDirty());
    // Another change of the library is no edit of that copy.
    f.palettes.insertPalette(Palette("Imported", {green}), 0);
    EXPECT_EQ(f.artwork().palettes, std::vector<Palette> {newer});
    EXPECT_EQ(f.state->historyManager().entryCount(), 0);

    // Undoing a choice shows the artwork's palette again the same way: the
    // undo is the step History shows, and its redo stays.
    f.palettes.selectPalette(1); // First
    HistoryManager& history = f.state->historyManager();
    ASSERT_EQ(history.entryCount(), 1);
    history.undo();
    EXPECT_EQ(f.artwork().palettes, std::vector<Palette> {newer});
    EXPECT_EQ(history.entryCount(), 1);
    EXPECT_EQ(history.currentIndex(), 0);
    EXPECT_TRUE(history.canRedo());
    history.redo();
    EXPECT_EQ(f.artwork().palettes.front().name, "First");
}

// An edit of a built-in palette works on its editable copy; making the copy
// belongs to the edit's one step, whose undo brings back the built-in as
// the library's and the artwork's palette.
TEST(PaletteSync, EditingABuiltInPaletteIsOneStepWithItsCopy)
{
    Palette builtIn = Palette::builtInPalettes().front();
    builtIn.isLocked = true;
    EditorFixture f;
    f.palettes.manager().historyManager = &f.state->historyManager();
    f.palettes.addPalette(builtIn);
    f.load(withPalette(artworkWith({red}), builtIn));
    f.react().runSetup();
    f.env.scheduler.runPending();
    HistoryManager& history = f.state->historyManager();
    ASSERT_EQ(history.entryCount(), 0);

    f.palettes.manager().addSwatch(blue);
    ASSERT_EQ(history.entryCount(), 1);
    EXPECT_EQ(history.entries()[0].actionName, "Add Swatch");
    const Palette copy = *f.palettes.activePalette();
    EXPECT_EQ(copy.name, builtIn.name + " (Custom)");
    EXPECT_EQ(copy.colors.back(), blue);
    expectOneStepSwapsInTheCopy(f, builtIn, copy);

    // An edit that changes nothing makes no copy.
    history.undo();
    const std::size_t listed = f.palettes.palettes().size();
    f.palettes.manager().selectedColorIndex.set(999);
    f.palettes.manager().removeSelectedSwatch();
    EXPECT_EQ(f.palettes.palettes().size(), listed);
    EXPECT_EQ(f.palettes.activePalette(), builtIn);
    EXPECT_EQ(history.currentIndex(), 0);
}

// A locked palette of the person's own is moved on its " (Copy)": the copy
// belongs to the move's one step, whose undo brings the locked palette back
// as the library's and the artwork's; a move that changes nothing copies
// nothing.
TEST(PaletteSync, MovingInALockedOwnPaletteIsOneStepWithItsCopy)
{
    const PixelColor empty = Palette::emptySlotColor;
    struct Drop {
        const char* name;
        std::set<int> selection;
        int source;
        int target;
        bool ontoAddCell;
        const char* step; // none: the drop changes nothing
    };
    const Drop drops[] = {
        {"a swatch onto another", {}, 0, 3, false, "Move Swatch"},
        {"a swatch into an empty slot", {}, 0, 2, false, "Fill Empty Slot"},
        {"a swatch onto the add cell", {}, 1, 0, true, "Move Swatch"},
        {"a selected block", {0, 1}, 0, 4, false, "Move Swatches"},
        {"a swatch onto its own place", {}, 0, 1, false, nullptr},
    };
    for (const Drop& drop : drops) {
        SCOPED_TRACE(drop.name);
        Palette mine("Mine", {red, green, empty, blue});
        mine.isLocked = true;
        EditorFixture f;
        PaletteManager& manager = f.palettes.manager();
        manager.historyManager = &f.state->historyManager();
        f.palettes.addPalette(mine);
        f.load(withPalette(artworkWith({red}), mine));
        f.react().runSetup();
        f.env.scheduler.runPending();
        HistoryManager& history = f.state->historyManager();
        ASSERT_EQ(history.entryCount(), 0);
        const std::size_t listed = f.palettes.palettes().size();

        PaletteGridBindings bindings;
        bindings.foreground = [] { return red; };
        bindings.background = [] { return blue; };
        bindings.setForeground = [](PixelColor) {};
        bindings.setBackground = [](PixelColor) {};
        bindings.colorMode = [] { return ColorMode::rgba; };
        PaletteGridModel grid(manager, bindings);
        manager.selectedIndices.set(drop.selection);
        grid.beginReorderDrag(drop.source);
        EXPECT_TRUE(drop.ontoAddCell ? grid.dropOnAddCell() : grid.dropOnSwatch(drop.target));

        if (!drop.step) {
            EXPECT_EQ(f.palettes.palettes().size(), listed);
            EXPECT_EQ(f.palettes.activePalette(), mine);
            EXPECT_EQ(history.entryCount(), 0);
            continue;
        }
        ASSERT_EQ(history.entryCount(), 1);
        EXPECT_EQ(history.entries()[0].actionName, drop.step);
        const Palette copy = *f.palettes.activePalette();
        EXPECT_EQ(copy.name, "Mine (Copy)");
        EXPECT_FALSE(copy.isLocked);
        EXPECT_NE(copy.colors, mine.colors);
        expectOneStepSwapsInTheCopy(f, mine, copy);
    }
}
