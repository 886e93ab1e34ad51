#include "tools/BoundingHandle.h"
#include "canvas/CanvasUpdatePlan.h"
#include "canvas/CanvasUpdateTracker.h"
#include "canvas/CanvasViewModel.h"

#include "base/ManualScheduler.h"
#include "settings/AppSettings.h"
#include "settings/InMemoryDefaultsStore.h"

#include "CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

using namespace ferno;

namespace {

struct Fixture {
    ManualScheduler scheduler;
    NotificationCenter center;
    ZoomGestureState gesture {scheduler, center};
    AppSettings settings {std::make_shared<InMemoryDefaultsStore>()};
    std::unique_ptr<CanvasViewModel> model;
    std::vector<CanvasViewModel::Property> changes;
    int viewportChanges = 0;

    explicit Fixture(bool animate = true, std::string levels = "")
    {
        settings.setZoomAnimationEnabled(animate);
        if (!levels.empty()) settings.setCanvasZoomLevelsCSV(levels);
        model = std::make_unique<CanvasViewModel>(settings, scheduler, gesture);
        model->changed.connect([this](CanvasViewModel::Property p) { changes.push_back(p); });
        model->onViewportChanged = [this] { ++viewportChanges; };
    }
};

} // namespace

TEST(CanvasViewModelTest, DefaultsAndNotifyOnlyOnChange)
{
    Fixture f;
    CanvasViewModel& m = *f.model;
    EXPECT_FALSE(m.showGrid());
    EXPECT_EQ(m.gridSize(), 1);
    EXPECT_TRUE(m.showGuides());
    EXPECT_TRUE(m.guides().empty());
    EXPECT_TRUE(m.showTileGrid());
    EXPECT_EQ(m.tileMode(), TileMode::off);
    EXPECT_EQ(m.tileOpacity(), 255);
    EXPECT_EQ(m.tileRepeatLimit(), 1);
    EXPECT_FALSE(m.onionSkinning());
    EXPECT_EQ(m.onionPrevFrames(), 2);
    EXPECT_EQ(m.onionType(), OnionSkinType::tint);
    EXPECT_EQ(m.onionOpacityBase(), 0.3);
    EXPECT_EQ(m.onionPosition(), OnionSkinPosition::behind);
    EXPECT_EQ(m.rulerUnit(), RulerUnit::pixels);
    // The checkerboard from the settings' hex colours (alpha digits ignored).
    EXPECT_EQ(m.checkerboardLightColor(), (DisplayColor {0xE6 / 255.0, 0xE6 / 255.0, 0xE6 / 255.0, 1}));

    m.setGridColor(DisplayColor::white(0.5)); // equal to the default
    m.setTileMode(TileMode::off);
    EXPECT_TRUE(f.changes.empty());
    m.setTileMode(TileMode::both);
    m.setTileMode(TileMode::both);
    m.setZoomAnchorCanvas(Point {1, 2});
    m.setZoomAnchorCanvas(Point {1, 2});
    EXPECT_EQ(f.changes, (std::vector {CanvasViewModel::Property::tileMode, CanvasViewModel::Property::zoomAnchorCanvas}));

    // Guides: equal positions may coexist; adding and clearing always tell.
    f.changes.clear();
    m.addGuide({Uuid::random(), GuideOrientation::vertical, 4.5});
    m.addGuide({Uuid::random(), GuideOrientation::vertical, 4.5});
    m.clearGuides();
    m.clearGuides();
    EXPECT_EQ(f.changes.size(), 4u);
    EXPECT_TRUE(m.guides().empty());

    EXPECT_FALSE(enumFromText("both", tileModeTable));
    EXPECT_EQ(enumFromText("In Front", onionSkinPositionTable), OnionSkinPosition::infront);
    EXPECT_EQ(readJson<GuideOrientation>(Json("horizontal")), GuideOrientation::horizontal);
    EXPECT_THROW(readJson<GuideOrientation>(Json("Horizontal")), JsonError);
}

TEST(CanvasViewModelTest, SnapLevels)
{
    Fixture builtIn(true, "abc, 0, 99999");
    EXPECT_EQ(builtIn.model->minimumZoom(), 0.083333);
    EXPECT_EQ(builtIn.model->maximumZoom(), 128);
    Fixture two(true, "400, 200");
    EXPECT_EQ(two.model->snapLevels(), (std::vector<double> {2, 4}));
    EXPECT_EQ(two.model->nearestSnapLevel(3), 2); // a tie goes to the smaller level
    EXPECT_EQ(two.model->nearestSnapLevel(3.1), 4);
}

TEST(CanvasViewModelTest, EasedZoomPassesTheMidpointEarlyAndEndsExactly)
{
    Fixture f;
    CanvasViewModel& m = *f.model;
    m.animateZoom(4, 0.2);
    EXPECT_TRUE(m.isZoomAnimating());
    // Cubic ease-out in log2 of the zoom: e = 0.5 at t ~ 0.2063, so zoom 2 near 0.041 s, not at 0.1 s.
    double at2 = -1;
    for (int step = 0; step < 30 && m.isZoomAnimating(); ++step) {
        f.scheduler.advance(1.0 / 60.0);
        if (at2 < 0 && m.zoomLevel >= 2.0) at2 = f.scheduler.now();
    }
    EXPECT_NEAR(at2, 0.05, 0.0101); // the first 1/60 s step at or after 0.041 s
    EXPECT_FALSE(m.isZoomAnimating());
    EXPECT_EQ(m.zoomLevel, 4.0);
    EXPECT_EQ(m.displayZoomLevel(), 4.0); // display copies held back until the end
    const double e = 1 - std::pow(1 - 0.2063, 3);
    EXPECT_NEAR(std::exp2(e * 2), 2.0, 0.001);

    // With anchors the canvas point stays under the view point, and the anchors are consumed.
    m.zoomLevel = 1;
    m.panOffset = {0, 0};
    m.setZoomAnchorCanvas(Point {10, 5});
    m.setZoomAnchorView(Point {10, 5});
    m.animateZoom(2, 0.2);
    f.scheduler.advance(0.3);
    EXPECT_EQ(m.panOffset, (Size {10 - 20, 5 - 10}));
    EXPECT_FALSE(m.zoomAnchorCanvas());
}

TEST(CanvasViewModelTest, ImmediateZoomsAndMagnifyAtAPoint)
{
    struct Case {
        const char* name;
        bool animate;
        double target;
    };
    for (const Case& c : {Case {"animation off", false, 3.0}, Case {"change under 0.001", true, 1.0005}}) {
        Fixture f(c.animate);
        CanvasViewModel& m = *f.model;
        m.setZoomAnchorCanvas(Point {2, 0}); // one anchor alone moves nothing
        m.animateZoom(c.target, 0.2);
        EXPECT_FALSE(m.isZoomAnimating()) << c.name;
        EXPECT_EQ(m.zoomLevel, c.target) << c.name;
        EXPECT_EQ(m.panOffset, (Size {0, 0})) << c.name;
        EXPECT_FALSE(m.zoomAnchorCanvas()) << c.name;
        EXPECT_EQ(m.displayZoomLevel(), c.target) << c.name;
        EXPECT_EQ(f.viewportChanges, 1) << c.name;
        EXPECT_TRUE(f.gesture.isZooming());
        f.scheduler.advance(0.2);
        EXPECT_FALSE(f.gesture.isZooming());
    }

    Fixture f;
    CanvasViewModel& m = *f.model;
    m.canvasViewSize = {200, 100};
    m.zoomLevel = 2;
    m.panOffset = {5, -3};
    const Point p {150, 20};
    const auto canvasPointUnder = [&](Point v) {
        return Point {(v.x - 100 - m.panOffset.width) / m.zoomLevel, (v.y - 50 - m.panOffset.height) / m.zoomLevel};
    };
    const Point before = canvasPointUnder(p);
    m.zoomAtPoint(0.5, p);
    EXPECT_EQ(m.zoomLevel, 3);
    const Point after = canvasPointUnder(p);
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_NEAR(after.y, before.y, 1e-9);
    m.zoomAtPoint(-1, p); // asks for zoom 0
    EXPECT_EQ(m.zoomLevel, m.minimumZoom());
}

TEST(CanvasViewModelTest, DisplayCopiesFollowAtMostThirtyTimesASecondAndNotDuringAGesture)
{
    Fixture f;
    CanvasViewModel& m = *f.model;
    f.scheduler.advance(1);
    m.zoomLevel = 2;
    m.syncDisplayState();
    EXPECT_EQ(m.displayZoomLevel(), 2);
    m.zoomLevel = 3;
    f.scheduler.advance(0.010);
    m.syncDisplayState();
    EXPECT_EQ(m.displayZoomLevel(), 2); // 10 ms later: held back
    m.flushDisplayState();
    EXPECT_EQ(m.displayZoomLevel(), 3);

    f.gesture.markZooming(0.15);
    m.zoomLevel = 5;
    f.scheduler.advance(0.1);
    m.syncDisplayState();
    EXPECT_EQ(m.displayZoomLevel(), 3);
    int ended = 0;
    const auto watch = f.center.observe(ZoomGestureState::endedNotification, [&](const Notification&) { ++ended; });
    f.scheduler.advance(0.1);
    EXPECT_EQ(ended, 1);
    m.syncDisplayState();
    EXPECT_EQ(m.displayZoomLevel(), 5);
}

TEST(CanvasViewModelTest, CompositeImageLeavesReferenceLayersOut)
{
    Fixture f;
    canvastest::Scene s(2, 1);
    s.addFilled({10, 20, 30, 255});
    s.addFilled({200, 200, 200, 255}).isReference = true;
    int told = 0;
    f.model->compositeImageChanged.connect([&](const std::shared_ptr<const RgbaImage>&) { ++told; });
    f.model->updateCompositeImage(s.artwork);
    ASSERT_TRUE(f.model->compositeImage());
    const RgbaImage& image = *f.model->compositeImage();
    ASSERT_EQ(image.pixels.size(), 2u * 1u * 4u);
    const std::uint8_t* px = image.pixel(1, 0);
    EXPECT_EQ((PixelColor {px[0], px[1], px[2], px[3]}), (PixelColor {10, 20, 30, 255}));
    s.artwork.width = 0; // a canvas without pixels keeps the last image
    f.model->updateCompositeImage(s.artwork);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(f.model->compositeImage());
}

TEST(BoundingHandleTest, RadiiAtSeveralZoomsAndTheOrderOfTests)
{
    const TransformBoxGeometry box {Rect {{100, 100}, {200, 100}}, 0, true, true};
    struct Case {
        double zoom, x, y;
        std::optional<BoundingHandle> expected;
    };
    const Case cases[] = {
        // Zoom 1: rotate radius 14 (centre 14 out on both axes), handle radius 8.
        {1, 86, 86, BoundingHandle::rotateTopLeft},
        {1, 72, 86, BoundingHandle::rotateTopLeft}, // exactly on the circle
        {1, 108, 100, BoundingHandle::topLeft}, // exactly h away
        {1, 109, 100, BoundingHandle::interior}, // beyond h; the top edge belongs to the half-open box
        {1, 200, 96, BoundingHandle::top},
        {1, 300, 150, BoundingHandle::right},
        {1, 314, 214, BoundingHandle::rotateBottomRight},
        {1, 150, 130, BoundingHandle::interior},
        {1, 300, 130, std::nullopt}, // right edge is outside the half-open box, beyond h of any handle
        // Zoom 4: rotate radius 3.5, handle radius floored at 6.
        {4, 96.5, 96.5, BoundingHandle::rotateTopLeft},
        {4, 106, 100, BoundingHandle::topLeft},
        {4, 107, 100, BoundingHandle::interior},
        // Zoom 0.5: rotate radius 28, handle radius 16.
        {0.5, 116, 100, BoundingHandle::topLeft},
        {0.5, 72, 72, BoundingHandle::rotateTopLeft},
        // Zoom 0.01: the fixed rotate radius 1400 catches points far outside.
        {0.01, -1000, -1000, BoundingHandle::rotateTopLeft},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hitTestBoundingHandle(box, c.x, c.y, c.zoom), c.expected)
            << c.zoom << " (" << c.x << ", " << c.y << ")";
    }

    // A box smaller than 2h: near the top-left corner it is always topLeft.
    const TransformBoxGeometry tiny {Rect {{0, 0}, {4, 4}}, 0, true, false};
    EXPECT_EQ(hitTestBoundingHandle(tiny, 2, 0.5, 1), BoundingHandle::topLeft);
    // Scale handles off: the whole box is interior; both off: interior or nothing.
    const TransformBoxGeometry plain {Rect {{0, 0}, {40, 40}}, 0, false, false};
    EXPECT_EQ(hitTestBoundingHandle(plain, 0, 0, 1), BoundingHandle::interior);
    EXPECT_EQ(hitTestBoundingHandle(plain, -1, 0, 1), std::nullopt);
    // A negative size behaves like its standardised rectangle.
    const TransformBoxGeometry flipped {Rect {{40, 40}, {-40, -40}}, 0, true, false};
    EXPECT_EQ(hitTestBoundingHandle(flipped, 0, 0, 1), BoundingHandle::topLeft);
    // Rotated a quarter turn: the point is turned back first, so names are the box's own.
    const TransformBoxGeometry turned {Rect {{0, 0}, {100, 20}}, std::numbers::pi / 2, true, false};
    // The box's own right handle (100, 10) sits, after the turn about (50, 10), at (50, 60).
    EXPECT_EQ(hitTestBoundingHandle(turned, 50, 60, 1), BoundingHandle::right);
}

TEST(CanvasUpdatePlanTest, TheFirstRuleThatAppliesDecides)
{
    using A = CanvasUpdateAction;
    struct Case {
        const char* name;
        CanvasChanges changes;
        A expected;
    };
    const Case cases[] = {
        {"nothing", {}, A::nothing},
        {"new artwork", {.artwork = true}, A::full},
        {"new frame", {.frame = true, .view = true}, A::full},
        {"layer signature", {.layers = true}, A::full},
        {"selection alone", {.selection = true}, A::overlayOnly},
        {"selection with transform", {.selection = true, .transform = true}, A::full},
        {"selection while zooming", {.selection = true, .view = true}, A::full},
        {"zoom alone", {.view = true}, A::viewStateOnly},
        {"mirror alone", {.mirror = true}, A::viewStateOnly},
        {"zoom with tile mode", {.view = true, .tileMode = true}, A::full},
        {"zoom with onion", {.view = true, .onion = true}, A::full},
        {"zoom with symmetry", {.view = true, .symmetry = true}, A::viewStateOnly},
        {"tool size with gradient handle", {.toolSize = true, .gradientHandle = true}, A::viewStateOnly},
        {"onion alone", {.onion = true}, A::full},
        {"gradient handle alone", {.gradientHandle = true}, A::full},
        {"transform alone", {.transform = true}, A::full},
    };
    for (const Case& c : cases) EXPECT_EQ(planCanvasUpdate(c.changes), c.expected) << c.name;
}

TEST(CanvasUpdateTrackerTest, ComparesWithTheLastUpdateAndRecordsEveryTime)
{
    Fixture f;
    CanvasViewModel& m = *f.model;
    Artwork art = Artwork::make(4, 4);
    art.frames.emplace_back();
    CanvasUpdateTracker tracker;
    using A = CanvasUpdateAction;
    const auto step = [&](auto&& change) {
        change();
        return tracker.update(art, m).action;
    };
    // The first update knows nothing yet: full. A second with nothing new: nothing.
    EXPECT_EQ(step([] {}), A::full);
    EXPECT_EQ(step([] {}), A::nothing);
    struct Case {
        const char* name;
        std::function<void()> change;
        A expected;
    };
    const Case cases[] = {
        {"zoom", [&] { m.zoomLevel = 3; }, A::viewStateOnly},
        {"pan",
            [&] {
                m.panOffset = {5, -2};
            },
            A::viewStateOnly},
        {"mirror", [&] { m.setMirrorView(true); }, A::viewStateOnly},
        {"tile mode", [&] { m.setTileMode(TileMode::both); }, A::full},
        {"grid", [&] { m.setShowGrid(true); }, A::full},
        {"onion step", [&] { m.setOnionOpacityStep(0.25); }, A::full},
        {"selection", [&] { art.selection = Selection {}; }, A::overlayOnly},
        // The outlines of the slices are drawn over the picture, whatever
        // route (an undo from a reopened history) changed them.
        {"a slice added",
            [&] {
                Slice slice;
                slice.bounds = Rect {{1, 1}, {2, 2}};
                art.slices.mutableItems().push_back(slice);
            },
            A::overlayOnly},
        {"the slices taken away", [&] { art.slices = SliceList {}; }, A::overlayOnly},
        {"frame", [&] { art.activeFrameIndex = 1; }, A::full},
        {"layer opacity", [&] { art.layers[0].opacity = 0.5; }, A::full},
        {"layer count", [&] { art.layers.push_back(ArtworkLayer::make("L", 4, 4)); }, A::full},
        {"another artwork", [&] { art.id = Uuid::random(); }, A::full},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(step(c.change), c.expected) << c.name;
        EXPECT_EQ(step([] {}), A::nothing) << "after " << c.name; // the copies were recorded
    }
    // Changes a tool manager reports join in.
    EXPECT_EQ(tracker.update(art, m, {.symmetry = true}).action, A::full);
    m.zoomLevel = std::nan("");
    EXPECT_EQ(tracker.update(art, m).action, A::viewStateOnly);
    EXPECT_EQ(tracker.update(art, m).action, A::viewStateOnly); // NaN never equals itself
}
