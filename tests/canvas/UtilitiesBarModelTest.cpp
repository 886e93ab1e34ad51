/*
 * Drives the model behind the utilities bar through its switches, its three menus and the custom
 * grid size popover, then reads the outcome back from the canvas view model, the settings and the
 * history. Menu tests find a row by its title and run its action, as a click would. Tile mode and
 * tile count changes become undo steps when the bar has a history, yet leave the document clean;
 * grid and ruler options record nothing. Each fixture owns its canvas and history, so steps and
 * refresh counts start fresh in each test.
 */
#include "canvas/UtilitiesBarModel.h"

#include "../editor/EditorTestSupport.h"

#include "history/HistoryManager.h"
#include "settings/InMemoryDefaultsStore.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

// A clean, loaded document with its history and a canvas view model.
struct BarFixture : editortest::EditorFixture {
    // Counts viewport callbacks; tests reset it to 0 after their setup so that later numbers cover
    // just the action under test.
    int refreshes = 0;
    UtilitiesBarModel bar {canvas, *env.settings, &state->historyManager()};

    BarFixture()
    {
        // Loading comes before the callback is attached, so it adds nothing to `refreshes`.
        load(Artwork::make(64, 32));
        canvas.onViewportChanged = [this] { ++refreshes; };
    }
    HistoryManager& history() { return state->historyManager(); }
    // `currentIndex` is the number of steps applied, so this names the step that the next undo
    // would revert, not the newest one recorded. It needs at least one applied step: at index 0
    // the lookup is out of range.
    std::string lastStep() { return history().entries().at(std::size_t(history().currentIndex() - 1)).actionName; }
    // Dirty marking runs on the scheduler's next turn.
    bool dirty()
    {
        env.scheduler.runPending();
        return state->isDirty();
    }
    // Returns a reference into `rows`, so the list must outlive its use. Captions and dividers are
    // skipped, and a missing title throws, which fails the test at once.
    const StyledMenuRow& row(const std::vector<StyledMenuRow>& rows, const std::string& title)
    {
        for (const StyledMenuRow& r : rows)
            if (r.title == title && r.kind == StyledMenuRow::Kind::item) return r;
        throw std::runtime_error("no row " + title);
    }
    // Taking the list by value keeps the row and its action alive while the action runs, even
    // though callers pass a temporary menu.
    void choose(std::vector<StyledMenuRow> rows, const std::string& title) { row(rows, title).action(); }
    // Titles come back in menu order, so one comparison covers the checked row of each group and
    // shows that nothing else is checked.
    std::vector<std::string> checked(const std::vector<StyledMenuRow>& rows)
    {
        std::vector<std::string> titles;
        for (const StyledMenuRow& r : rows)
            if (r.isChecked) titles.push_back(r.title);
        return titles;
    }
};

TEST(UtilitiesBarModelTest, ReadoutsAndHelpTexts)
{
    Artwork art = Artwork::make(64, 32);
    EXPECT_EQ(utilityText::size(UtilityFacts::of(art)), "64 x 32");
    EXPECT_EQ(utilityText::separator, "|");
    EXPECT_EQ(utilityText::colorMode(UtilityFacts::of(art).colorMode), "RGBA Color");
    EXPECT_EQ(utilityText::colorMode(ColorMode::indexed), "Indexed");
    EXPECT_EQ(utilityText::colorMode(ColorMode::grayscale), "Grayscale");

    BarFixture f;
    EXPECT_EQ(utilityText::rulersHelp, "Toggle Rulers");
    EXPECT_EQ(utilityText::tileHelp(f.canvas.tileMode()), "Tile Mode (Off)");
    EXPECT_EQ(utilityText::snapHelp(f.canvas.cursorSnapToGrid()), "Cursor Snap to Grid (Off)");
    EXPECT_EQ(utilityText::gridHelp(f.canvas.gridSize()), "Toggle Grid (1px)");
    f.bar.toggleTileMode();
    f.bar.toggleCursorSnap();
    f.canvas.setGridSize(8);
    EXPECT_EQ(utilityText::tileHelp(f.canvas.tileMode()), "Tile Mode (Both)");
    EXPECT_EQ(utilityText::snapHelp(f.canvas.cursorSnapToGrid()), "Cursor Snap to Grid (On)");
    EXPECT_EQ(utilityText::gridHelp(f.canvas.gridSize()), "Toggle Grid (8px)");
}

TEST(UtilitiesBarModelTest, SwitchesInvertTheirOptions)
{
    BarFixture f;
    f.bar.toggleRulers();
    f.bar.toggleGrid();
    f.bar.toggleCursorSnap();
    // Snap is switched once and stays on, while the rulers and grid are switched twice and end
    // hidden again.
    EXPECT_TRUE(f.canvas.showRulers() && f.canvas.showGrid() && f.canvas.cursorSnapToGrid());
    f.bar.toggleRulers();
    f.bar.toggleGrid();
    EXPECT_FALSE(f.canvas.showRulers() || f.canvas.showGrid());
    // None of them is an undo step.
    EXPECT_EQ(f.history().entries().size(), 0u);
}

TEST(UtilitiesBarModelTest, TileClicksCycleThroughOffToBoth)
{
    BarFixture f;
    // Starting from a single direction shows that a click goes to off first; the next click gives
    // both and never returns to vertical.
    f.canvas.setTileMode(TileMode::vertical);
    f.bar.toggleTileMode();
    EXPECT_EQ(f.canvas.tileMode(), TileMode::off);
    EXPECT_EQ(f.lastStep(), "Tile Mode Off");
    f.bar.toggleTileMode();
    EXPECT_EQ(f.canvas.tileMode(), TileMode::both);
    EXPECT_EQ(f.lastStep(), "Tile Mode: Both");
}

TEST(UtilitiesBarModelTest, TileModeStepIsAViewChangeThatLeavesTheDocumentClean)
{
    BarFixture f;
    ASSERT_FALSE(f.dirty());
    f.choose(f.bar.tileMenu(), "Vertical");
    EXPECT_EQ(f.canvas.tileMode(), TileMode::vertical);
    ASSERT_EQ(f.history().entries().size(), 1u);
    EXPECT_EQ(f.lastStep(), "Tile Mode: Vertical");
    EXPECT_EQ(f.history().entries()[0].iconName, "square.grid.3x3.square");
    EXPECT_FALSE(f.dirty());

    f.history().undo();
    EXPECT_EQ(f.canvas.tileMode(), TileMode::off);
    // The undone step stays in the list for redo; just the current index moves back.
    EXPECT_EQ(f.history().entries().size(), 1u); // undo records nothing
    EXPECT_FALSE(f.dirty());
    f.history().redo();
    EXPECT_EQ(f.canvas.tileMode(), TileMode::vertical);
    EXPECT_FALSE(f.dirty());

    // The direction that is set already records nothing.
    f.choose(f.bar.tileMenu(), "Vertical");
    EXPECT_EQ(f.history().entries().size(), 1u);
}

TEST(UtilitiesBarModelTest, TilesPerSideStepsRefreshTheCanvas)
{
    BarFixture f;
    // The default limit is 1, so this is the first of two steps, 1 to 2 and then 2 to infinite,
    // which the undos below walk back.
    f.bar.setTileRepeatLimit(2);
    f.refreshes = 0;
    f.choose(f.bar.tileMenu(), "Infinite");
    // A limit of 0 stands for infinite.
    EXPECT_EQ(f.canvas.tileRepeatLimit(), 0);
    EXPECT_EQ(f.lastStep(), "Tiles per Side: Infinite");
    EXPECT_EQ(f.refreshes, 1);
    f.history().undo();
    EXPECT_EQ(f.canvas.tileRepeatLimit(), 2);
    // Undo goes through the viewport callback as well; without that the canvas would keep showing
    // the old tile count.
    EXPECT_EQ(f.refreshes, 2);
    f.history().undo();
    EXPECT_EQ(f.canvas.tileRepeatLimit(), 1);
    f.history().redo();
    // Two undos and one redo leave the first step as the last applied one, although the infinite
    // step is still in the list.
    EXPECT_EQ(f.lastStep(), "Tiles per Side: 2");
    EXPECT_FALSE(f.dirty());
    EXPECT_EQ(f.checked(f.bar.tileMenu()), (std::vector<std::string> {"Off", "2", "255"}));
}

TEST(UtilitiesBarModelTest, WithoutAHistoryTileChangesApplyWithoutSteps)
{
    BarFixture f;
    // This bar shares the fixture's canvas but gets no history, so the changes must apply directly
    // rather than through a step.
    UtilitiesBarModel bare(f.canvas, *f.env.settings, nullptr);
    bare.toggleTileMode();
    bare.setTileRepeatLimit(3);
    EXPECT_EQ(f.canvas.tileMode(), TileMode::both);
    EXPECT_EQ(f.canvas.tileRepeatLimit(), 3);
    EXPECT_TRUE(f.history().entries().empty());
}

TEST(UtilitiesBarModelTest, AStepKeptAfterItsCanvasWentDoesNothing)
{
    BarFixture f;
    // Declared outside the block so that it outlives the canvas and bar whose changes it records.
    HistoryManager history(*f.env.settings);
    {
        ZoomGestureState gesture {f.env.scheduler, f.env.center};
        CanvasViewModel gone {*f.env.settings, f.env.scheduler, gesture};
        UtilitiesBarModel bar(gone, *f.env.settings, &history);
        bar.setTileMode(TileMode::horizontal);
        bar.setTileRepeatLimit(3);
    }
    // Both steps now refer to a destroyed canvas and must not touch it. The index still moves as
    // usual, from 2 to 0 and back to 1.
    history.undo();
    history.undo();
    history.redo();
    EXPECT_EQ(history.currentIndex(), 1);
}

TEST(UtilitiesBarModelTest, ShowCanvasBoundsIsStoredAndSurvivesARestart)
{
    auto store = std::make_shared<InMemoryDefaultsStore>();
    BarFixture f;
    AppSettings settings(store);
    // The bar gets settings backed by the local store instead of the fixture's, so a second
    // settings object on that store can play the restarted program.
    UtilitiesBarModel bar(f.canvas, settings, nullptr);
    f.refreshes = 0;
    f.choose(bar.tileMenu(), "Show Canvas Bounds");
    EXPECT_TRUE(settings.tileModeShowCanvasBounds());
    EXPECT_EQ(f.refreshes, 1);
    EXPECT_TRUE(f.row(bar.tileMenu(), "Show Canvas Bounds").isChecked);
    AppSettings restarted(store);
    EXPECT_TRUE(restarted.tileModeShowCanvasBounds());
    // The opacity rows refresh even at the level already set, and record nothing.
    f.choose(bar.tileMenu(), "255");
    EXPECT_EQ(f.refreshes, 2);
    f.choose(bar.tileMenu(), "100");
    EXPECT_EQ(f.canvas.tileOpacity(), 100);
}

TEST(UtilitiesBarModelTest, TileMenuRowsInOrder)
{
    BarFixture f;
    std::vector<std::string> shown;
    // Dividers become "-" and captions are bracketed, so a single list checks grouping and order
    // together.
    for (const StyledMenuRow& r : f.bar.tileMenu())
        shown.push_back(r.kind == StyledMenuRow::Kind::divider ? "-" : r.kind == StyledMenuRow::Kind::caption ? "[" + r.title + "]" : r.title);
    EXPECT_EQ(shown, (std::vector<std::string> {"Off", "Horizontal", "Vertical", "Both", "-", "Show Canvas Bounds", "-",
                         "[Tiles per Side]", "1", "2", "3", "Infinite", "-", "[Opacity]", "255", "200", "150", "100",
                         "50"}));
}

TEST(UtilitiesBarModelTest, GridMenuSetsSizeColourAndOpacity)
{
    BarFixture f;
    EXPECT_EQ(f.checked(f.bar.gridMenu()), (std::vector<std::string> {"1px", "Gray", "50%"}));
    f.choose(f.bar.gridMenu(), "8px");
    EXPECT_EQ(f.canvas.gridSize(), 8);
    EXPECT_TRUE(f.canvas.showGrid());
    // Picking the current size again must leave the grid visible; a row that toggled would hide it
    // here.
    f.choose(f.bar.gridMenu(), "8px");
    EXPECT_TRUE(f.canvas.showGrid());
    f.choose(f.bar.gridMenu(), "10%");
    EXPECT_DOUBLE_EQ(f.canvas.gridOpacity(), 0.1);
    f.choose(f.bar.gridMenu(), "Black");
    EXPECT_EQ(f.checked(f.bar.gridMenu()), (std::vector<std::string> {"8px", "Black", "10%"}));
    // A colour set elsewhere matches no row.
    f.canvas.setGridColor(DisplayColor {0.2, 0.4, 0.6, 1});
    EXPECT_EQ(f.checked(f.bar.gridMenu()), (std::vector<std::string> {"8px", "10%"}));
    const std::vector<StyledMenuRow> rows = f.bar.gridMenu();
    EXPECT_EQ(rows.back().title, "Custom Size...");
    EXPECT_EQ(rows.back().icon, "slider.horizontal.3");
    EXPECT_TRUE(f.history().entries().empty());
}

TEST(UtilitiesBarModelTest, RulersMenuChangesOnlyTheUnit)
{
    BarFixture f;
    EXPECT_EQ(f.checked(f.bar.rulersMenu()), (std::vector<std::string> {"Pixels"}));
    f.choose(f.bar.rulersMenu(), "Percent");
    EXPECT_EQ(f.canvas.rulerUnit(), RulerUnit::percent);
    // Choosing a unit does not bring up hidden rulers, unlike a grid size, which shows the grid.
    EXPECT_FALSE(f.canvas.showRulers());
}

TEST(UtilitiesBarModelTest, CustomGridSizeAcceptsOnlySignedDigitsFromOneTo256)
{
    const struct {
        const char* text;
        std::optional<int> size;
    } cases[] = {
        {"12", 12}, {"+12", 12}, {"012", 12}, {"256", 256}, {"1", 1}, {"257", std::nullopt}, {"0", std::nullopt},
        {"-4", std::nullopt}, {" 12", std::nullopt}, {"12 ", std::nullopt}, {"12.0", std::nullopt},
        {"1e2", std::nullopt}, {"", std::nullopt}, {"+", std::nullopt}, {"+-3", std::nullopt},
        {"1,000", std::nullopt}, {"99999999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseCustomGridSize(c.text), c.size) << '"' << c.text << '"';
}

TEST(UtilitiesBarModelTest, CustomGridPopoverOpensWithTheSizeAndClosesOnOkOrCancel)
{
    BarFixture f;
    f.choose(f.bar.gridMenu(), "4px");
    // Hidden again so that the later check proves that OK shows the grid, not the earlier menu
    // choice.
    f.canvas.setShowGrid(false);
    f.choose(f.bar.gridMenu(), "Custom Size...");
    EXPECT_TRUE(f.bar.showCustomGridSheet.get());
    EXPECT_EQ(f.bar.customGridText.get(), "4");

    f.bar.customGridText.set("12");
    f.bar.applyCustomGridSize();
    EXPECT_FALSE(f.bar.showCustomGridSheet.get());
    EXPECT_EQ(f.canvas.gridSize(), 12);
    EXPECT_TRUE(f.canvas.showGrid());
    // 12 has no row of its own, so no size is checked.
    EXPECT_TRUE(f.checked(f.bar.gridMenu()) == (std::vector<std::string> {"Gray", "50%"}));

    // Invalid input closes without a change; so does Cancel.
    f.canvas.setShowGrid(false);
    for (const char* text : {"257", "0", "12.0", ""}) {
        f.bar.showCustomGridSheet.set(true);
        f.bar.customGridText.set(text);
        f.bar.applyCustomGridSize();
        EXPECT_FALSE(f.bar.showCustomGridSheet.get());
        EXPECT_EQ(f.canvas.gridSize(), 12);
        EXPECT_FALSE(f.canvas.showGrid());
    }
    f.bar.showCustomGridSheet.set(true);
    // 20 would be accepted by OK, so an unchanged size shows that Cancel ignores the text.
    f.bar.customGridText.set("20");
    f.bar.cancelCustomGridSize();
    EXPECT_FALSE(f.bar.showCustomGridSheet.get());
    EXPECT_EQ(f.canvas.gridSize(), 12);
    // OK with the size already set still shows the grid.
    f.bar.customGridText.set("12");
    // The grid has been hidden since before the invalid inputs, so this call alone makes it
    // visible.
    f.bar.applyCustomGridSize();
    EXPECT_TRUE(f.canvas.showGrid());
}

} // namespace
} // namespace ferno
