#include "docking/FloatingPanelGeometry.h"
#include "docking/FloatingCanvasRules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace ferno;

namespace {

constexpr auto L = DockingSide::left;
constexpr auto R = DockingSide::right;
constexpr auto T = DockingSide::top;
constexpr auto B = DockingSide::bottom;

} // namespace

TEST(CanvasDropSide, NearestAllowedEdgeCloserThanTheThreshold)
{
    struct Case {
        Point at;
        Size area;
        std::optional<DockingSide> source;
        std::optional<DockingSide> side;
    };
    const Size big {1000, 800};
    const Case cases[] = {
        {{10, 10}, big, std::nullopt, L}, // a tie: left before top
        {{20, 50}, big, std::nullopt, L},
        {{50, 20}, big, std::nullopt, T},
        {{64, 400}, big, R, L}, // 64 docks, 65 floats
        {{65, 400}, big, R, std::nullopt},
        {{500, 400}, big, std::nullopt, std::nullopt},
        {{990, 400}, big, std::nullopt, R},
        {{500, 795}, big, std::nullopt, B},
        {{995, 795}, big, std::nullopt, R}, // right and bottom both 5: right first
        {{994, 795}, big, std::nullopt, B},
        // The panel's own side is excluded; another close edge still docks.
        {{10, 400}, big, L, std::nullopt},
        {{10, 30}, big, L, T},
        {{990, 400}, big, R, std::nullopt},
        // Narrower than two thresholds: both sides are close, the nearer
        // wins, the left on a tie.
        {{40, 400}, {100, 800}, std::nullopt, L},
        {{60, 400}, {100, 800}, std::nullopt, R},
        {{50, 400}, {100, 800}, std::nullopt, L},
    };
    for (const Case& c : cases) EXPECT_EQ(canvasDropSide(c.at, c.area, c.source), c.side) << c.at.x << "," << c.at.y;
}

TEST(CanvasDropSide, TheIndicatorIsOneBandOrTheFloatOutline)
{
    const Size area {800, 600};
    EXPECT_EQ(canvasDropIndicator(false, B, area).kind, CanvasDropIndicator::Kind::none);

    const CanvasDropIndicator bottom = canvasDropIndicator(true, B, area);
    EXPECT_EQ(bottom.kind, CanvasDropIndicator::Kind::band);
    EXPECT_EQ(bottom.band, (Rect {{0, 535}, {800, 65}}));
    EXPECT_EQ(bottom.line, (Rect {{0, 597}, {800, 3}}));
    EXPECT_EQ(canvasDropIndicator(true, L, area).line, (Rect {{0, 0}, {3, 600}}));
    EXPECT_EQ(canvasDropIndicator(true, R, area).band, (Rect {{735, 0}, {65, 600}}));
    EXPECT_EQ(canvasDropIndicator(true, R, area).line, (Rect {{797, 0}, {3, 600}}));
    EXPECT_EQ(canvasDropIndicator(true, T, area).line, (Rect {{0, 0}, {800, 3}}));

    const CanvasDropIndicator floats = canvasDropIndicator(true, std::nullopt, area);
    EXPECT_EQ(floats.kind, CanvasDropIndicator::Kind::outline);
    EXPECT_EQ(floats.outline, (Rect {{8, 8}, {784, 584}}));
    // An area smaller than the insets draws an empty outline, not a negative one.
    EXPECT_EQ(canvasDropIndicator(true, std::nullopt, {10, 4}).outline.size, (Size {0, 0}));
}

TEST(FloatingPanelGeometry, CardSizeCentringAndCollapse)
{
    DockablePanel plain {Uuid::random(), "Layers"};
    plain.minHeight = 120;
    // Floated at (500, 400): 220 × 274 centred there.
    const Rect open = floatingPanelFrame(plain, false, {500, 400});
    EXPECT_EQ(open, (Rect {{390, 263}, {220, 274}}));
    // Collapsed it keeps its top edge and width; expanded it comes back.
    const Rect collapsed = resizedFloatingFrame(open, plain, true);
    EXPECT_EQ(collapsed, (Rect {{390, 263}, {220, 24}}));
    EXPECT_EQ(resizedFloatingFrame(collapsed, plain, false), open);
    // A window the user widened keeps its width.
    EXPECT_EQ(resizedFloatingFrame({{10, 20}, {400, 500}}, plain, true), (Rect {{10, 20}, {400, 24}}));
    EXPECT_EQ(floatingPanelMinimumSize(plain), (Size {220, 144}));

    DockablePanel sized = plain;
    sized.preferredWidth = 300;
    sized.preferredHeight = 180;
    EXPECT_EQ(floatingPanelSize(sized, false), (Size {300, 204}));
    EXPECT_EQ(floatingPanelSize(sized, true), (Size {300, 24}));
    EXPECT_EQ(floatingPanelMinimumSize(sized), (Size {300, 144}));
    sized.minWidth = 180;
    EXPECT_EQ(floatingPanelMinimumSize(sized).width, 180);
}

TEST(FloatingCanvasRules, TitleAndPlace)
{
    EXPECT_EQ(floatingCanvasTitle("Sprite", true), "Sprite — Edited");
    EXPECT_EQ(floatingCanvasTitle("Sprite", false), "Sprite");
    EXPECT_EQ(floatingCanvasFrame({{100, 50}, {1400, 900}}), (Rect {{500, 250}, {600, 500}}));
}
