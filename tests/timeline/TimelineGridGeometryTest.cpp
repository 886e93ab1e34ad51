#include "timeline/TimelineGridGeometry.h"
#include "timeline/LinkedCelRuns.h"
#include "timeline/TraceCellState.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace ferno {
namespace {

TEST(TimelineGridGeometry, CellSize)
{
    EXPECT_EQ(timelineCellSize(true, 64), 22);
    EXPECT_EQ(timelineCellSize(false, 24), 32);
    EXPECT_EQ(timelineCellSize(false, 40), 48);
    EXPECT_EQ(timelineCellSize(false, 16), 32);
}

// The width the layer column shows for the width asked, with a least of
// 180: within its bounds as asked, at most 600; a widened column narrows to
// leave the grid 160 beside the 1-point divider, but not below 220, and a
// column narrowed by the user stays so in any view.
TEST(TimelineGridGeometry, ShownLayerColumnWidthKeepsToItsBounds)
{
    struct Case {
        double wanted, viewWidth, shown;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case c : std::vector<Case> {{300, 1200, 300}, {220, 1200, 220}, {900, 1200, 600}, {100, 1200, 180},
             {-50, 1200, 180}, {500, 561, 400}, {500, 300, 220}, {300, 0, 220}, {200, 0, 200}, {100, 0, 180},
             {nan, 1200, 220}, {inf, 1200, 220}}) {
        SCOPED_TRACE(testing::Message() << c.wanted << " in " << c.viewWidth);
        EXPECT_EQ(shownLayerColumnWidth(c.wanted, 180, c.viewWidth), c.shown);
    }
}

TEST(TimelineGridGeometry, VisibleWindowKeepsEightBeyondEachEdge)
{
    // 500 columns of 32 in a 640-point view.
    EXPECT_EQ(visibleCellWindow(0, 640, 32, 500), (IndexWindow {0, 28}));
    EXPECT_EQ(visibleCellWindow(3200, 640, 32, 500), (IndexWindow {92, 128}));
    // Scrolled to the far right: the last column, and the first visible one minus 8.
    EXPECT_EQ(visibleCellWindow(500 * 32 - 640, 640, 32, 500), (IndexWindow {472, 499}));
    // Not measured yet: as wide as the content.
    EXPECT_EQ(visibleCellWindow(0, 0, 32, 5), (IndexWindow {0, 4}));
    EXPECT_TRUE(visibleCellWindow(0, 640, 32, 0).empty());
}

TEST(TimelineGridGeometry, ScrollFractionsAndMiddleDrag)
{
    EXPECT_EQ(horizontalScrollFractions(1500, 4000, 1000), (HorizontalScrollFractions {0.5, 0.25}));
    EXPECT_EQ(horizontalScrollFractions(0, 500, 1000), (HorizontalScrollFractions {0, 1}));
    EXPECT_EQ(horizontalScrollFractions(0, 0, 1000), (HorizontalScrollFractions {0, 1}));
    EXPECT_EQ(horizontalScrollFractions(9000, 4000, 1000).fraction, 1);
    EXPECT_EQ(middleDragScrollTarget(10, 30), 0);
    EXPECT_EQ(middleDragScrollTarget(100, 30), 70);
    EXPECT_EQ(middleDragScrollTarget(100, -30), 130);
}

// A layer's cels by frame: '.' no cel, a letter a content id (same letter,
// same id), 's' a shared copy of frame 0's cel, 'o' a plain cel.
struct RowFixture {
    Artwork artwork = Artwork::make(4, 4);
    explicit RowFixture(const std::string& row, bool layerLinked = false)
    {
        artwork.frames.clear();
        std::map<char, Uuid> contents;
        std::optional<Uuid> first;
        const Uuid layer = artwork.layers[0].id;
        artwork.layers[0].isLinked = layerLinked;
        for (char c : row) {
            Frame frame;
            if (c != '.') {
                Trace cel;
                if (c == 's') {
                    cel.isShared = true;
                    cel.sharedSourceID = first;
                } else if (c != 'o') {
                    if (!contents.count(c)) contents[c] = Uuid::random();
                    cel.traceContentID = contents[c];
                }
                if (!first) first = cel.id;
                frame.traces.emplace(layer, cel);
            }
            artwork.frames.push_back(std::move(frame));
        }
    }
};

TEST(TimelineLinkRuns, RunsOfLinkedNeighbours)
{
    const struct {
        const char* row;
        bool layerLinked;
        std::vector<FrameRun> runs;
        bool wholeRow;
    } cases[] = {
        {"aa", false, {{0, 1}}, false},
        {"aa.aa", false, {{0, 1}, {3, 4}}, false}, // a run stops at a missing cel
        {"aab", false, {{0, 1}}, false},
        {"abab", false, {}, false},
        {"oss", false, {{0, 2}}, false}, // shared copies beside their source
        {"oo", false, {}, false},
        {"o", true, {{0, 0}}, true}, // one frame: the outline over frame 0
        {"oo", true, {{0, 1}}, true},
        {"aa", true, {{0, 1}}, false}, // runs win over the outline
        {"", true, {}, false},
    };
    for (const auto& c : cases) {
        const RowFixture f(c.row, c.layerLinked);
        const LinkBand band = linkBand(f.artwork, 0);
        EXPECT_EQ(band.runs, c.runs) << c.row;
        EXPECT_EQ(band.wholeRow, c.wholeRow) << c.row;
    }
    const RowFixture f("aa");
    EXPECT_TRUE(linkBand(f.artwork, 3).runs.empty()) << "no band for an index without a layer";
    EXPECT_TRUE(linkRuns(f.artwork.frames, std::nullopt).empty());

    // Within a range of columns: runs crossing its ends are cut there.
    const RowFixture g("aaa.bbb");
    const Uuid layer = g.artwork.layers[0].id;
    EXPECT_EQ(linkRuns(g.artwork.frames, layer, 1, 5), (std::vector<FrameRun> {{1, 2}, {4, 5}}));
    EXPECT_EQ(linkRuns(g.artwork.frames, layer, 2, 4), (std::vector<FrameRun> {}));
    EXPECT_EQ(linkBandWithin(g.artwork, 0, {0, 6}).runs, linkBand(g.artwork, 0).runs);
}

} // namespace
} // namespace ferno

namespace ferno {
namespace {

TEST(TimelineCellContents, RememberedByPictureUntilItChanges)
{
    Trace cel;
    cel.image = PixelBuffer(64, 64);
    CelContentCache cache;
    EXPECT_FALSE(cache.hasContent(&cel));
    EXPECT_FALSE(cache.hasContent(nullptr));
    // An edit with its new generation is sampled again.
    cel.image.writePixel(4, 8, PixelColor {1, 1, 1, 255});
    cel.image.advanceGeneration();
    EXPECT_TRUE(cache.hasContent(&cel));
    // A copy shares the answer; the same answer as the uncached test.
    const Trace copy = cel;
    EXPECT_TRUE(cache.hasContent(&copy));
    EXPECT_EQ(cache.size(), 2u);

    Artwork art = Artwork::make(64, 64);
    art.frames[0].traces.emplace(art.layers[0].id, cel);
    EXPECT_EQ(traceCellState(art, 0, 0, cache), traceCellState(art, 0, 0));
}

} // namespace
} // namespace ferno
