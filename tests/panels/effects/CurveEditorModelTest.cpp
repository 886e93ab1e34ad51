/*
 * Drives the curve editor's model with pointer positions and looks at the point lists it leaves in
 * a layer effect. A drag starts with a press that either picks a nearby point or inserts one, goes
 * on moving that point by its index, and ends with dragEnded, which clears the index. The selected
 * channel decides which list is edited. Lists are read sorted and clamped, but the effect itself
 * changes only on an edit.
 */
#include "panels/effects/CurveEditorModel.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

// Turns curve coordinates into grid coordinates, where y grows downward: at(0.5, 0.8) lies half
// the grid across and a fifth of it down.
Point at(double x, double y) { return {x * curveGridSize, (1 - y) * curveGridSize}; }

TEST(CurveEditorModel, APressFarFromEveryPointAddsOneAndTheSameDragMovesIt)
{
    LayerEffect e;
    CurveEditorModel m;
    EXPECT_EQ(m.currentPoints(e).size(), 2u);
    EXPECT_FALSE(m.displayPoint());
    ASSERT_TRUE(m.dragChanged(e, at(0.5, 0.8)));
    ASSERT_TRUE(e.curvesMaster);
    EXPECT_EQ(e.curvesMaster->size(), 3u);
    EXPECT_EQ(m.dragIndex, 1u);
    EXPECT_FALSE(e.curvesRed) << "other channels stay absent";
    // The neighbours sit at x 0 and 1, so the dragged point stops one gap short of either and the
    // order of the list cannot change during a drag.
    m.dragChanged(e, at(2.0, 0.9)); // past the right neighbour
    EXPECT_DOUBLE_EQ((*e.curvesMaster)[1].x, 1 - curveNeighbourGap);
    m.dragChanged(e, at(-1, 0.9)); // past the left one
    EXPECT_DOUBLE_EQ((*e.curvesMaster)[1].x, curveNeighbourGap);
    m.dragEnded();
    EXPECT_FALSE(m.dragIndex);
    EXPECT_TRUE(m.displayPoint());

    // A press within 0.08 picks the point and it jumps to the pointer.
    m.dragChanged(e, at(0.05, 0.92));
    EXPECT_EQ(m.dragIndex, 1u);
    EXPECT_EQ(e.curvesMaster->size(), 3u);
    m.dragEnded();
    // An endpoint moves only vertically.
    m.dragChanged(e, at(0.97, 0.95));
    EXPECT_EQ(m.dragIndex, 2u);
    EXPECT_EQ((*e.curvesMaster)[2].x, 1);
    EXPECT_NEAR((*e.curvesMaster)[2].y, 0.95, 1e-12);
}

TEST(CurveEditorModel, APressAtTheRightEdgeMakesANewRightEndpoint)
{
    LayerEffect e;
    e.curvesMaster = std::vector<CurvePoint> {{0, 0}, {1, 0.5}};
    CurveEditorModel m;
    // The old endpoint is 0.5 away, too far to be picked, so a second point with x 1 is inserted.
    m.dragChanged(e, at(1, 1));
    ASSERT_EQ(e.curvesMaster->size(), 3u);
    EXPECT_EQ(m.dragIndex, 2u) << "sorted after the old endpoint";
    EXPECT_EQ((*e.curvesMaster)[2], (CurvePoint {1, 1}));
}

TEST(CurveEditorModel, RemovingAndResetting)
{
    LayerEffect e;
    e.curvesRed = std::vector<CurvePoint> {{0, 0}, {0.5, 0.7}, {1, 1}};
    e.curvesGreen = std::vector<CurvePoint> {{0, 0.2}, {1, 0.8}};
    CurveEditorModel m;
    m.channel = CurveChannel::red;
    EXPECT_FALSE(m.removePoint(e, 0));
    EXPECT_FALSE(m.removePoint(e, 2));
    EXPECT_TRUE(m.removePoint(e, 1));
    EXPECT_EQ(e.curvesRed->size(), 2u);
    // Index 1 is now the right endpoint.
    EXPECT_FALSE(m.removePoint(e, 1)) << "two points stay";
    e.curvesRed->push_back({0.5, 0.1});
    m.resetCurve(e);
    EXPECT_EQ(e.curvesRed, (std::vector<CurvePoint> {{0, 0}, {1, 1}}));
    EXPECT_EQ(e.curvesGreen->size(), 2u);
    EXPECT_EQ((*e.curvesGreen)[0].y, 0.2);
    EXPECT_FALSE(e.curvesMaster);
}

TEST(CurveEditorModel, ListsFromFilesAreEditedSortedAndClamped)
{
    LayerEffect e;
    std::vector<CurvePoint> unsorted;
    // 7919 and 4096 share no factor, so the products visit each of the 4096 x values once, in
    // scrambled order.
    for (int i = 0; i < 4096; ++i) unsorted.push_back({double((i * 7919) % 4096) / 4095, 0.5});
    // This clamps to (1, 0) and ties on x with a point already at 1; it must stay behind that
    // point.
    unsorted.push_back({1.5, -2});
    e.curvesBlue = unsorted;
    CurveEditorModel m;
    m.channel = CurveChannel::blue;
    const std::vector<CurvePoint> shown = m.currentPoints(e);
    ASSERT_EQ(shown.size(), unsorted.size());
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(), [](auto& a, auto& b) { return a.x < b.x; }));
    EXPECT_EQ(shown.back(), (CurvePoint {1, 0}));
    EXPECT_EQ(*e.curvesBlue, unsorted) << "nothing written until an edit";
    m.dragChanged(e, at(0.3, 0.9));
    EXPECT_TRUE(std::is_sorted(e.curvesBlue->begin(), e.curvesBlue->end(), [](auto& a, auto& b) { return a.x < b.x; }));
    // Fewer than two points draw the identity.
    e.curvesBlue = std::vector<CurvePoint> {{0.5, 0.1}};
    EXPECT_EQ(m.curveTable(e)[200], 200);
}

} // namespace
} // namespace ferno
