/*
 * Checks the tracing of a selection into closed loops of pixel edges, the cache that keeps the
 * traced border, and the dash phase of its animation. Shapes go through `selectionBorder` directly
 * and are judged by loop and edge counts. The cache test instead changes the selection of one
 * artwork step by step, so its expectations depend on the order of the calls.
 */
#include "canvas/overlays/SelectionOutline.h"
#include "model/Artwork.h"

#include <gtest/gtest.h>

#include <vector>

namespace ferno {
namespace {

// `bytes` holds one value per pixel of the w x h bounds.
Selection masked(double x, double y, double w, double h, std::vector<std::uint8_t> bytes)
{
    return {Rect {{x, y}, {w, h}}, SelectionType::freeform, std::move(bytes)};
}

bool closed(const std::vector<IntPoint>& line)
{
    // The size check comes first because `front` and `back` need a non-empty line; a lone point
    // does not count as closed.
    return line.size() >= 2 && line.front() == line.back();
}

TEST(SelectionOutline, OnePixelIsOneLoopOfFourEdges)
{
    const SelectionBorder border = selectionBorder(masked(3, 4, 1, 1, {255}));
    ASSERT_EQ(border.loops.size(), 1u);
    EXPECT_EQ(border.edgeCount(), 4);
    EXPECT_TRUE(closed(border.loops[0]));
    const std::vector<IntPoint> corners {{3, 4}, {4, 4}, {4, 5}, {3, 5}, {3, 4}};
    EXPECT_EQ(border.loops[0], corners);
}

TEST(SelectionOutline, ShapesGiveTheirLoops)
{
    struct Row {
        const char* name;
        Selection selection;
        std::size_t loops;
        std::int64_t edges;
    };
    // Edges are counted in pixel units: the ring has 12 outside and 4 around the hole, and the 5 x
    // 3 rectangle, which has no map, has 2 x (5 + 3) = 16. A map with fewer bytes than pixels
    // gives no loops.
    const Row rows[] = {
        // A ring: the outer border and the hole.
        {"ring", masked(0, 0, 3, 3, {255, 255, 255, 255, 0, 255, 255, 255, 255}), 2, 16},
        // Corner-touching pixels meet at a point with four edges; each edge once.
        {"corners", masked(0, 0, 2, 2, {255, 0, 0, 255}), 1, 8},
        {"rectangle", Selection {Rect {{1, 2}, {5, 3}}, SelectionType::rectangle, std::nullopt}, 1, 16},
        {"two islands", masked(0, 0, 3, 1, {255, 0, 255}), 2, 8},
        {"nothing", masked(0, 0, 2, 1, {0, 0}), 0, 0},
        {"short map", masked(0, 0, 2, 2, {255}), 0, 0},
    };
    for (const Row& row : rows) {
        const SelectionBorder border = selectionBorder(row.selection);
        EXPECT_EQ(border.loops.size(), row.loops) << row.name;
        EXPECT_EQ(border.edgeCount(), row.edges) << row.name;
        for (const auto& line : border.loops) EXPECT_TRUE(closed(line)) << row.name;
    }
}

TEST(SelectionOutline, TheCacheRebuildsOnlyWhenTheSelectionChanges)
{
    Artwork art = Artwork::make(8, 8);
    SelectionOutlineCache cache;
    EXPECT_EQ(cache.border(art), nullptr);
    art.selection = masked(0, 0, 2, 1, {255, 0});
    const SelectionBorder* first = cache.border(art);
    ASSERT_TRUE(first);
    // The generation counts rebuilds, so an unchanged number shows that the second call reused the
    // border.
    const std::uint64_t generation = cache.generation();
    cache.border(art);
    EXPECT_EQ(cache.generation(), generation);
    // Same bounds and map length, other pixels: a new outline.
    art.selection = masked(0, 0, 2, 1, {255, 255});
    EXPECT_EQ(cache.border(art)->edgeCount(), 6);
    EXPECT_EQ(cache.generation(), generation + 1);
    art.selection = masked(0, 0, 2, 1, {0, 255}); // the same count, moved
    EXPECT_EQ(cache.border(art)->loops[0].front(), (IntPoint {1, 0}));
}

TEST(SelectionOutline, AntsAdvanceTwelvePointsASecond)
{
    EXPECT_DOUBLE_EQ(marchingAntsPhase(0), 0);
    // 10.25 x 12 = 123, which leaves 3 after ten whole cycles of 12; the phase stays below 12 even
    // just before a wrap.
    EXPECT_DOUBLE_EQ(marchingAntsPhase(10.25), 3);
    EXPECT_DOUBLE_EQ(marchingAntsPhase(7.5), 6);
    EXPECT_LT(marchingAntsPhase(3.9999999), 12);
}

} // namespace
} // namespace ferno
