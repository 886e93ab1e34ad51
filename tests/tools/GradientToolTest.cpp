/*
 * Draws gradients into a small artwork and checks the pixels, the undo history and the change
 * signals that result. A fixture paints a ground colour, sets black and white stops and turns
 * dithering off, so that an expected value follows from t, the position along the line, alone.
 * Tests of colour arithmetic call the renderer on a copy of the cel's bytes, while tests of
 * gestures go through the harness as press, drag and release. Layer 0 must have a cel before the
 * bytes can be rendered.
 */
#include "support/tools/ToolHarness.h"
#include "tools/GradientTool.h"

#include <gtest/gtest.h>

namespace ferno::testing {
namespace {

constexpr PixelColor kBlack {0, 0, 0, 255};
constexpr PixelColor kWhite {255, 255, 255, 255};
constexpr PixelColor kRed {255, 0, 0, 255};
constexpr PixelColor kGreen {0, 255, 0, 255};
constexpr PixelColor kBlue {0, 0, 255, 255};

// The default ground (9, 9, 9) is neither black, white nor one of the coloured stops, so a pixel
// that was left alone can be told from one that was painted.
struct GradientFixture {
    ToolHarness h;
    GradientTool tool;

    explicit GradientFixture(int w = 24, int hgt = 12, PixelColor ground = {9, 9, 9, 255})
        : h(Artwork::make(w, hgt))
    {
        // A transparent ground writes no pixel, and the layer then has no cel. A test that passes
        // one has to make the cel itself before it calls render(), as StopsAndAlpha does by
        // setting a single pixel.
        if (ground.a != 0)
            for (int y = 0; y < hgt; ++y)
                for (int x = 0; x < w; ++x) h.artwork().setPixel(0, x, y, ground);
        tool.gradientColors.set({kBlack, kWhite});
        tool.useDithering.set(false);
    }
    PixelColor at(int x, int y) { return h.artwork().pixel(h.artwork().layers[0].id, x, y); }
    // Renders straight into a copy of the cel's bytes.
    std::vector<std::uint8_t> render(PixelPoint start, PixelPoint end)
    {
        // The cel image is dereferenced without a check, so layer 0 needs a cel in the active
        // frame.
        const PixelBuffer image = *h.artwork().activeCelImage(0);
        std::vector<std::uint8_t> bytes(image.pixels().begin(), image.pixels().end());
        ToolContext context = h.context();
        tool.renderGradient(start, end, bytes, image.width(), image.height(), context.artwork, context);
        return bytes;
    }
    // Rows follow each other without gaps, four bytes to a pixel in r, g, b, a order. With width
    // 24, pixel (5, 1) starts at byte (24 + 5) * 4 = 116. The width must be that of the rendered
    // buffer, or the offset lands in another row.
    static PixelColor px(const std::vector<std::uint8_t>& bytes, int width, int x, int y)
    {
        const std::size_t o = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
        return {bytes[o], bytes[o + 1], bytes[o + 2], bytes[o + 3]};
    }
    std::int64_t steps() { return h.history().entryCount(); }
};

PixelColor grey(int v)
{
    return {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), 255};
}

TEST(GradientTool, BlackToWhiteAlongARow)
{
    GradientFixture f;
    f.h.stroke(f.tool, {{0, 0}, {10, 0}});
    EXPECT_EQ(f.at(0, 0), kBlack);
    EXPECT_EQ(f.at(5, 0), grey(127)); // t 0.5 gives 127.5, truncated
    EXPECT_EQ(f.at(5, 7), grey(127)); // constant across the line
    EXPECT_EQ(f.at(10, 0), kWhite);
    // x 23 lies past the end point, where t would be 2.3; it is held at 1, so the last stop fills
    // the rest of the row.
    EXPECT_EQ(f.at(23, 0), kWhite);
    // An assertion rather than an expectation, because the next lines index entry 0 and must not
    // run on an empty history.
    ASSERT_EQ(f.steps(), 1);
    EXPECT_EQ(f.h.history().entries()[0].actionName, "Gradient");
    EXPECT_EQ(f.h.history().entries()[0].iconName, "gradient.tool");
    f.h.undo();
    EXPECT_EQ(f.at(5, 0), PixelColor(9, 9, 9, 255));
    f.h.redo();
    EXPECT_EQ(f.at(5, 0), grey(127));
}

TEST(GradientTool, QuantisationLevels)
{
    struct Case {
        GradientTool::DitherPattern pattern;
        PixelPoint start, end;
        int x, y;
        int expected;
    };
    using P = GradientTool::DitherPattern;
    // On the 20 pixel line x 4, 6, 15 and 16 give these t values. Times N they are 0.4, 0.6, 1.5
    // and 1.6, which go to levels 0, 1, 1 and 2, hence greys 0, 127, 127 and 255. The bayer rows
    // take x 0 to 3 to cover one whole period of the 4 x 4 pattern.
    const Case cases[] = {
        // smooth with one stop in between (N = 2): 0.2 -> 0, 0.3 -> 0.5, 0.75 -> 0.5 (a half rounds down), 0.8 -> 1
        {P::smooth, {0, 0}, {20, 0}, 4, 0, 0},
        {P::smooth, {0, 0}, {20, 0}, 6, 0, 127},
        {P::smooth, {0, 0}, {20, 0}, 15, 0, 127},
        {P::smooth, {0, 0}, {20, 0}, 16, 0, 255},
        // bayer 4x4 with t exactly 0.5 (q = 4): no pixel moves up a level
        {P::bayer4x4, {0, 0}, {0, 10}, 0, 5, 127},
        {P::bayer4x4, {0, 0}, {0, 10}, 1, 5, 127},
        {P::bayer4x4, {0, 0}, {0, 10}, 2, 5, 127},
        {P::bayer4x4, {0, 0}, {0, 10}, 3, 5, 127},
        {P::bayer8x8, {0, 0}, {0, 10}, 5, 5, 127},
    };
    for (const Case& c : cases) {
        GradientFixture f;
        f.tool.useDithering.set(true);
        f.tool.ditherPattern.set(c.pattern);
        f.tool.smoothStops.set(1);
        const auto bytes = f.render(c.start, c.end);
        EXPECT_EQ(GradientFixture::px(bytes, 24, c.x, c.y), grey(c.expected)) << c.x << "," << c.y;
    }
}

TEST(GradientTool, OrderedDitherMixesTwoLevelsBetweenThem)
{
    GradientFixture f(16, 16);
    f.tool.useDithering.set(true);
    // t = 0.5625 on row 9 of a vertical 0...16 line: q = 4.5, the fraction 0.5
    // exceeds half of the 4 x 4 thresholds.
    const auto bytes = f.render({0, 0}, {0, 16});
    // Level 4 of 8 is 127.5 and level 5 is 159.375, truncated to the greys 127 and 159. A pixel
    // whose threshold lies below the fraction takes the upper one.
    int up = 0;
    for (int x = 0; x < 4; ++x) {
        const PixelColor c = GradientFixture::px(bytes, 16, x, 9);
        EXPECT_TRUE(c == grey(127) || c == grey(159)) << x;
        up += c == grey(159);
    }
    // Row 9 meets the matrix row 1 (12, 4, 14, 6 sixteenths): 4 and 6 lie below 8.
    EXPECT_EQ(up, 2);
}

TEST(GradientTool, StopsAndAlpha)
{
    GradientFixture f;
    f.tool.gradientColors.set({kRed, kGreen, kBlue});
    auto bytes = f.render({0, 0}, {20, 0});
    EXPECT_EQ(GradientFixture::px(bytes, 24, 10, 0), kGreen);
    // Three stops sit at x 0, 10 and 20, so x 15 is halfway from green to blue and both channels
    // get 127.5, truncated.
    EXPECT_EQ(GradientFixture::px(bytes, 24, 15, 0), PixelColor(0, 127, 127, 255));

    // A single stop leaves no interval to interpolate in; its colour has to fill the whole cel,
    // also beyond the end point.
    f.tool.gradientColors.set({kRed});
    bytes = f.render({0, 0}, {20, 0});
    EXPECT_EQ(GradientFixture::px(bytes, 24, 3, 3), kRed);
    EXPECT_EQ(GradientFixture::px(bytes, 24, 23, 11), kRed);

    // A half-transparent stop over an opaque pixel keeps it opaque.
    f.tool.gradientColors.set({{200, 100, 0, 128}});
    bytes = f.render({0, 0}, {20, 0});
    const PixelColor over = GradientFixture::px(bytes, 24, 3, 3);
    EXPECT_EQ(over.a, 255);
    // Alpha 128 weighs the stop by about 0.502, so red is 200 * 0.502 + 9 * 0.498, about 104.9,
    // against 104 here. The tolerance leaves the blend free to round either way.
    EXPECT_NEAR(over.r, (200 + 9) / 2, 2);

    // Over a transparent pixel it gives the stop's colour at its alpha.
    GradientFixture clear(8, 8, {0, 0, 0, 0});
    clear.h.artwork().setPixel(0, 7, 7, kRed); // makes the cel
    clear.tool.gradientColors.set({{200, 100, 0, 128}});
    bytes = clear.render({0, 0}, {5, 0});
    // Red stays 200 instead of falling towards 100: the colour values of a fully transparent pixel
    // must not be mixed in.
    EXPECT_EQ(GradientFixture::px(bytes, 8, 1, 1), PixelColor(200, 100, 0, 128));
}

TEST(GradientTool, ColourModes)
{
    GradientFixture gray;
    gray.h.artwork().colorMode = ColorMode::grayscale;
    gray.tool.gradientColors.set({kRed});
    auto bytes = gray.render({0, 0}, {5, 0});
    // A red weight of 0.299, as in the common luma formula, gives 0.299 * 255 = 76.2 and so 76 in
    // each channel.
    EXPECT_EQ(GradientFixture::px(bytes, 24, 2, 2), PixelColor(76, 76, 76, 255));

    GradientFixture indexed;
    Artwork& a = indexed.h.artwork();
    a.colorMode = ColorMode::indexed;
    a.palettes = {Palette("BW", {kBlack, kWhite})};
    a.activePaletteIndex = 0;
    indexed.tool.gradientColors.set({{0, 0, 0, 255}, {255, 255, 255, 255}});
    // The line spans all 24 columns, so t runs from 0 to 1 in steps of 1/23. The greys in between
    // are not in the palette and must come out as one of its two colours; where the change falls
    // is left open.
    bytes = indexed.render({0, 0}, {23, 0});
    for (int x = 0; x < 24; ++x) {
        const PixelColor c = GradientFixture::px(bytes, 24, x, 0);
        EXPECT_TRUE(c == kBlack || c == kWhite) << x;
    }
}

TEST(GradientTool, SelectionLimitsTheRegionButNotThePosition)
{
    GradientFixture f(20, 4);
    // The rectangle is an origin and a size, so columns 0 to 9 are selected and x 10 is the first
    // one outside.
    f.h.artwork().selection = Selection {Rect {{0, 0}, {10, 4}}};
    f.h.stroke(f.tool, {{0, 0}, {19, 0}});
    EXPECT_EQ(f.at(10, 0), PixelColor(9, 9, 9, 255));
    EXPECT_EQ(f.at(19, 2), PixelColor(9, 9, 9, 255));
    // t at x 9 is 9/19, measured from the start point, not the selection's edge.
    EXPECT_EQ(f.at(9, 0), grey(int(9.0 / 19.0 * 255.0)));
}

TEST(GradientTool, SnapAngle)
{
    struct Case {
        PixelPoint pointer, expected;
    };
    // Each direction goes to the nearest multiple of 45 degrees: (10, 3) at 16.7 degrees falls to
    // 0, (7, 6) at 40.6 rises to 45 and (3, 10) at 73.3 rises to 90. Negative offsets keep their
    // quadrant, and a pointer already on an axis stays put.
    const Case cases[] = {
        {{10, 3}, {10, 0}},
        {{7, 6}, {7, 7}},
        {{-5, -4}, {-5, -5}},
        {{3, 10}, {0, 10}},
        {{0, -9}, {0, -9}},
    };
    for (const Case& c : cases) EXPECT_EQ(GradientTool::snapAngle({0, 0}, c.pointer), c.expected);
}

TEST(GradientTool, GesturesThatRecordNothing)
{
    GradientFixture f;
    f.h.stroke(f.tool, {{4, 4}, {4, 4}}); // no movement
    EXPECT_EQ(f.steps(), 0);

    // Colours equal to the pixels everywhere.
    f.tool.gradientColors.set({{9, 9, 9, 255}});
    f.h.stroke(f.tool, {{0, 0}, {9, 0}});
    EXPECT_EQ(f.steps(), 0);

    f.h.artwork().layers[0].isLocked = true;
    f.tool.gradientColors.set({kRed});
    // Red differs from the ground, so here only the lock can keep the pixels as they are.
    f.h.stroke(f.tool, {{0, 0}, {9, 0}});
    // Comparing the whole list also shows that one gesture warns once, not again for each event,
    // and that the strokes before it gave no warning.
    EXPECT_EQ(f.h.warnings, (std::vector<std::string> {"Layer is locked."}));
    EXPECT_EQ(f.at(0, 0), PixelColor(9, 9, 9, 255));
    // An empty start point means that the refused press left no gesture open.
    EXPECT_FALSE(f.tool.startPoint());
}

TEST(GradientTool, PreviewModes)
{
    // Line: the cel stays as it was until the release.
    GradientFixture line;
    line.tool.previewMode.set(GradientTool::PreviewMode::line);
    line.h.press(line.tool, 0, 0);
    line.h.drag(line.tool, 10, 0);
    EXPECT_EQ(line.at(10, 0), PixelColor(9, 9, 9, 255));
    EXPECT_EQ(line.tool.currentEndPoint(), PixelPoint(10, 0));
    line.h.release(line.tool, 10, 0);
    EXPECT_EQ(line.at(10, 0), kWhite);
    EXPECT_EQ(line.steps(), 1);

    // Live: each drag redraws from the press pixels, so translucent stops
    // never build up, and undo returns to the press pixels.
    GradientFixture live;
    live.tool.gradientColors.set({{200, 0, 0, 100}});
    live.h.press(live.tool, 0, 0);
    live.h.drag(live.tool, 10, 0);
    // One pass of this stop over red 9 gives about 84; a second pass on top of that would give
    // about 129. With a single stop the end point has no effect on the colour, so a difference
    // after the later drags can only come from such build-up.
    const PixelColor once = live.at(3, 3);
    EXPECT_NE(once, PixelColor(9, 9, 9, 255));
    live.h.drag(live.tool, 12, 0);
    live.h.drag(live.tool, 10, 0);
    EXPECT_EQ(live.at(3, 3), once);
    live.h.release(live.tool, 10, 0);
    EXPECT_EQ(live.at(3, 3), once);
    live.h.undo();
    EXPECT_EQ(live.at(3, 3), PixelColor(9, 9, 9, 255));
}

// Mend: each drag event rewrites only the covered region.
TEST(GradientTool, LivePreviewWritesOnlyItsRegion)
{
    GradientFixture f(256, 256);
    f.h.artwork().selection = Selection {Rect {{70, 70}, {10, 10}}};
    // Painting the ground marked the whole cel as changed. Without this reset the rectangle read
    // below would cover all 256 x 256 pixels.
    f.h.artwork().clearActiveCelDirtyState(0);
    f.h.press(f.tool, 70, 70);
    f.h.drag(f.tool, 80, 70);
    // Read before the release, so that the drag's own writes are measured. The bounds are
    // inclusive: ten selected columns from 70 end at 79.
    const PixelBuffer image = *f.h.artwork().activeCelImage(0);
    EXPECT_EQ(image.dirtyRect(), (PixelRect {70, 70, 79, 79}));
    EXPECT_EQ(image.dirtyTileCoordinates(), (std::vector<std::pair<int, int>> {{1, 1}}));
    f.h.release(f.tool, 80, 70);
}

TEST(GradientTool, EffectModeAddsOneUndoableEffect)
{
    GradientFixture f;
    f.h.artwork().insertFrame(1, 100);
    f.h.artwork().activeFrameIndex = 0;
    f.tool.applicationMode.set(GradientTool::ApplicationMode::effect);
    // With no stops of its own the tool takes the foreground and background colours, which the
    // effect then stores as red and blue.
    f.tool.gradientColors.set({});
    f.h.defaults().foregroundColor = kRed;
    f.h.defaults().backgroundColor = kBlue;
    f.h.stroke(f.tool, {{1, 2}, {8, 2}});
    const Artwork& a = f.h.artwork();
    ASSERT_EQ(a.layers[0].effects.size(), 1u);
    const LayerEffect& e = a.layers[0].effects[0];
    EXPECT_EQ(e.type, LayerEffectType::gradient);
    EXPECT_EQ(e.gradientColors, (std::vector<PixelColor> {kRed, kBlue}));
    EXPECT_EQ(e.gradientStartX, 1);
    EXPECT_EQ(e.gradientEndX, 8);
    // The literal is split because a hex escape takes every hex digit that follows it: written in
    // one piece, the 4 would become part of \x97. The two bytes are the UTF-8 multiplication sign.
    EXPECT_EQ(e.gradientDitherPattern, std::string("Bayer 4\xC3\x97" "4"));
    EXPECT_EQ(f.at(5, 2), PixelColor(9, 9, 9, 255)); // pixels untouched
    const Trace& cel = a.frames[0].traces.at(a.layers[0].id);
    ASSERT_TRUE(cel.effects);
    EXPECT_EQ(cel.effects->size(), 1u);
    ASSERT_EQ(f.steps(), 1);
    EXPECT_EQ(f.h.history().entries()[0].actionName, "Add Gradient Effect");

    f.h.undo();
    EXPECT_TRUE(f.h.artwork().layers[0].effects.empty());
    // The cel's effect list is optional, and undo has to take it back to having none, not to an
    // empty list.
    EXPECT_FALSE(f.h.artwork().frames[0].traces.at(a.layers[0].id).effects);
    f.h.redo();
    EXPECT_EQ(f.h.artwork().layers[0].effects.size(), 1u);
    EXPECT_EQ(f.h.artwork().frames[0].traces.at(f.h.artwork().layers[0].id).effects->size(), 1u);
}

TEST(GradientTool, ObserversHearOnlyRealChanges)
{
    GradientTool tool;
    int heard = 0;
    tool.customPattern.changed.connect([&] { ++heard; });
    CustomDitherPattern pattern;
    pattern.cellCount = 4;
    tool.customPattern.set(pattern);
    // The copy keeps the id, and patterns with equal ids count as the same value, so a different
    // cellCount alone is not announced.
    CustomDitherPattern sameId = pattern;
    sameId.cellCount = 9;
    tool.customPattern.set(sameId);
    EXPECT_EQ(heard, 1);
    // The start point behaves differently: setting an equal point is announced again, so two sets
    // are heard twice.
    int moved = 0;
    tool.startPoint.changed.connect([&] { ++moved; });
    tool.startPoint.set(PixelPoint {1, 1});
    tool.startPoint.set(PixelPoint {1, 1});
    EXPECT_EQ(moved, 2);
}

// Mends: a cel of another size than its layer, fewer than one level, and a
// custom pattern at negative coordinates draw without reading out of range.
TEST(GradientTool, GuardedInputs)
{
    GradientFixture f(16, 16, {0, 0, 0, 0});
    Trace cel;
    cel.image = PixelBuffer::filled(6, 5, kBlack.packed());
    cel.position = {-3, -2};
    f.h.artwork().frames[0].traces[f.h.artwork().layers[0].id] = cel;
    f.tool.gradientColors.set({kRed, kBlue});
    f.tool.useDithering.set(true);
    f.tool.ditherPattern.set(GradientTool::DitherPattern::smooth);
    // N is the stop count plus one, so -1 leaves zero levels to divide t into.
    f.tool.smoothStops.set(-1);
    // The cel's first column lies at canvas x -3, where t would be -3/8 before it is clamped.
    f.h.stroke(f.tool, {{0, 0}, {8, 0}});
    // Painting keeps the cel's own 6 pixel width and does not grow it to the canvas.
    EXPECT_EQ(f.h.artwork().activeCelImage(0)->width(), 6);
    EXPECT_EQ(f.at(0, 0), kRed); // canvas (-3, -2): t clamps to 0

    CustomDitherPattern pattern;
    pattern.cellCount = 0;
    pattern.thresholdMap.assign(256, 0.25);
    f.tool.customPattern.set(pattern);
    f.tool.ditherPattern.set(GradientTool::DitherPattern::other);
    // From x -3 to 2 the line crosses exactly the cel's six columns, half of them at negative
    // canvas positions.
    f.h.stroke(f.tool, {{-3, -2}, {2, -2}});
    EXPECT_EQ(f.steps(), 2);
}

} // namespace
} // namespace ferno::testing
