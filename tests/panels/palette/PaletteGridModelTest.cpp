/*
 * These tests build a palette grid over a temporary library and read back what it would show: the
 * geometry, the marks on its cells, the tooltips and the drag state. Most set up a palette through
 * the fixture, change the manager's observable state or the held colours, and then ask the model
 * for a fresh frame. Cell numbers and palette indices differ by one throughout, because cell 0 is
 * the erase cell and swatch i sits in cell i + 1. With the fixture's width of 199 there are (199 +
 * 1) / 25 = 8 columns, and the expected rows and neighbours are worked out from that.
 */
#include "PaletteGridFixture.h"

#include "model/PaletteSwatchDrag.h"

#include <gtest/gtest.h>

using namespace ferno;
using namespace ferno::palettetest;

namespace {

TEST(PaletteGridLayout, ColumnsFollowTheMeasuredWidthAndPitch)
{
    // A zero height counts as not yet measured, so width 100 gives one column there although it
    // gives 101 / 25 = 4 otherwise. Widths 49 and 48 stand on either side of a step: 50 / 25 is
    // exactly 2, while 49 / 25 is cut down to 1.
    struct Case {
        double width;
        double visibleHeight;
        int columns;
    };
    // Pitch 25 (swatch 24 and a 1-point gap): (w + 1) / 25, at least 2 or 1.
    const Case cases[] = {{0, 100, 1}, {100, 0, 1}, {100, 100, 4}, {49, 100, 2}, {48, 100, 1}, {-5, 100, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(PaletteGridModel::columnsFor(c.width, c.visibleHeight, 25), c.columns);
    }
    Grid g;
    g.user(3);
    g->setContainerWidth(0);
    EXPECT_EQ(g->geometry().columns, 1) << "before the first measurement";
}

TEST(PaletteGridLayout, OnlyTheVisibleRowsAndOneRowAroundThemAreBuilt)
{
    Grid g;
    g.user(40);
    // The range starts in row 100 / 25 = 4 and ends in row 6, and the extra row above makes the
    // first row 3, so building starts at cell 3 * 8 = 24. The 40 colours with the erase and add
    // cells make 42 cells in 6 rows, 150 points high. The last row may lie beyond those 6 rows; it
    // is the end cell that is held to 42.
    g->setVisibleRange(100, 160);
    const PaletteGridGeometry geo = g->geometry();
    EXPECT_EQ(geo.columns, 8);
    EXPECT_EQ(geo.firstRow, 3);
    EXPECT_EQ(geo.lastRow, 8);
    EXPECT_EQ(geo.totalCells, 42);
    EXPECT_EQ(geo.firstCell, 24);
    EXPECT_EQ(geo.endCell, 42);
    EXPECT_EQ(geo.rows, 6);
    EXPECT_DOUBLE_EQ(geo.contentHeight(), 150);

    // Scrolled past the end: nothing to build, the height stays.
    g->setVisibleRange(400, 460);
    // Equal first and end cells are how an empty range is expressed. The content height must not
    // depend on the scroll position, or the scroll area would shrink while it is being scrolled.
    EXPECT_EQ(g->geometry().firstCell, g->geometry().endCell);
    EXPECT_DOUBLE_EQ(g->geometry().contentHeight(), 150);
}

TEST(PaletteGridLayout, TheAddCellIsMissingOnlyForALockedOwnPalette)
{
    Grid g;
    g.user(0, "Empty");
    EXPECT_EQ(g->geometry().totalCells, 2) << "the erase and the add cell";
    EXPECT_EQ(g->cell(g.frame(), 0).kind, PaletteGridCell::Kind::erase);
    EXPECT_EQ(g->cell(g.frame(), 1).kind, PaletteGridCell::Kind::add);
    EXPECT_FALSE(PaletteGridModel::isForkOnEdit(*g.frame().palette));

    // Locking takes away the add cell of a user palette, so code that finds the add cell by its
    // position has to allow for a grid that ends with the last swatch.
    g.m().toggleLock(g.m().activePaletteIndex());
    EXPECT_TRUE(PaletteGridModel::isLockedOwn(*g.frame().palette));
    EXPECT_EQ(g->geometry().totalCells, 1) << "only the erase cell";

    // A locked built-in forks on edit and keeps its add cell.
    g.builtIn();
    const Palette built = *g.frame().palette;
    ASSERT_TRUE(built.isLocked);
    EXPECT_TRUE(PaletteGridModel::isForkOnEdit(built));
    EXPECT_FALSE(PaletteGridModel::isLockedOwn(built));
    EXPECT_EQ(g->geometry().totalCells, int(built.colors.size()) + 2);
}

TEST(PaletteGridCells, MarksFollowTheColoursTheSelectionAndTheRows)
{
    Grid g;
    g.user(20);
    g.fg = grey(5);
    g.bg = grey(5);
    g.m().highlightedSwatchIndex.set(5);
    PaletteGridCell both = g.cellOf(5);
    EXPECT_TRUE(both.isForeground && both.isBackground && both.isSelected);
    EXPECT_FALSE(both.isHighlighted) << "a selected swatch is never highlighted";
    g.m().highlightedSwatchIndex.set(6);
    EXPECT_TRUE(g.cellOf(6).isHighlighted);
    EXPECT_TRUE(g.cellOf(6).isEmphasised());

    // Selection 6, 7 (row 0, cells 7 and 8 across a row break) and 14 below 6.
    g.m().selectedIndices.set({6, 7, 14, 19});
    const PaletteGridCell six = g.cellOf(6);
    EXPECT_TRUE(six.isRampEnd);
    EXPECT_FALSE(six.rampAdjacentLeft);
    EXPECT_FALSE(six.rampAdjacentRight) << "cell 8 starts the next row";
    EXPECT_TRUE(six.rampAdjacentBottom);
    EXPECT_EQ(six.multiSelectCount, 4);
    EXPECT_EQ(six.gridColumnIndex, 7);
    const PaletteGridCell seven = g.cellOf(7);
    EXPECT_EQ(seven.gridColumnIndex, 0) << "cell 8 is the first of its row";
    EXPECT_FALSE(seven.rampAdjacentLeft);
    EXPECT_TRUE(g.cellOf(14).rampAdjacentTop);
    EXPECT_FALSE(g.cellOf(19).rampAdjacentRight) << "the last swatch has the add cell beside it";
    // The label runs from the lowest to the highest selected index, whatever gaps lie between. The
    // literal is split because a hex escape takes in every hex digit that follows it, and would
    // otherwise swallow the 19.
    EXPECT_EQ(g.cellOf(19).rampRangeLabel, "6\xE2\x80\x93" "19");
    EXPECT_EQ(g.cellOf(3).multiSelectCount, 0);
    EXPECT_FALSE(g.cellOf(3).isRampEnd);

    // Custom flags shorter than the colours count as not custom.
    Palette p = g.active();
    // One flag for twenty colours: index 0 has its flag, while 1 and 19 lie beyond the end of the
    // list and must be read without going out of range.
    p.isCustomColor = {true};
    p.colorNames[1] = "Two";
    g.m().updatePalette(g.m().activePaletteIndex(), p);
    EXPECT_TRUE(g.cellOf(0).isCustom);
    EXPECT_FALSE(g.cellOf(1).isCustom);
    EXPECT_FALSE(g.cellOf(19).isCustom);
    EXPECT_EQ(g.cellOf(1).colorName, "Two");
    EXPECT_FALSE(g.cellOf(0).colorName);

    // The erase cell is selected while it is the current choice.
    EXPECT_FALSE(g->cell(g.frame(), 0).isSelected);
    // The value -1 stands for the erase cell, which is a choice of its own and differs from having
    // no selected index at all.
    g.m().selectedColorIndex.set(-1);
    EXPECT_TRUE(g->cell(g.frame(), 0).isSelected);
}

TEST(PaletteGridCells, ALockedOwnPaletteMarksItsSwatchesLocked)
{
    Grid g;
    g.user(3);
    EXPECT_FALSE(g.cellOf(0).isLocked);
    EXPECT_TRUE(g.cellOf(0).hasEditPaletteManager);
    g.m().toggleLock(g.m().activePaletteIndex());
    EXPECT_TRUE(g.cellOf(0).isLocked);
    EXPECT_FALSE(g.cellOf(0).hasEditPaletteManager);
    g.builtIn();
    EXPECT_FALSE(g.cellOf(0).isLocked) << "edits of a built-in go to a copy";
}

TEST(PaletteGridCells, TooltipsShowTheHexTheIndexAndTheName)
{
    // The alpha of 77 must not show up in the text, as the hex holds red, green and blue alone.
    // The index needs both a value and the flag, and an empty name is left out together with its
    // dash, just like a missing one.
    const PixelColor c {255, 0, 128, 77};
    const std::string dash = " \xE2\x80\x94 ";
    EXPECT_EQ(swatchTooltip(c, 3, std::string("Deep Shadow"), true), "#FF0080" + dash + "Index 3" + dash + "Deep Shadow");
    EXPECT_EQ(swatchTooltip(c, 3, std::string("Deep Shadow"), false), "#FF0080" + dash + "Deep Shadow");
    EXPECT_EQ(swatchTooltip(c, 3, std::string(), false), "#FF0080");
    EXPECT_EQ(swatchTooltip(c, std::nullopt, std::nullopt, true), "#FF0080");
    EXPECT_EQ(swatchHex(PixelColor {10, 171, 255, 128}), "#0AABFF");

    Grid g;
    g.user(2);
    EXPECT_FALSE(g.cellOf(0).showsIndexInTooltip);
    g.mode = ColorMode::indexed;
    EXPECT_TRUE(g.cellOf(0).showsIndexInTooltip);
}

TEST(PaletteGridCells, OnlyTheExactMarkerIsAnEmptySlot)
{
    Grid g;
    // The marker is 1, 1, 1 with alpha 0. Neither the same colour with alpha 1 nor another fully
    // transparent colour may match, so a transparent swatch stays an ordinary swatch.
    g.lib.user("Slots", {PixelColor {1, 1, 1, 0}, PixelColor {1, 1, 1, 1}, PixelColor {0, 0, 0, 0}});
    EXPECT_TRUE(g.cellOf(0).isEmptySlot());
    EXPECT_FALSE(g.cellOf(1).isEmptySlot());
    EXPECT_FALSE(g.cellOf(2).isEmptySlot());
    EXPECT_FALSE(g->cell(g.frame(), 0).isEmptySlot()) << "the erase cell";
}

TEST(PaletteGridDrag, ASwatchCarriesItselfOrTheWholeSelectionInIndexOrder)
{
    Grid g;
    g.user(50);
    // Swatch 7 is outside the selection, so dragging it carries that swatch alone and ignores 1, 2
    // and 3.
    g.m().selectedIndices.set({1, 2, 3});
    SwatchDragPayload one = g->dragPayload(7);
    EXPECT_EQ(one.text, "7");
    EXPECT_EQ(one.ghostColors, std::vector<PixelColor> {grey(7)});
    ASSERT_TRUE(one.swatches);
    EXPECT_EQ(*one.swatches, "[[7,7,7,255]]");

    // Swatch 4 belongs to the selection, so all five travel. Their order is that of the indices,
    // not of the list here or of the swatch that was grabbed, and decoding the text gives the same
    // colours back.
    g.m().selectedIndices.set({9, 1, 4, 30, 2});
    const SwatchDragPayload five = g->dragPayload(4);
    EXPECT_EQ(five.ghostColors, (std::vector<PixelColor> {grey(1), grey(2), grey(4), grey(9), grey(30)}));
    EXPECT_EQ(decodePaletteSwatches(*five.swatches), five.ghostColors);
    EXPECT_EQ(swatchGhostColumns(five.ghostColors.size()), 3);

    std::set<int> forty;
    for (int k = 0; k < 40; ++k) forty.insert(k);
    g.m().selectedIndices.set(forty);
    const std::size_t n = g->dragPayload(0).ghostColors.size();
    EXPECT_EQ(n, 40u);
    EXPECT_EQ(swatchGhostColumns(n), 6);
    EXPECT_EQ((n + 5) / 6, 7u) << "rows";
    // The column count is the square root rounded up, held between 1 and 6: 10 gives 4, 26 gives
    // 6, and 400 gives 6 instead of 20.
    for (auto [count, columns] : {std::pair {0, 1}, {1, 1}, {2, 2}, {4, 2}, {9, 3}, {10, 4}, {25, 5}, {26, 6}, {400, 6}})
        EXPECT_EQ(swatchGhostColumns(std::size_t(count)), columns) << count;
}

TEST(PaletteGridDrag, AnEmptySlotTravelsWithItsAlphaAndNoPaletteMeansTextOnly)
{
    Grid g;
    g.lib.user("Slot", {grey(3), Palette::emptySlotColor});
    EXPECT_EQ(*g->dragPayload(1).swatches, "[[1,1,1,0]]");

    // No palette has index 999, so there is no colour to send. The payload still carries the index
    // as text but has no swatch data.
    g.m().activePaletteIndex.set(999);
    const SwatchDragPayload none = g->dragPayload(1);
    EXPECT_EQ(none.text, "1");
    EXPECT_FALSE(none.swatches);
}

TEST(PaletteGridDrag, TheSourceIsForgottenWhenTheSystemDragEnds)
{
    Grid g;
    g.user(5);
    int told = 0;
    ScopedConnection watch(g->dragStateChanged, g->dragStateChanged.connect([&] { ++told; }));
    g->beginReorderDrag(2);
    g->setDragTarget(4);
    EXPECT_EQ(g->dragSourceIndex(), 2);
    EXPECT_TRUE(g->isDragging());
    g->endReorderDrag();
    EXPECT_FALSE(g->dragSourceIndex());
    EXPECT_FALSE(g->dragTargetIndex());
    // Starting, moving the target and ending each notify once. Ending clears both source and
    // target but sends a single notification.
    EXPECT_EQ(told, 3);
    // A later drop finds no source and changes nothing.
    const Palette before = g.active();
    EXPECT_FALSE(g->dropOnSwatch(0));
    EXPECT_EQ(g.active(), before);
    EXPECT_TRUE(g.lib.steps().empty() || g.lib.steps().back() != "Move Swatch");
}

TEST(PaletteGridDrag, ABlockTargetPastTheEndAddsRoomForItsGhostCells)
{
    Grid g;
    g.user(40);
    g.m().selectedIndices.set({1, 2});
    // Pointer over cell 46 (row 5, column 6) → palette index 45.
    g->updateSelectionDrag(6 * 25 + 3, 5 * 25 + 3, 8);
    EXPECT_EQ(g->selectionDragTarget(), 45);
    EXPECT_EQ(g->geometry().totalCells, 40 + 2 + 5);
    g->cancelSelectionDrag();
    EXPECT_EQ(g->geometry().totalCells, 42);
}

} // namespace
