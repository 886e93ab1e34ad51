#include "TimelineTestSupport.h"

#include "tools/ToolManager.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using timelinetest::TimelineFixture;

// Layers named A, B, C... from the bottom of the list.
void nameLayers(TimelineFixture& f)
{
    f.edit([](Artwork& a) {
        for (std::size_t i = 0; i < a.layers.size(); ++i) a.layers[i].name = std::string(1, char('A' + i));
    });
}

std::string layerOrder(const Artwork& a)
{
    std::string out;
    for (const ArtworkLayer& l : a.layers) out += l.name;
    return out;
}

std::string rowNames(TimelineFixture& f)
{
    std::string out;
    for (const int i : f.timeline->visibleLayerIndices()) out += f.art().layers[std::size_t(i)].name;
    return out;
}

TEST(TimelineRows, GripDragMovesByRoundedRows)
{
    struct Case {
        char layer;
        double rows; // positive: down
        std::string order;
    };
    const Case cases[] = {
        {'A', -1.0, "BAC"},
        {'A', -1.4, "BAC"},
        {'A', -1.5, "BCA"},
        {'A', -0.49, "ABC"},
        {'C', 1.0, "ACB"},
        {'C', 7.0, "CAB"}, // clamped to the bottom row
        {'B', 0.5, "BAC"}, // halves round away from zero
    };
    for (const Case& c : cases) {
        TimelineFixture f(2, 3);
        nameLayers(f);
        f.timeline->cellSize = 32;
        EXPECT_EQ(rowNames(f), "CBA");
        const int index = c.layer - 'A';
        f.timeline->layerRowDragChanged(index, c.rows * 32);
        EXPECT_EQ(f.timeline->rowDragFromIndex, index);
        f.timeline->layerRowDragEnded(index, c.rows * 32);
        EXPECT_EQ(layerOrder(f.art()), c.order) << c.layer << " by " << c.rows;
        EXPECT_FALSE(f.timeline->rowDragFromIndex);
        EXPECT_EQ(f.timeline->rowDragOffset, 0);
        if (c.order != "ABC") {
            EXPECT_EQ(f.lastStep(), "Move Layer");
            f.history().undo();
            EXPECT_EQ(layerOrder(f.art()), "ABC");
        }
    }
}

TEST(TimelineRows, ActiveLayerAndSelectionFollowTheMovedLayers)
{
    TimelineFixture f(2, 3);
    nameLayers(f);
    f.session->toolManager().activeLayerIndex.set(2);
    f.session->toolManager().selectedLayerIndices.set({0, 2});
    f.timeline->layerRowDragEnded(2, 32);
    EXPECT_EQ(layerOrder(f.art()), "ACB");
    EXPECT_EQ(f.session->toolManager().activeLayerIndex(), 1);
    EXPECT_EQ(f.art().activeLayerIndex, 1);
    EXPECT_EQ(f.session->toolManager().selectedLayerIndices(), (std::set<int> {0, 1}));
    f.history().undo();
    EXPECT_EQ(f.session->toolManager().activeLayerIndex(), 2);

    // A locked layer's grip does nothing.
    f.edit([](Artwork& a) { a.layers[0].isLocked = true; });
    f.timeline->layerRowDragChanged(0, -64);
    EXPECT_FALSE(f.timeline->rowDragFromIndex);
    f.timeline->layerRowDragEnded(0, -64);
    EXPECT_EQ(layerOrder(f.art()), "ABC");
}

TEST(TimelineRows, GroupRowsTakeTheLayerInAndCollapseAtOnce)
{
    // A, B in group G; X on top: rows X, G, B, A.
    TimelineFixture f(1, 3);
    f.edit([](Artwork& a) {
        a.layers[0].name = "A";
        a.layers[1].name = "B";
        a.layers[2].name = "X";
        a.groupLayers(std::string("G"), {0, 1});
    });
    ASSERT_EQ(layerOrder(f.art()), "ABGX");
    const Uuid group = f.art().layers[2].id;
    EXPECT_EQ(rowNames(f), "XGBA");

    // X down two rows lands between B and A, inside the group.
    f.timeline->layerRowDragEnded(3, 64);
    EXPECT_EQ(layerOrder(f.art()), "AXBG");
    EXPECT_EQ(f.art().layers[1].parentGroupId, group);
    EXPECT_EQ(rowNames(f), "GBXA");
    // And back out above the group.
    f.timeline->layerRowDragEnded(1, -64);
    EXPECT_EQ(layerOrder(f.art()), "ABGX");
    EXPECT_FALSE(f.art().layers[3].parentGroupId);
    f.history().undo();
    EXPECT_EQ(f.art().layers[1].parentGroupId, group);
    f.history().undo();
    EXPECT_FALSE(f.art().layers[3].parentGroupId);

    // Collapsing is a view change: rows follow at once, no step, clean.
    f.session->document().loadNewArtwork(f.art(), std::nullopt);
    f.env.documents.scheduler.advance(DocumentState::loadGracePeriod);
    ASSERT_FALSE(f.session->document().isDirty());
    const auto steps = f.history().currentIndex();
    f.timeline->toggleGroupExpanded(2);
    EXPECT_EQ(rowNames(f), "XG");
    EXPECT_EQ(f.history().currentIndex(), steps);
    EXPECT_FALSE(f.session->document().isDirty());
}

TEST(TimelineRows, OnlyStructuralNoticesRenewTheRows)
{
    // A in a collapsed group G, B on top: rows B, G.
    TimelineFixture f(1, 2);
    nameLayers(f);
    f.edit([](Artwork& a) {
        a.groupLayers(std::string("G"), {0});
        a.layers[1].isExpanded = false;
    });
    ASSERT_EQ(layerOrder(f.art()), "AGB");
    EXPECT_EQ(rowNames(f), "BG");
    // B moves into G behind the timeline's back: same count, same expansion.
    f.edit([](Artwork& a) { a.layers[2].parentGroupId = a.layers[1].id; });
    for (const char* aspectName : {"drawing", "effects", "selection"}) {
        f.timeline->documentMutated(aspectName);
        EXPECT_EQ(rowNames(f), "BG") << aspectName;
    }
    f.timeline->documentMutated("frames");
    EXPECT_EQ(rowNames(f), "G");
}

} // namespace
} // namespace ferno
