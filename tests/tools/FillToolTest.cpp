/*
 * Runs fills through a tool harness and reads the effect back as pixels, history entries and
 * warnings; two tests also call the static floodFill and inspect the change it returns. The
 * fixture gives one tool a fresh artwork and a blue foreground, so blue pixels usually stand for
 * filled ones. Pixels painted by the fixture add no history step, so the step counts speak of
 * strokes alone. The region search is compared with a simple queue walk written in the test.
 */
#include "support/tools/ToolHarness.h"
#include "tools/FillTool.h"
#include "TilemapTestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <set>

namespace ferno::testing {
namespace {

constexpr PixelColor kRed {255, 0, 0, 255};
constexpr PixelColor kBlue {0, 0, 255, 255};

struct FillFixture {
    ToolHarness h;
    FillTool fill;

    explicit FillFixture(int w = 16, int h = 16)
        : h(Artwork::make(w, h))
    {
        this->h.defaults().foregroundColor = kBlue;
    }
    Uuid layerId() { return h.artwork().layers[0].id; }
    // Reads in cel coordinates: after a cel is moved to canvas (4, 2), its own corner is still (0,
    // 0).
    PixelColor at(int x, int y) { return h.artwork().pixel(layerId(), x, y); }
    void paint(int x, int y, PixelColor c) { h.artwork().setPixel(0, x, y, c); }
    void paintRect(int x0, int y0, int x1, int y1, PixelColor c)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) paint(x, y, c);
    }
    // The bounds default to the 16 x 16 artwork; a test with another size must pass its own, or a
    // larger artwork is counted only in its corner.
    int count(PixelColor c, int w = 16, int hgt = 16)
    {
        int n = 0;
        for (int y = 0; y < hgt; ++y)
            for (int x = 0; x < w; ++x) n += at(x, y) == c;
        return n;
    }
    std::int64_t steps() { return h.history().entryCount(); }
};

TEST(FillTool, FloodFillsTheFourConnectedRegionAsOneUndoableStep)
{
    FillFixture f;
    f.paintRect(2, 2, 4, 4, kRed);
    f.paint(5, 5, kRed); // touches the square only diagonally
    f.h.stroke(f.fill, {{3, 3}});
    EXPECT_EQ(f.count(kBlue), 9);
    EXPECT_EQ(f.at(5, 5), kRed);
    ASSERT_EQ(f.steps(), 1);
    EXPECT_EQ(f.h.history().entries()[0].actionName, "Fill");
    EXPECT_EQ(f.h.history().entries()[0].iconName, "fill.tool");
    f.h.undo();
    EXPECT_EQ(f.count(kBlue), 0);
    EXPECT_EQ(f.count(kRed), 10);
    f.h.redo();
    EXPECT_EQ(f.count(kBlue), 9);
}

TEST(FillTool, ToleranceIsPerChannelWithAlpha)
{
    struct Case {
        PixelColor neighbour;
        int tolerance;
        bool filled;
    };
    // The start colour is (100, 0, 0, 255) and each neighbour departs from it in one channel. The
    // limit is inclusive: 110 is off by 10 and passes at tolerance 10, 111 needs 11. Alpha counts
    // like a colour, so 245 passes at 10 and 244 does not.
    const Case cases[] = {
        {{110, 0, 0, 255}, 10, true},
        {{111, 0, 0, 255}, 10, false},
        {{100, 0, 10, 255}, 10, true},
        {{100, 0, 0, 245}, 10, true},
        {{100, 0, 0, 244}, 10, false},
        {{111, 0, 0, 255}, 11, true},
    };
    for (const Case& c : cases) {
        // A strip one pixel high leaves no way round x = 4, so pixel 7 is reached only through the
        // neighbour under test.
        FillFixture f(8, 1);
        f.paintRect(0, 0, 7, 0, {100, 0, 0, 255});
        f.paint(4, 0, c.neighbour);
        f.fill.tolerance = c.tolerance;
        f.h.stroke(f.fill, {{0, 0}});
        EXPECT_EQ(f.at(4, 0) == kBlue, c.filled) << c.tolerance << " " << int(c.neighbour.r);
        // Beyond an unfilled pixel the region does not continue.
        EXPECT_EQ(f.at(7, 0) == kBlue, c.filled);
    }
}

TEST(FillTool, NothingHappensWithoutAChange)
{
    FillFixture f;
    f.paintRect(0, 0, 15, 15, kBlue);
    // At 255 any two colours match, so the missing step cannot be put down to an empty region.
    f.fill.tolerance = 255;
    f.h.stroke(f.fill, {{3, 3}}); // already the fill colour
    f.h.stroke(f.fill, {{-1, 3}}); // outside the layer
    EXPECT_EQ(f.steps(), 0);

    // No cel in the active frame: the fill makes it, as a stroke does.
    FillFixture empty;
    empty.h.stroke(empty.fill, {{3, 3}});
    EXPECT_TRUE(empty.h.artwork().activeCelImage(0));
    EXPECT_EQ(empty.count(kBlue), 256);
    EXPECT_EQ(empty.steps(), 1);

    FillFixture locked;
    locked.h.artwork().layers[0].isLocked = true;
    locked.h.stroke(locked.fill, {{3, 3}});
    EXPECT_EQ(locked.h.warnings, (std::vector<std::string> {"Layer is locked."}));
}

TEST(FillTool, SelectionAndCelPositionUseCanvasCoordinates)
{
    FillFixture f;
    f.paint(0, 0, kRed); // makes the cel
    f.h.artwork().frames[0].traces.at(f.layerId()).position = {4, 2};
    // Origin and size: canvas columns 4 to 11 and rows 2 to 6, which the moved cel sees as columns
    // 0 to 7 and rows 0 to 4.
    f.h.artwork().selection = Selection {Rect {{4, 2}, {8, 5}}};
    // Canvas (10, 10) is cel (6, 8): outside the selection (rows 2...6), nothing.
    f.h.stroke(f.fill, {{10, 10}});
    EXPECT_EQ(f.steps(), 0);
    // Canvas (6, 4) is cel (2, 2); the fill stops at the selection edge: cel
    // columns 0...7 and rows 0...4, less the red pixel.
    f.h.stroke(f.fill, {{6, 4}});
    EXPECT_EQ(f.count(kBlue), 8 * 5 - 1);
    EXPECT_EQ(f.at(7, 4), kBlue);
    EXPECT_EQ(f.at(8, 4), PixelColor {});
    EXPECT_EQ(f.at(7, 5), PixelColor {});
}

TEST(FillTool, GlobalFillReplacesEveryMatchingPixel)
{
    FillFixture f(200, 130);
    f.fill.contiguous = false;
    f.paint(3, 3, kRed);
    f.paint(150, 100, kRed);
    f.paint(151, 100, {255, 0, 0, 0}); // equals a possible target but is invisible
    f.h.stroke(f.fill, {{3, 3}});
    EXPECT_EQ(f.at(3, 3), kBlue);
    EXPECT_EQ(f.at(150, 100), kBlue);
    EXPECT_EQ(f.count(kBlue, 200, 130), 2);
    // A sparse change over a large box: the step holds one rectangle per touched tile.
    ASSERT_EQ(f.steps(), 1);
    const auto& payload = f.h.history().serializablePayloads()[0]->payload;
    ASSERT_TRUE(payload.is<HistoryPayload::TiledDeltas>());
    EXPECT_EQ(payload.get<HistoryPayload::TiledDeltas>()->undo.size(), 2u);
    f.h.undo();
    EXPECT_EQ(f.at(150, 100), kRed);
    EXPECT_EQ(f.at(3, 3), kRed);

    // A target that transparent black matches: every transparent pixel is taken.
    f.h.redo();
    f.h.defaults().foregroundColor = kRed;
    f.h.stroke(f.fill, {{0, 0}});
    // The redo made the two formerly red pixels blue again, so of 26000 pixels two are blue and
    // one is invisible red, leaving 25997.
    EXPECT_EQ(f.count(kRed, 200, 130), 200 * 130 - 2 - 1);
    EXPECT_EQ(f.at(151, 100), PixelColor(255, 0, 0, 0)); // alpha 0 but not transparent black
}

TEST(FillTool, GlobalFillPassesOverInvisiblePixelsWhenTheTargetIsNotTransparent)
{
    // Target (255, 0, 0, 0) at tolerance 0 cannot match transparent black,
    // so alpha-0 pixels are left alone, the clicked one included.
    FillFixture f;
    f.fill.contiguous = false;
    f.paint(2, 2, {255, 0, 0, 0});
    f.h.stroke(f.fill, {{2, 2}});
    EXPECT_EQ(f.at(2, 2), PixelColor(255, 0, 0, 0));
    EXPECT_EQ(f.steps(), 0);
}

TEST(FillTool, IndexedModeFillsWithTheNearestPaletteColour)
{
    FillFixture f;
    Artwork& a = f.h.artwork();
    a.colorMode = ColorMode::indexed;
    // Neither entry is the red of the foreground, so an exact lookup would fail; the second is off
    // by at most 10 in a channel, black by 255.
    a.palettes = {Palette("P", {{0, 0, 0, 255}, {250, 10, 10, 255}})};
    a.activePaletteIndex = 0;
    f.paint(0, 0, kBlue);
    f.h.defaults().foregroundColor = kRed;
    f.h.stroke(f.fill, {{5, 5}});
    EXPECT_EQ(f.at(5, 5), PixelColor(250, 10, 10, 255));
}

// The scanline search takes exactly the set a plain 4-connected walk takes.
TEST(FillTool, ScanlineRegionEqualsAPlainWalk)
{
    // One generator feeds every round in turn, so adding or removing a draw changes the pictures
    // of the rounds after it.
    std::mt19937 random(7);
    // Widths on both sides of the 64-pixel words the exact-colour walk reads.
    for (const int w : {70, 1, 63, 64, 65, 130, 200})
    for (int round = 0; round < 28; ++round) {
        const int h = w == 1 ? 90 : 67;
        PixelBuffer image(w, h);
        // The two dark reds differ by 4: tolerances 4 and 5 join them, 0 to 3 keep them apart.
        const PixelColor palette[] = {{0, 0, 0, 0}, {10, 0, 0, 255}, {14, 0, 0, 255}, {90, 0, 0, 255}};
        // The last rounds: pictures of one colour, whole or with a few odd
        // pixels, which take the shortcuts for uniform layers and rows.
        const int odd = round < 20 ? -1 : (round - 20) / 2;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.writePixel(x, y, odd < 0 ? palette[random() % 4] : palette[round % 4]);
        for (int k = 0; k < odd; ++k) image.writePixel(int(random() % w), int(random() % h), {90, 90, 0, 255});
        Selection selection {Rect {{3, 5}, {60, 50}}};
        const bool withSelection = round % 2;
        // With a selection, which spans columns 3 to 62, the start is drawn from 10 to 49 and so
        // lies inside. Width 1 clamps it to column 0, outside, where the region must be empty.
        const int sx = withSelection ? std::min(w - 1, 10 + int(random() % 40)) : int(random() % w);
        const int sy = 10 + int(random() % 40);
        const PixelColor target = image.pixelColor(sx, sy);
        const int tolerance = round % 3 == 0 ? 0 : int(random() % 6);
        const auto change = FillTool::floodFill(
            image, w, h, sx, sy, target, tolerance, withSelection ? &selection : nullptr, 0, 0);

        std::set<std::pair<int, int>> expected;
        std::vector<bool> seen(std::size_t(w * h));
        std::deque<std::pair<int, int>> queue {{sx, sy}};
        while (!queue.empty()) {
            const auto [x, y] = queue.front();
            queue.pop_front();
            if (x < 0 || y < 0 || x >= w || y >= h || seen[std::size_t(y * w + x)]) continue;
            // Marked before the selection and colour tests, so a rejected pixel is not examined
            // again from another side.
            seen[std::size_t(y * w + x)] = true;
            if (withSelection && !selection.contains(x, y)) continue;
            if (!FillTool::colorsMatch(image.pixelColor(x, y), target, tolerance)) continue;
            expected.insert({x, y});
            queue.insert(queue.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
        }
        std::set<std::pair<int, int>> got;
        std::size_t listed = 0;
        change.forEachPixel([&](int x, int y, std::uint32_t old) {
            got.insert({x, y});
            ++listed;
            EXPECT_EQ(old, image.pixel(x, y));
        });
        EXPECT_EQ(got, expected) << "width " << w << " round " << round;
        EXPECT_EQ(listed, got.size()); // each pixel once
        EXPECT_EQ(std::int64_t(listed), change.pixelCount());
    }
}

TEST(FillTool, AFillOfALargeEmptyLayerKeepsASmallRecord)
{
    FillFixture f(1024, 768);
    f.paint(0, 0, kRed);
    f.h.stroke(f.fill, {{500, 500}});
    EXPECT_EQ(f.at(1023, 767), kBlue);
    EXPECT_EQ(f.at(0, 0), kRed);
    // The record of the last press: runs, not pixels.
    f.h.press(f.fill, 0, 0);
    // By now red is a lone pixel among blue, and the count of 1 shows that the press replaced the
    // record of the earlier fill.
    EXPECT_EQ(f.fill.fillPixels().pixelCount(), 1);
    f.h.release(f.fill, 0, 0);
    f.h.undo();
    f.h.undo();
    EXPECT_EQ(f.at(1023, 767), PixelColor {});
    const auto change = FillTool::floodFill(PixelBuffer(1024, 768), 1024, 768, 5, 5, {}, 0, nullptr, 0, 0);
    EXPECT_EQ(change.pixelCount(), 1024 * 768);
    // 65536 bytes is less than one bit for each of the 786432 pixels (98304 bytes), so even a full
    // bitmap would be too big.
    EXPECT_LT(change.memoryBytes(), 64u * 1024);
}

TEST(FillTool, ResetBetweenPressAndReleaseRecordsNothing)
{
    FillFixture f;
    f.paint(0, 0, kRed);
    f.h.press(f.fill, 1, 1);
    // The press has already painted, and reset drops the pending step without taking the paint
    // back, so the release finds nothing to record.
    f.fill.reset();
    f.h.release(f.fill, 1, 1);
    EXPECT_EQ(f.at(1, 1), kBlue);
    EXPECT_EQ(f.steps(), 0);
}

TEST(FillTool, TilemapFillsNameTheirSteps)
{
    for (const bool stamp : {false, true}) {
        TilemapFixture t;
        t.h.defaults().foregroundColor = kRed;
        t.h.defaults().tilemapStampMode = stamp;
        const std::uint32_t solid = t.addSolidTile(kBlue);
        t.h.defaults().stampPackedTileID = solid;
        FillTool fill;
        t.h.stroke(fill, {{3, 3}});
        ASSERT_EQ(t.steps(), 1);
        EXPECT_EQ(t.h.history().entries()[0].actionName, stamp ? "Stamp Fill" : "Fill (Tilemap)");
        EXPECT_EQ(t.h.history().entries()[0].iconName, "fill.tool");
        // Stamping puts the given tile ID into the cell; the other mode paints the pixels of the
        // tile the cell refers to.
        if (stamp) EXPECT_EQ(t.cell(3, 1), solid);
        else EXPECT_EQ(t.tile(t.cell(3, 1)).pixelColor(0, 0), kRed);
    }
}

} // namespace
} // namespace ferno::testing
