/*
 * These tests drive the preview panel's model against a real canvas view model with in-memory
 * settings and a manual scheduler. They cover when the preview updates live, its zoom steps and
 * fit, the rectangle marking the visible part of the canvas, dragging, and the shared demand for
 * picture readback. Zoom label, fit and viewport are static calculations checked with plain
 * numbers. Dragging and demand change the canvas, so those tests watch its state and the callbacks
 * recorded by the helper struct.
 */
#include "panels/preview/PreviewPanelModel.h"

#include "base/ManualScheduler.h"
#include "base/NotificationCenter.h"
#include "canvas/CanvasViewModel.h"
#include "canvas/input/ZoomGestureState.h"
#include "settings/AppSettings.h"
#include "settings/InMemoryDefaultsStore.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

// The order of the members matters: they are built from top to bottom, and the gesture state needs
// the scheduler and the centre, while the canvas needs the settings, the scheduler and the gesture
// state.
struct Preview {
    ManualScheduler scheduler;
    NotificationCenter center;
    ZoomGestureState gesture {scheduler, center};
    AppSettings settings {std::make_shared<InMemoryDefaultsStore>()};
    CanvasViewModel canvas {settings, scheduler, gesture};
    std::vector<bool> demands;
    int viewportChanges = 0;

    Preview()
    {
        canvas.onPreviewReadbackDemandChanged = [this](bool on) { demands.push_back(on); };
        canvas.onViewportChanged = [this] { ++viewportChanges; };
    }
};

TEST(PreviewPanelModel, LiveBelowAMegapixelAndWhenTheSettingAllows)
{
    Preview p;
    PreviewPanelModel model(p.canvas, p.settings);
    // The limit itself is excluded: 1000 * 1000 is exactly 1,000,000 and too large, while 999 *
    // 1001 = 999,999 is still live. It is the area that counts, not the longer side.
    EXPECT_FALSE(model.usesLiveUpdates(1000, 1000));
    EXPECT_EQ(model.refreshTooltip(1000, 1000),
        std::optional<std::string>("Refresh preview (canvas too large for live updates)"));
    EXPECT_TRUE(model.usesLiveUpdates(999, 1001));
    EXPECT_FALSE(model.refreshTooltip(999, 1001));
    EXPECT_TRUE(model.usesLiveUpdates(0, 0));
    // The setting wins over the size: 64 x 64 is far below the limit, and the tooltip names the
    // setting as the reason.
    p.settings.setLivePreviewPanelUpdates(false);
    EXPECT_EQ(model.refreshTooltip(64, 64),
        std::optional<std::string>("Refresh preview (live updates disabled in settings)"));
}

TEST(PreviewPanelModel, ZoomStepsLabelsAndFit)
{
    Preview p;
    PreviewPanelModel model(p.canvas, p.settings);
    model.zoomIn();
    EXPECT_EQ(model.zoom(), 2);
    // Stepping at either end of the range leaves the zoom where it is, so 16 stays 16 and 0.125
    // stays 0.125.
    model.setZoom(16);
    model.zoomIn();
    EXPECT_EQ(model.zoom(), 16);
    model.setZoom(1);
    model.zoomOut();
    EXPECT_EQ(model.zoom(), 0.5);
    model.setZoom(0.125);
    model.zoomOut();
    EXPECT_EQ(model.zoom(), 0.125);
    model.setZoom(0);
    EXPECT_EQ(model.zoom(), 0.125); // an unusable zoom is refused

    // 12.5 per cent is shown as 12, not 13.
    EXPECT_EQ(PreviewPanelModel::zoomLabel(0.125), "12%");
    EXPECT_EQ(PreviewPanelModel::zoomLabel(1), "100%");
    EXPECT_EQ(PreviewPanelModel::zoomLabel(16), "1600%");
    EXPECT_EQ(PreviewPanelModel::zoomLabel(0.05), "5%");

    // f is the smaller of the two ratios of area to picture, here min(300 / 64, 200 / 64) = 3.125,
    // and the result is the largest zoom step that does not exceed it. Ratios beyond the steps end
    // at 16 or 0.125, and an area or picture without a usable size gives 1.
    const struct {
        Size area;
        int w, h;
        double zoom;
    } fits[] = {
        {{300, 200}, 64, 64, 2}, // f = 3.125: the whole picture shows
        {{192, 192}, 64, 64, 2}, // f = 3
        {{48, 48}, 64, 64, 0.5}, // f = 0.75
        {{4096, 4096}, 64, 64, 16},
        {{10, 10}, 4096, 4096, 0.125}, // nothing fits: the smallest step
        {{0, 200}, 64, 64, 1},
        {{300, 200}, 0, 64, 1},
        {{-5, 200}, 64, 64, 1},
    };
    for (const auto& f : fits)
        EXPECT_EQ(PreviewPanelModel::fitZoom(f.area, f.w, f.h), f.zoom) << f.area.width << "x" << f.area.height;

    std::vector<std::string> speeds;
    for (double s : previewPanel::speedChoices) speeds.push_back(PreviewPanelModel::speedLabel(s));
    EXPECT_EQ(speeds,
        (std::vector<std::string> {"0.25\xC3\x97", "0.5\xC3\x97", "1\xC3\x97", "1.5\xC3\x97", "2\xC3\x97", "4\xC3\x97"}));
    model.setPlaybackSpeed(1.5);
    EXPECT_EQ(p.canvas.playbackSpeed(), 1.5);
    EXPECT_EQ(model.playbackSpeed(), 1.5);
}

TEST(PreviewPanelModel, ViewportIndicator)
{
    using V = PreviewPanelModel;
    // At zoom 4 an 800 x 600 view shows 200 x 150 canvas pixels. Centred on 256 x 256 they start
    // at (256 - 200) / 2 = 28 and (256 - 150) / 2 = 53. A pan of 100 view points is 100 / 4 = 25
    // canvas pixels, and moves the rectangle left from 28 to 3.
    const auto centred = V::viewport(256, 256, 1, 4, {0, 0}, {800, 600});
    ASSERT_TRUE(centred);
    EXPECT_EQ(centred->canvasRect, (Rect {{28, 53}, {200, 150}}));
    EXPECT_EQ(centred->width, 200);
    EXPECT_EQ(centred->height, 150);
    EXPECT_EQ(centred->dx, 0);
    EXPECT_EQ(centred->dy, 0);
    const auto panned = V::viewport(256, 256, 1, 4, {100, 0}, {800, 600});
    ASSERT_TRUE(panned);
    EXPECT_EQ(panned->canvasRect, (Rect {{3, 53}, {200, 150}}));
    EXPECT_EQ(panned->dx, -25);
    // Preview zoom scales the indicator, an unknown view size is 800 x 600.
    EXPECT_EQ(V::viewport(256, 256, 2, 4, {0, 0}, {0, -1}), (std::optional<PreviewViewport>(PreviewViewport {
                                                                 Rect {{28, 53}, {200, 150}}, 400, 300, 0, 0})));
    // Wholly visible, empty canvas, unusable zoom: nothing.
    EXPECT_FALSE(V::viewport(64, 64, 1, 8, {0, 0}, {800, 600}));
    EXPECT_FALSE(V::viewport(0, 0, 1, 8, {0, 0}, {800, 600}));
    EXPECT_FALSE(V::viewport(256, 256, 1, 0, {0, 0}, {800, 600}));
    EXPECT_FALSE(V::viewport(256, 256, 0, 4, {0, 0}, {800, 600}));
    // Panned right off the canvas: an empty rectangle, dimming everything.
    const auto away = V::viewport(256, 256, 1, 4, {5000, 0}, {800, 600});
    ASSERT_TRUE(away);
    EXPECT_EQ(away->width, 0);
}

TEST(PreviewPanelModel, LinkedAndFreeDrags)
{
    Preview p;
    PreviewPanelModel model(p.canvas, p.settings);
    p.canvas.zoomLevel = 4;
    // Free: the image follows and snaps back; the canvas stays.
    model.dragChanged({10, 5});
    EXPECT_EQ(model.freeDragOffset(), (Size {10, 5}));
    model.dragEnded();
    EXPECT_EQ(model.freeDragOffset(), (Size {0, 0}));
    EXPECT_EQ(p.canvas.panOffset, (Size {0, 0}));

    model.panLink = true;
    // Each call passes the whole distance since the drag began, not the step since the last call.
    // The model applies the differences 4 and 6, times the canvas zoom of 4 and with the sign
    // turned, so the pan ends at -40; adding up the raw values would give -56.
    model.dragChanged({4, 0});
    model.dragChanged({10, 0});
    EXPECT_EQ(p.canvas.panOffset, (Size {-40, 0}));
    EXPECT_EQ(p.viewportChanges, 2);
    model.dragEnded();
    model.dragChanged({1, 1}); // a new drag starts from nothing
    EXPECT_EQ(p.canvas.panOffset, (Size {-44, -4}));
    EXPECT_EQ(model.freeDragOffset(), (Size {0, 0}));
}

TEST(PreviewPanelModel, DemandIsCountedPerPreview)
{
    Preview p;
    // Held by pointers so that one model can be destroyed in the middle of the test, which has to
    // give up its demand.
    auto first = std::make_unique<PreviewPanelModel>(p.canvas, p.settings);
    auto second = std::make_unique<PreviewPanelModel>(p.canvas, p.settings);
    first->syncReadbackDemand(true);
    // Repeating the same demand must not count twice for one model. The canvas reports the change
    // from none to some and back, so three calls lead to one entry.
    first->syncReadbackDemand(true);
    second->syncReadbackDemand(true);
    EXPECT_EQ(p.demands, std::vector<bool> {true});
    EXPECT_TRUE(p.canvas.previewReadbackRequested);
    // Closing one keeps the other live.
    first.reset();
    EXPECT_TRUE(p.canvas.previewReadbackRequested);
    EXPECT_EQ(p.demands, std::vector<bool> {true});
    second->syncReadbackDemand(false);
    EXPECT_FALSE(p.canvas.previewReadbackRequested);
    EXPECT_EQ(p.demands, (std::vector<bool> {true, false}));
    // This model has already withdrawn its demand, so destroying it must not take it off the count
    // a second time.
    second.reset();
    EXPECT_EQ(p.canvas.previewReadbackDemandCount(), 0);
}

} // namespace
} // namespace ferno
