/*
 * Checks the context that tools receive with each event: how it maps view positions to pixels,
 * wraps them in tile mode, resolves colours and finds tile cells. Those tests build a bare context
 * and change one setting at a time. The protocol tests at the end use a ToolHarness instead, where
 * a tool takes the artwork out of the context, edits it and returns it through updateArtwork.
 * Between these come the raw values of the enumerations, shortcut text and the seeded random
 * source.
 */
#include "support/tools/LineProbeTool.h"
#include "support/tools/ToolHarness.h"
#include "model/BrushShape.h"
#include "tools/KeyCode.h"
#include "tools/RandomSource.h"
#include "tools/Tool.h"
#include "tools/ToolContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ferno {
namespace {

using testing::LineProbeTool;
using testing::ToolHarness;

// Only the artwork is set. The default view maps positions straight to pixels, so (7.5, 9.5) is
// pixel (7, 9) until a test changes zoom, offset or snapping.
ToolContext canvas(int w, int h)
{
    ToolContext c;
    c.artwork = Artwork::make(w, h);
    return c;
}

TEST(ToolContextGeometry, PixelPointFloorsTheViewPosition)
{
    ToolContext c = canvas(16, 16);
    c.zoomLevel = 8;
    c.canvasOffset = {100, 50};
    struct Case {
        double x, y;
        PixelPoint expected;
    };
    // The offset is subtracted before dividing by the zoom: 20 gives (20 - 100) / 8 = -10. The
    // 99.9 case gives -0.0125, which must floor to -1; truncating would put a press just left of
    // the canvas on column 0.
    const Case cases[] = {
        {100, 50, {0, 0}},
        {99.9, 50, {-1, 0}},
        {107.99, 57.99, {0, 0}},
        {108, 58, {1, 1}},
        {20, 10, {-10, -5}},
    };
    for (const auto& k : cases) EXPECT_EQ(c.pixelPoint(k.x, k.y), k.expected) << k.x << "," << k.y;
}

TEST(ToolContextGeometry, GridSnappingTruncatesTowardZero)
{
    ToolContext c = canvas(16, 16);
    c.snapToGrid = true;
    c.gridSize = 4;
    EXPECT_EQ(c.pixelPoint(7.5, 9.5), (PixelPoint {4, 8}));
    EXPECT_EQ(c.pixelPoint(-2.5, 5.5), (PixelPoint {0, 4})); // pixel (-3, 5)
    // The position is floored to (-5, -9) first; then -5 / 4 = -1 and -9 / 4 = -2 give -4 and -8.
    // One result of truncation is that pixels -3 to 3 all snap to 0.
    EXPECT_EQ(c.pixelPoint(-4.5, -8.5), (PixelPoint {-4, -8}));
    c.gridSize = 1;
    EXPECT_EQ(c.pixelPoint(7.5, 9.5), (PixelPoint {7, 9}));
    c.gridSize = 4;
    c.snapToGrid = false;
    EXPECT_EQ(c.pixelPoint(-2.5, 5.5), (PixelPoint {-3, 5}));
}

TEST(ToolContextGeometry, PixelPointStaysDefinedForDegenerateViews)
{
    ToolContext c = canvas(16, 16);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(c.pixelPoint(nan, 3.5), (PixelPoint {0, 3}));
    // A pixel far off the canvas stays far off: narrowing it later must not
    // fold it back onto the canvas.
    const PixelPoint far = c.pixelPoint(std::ldexp(1.0, 40) + 5, -inf);
    // The result is capped at 2^30. Uncapped, 2^40 + 5 cut to 32 bits would become 5, a column on
    // this 16-pixel canvas.
    EXPECT_EQ(far.x, std::int64_t(1) << 30);
    // An infinite coordinate becomes 0, as NaN does, rather than going to the cap.
    EXPECT_EQ(far.y, 0);
    c.zoomLevel = 0;
    EXPECT_EQ(c.pixelPoint(5, 5), (PixelPoint {0, 0}));
}

TEST(ToolContextGeometry, TileModeWrapsTheRepeatedAxes)
{
    ToolContext c = canvas(16, 16);
    struct Case {
        std::optional<TileMode> mode;
        PixelPoint expected;
    };
    // On a repeated axis -1 becomes -1 + 16 = 15; the other axis keeps its value even though it is
    // off the canvas.
    const Case cases[] = {
        {TileMode::horizontal, {15, -1}},
        {TileMode::vertical, {-1, 15}},
        {TileMode::both, {15, 15}},
        {TileMode::off, {-1, -1}},
        {std::nullopt, {-1, -1}},
    };
    for (const auto& k : cases) {
        c.tileMode = k.mode;
        EXPECT_EQ(c.wrapForTileMode({-1, -1}), k.expected);
    }
    c.tileMode = TileMode::both;
    // Several widths away still wraps in one call: -33 + 48 = 15 and 40 - 32 = 8.
    EXPECT_EQ(c.wrapForTileMode({-33, 40}), (PixelPoint {15, 8}));
}

TEST(ToolContextGeometry, TileModeWrapStaysNearTheReference)
{
    ToolContext c = canvas(16, 16);
    c.tileMode = TileMode::horizontal;
    // With a width of 16, x = 16 can stand for 0, 16 or 32, and 16 is closest to the reference 15.
    // Unlike wrapForTileMode, the result may lie off the canvas.
    EXPECT_EQ(c.wrapForTileModeNear({16, 3}, {15, 3}).x, 16);
    EXPECT_EQ(c.wrapForTileModeNear({24, 3}, {8, 3}).x, 8);
    // Reference halfway between 0 and 16: the smaller candidate wins.
    EXPECT_EQ(c.wrapForTileModeNear({16, 3}, {8, 3}).x, 0);
    EXPECT_EQ(c.wrapForTileModeNear({-1, 40}, {0, 0}), (PixelPoint {-1, 40})); // y not wrapped
    c.tileMode = std::nullopt;
    EXPECT_EQ(c.wrapForTileModeNear({24, 3}, {8, 3}).x, 24);
}

TEST(ToolContextColours, EffectiveColourFollowsTheColourMode)
{
    ToolContext c = canvas(8, 8);
    c.artwork.colorMode = ColorMode::indexed;
    // The palette has no transparent entry, which matters for the background check below.
    c.artwork.palettes = {Palette("BW", {{0, 0, 0, 255}, {255, 255, 255, 255}})};
    c.artwork.activePaletteIndex = 0;
    c.foregroundColor = {200, 200, 200, 255};
    c.backgroundColor = {90, 10, 10, 0};
    // 200 is 55 away from white and 200 away from black, so white is chosen.
    EXPECT_EQ(c.effectiveForegroundColor(), (PixelColor {255, 255, 255, 255}));
    // Full transparency is not matched to the palette: the result is clear, not the opaque black
    // entry.
    EXPECT_EQ(c.effectiveBackgroundColor(), (PixelColor {0, 0, 0, 0}));

    c.artwork.activePaletteIndex.reset(); // no palette: grey
    EXPECT_EQ(c.effectiveForegroundColor(), (PixelColor {200, 200, 200, 255}.grayscale()));
    c.artwork.activePaletteIndex = 3; // out of range: grey as well
    c.foregroundColor = {255, 0, 0, 255};
    // Red turns into the same grey 76 here as in grayscale mode below, so a bad palette index
    // neither fails nor lets the raw colour through.
    EXPECT_EQ(c.effectiveForegroundColor(), (PixelColor {76, 76, 76, 255}));

    c.artwork.colorMode = ColorMode::grayscale;
    EXPECT_EQ(c.effectiveForegroundColor(), (PixelColor {76, 76, 76, 255}));
    c.artwork.colorMode = ColorMode::rgba;
    EXPECT_EQ(c.effectiveForegroundColor(), (PixelColor {255, 0, 0, 255}));
}

TEST(ToolContextColours, InkContextTakesThePaletteAndTheLayerLock)
{
    ToolContext c = canvas(8, 8);
    // No active palette is set on the context yet, so the document's own palette is the one the
    // ink gets.
    c.artwork.palettes = {Palette("Doc", {{1, 2, 3, 255}})};
    c.artwork.activePaletteIndex = 0;
    c.artwork.layers[0].isTransparencyLocked = true;
    c.ramp = {2, 0};
    c.isOptionClick = true;
    c.rampTolerance = 7;

    InkContext ink = c.inkContext();
    EXPECT_EQ(ink.opacity, 1.0);
    // Must be an ASSERT, since the next line dereferences the palette.
    ASSERT_TRUE(ink.palette);
    EXPECT_EQ(ink.palette->name, "Doc");
    EXPECT_TRUE(ink.isTransparencyLocked);
    EXPECT_TRUE(ink.isOptionClick);
    EXPECT_EQ(ink.ramp, (std::vector<int> {2, 0}));
    EXPECT_EQ(ink.rampTolerance, 7);

    // A palette set on the context wins over the document's, even with no colours in it.
    c.activePalette = Palette("Panel", {});
    c.activeLayerIndex = 5; // out of range: unlocked
    ink = c.inkContext();
    EXPECT_EQ(ink.palette->name, "Panel");
    EXPECT_FALSE(ink.isTransparencyLocked);
}

TEST(ToolContextTiles, TileSizeAndCellNeedAUsableTilemapLayer)
{
    ToolContext c = canvas(32, 32);
    c.artwork.addTilemapLayer("Map", 8, 4);
    c.activeLayerIndex = 1;
    EXPECT_EQ(c.activeLayerTileSize(), (std::pair {8, 4}));
    // Each axis uses its own tile size: 17 / 8 = 2 and 9 / 4 = 2. With the sizes swapped the
    // result would be (4, 1).
    EXPECT_EQ(c.activeLayerTileCell({17, 9}), (std::pair<std::int64_t, std::int64_t> {2, 2}));
    // Division truncates toward zero, so a pixel just outside the canvas also reports cell (0, 0).
    // The cell alone does not tell whether the pixel was inside.
    EXPECT_EQ(c.activeLayerTileCell({-1, -1}), (std::pair<std::int64_t, std::int64_t> {0, 0}));

    c.activeLayerIndex = 0; // plain layer
    EXPECT_FALSE(c.activeLayerTileSize());
    c.activeLayerIndex = -1;
    EXPECT_FALSE(c.activeLayerTileCell({1, 1}));
    c.activeLayerIndex = 1;
    c.artwork.layers[1].tileHeight = 0; // damaged file: no division by zero
    EXPECT_FALSE(c.activeLayerTileCell({1, 1}));
}

TEST(ToolVocabulary, EnumerationsKeepTheirRawValues)
{
    // The lookup is case-sensitive, so the spelling of each raw string is part of what must stay
    // fixed.
    EXPECT_EQ(brushShapeFromRawValue("Circle"), BrushShape::circle);
    EXPECT_FALSE(brushShapeFromRawValue("circle"));
    EXPECT_EQ(rawValue(BrushShape::diamond), "Diamond");
    EXPECT_EQ(toolCommandFromRawValue("rectangleSelect"), ToolCommand::rectangleSelect);
    EXPECT_EQ(rawValue(ToolCommand::swatch), "swatch");
    EXPECT_EQ(int(ToolCommand::swatch), 21);
    EXPECT_EQ(tileModeFromRawValue("Both"), TileMode::both);
    EXPECT_TRUE(ModifierFlags {ModifierFlags::shift | ModifierFlags::option}.hasOption());
    EXPECT_EQ(ModifierFlags::option, 1u << 19);
    EXPECT_TRUE(keyCode::isArrow(keyCode::upArrow));
    EXPECT_FALSE(keyCode::isArrow(keyCode::escape));
}

TEST(ToolVocabulary, ShortcutTextIsTheBindingOrEmpty)
{
    LineProbeTool tool;
    // Both a null lookup and a lookup without a binding give an empty string, so a caller needs no
    // check of its own.
    EXPECT_EQ(tool.shortcutText(nullptr), "");
    EXPECT_EQ(tool.shortcutText([](ToolCommand) { return std::nullopt; }), "");
    EXPECT_EQ(tool.shortcutText([](ToolCommand c) -> std::optional<std::string> {
        // The tool passes its own command to the lookup, and only pencil has a binding here.
        if (c == ToolCommand::pencil) return "B";
        return std::nullopt;
    }),
        "B");
    EXPECT_EQ(tool.effectiveIconName(), "pencil.line");
}

TEST(ToolRandom, SeededSourcesRepeatAndStayInRange)
{
    SeededRandomSource a(42), b(42), c(43);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a.nextUInt64(), b.nextUInt64());
    // Compares the sixth value from seed 42 with the first from seed 43. From here on a is ahead
    // of b, so the two can no longer be compared draw by draw.
    EXPECT_NE(a.nextUInt64(), c.nextUInt64());
    for (int i = 0; i < 1000; ++i) {
        const auto v = a.nextInRange(-3, 3);
        EXPECT_GE(v, -3);
        EXPECT_LE(v, 3);
        const double u = a.nextUnit();
        EXPECT_GE(u, 0.0);
        EXPECT_LT(u, 1.0);
    }
    // With the bounds reversed the first one is returned.
    EXPECT_EQ(a.nextInRange(5, 2), 5);
}

// The performance rule: a stroke event writes the document's own cel, never a copy of it.
TEST(ToolProtocol, StrokeEventsWriteTheDocumentCelInPlace)
{
    ToolHarness h(Artwork::make(64, 64));
    h.defaults().foregroundColor = {255, 0, 0, 255};
    LineProbeTool tool;
    h.press(tool, 1, 1);
    // Taken after the press, because the first write may create the cel. If any later event copied
    // the pixels, the buffer would end up at another address.
    const std::uint8_t* storage = h.artwork().frames[0].traces.begin()->second.image.pixels().data();
    for (int x = 2; x < 30; ++x) {
        // The path has y = x / 2 in whole numbers, so it passes through (10, 5), the pixel checked
        // before and after the undo.
        h.drag(tool, x, x / 2);
        EXPECT_FALSE(tool.lastEventCopiedCel) << "event " << x;
        EXPECT_FALSE(h.isLent());
    }
    EXPECT_EQ(h.artwork().frames[0].traces.begin()->second.image.pixels().data(), storage);
    h.release(tool, 29, 14);
    // The history is read only after settling.
    h.settle();
    EXPECT_EQ(h.history().entryCount(), 1);
    EXPECT_EQ(h.history().entries().back().actionName, "Probe Stroke");
    EXPECT_EQ(h.artwork().pixel(h.artwork().layers[0].id, 10, 5), (PixelColor {255, 0, 0, 255}));

    // The press and all 28 drags form one entry, so a single undo clears the pixel.
    h.undo();
    EXPECT_EQ(h.artwork().pixel(h.artwork().layers[0].id, 10, 5), (PixelColor {}));
}

TEST(ToolProtocol, WithoutHandOverTheToolStillEditsACopyCorrectly)
{
    ToolHarness h(Artwork::make(16, 16));
    LineProbeTool tool;
    h.stroke(tool, {{0, 0}}); // the layer has its cel now
    ToolContext c = h.context();
    // Without this callback the tool cannot take the document's artwork and has to work on a copy.
    c.takeArtwork = nullptr;
    // An independent copy, used at the end to show that the edit did not reach other holders of
    // the old artwork.
    const Artwork before = h.artwork();
    tool.pointerDown(std::move(c), 3.5, 4.5);
    EXPECT_TRUE(tool.lastEventCopiedCel);
    EXPECT_EQ(h.artwork().pixel(h.artwork().layers[0].id, 3, 4), (PixelColor {0, 0, 0, 255}));
    EXPECT_EQ(before.pixel(before.layers[0].id, 3, 4), (PixelColor {}));
}

TEST(ToolProtocol, TakingTheArtworkKeepsTheContextReadable)
{
    ToolHarness h(Artwork::make(16, 8));
    h.artwork().colorMode = ColorMode::grayscale;
    ToolContext c = h.context();
    // Set on this context alone, after it was made; the harness defaults keep their colour.
    c.foregroundColor = {255, 0, 0, 255};
    Artwork work = c.takeWorkingArtwork();
    EXPECT_TRUE(h.isLent());
    // While the artwork is on loan, asking for it throws instead of returning a document without
    // its content.
    EXPECT_THROW(c.getArtwork(), std::logic_error);
    // The colour mode and the active layer can still be read after the take, so a tool may resolve
    // colours in the middle of an edit.
    EXPECT_EQ(c.effectiveForegroundColor(), (PixelColor {76, 76, 76, 255}));
    EXPECT_EQ(c.activeLayer()->id, work.layers[0].id);
    c.updateArtwork(std::move(work));
    EXPECT_FALSE(h.isLent());
    // The width shows that the document holds the returned artwork again.
    EXPECT_EQ(h.artwork().width, 16);
}

} // namespace
} // namespace ferno
