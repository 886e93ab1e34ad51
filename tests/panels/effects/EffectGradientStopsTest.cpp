// A gradient effect's stops as its strip and section edit them: the swatch
// steps, the selection they put back, the shared drag and spread.

#include "../../commands/LayerCommandsTestSupport.h"

#include "editor/EffectPanelManager.h"
#include "panels/effects/EffectEditSession.h"
#include "panels/effects/EffectGradientStops.h"
#include "panels/effects/EffectSectionValues.h"
#include "tools/ToolManager.h"
#include "support/tools/EffectRowOpening.h"

#include <gtest/gtest.h>

namespace ferno::layertest {
namespace {

// The colours differ in red alone, which is enough for a list comparison to show where each stop
// ended up.
constexpr PixelColor A {1, 0, 0, 255}, B {2, 0, 0, 255}, C {3, 0, 0, 255}, D {4, 0, 0, 255}, E {5, 0, 0, 255};

// Holds a session with one gradient effect, opened in the manager, and the stops object working on
// that open edit. The order of the members matters: stops keeps a pointer to the session's tools,
// and being declared last it is destroyed first.
struct GradientFixture {
    LayerSession s;
    EffectPanelManager manager;
    std::unique_ptr<EffectGradientStops> stops;

    explicit GradientFixture(std::vector<PixelColor> colors)
    {
        Artwork art = artworkWith({"base"});
        paint(art, 0, 0, red);
        LayerEffect gradient = LayerEffect::make(LayerEffectType::gradient);
        gradient.gradientColors = std::move(colors);
        art.addEffect(0, gradient);
        s.load(art);
        // The edit exists once the effect has been opened, so the art has to be loaded before this
        // call and stops built after it.
        toggleEffectPresentation(*s.session, manager, EffectRowPlace {});
        stops = std::make_unique<EffectGradientStops>(edit(), &s.tools());
    }
    std::shared_ptr<EffectEditSession> edit() const { return shownEffectEdit(manager); }
    // Reads the colours from the artwork, so a test sees what an edit really wrote. The
    // dereference needs a gradient whose colours are set, which the constructor sees to.
    std::vector<PixelColor> list() const { return *s.art().effectiveEffects(0, 0)[0].gradientColors; }
    int selected() const { return edit()->editingStopIndex(); }
    std::string lastStep() const { return s.history().entries().back().actionName; }
};

TEST(EffectGradientStops, TheAddCellAppendsTheForegroundAndUndoKeepsTheSelection)
{
    GradientFixture f({A, B, C});
    EXPECT_EQ(f.stops->cellTooltip(3), "Add stop");
    EXPECT_EQ(f.stops->cellTooltip(0), "Stop 1 (Alt+click remove, drag reorder, Shift+drag duplicate)");
    EXPECT_EQ(f.stops->cellTooltip(4), "");
    f.s.tools().setForegroundColor(PixelColor {10, 20, 30, 255});
    f.stops->tapCell(3, false);
    EXPECT_EQ(f.list(), (std::vector<PixelColor> {A, B, C, {10, 20, 30, 255}}));
    EXPECT_EQ(f.selected(), 3);
    EXPECT_EQ(f.lastStep(), "Add Gradient Effect Stop");
    f.s.history().undo();
    EXPECT_EQ(f.list().size(), 3u);
    // With three stops left, index 3 is the add cell. Undoing an add takes the stop away but does
    // not move the selection.
    EXPECT_EQ(f.selected(), 3);
    f.stops->tapCell(5, true); // Alt on an empty cell: nothing
    EXPECT_EQ(f.list().size(), 3u);
}

TEST(EffectGradientStops, RemoveNeedsThreeAndDuplicatePutsTheSelectionBackOnUndo)
{
    GradientFixture f({A, B, C, D});
    f.edit()->editingStopIndex.set(3);
    f.stops->removeStop(1);
    // D was selected at index 3. Removing B moves it to index 2, and the selection follows it
    // there.
    EXPECT_EQ(f.list(), (std::vector<PixelColor> {A, C, D}));
    EXPECT_EQ(f.selected(), 2);
    f.stops->removeStop(2); // the selected last one
    // No stop follows the removed one, so the selection falls back to the new last index, 1.
    EXPECT_EQ(f.selected(), 1);
    EXPECT_FALSE(f.stops->canRemove(0)) << "two stops stay";
    // Alt on a filled cell means remove, and the two-stop minimum holds on this path as well.
    f.stops->tapCell(0, true);
    EXPECT_EQ(f.list().size(), 2u);

    GradientFixture g({A, B, C});
    g.stops->duplicateStop(0);
    EXPECT_EQ(g.list(), (std::vector<PixelColor> {A, A, B, C}));
    // The copy goes in right after its source and becomes the selected stop. Undo then returns the
    // selection to 0, unlike the undo of an add.
    EXPECT_EQ(g.selected(), 1);
    g.s.history().undo();
    EXPECT_EQ(g.list(), (std::vector<PixelColor> {A, B, C}));
    EXPECT_EQ(g.selected(), 0);
}

TEST(EffectGradientStops, DragsMoveOrSpreadAndRecordOneStepAtTheEnd)
{
    GradientFixture f({A, B, C, D});
    const std::size_t steps = f.s.steps();
    ASSERT_TRUE(f.stops->beginStopDrag(0));
    // Each cell entered moves A one place on in the artwork itself, so the list is already
    // reordered before the drag is finished.
    for (int cell : {1, 2, 3}) f.stops->dragEntered(cell, false);
    EXPECT_EQ(f.list(), (std::vector<PixelColor> {B, C, D, A}));
    EXPECT_EQ(f.s.steps(), steps) << "nothing recorded during the drag";
    f.stops->finishStopDrag();
    EXPECT_EQ(f.s.steps(), steps + 1);
    EXPECT_EQ(f.lastStep(), "Reorder Gradient Effect Stops");
    f.s.history().undo();
    EXPECT_EQ(f.list(), (std::vector<PixelColor> {A, B, C, D}));

    // Out and back records nothing.
    ASSERT_TRUE(f.stops->beginStopDrag(1));
    f.stops->dragEntered(2, false);
    f.stops->dragEntered(1, false);
    f.stops->finishStopDrag();
    EXPECT_EQ(f.s.steps(), steps + 1);

    GradientFixture g({A, B, C, D, E});
    ASSERT_TRUE(g.stops->beginStopDrag(3));
    // Shift spreads the dragged stop over the cells it passes. D goes from cell 3 to cell 1 and
    // fills cells 1 to 3, while B and C move right instead of being overwritten, so five stops
    // become seven.
    g.stops->dragEntered(1, true);
    g.stops->finishStopDrag();
    EXPECT_EQ(g.list(), (std::vector<PixelColor> {A, D, D, D, B, C, E}));
    EXPECT_EQ(g.lastStep(), "Duplicate Gradient Effect Stop");

    // A long spread keeps the list at 16.
    std::vector<PixelColor> many(15, A);
    // The list is full before the drag starts, so spreading over the 15 cells to the left must add
    // nothing to its length.
    many.push_back(B);
    GradientFixture h(many);
    ASSERT_TRUE(h.stops->beginStopDrag(15));
    h.stops->dragEntered(0, true);
    EXPECT_EQ(h.list().size(), 16u);
}

TEST(EffectGradientStops, TheSectionsButtonsAndColourEditor)
{
    constexpr PixelColor F {9, 9, 9, 255};
    GradientFixture f({A, B, C});
    f.s.tools().setForegroundColor(F);
    f.edit()->editingStopIndex.set(1);
    f.stops->insertStopAfterSelection();
    EXPECT_EQ(f.list(), (std::vector<PixelColor> {A, B, F, C}));
    EXPECT_EQ(f.selected(), 2);
    f.s.history().undo();
    EXPECT_EQ(f.list(), (std::vector<PixelColor> {A, B, C}));
    EXPECT_EQ(f.selected(), 1);

    // Index 7 is past the three stops. The insert then goes to the end and the selection becomes
    // the real index, 3.
    f.edit()->editingStopIndex.set(7);
    f.stops->insertStopAfterSelection();
    EXPECT_EQ(f.list().back(), F);
    EXPECT_EQ(f.selected(), 3);

    GradientFixture r({A, B, C, D});
    r.edit()->editingStopIndex.set(1);
    r.stops->reverseStops();
    EXPECT_EQ(r.list(), (std::vector<PixelColor> {D, C, B, A}));
    // The index is kept and not the colour: B was selected before, C is now.
    EXPECT_EQ(r.selected(), 1);

    // Two changes of stop 2 then one of stop 0: two steps.
    GradientFixture c({A, B, C});
    const std::size_t steps = c.s.steps();
    c.edit()->editingStopIndex.set(2);
    c.stops->setSelectedStopColor(D);
    c.stops->setSelectedStopColor(E);
    c.edit()->editingStopIndex.set(0);
    c.stops->setSelectedStopColor(D);
    // Changes in a row to the same stop share one step, and choosing another stop starts a new
    // one.
    EXPECT_EQ(c.s.steps(), steps + 2);
    c.s.history().undo();
    EXPECT_EQ(c.list()[0], A);
    c.s.history().undo();
    // One undo takes back both changes of stop 2, so it returns to C and not to D.
    EXPECT_EQ(c.list()[2], C);

    // Cancel drops the stop steps too.
    GradientFixture k({A, B, C});
    const std::size_t before = k.s.steps();
    k.stops->duplicateStop(0);
    k.manager.cancel();
    EXPECT_EQ(k.list(), (std::vector<PixelColor> {A, B, C}));
    EXPECT_EQ(k.s.steps(), before);

    // Degrees are cut, not rounded: 359.9 would otherwise read as 360.
    EXPECT_EQ(gradientAngleText(359.9 / 360), "359\u00B0");
    LayerEffect e;
    // Writing an angle clears a stored start point, so the effect does not hold both.
    e.gradientStartX = 3;
    writeGradientAngle(e, 0.5);
    EXPECT_EQ(e.gradientAngle, 180);
    EXPECT_FALSE(e.gradientStartX);
}

} // namespace
} // namespace ferno::layertest
