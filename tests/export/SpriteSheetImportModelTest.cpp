// The import dialog's model: grid counts and frame numbers, the empty-cell
// test, the fit scale and zoom steps, guide drags and arrows, and the
// detections that come back from a worker (late ones dropped).

#include "export/SpriteSheetImportModel.h"

#include "base/ManualScheduler.h"
#include "history/BackgroundWorker.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

SpriteSheetGrid gridOf(std::int64_t w, std::int64_t h, std::int64_t fw, std::int64_t fh, std::int64_t px = 0,
    std::int64_t py = 0, std::int64_t ox = 0, std::int64_t oy = 0,
    SpriteSheetReadOrder order = SpriteSheetReadOrder::leftToRight)
{
    return {w, h, fw, fh, px, py, ox, oy, order};
}

TEST(SpriteSheetImportGrid, CountsWholeCells)
{
    struct Case {
        SpriteSheetGrid grid;
        std::int64_t columns;
    } cases[] = {
        {gridOf(100, 10, 16, 10, 2, 0, 4), 5}, // (96 + 2) / 18
        {gridOf(100, 10, 16, 10, 0, 0, 4), 6}, // 96 / 16
        {gridOf(100, 10, 0, 10), 0},
        {gridOf(100, 10, 16, 10, 0, 0, 100), 0}, // no room after the offset
        {gridOf(100, 10, 16, 10, -3), 6}, // negative padding counts as none
        {gridOf(1, 1, 1, 1), 1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.grid.columnCount(), c.columns) << c.grid.key();
}

TEST(SpriteSheetImportGrid, NumbersCellsInReadOrder)
{
    auto g = gridOf(30, 20, 10, 10);
    EXPECT_EQ(g.frameIndex(2, 0), 2);
    g.readOrder = SpriteSheetReadOrder::topToBottom;
    EXPECT_EQ(g.frameIndex(2, 0), 4);
    // The first row reads 1, 3, 5 and the second 2, 4, 6.
    std::vector<std::int64_t> numbers;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) numbers.push_back(g.frameIndex(c, r) + 1);
    EXPECT_EQ(numbers, (std::vector<std::int64_t> {1, 3, 5, 2, 4, 6}));
    EXPECT_EQ(g.key(), "30x20|0,0|10x10|0,0|Top → Bottom");
}

TEST(SpriteSheetImportGrid, TextsOfTheLimitAndCounts)
{
    EXPECT_EQ(spriteSheetFrameLimitWarning(), "Over the 8192-frame limit — increase frame size or padding");
    EXPECT_EQ(spriteSheetOverlayLimitText(8193), "8193 frames — exceeds 8192 limit");
    EXPECT_EQ(spriteSheetFrameCountText(1), "1 frame");
    EXPECT_EQ(spriteSheetFrameCountText(0), "0 frames");
    EXPECT_EQ(spriteSheetFrameCountText(2), "2 frames");
    EXPECT_EQ(spriteSheetGridSizeText(5, 2), "5 × 2");
    EXPECT_EQ(spriteSheetSourceScaleLabel(3), "3x source scale");
    EXPECT_EQ(spriteSheetSourceScaleHelp(3), "Import at original size or nearest-neighbor downscale by 3x.");
    EXPECT_EQ(spriteSheetRegionLabel(4, 20), "y4–20  ·  16px");
    EXPECT_TRUE(gridOf(8192, 1, 1, 1).cellCount() == 8192 && !gridOf(8192, 1, 1, 1).overLimit());
    EXPECT_TRUE(gridOf(8193, 1, 1, 1).overLimit());
}

std::vector<std::uint8_t> filled(std::int64_t w, std::int64_t h, std::array<std::uint8_t, 4> rgba)
{
    std::vector<std::uint8_t> out(std::size_t(w * h * 4));
    for (std::size_t i = 0; i < out.size(); i += 4)
        std::copy(rgba.begin(), rgba.end(), out.begin() + std::ptrdiff_t(i));
    return out;
}

void put(std::vector<std::uint8_t>& px, std::int64_t w, std::int64_t x, std::int64_t y, std::array<std::uint8_t, 4> c)
{
    std::copy(c.begin(), c.end(), px.begin() + std::ptrdiff_t((y * w + x) * 4));
}

TEST(SpriteSheetImportEmptyCells, ToleranceEightAgainstTheBorderColour)
{
    // Magenta sheet, 3 x 2 cells of 8: one pixel 9 off is content, 8 off is not.
    const std::int64_t w = 24, h = 16;
    auto px = filled(w, h, {255, 0, 255, 255});
    put(px, w, 3, 3, {255, 9, 255, 255}); // cell (0, 0)
    put(px, w, 11, 3, {255, 8, 255, 255}); // cell (1, 0): still empty
    put(px, w, 20, 12, {0, 0, 0, 0}); // cell (2, 1): transparent is never content
    put(px, w, 4, 12, {247, 0, 255, 255}); // cell (0, 1): 8 off in red
    put(px, w, 12, 12, {255, 0, 255, 200}); // cell (1, 1): 55 off in alpha
    const auto g = gridOf(w, h, 8, 8);
    EXPECT_EQ(computeEmptySpriteFrames(px, g), (std::set<std::int64_t> {1, 2, 3, 5}));

    // On a transparent sheet any visible sample is content.
    auto clear = filled(w, h, {0, 0, 0, 0});
    put(clear, w, 17, 1, {255, 255, 255, 1});
    auto columns = g;
    columns.readOrder = SpriteSheetReadOrder::topToBottom;
    EXPECT_EQ(computeEmptySpriteFrames(clear, columns), (std::set<std::int64_t> {0, 1, 2, 3, 5}));

    // A byte count that does not match finds nothing.
    px.pop_back();
    EXPECT_TRUE(computeEmptySpriteFrames(px, g).empty());
}

TEST(SpriteSheetImportPreview, FitScaleAndZoomSteps)
{
    EXPECT_DOUBLE_EQ(spriteSheetFitScale(600, 460, gridOf(512, 512, 16, 16)), 1.75);
    EXPECT_DOUBLE_EQ(spriteSheetFitScale(600, 460, gridOf(64, 64, 32, 32)), 7.1875);
    EXPECT_DOUBLE_EQ(spriteSheetFitScale(600, 460, gridOf(4096, 64, 1, 1)), 0.87890625);
    EXPECT_DOUBLE_EQ(spriteSheetFitScale(600, 460, gridOf(4096, 64, 0, 0)), 0.87890625); // sides of 0 count as 1
    EXPECT_DOUBLE_EQ(spriteSheetFitScale(0, 460, gridOf(64, 64, 8, 8)), 0);

    auto z = SpriteSheetPreviewZoom::fit;
    std::vector<std::string_view> seen;
    for (int i = 0; i < 5; ++i) {
        seen.push_back(rawValue(z));
        z = zoomedIn(z);
    }
    EXPECT_EQ(seen, (std::vector<std::string_view> {"Fit", "100%", "200%", "400%", "Fit"}));
    EXPECT_EQ(zoomedOut(SpriteSheetPreviewZoom::fit), SpriteSheetPreviewZoom::fit);
    EXPECT_EQ(zoomedOut(SpriteSheetPreviewZoom::quadruple), SpriteSheetPreviewZoom::doubled);
}

TEST(SpriteSheetImportGuides, DragsRoundAndClamp)
{
    using G = SpriteSheetGuideFocus;
    const auto g = gridOf(64, 32, 16, 16, 0, 0, 2, 0);
    struct Case {
        G guide;
        double at;
        SpriteSheetGrid expected;
    } cases[] = {
        {G::offsetX, 2.5, gridOf(64, 32, 16, 16, 0, 0, 3, 0)}, // halves away from zero
        {G::offsetX, -40, gridOf(64, 32, 16, 16, 0, 0, 0, 0)},
        {G::offsetX, 900, gridOf(64, 32, 16, 16, 0, 0, 63, 0)},
        {G::frameWidth, 900, gridOf(64, 32, 62, 16, 0, 0, 2, 0)}, // past the right edge
        {G::frameWidth, -5, gridOf(64, 32, 1, 16, 0, 0, 2, 0)},
        {G::paddingX, 18.6, gridOf(64, 32, 16, 16, 1, 0, 2, 0)}, // a drag keeps padding at 1 or more
        {G::paddingX, 23, gridOf(64, 32, 16, 16, 5, 0, 2, 0)},
        {G::frameHeight, 12.4, gridOf(64, 32, 16, 12, 0, 0, 2, 0)},
    };
    for (const auto& c : cases) EXPECT_EQ(draggedGuide(g, c.guide, c.at), c.expected) << int(c.guide) << " " << c.at;
    // The upper bound wins where the lower one passes it.
    const auto edge = gridOf(64, 32, 64, 16, 0, 0, 10, 0);
    EXPECT_EQ(draggedGuide(edge, G::paddingX, 1).paddingX, 1);
}

TEST(SpriteSheetImportGuides, ArrowsNudgeTheirAxisOnly)
{
    using G = SpriteSheetGuideFocus;
    const auto g = gridOf(64, 32, 16, 16, 1, 0, 2, 0);
    EXPECT_EQ(nudgedGuide(g, G::offsetX, ArrowKey::right, true)->offsetX, 10);
    EXPECT_EQ(nudgedGuide(g, G::offsetX, ArrowKey::left, true)->offsetX, 0);
    EXPECT_EQ(nudgedGuide(g, G::frameWidth, ArrowKey::right, false)->frameWidth, 17);
    EXPECT_EQ(nudgedGuide(g, G::paddingX, ArrowKey::left, false)->paddingX, 0); // arrows reach 0
    EXPECT_EQ(nudgedGuide(g, G::frameHeight, ArrowKey::down, true)->frameHeight, 24);
    EXPECT_EQ(nudgedGuide(g, G::frameHeight, ArrowKey::up, true)->frameHeight, 8);
    EXPECT_FALSE(nudgedGuide(g, G::offsetX, ArrowKey::up, false));
    EXPECT_FALSE(nudgedGuide(g, G::offsetY, ArrowKey::right, false));
}

// A dialog state's fields behind the model, its worker run by hand.
struct ModelFixture {
    DialogState dialogs;
    ManualScheduler scheduler;
    ManualWorker worker;
    int detects = 0;
    SpriteSheetImportGuess guess {8, 8, 0, 0, 0, 0, 1};
    std::unique_ptr<SpriteSheetImportModel> model;

    ModelFixture(std::int64_t w, std::int64_t h, std::vector<std::uint8_t> px)
    {
        dialogs.spriteSheetPixels.set(std::move(px));
        dialogs.spriteSheetWidth.set(w);
        dialogs.spriteSheetHeight.set(h);
        dialogs.spriteFrameWidth.set(8);
        dialogs.spriteFrameHeight.set(8);
        SpriteSheetImportModel::Services services;
        services.scheduler = &scheduler;
        services.worker = &worker;
        services.detect = [this](std::span<const std::uint8_t>, std::int64_t, std::int64_t) {
            ++detects;
            return guess;
        };
        model = std::make_unique<SpriteSheetImportModel>(SpriteSheetImportBindings::of(dialogs), services);
    }
    void settle()
    {
        worker.runAll();
        scheduler.runPending();
    }
};

// Two bands of sprites: rows 0-7 with two 8 x 8 blocks, rows 16-27 with one.
std::vector<std::uint8_t> twoBandSheet()
{
    auto px = filled(32, 32, {0, 0, 0, 0});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            put(px, 32, x, y, {255, 0, 0, 255});
            put(px, 32, x + 16, y, {255, 0, 0, 255});
        }
    for (int y = 16; y < 28; ++y)
        for (int x = 0; x < 12; ++x) put(px, 32, x, y, {0, 255, 0, 255});
    return px;
}

TEST(SpriteSheetImportModel, EmptyCellsLandFromTheWorkerAndFollowTheGrid)
{
    ModelFixture f(32, 32, twoBandSheet());
    f.dialogs.spriteSkipEmpty.set(true);
    f.model->start();
    EXPECT_TRUE(f.model->emptyFrames().empty()); // nothing known before the worker ran
    EXPECT_EQ(f.model->importFrameCount(), 16);
    f.worker.run(0); // the empty cells
    f.scheduler.runPending();
    EXPECT_EQ(f.model->emptyFrames().size(), 10u); // 16 cells, 6 with content
    EXPECT_EQ(f.model->importFrameCount(), 6);

    // A late result for an earlier grid changes nothing.
    f.dialogs.spriteFrameWidth.set(16);
    f.dialogs.spriteFrameWidth.set(8); // back: the set is current again, no new job
    f.dialogs.spriteFrameWidth.set(4);
    const std::size_t pending = f.worker.pendingCount();
    ASSERT_GE(pending, 2u);
    f.worker.run(pending - 2); // the 16-wide job, superseded
    f.scheduler.runPending();
    EXPECT_TRUE(f.model->emptyFrames().empty()); // for 4-wide cells none is known yet
    f.settle();
    EXPECT_EQ(f.model->emptyFramesKey(), f.model->grid().key());

    // Over the limit nothing is analysed; back under it analyses again.
    f.dialogs.spriteFrameWidth.set(1);
    f.dialogs.spriteFrameHeight.set(1);
    EXPECT_EQ(f.model->grid().cellCount(), 1024);
    f.settle();
    EXPECT_FALSE(f.model->emptyFrames().empty());
}

TEST(SpriteSheetImportModel, OverTheLimitAnalysesNothing)
{
    ModelFixture f(8193, 1, filled(8193, 1, {0, 0, 0, 0}));
    f.dialogs.spriteFrameWidth.set(1);
    f.dialogs.spriteFrameHeight.set(1);
    f.dialogs.spriteSkipEmpty.set(true);
    f.model->start();
    f.settle();
    EXPECT_TRUE(f.model->emptyFrames().empty());
    EXPECT_EQ(f.model->importFrameCount(), 8193);
    f.dialogs.spriteSheetPixels.set(filled(8192, 1, {0, 0, 0, 0}));
    f.dialogs.spriteSheetWidth.set(8192); // 8192 cells are analysed
    f.settle();
    EXPECT_EQ(f.model->emptyFrames().size(), 8192u);
}

TEST(SpriteSheetImportModel, BandsAlignTheGridUnlessTheUserMovedIt)
{
    {
        ModelFixture f(32, 32, twoBandSheet());
        f.guess = {6, 6, 1, 1, 2, 3, 2};
        f.model->start();
        f.settle();
        ASSERT_EQ(f.model->regionBands().size(), 2u);
        EXPECT_EQ(f.model->regionBands()[1], (SheetRowBand {16, 32})); // the row below a sprite counts
        EXPECT_EQ(f.model->grid(), gridOf(32, 32, 6, 6, 1, 1, 2, 19)); // the taller band, offset below it
    }
    {
        ModelFixture f(32, 32, twoBandSheet());
        f.guess = {6, 6, 1, 1, 2, 3, 2};
        f.model->start();
        f.dialogs.spriteOffsetX.set(5); // the user drags meanwhile
        f.settle();
        EXPECT_EQ(f.model->regionBands().size(), 2u);
        EXPECT_EQ(f.model->grid().offsetX, 5);
        EXPECT_EQ(f.model->grid().frameWidth, 8);
    }
    {
        // A result after the dialog closed touches nothing.
        ModelFixture f(32, 32, twoBandSheet());
        f.model->start();
        f.model.reset();
        f.settle();
        EXPECT_EQ(f.dialogs.spriteFrameWidth.get(), 8);
    }
}

TEST(SpriteSheetImportModel, ARegularSheetKeepsItsWholeGrid)
{
    // Four rows of 16-pixel cells, each sprite drawn with a 3-pixel margin:
    // every row is a band, and the sheet's grid holds them all.
    auto px = filled(64, 64, {0, 0, 0, 0});
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            for (int y = 3; y < 13; ++y)
                for (int x = 3; x < 13; ++x) put(px, 64, column * 16 + x, row * 16 + y, {200, 40, 40, 255});
    ModelFixture f(64, 64, px);
    f.dialogs.spriteFrameWidth.set(16);
    f.dialogs.spriteFrameHeight.set(16);
    f.guess = {10, 10, 6, 0, 3, 3, 1}; // what one band alone would give
    f.model->start();
    f.settle();
    EXPECT_EQ(f.model->regionBands().size(), 4u);
    EXPECT_EQ(f.model->grid(), gridOf(64, 64, 16, 16, 0, 0, 0, 0));
    EXPECT_EQ(f.model->grid().rowCount(), 4);
}

TEST(SpriteSheetImportModel, EmptyRowsUnderTheLastRowOfSpritesKeepTheWholeGrid)
{
    // Two rows of 32-pixel cells 2 apart inside a 2-pixel border, sprites
    // 28 high drawn 2 down in their cells: the last band runs on to the
    // bottom over the 3 empty rows under its sprites.
    auto px = filled(138, 70, {0, 0, 0, 0});
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 4; ++column)
            for (int y = 2; y < 30; ++y)
                for (int x = 4; x < 28; ++x) put(px, 138, 2 + column * 34 + x, 2 + row * 34 + y, {200, 40, 40, 255});
    ModelFixture f(138, 70, px);
    f.dialogs.spriteFrameWidth.set(32);
    f.dialogs.spriteFrameHeight.set(32);
    f.dialogs.spritePaddingX.set(2);
    f.dialogs.spritePaddingY.set(2);
    f.dialogs.spriteOffsetX.set(2);
    f.dialogs.spriteOffsetY.set(2);
    f.guess = {32, 32, 2, 0, 2, 0, 1}; // what the last band alone would give
    f.model->start();
    f.settle();
    ASSERT_EQ(f.model->regionBands().size(), 2u);
    EXPECT_EQ(f.model->regionBands()[1], (SheetRowBand {38, 70}));
    EXPECT_EQ(f.model->grid(), gridOf(138, 70, 32, 32, 2, 2, 2, 2));
    EXPECT_EQ(f.model->grid().cellCount(), 8);
}

TEST(SpriteSheetImportModel, AlignToBandHighlightsForOnePointSixSeconds)
{
    ModelFixture f(32, 32, twoBandSheet());
    f.model->start();
    f.settle();
    f.model->setZoom(SpriteSheetPreviewZoom::doubled);
    f.guess = {4, 4, 0, 0, 0, 1, 1};
    const SheetRowBand first {0, 9}, second {16, 32};
    f.model->alignGridToBand(first);
    f.model->alignGridToBand(second); // ignored while one runs
    EXPECT_TRUE(f.model->isDetectingRegion());
    const int before = f.detects;
    f.settle();
    EXPECT_EQ(f.detects, before + 1);
    EXPECT_FALSE(f.model->isDetectingRegion());
    EXPECT_EQ(f.model->glowBand(), first);
    EXPECT_EQ(f.model->zoom(), SpriteSheetPreviewZoom::fit);
    EXPECT_EQ(f.model->grid().offsetY, 1);

    f.scheduler.advance(1.0);
    f.model->alignGridToBand(second);
    f.settle();
    EXPECT_EQ(f.model->glowBand(), second);
    f.scheduler.advance(0.7); // the first band's time is up: the second stays lit
    EXPECT_EQ(f.model->glowBand(), second);
    f.scheduler.advance(1.0);
    EXPECT_FALSE(f.model->glowBand());

    // The grid changed while the guess ran: the user's grid stays.
    f.model->alignGridToBand(first);
    f.dialogs.spritePaddingX.set(3);
    f.settle();
    EXPECT_EQ(f.model->grid().paddingX, 3);
    EXPECT_FALSE(f.model->glowBand());
    EXPECT_FALSE(f.model->isDetectingRegion());
}

TEST(SpriteSheetImportModel, PreviewStateAndGuideInput)
{
    ModelFixture f(512, 512, filled(512, 512, {0, 0, 0, 0}));
    f.dialogs.spriteFrameWidth.set(16);
    f.dialogs.spriteFrameHeight.set(16);
    auto t = f.model->transform(600, 460);
    EXPECT_DOUBLE_EQ(t.scale, 1.75);
    EXPECT_DOUBLE_EQ(t.originX, (600 - 896) / 2.0);

    f.model->panDragChanged(10, 5);
    f.model->panDragEnded();
    f.model->panDragChanged(1, 1); // continues from the first drag
    EXPECT_EQ(f.model->pan(), (PreviewPan {11, 6}));
    f.model->panDragEnded();
    f.model->scrolled(-1, 2);
    EXPECT_EQ(f.model->pan(), (PreviewPan {10, 8}));
    f.model->setZoom(SpriteSheetPreviewZoom::fit); // the same zoom: nothing
    EXPECT_EQ(f.model->pan(), (PreviewPan {10, 8}));

    f.model->clickPreview(); // the pan tool does not zoom
    EXPECT_EQ(f.model->zoom(), SpriteSheetPreviewZoom::fit);
    f.model->setTool(SpriteSheetPreviewTool::zoom);
    f.model->panDragChanged(50, 50); // the zoom tool does not pan
    EXPECT_EQ(f.model->pan(), (PreviewPan {10, 8}));
    f.model->clickPreview();
    EXPECT_EQ(f.model->zoom(), SpriteSheetPreviewZoom::actual);
    EXPECT_EQ(f.model->pan(), (PreviewPan {}));
    f.model->pinchEnded(1.05);
    EXPECT_EQ(f.model->zoom(), SpriteSheetPreviewZoom::actual);
    f.model->pinchEnded(0.5);
    EXPECT_EQ(f.model->zoom(), SpriteSheetPreviewZoom::fit);

    // At 400 % four points move a guide by one pixel; 2.5 pixels round to 3.
    f.model->setZoom(SpriteSheetPreviewZoom::quadruple);
    t = f.model->transform(600, 460);
    f.model->dragGuide(SpriteSheetGuideFocus::offsetX, t.originX + 2.5 * 4, t);
    EXPECT_EQ(f.dialogs.spriteOffsetX.get(), 3);
    EXPECT_EQ(f.model->focusedGuide(), SpriteSheetGuideFocus::offsetX);
    EXPECT_TRUE(f.model->handleArrow(ArrowKey::right, true, false, false, false));
    EXPECT_EQ(f.dialogs.spriteOffsetX.get(), 11);
    EXPECT_FALSE(f.model->handleArrow(ArrowKey::right, false, true, false, false)); // Ctrl: the window's
    EXPECT_FALSE(f.model->handleArrow(ArrowKey::down, false, false, false, false)); // not its axis
    EXPECT_EQ(f.dialogs.spriteOffsetX.get(), 11);
}

} // namespace
} // namespace ferno
