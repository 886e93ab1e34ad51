// The views of an artwork with the 100,000 slices a file may hold (8 x 8
// each, on a 2528 x 2536 canvas): the Slices panel's refresh after a
// document change and its scroll by a page (only the rows in view are
// made), and the canvas overlay's slices in a 1280 x 800 view at a zoom that
// shows them all, painted afresh and then kept for a stroke's repaint.
// Baseline in the same run: a memcpy of the view's pixels.
#include "../BenchSession.h"
#include "../MemcpyBaseline.h"
#include "BenchApplication.h"

#include "base/ManualScheduler.h"
#include "base/NotificationCenter.h"
#include "canvas/CanvasViewModel.h"
#include "canvas/input/ZoomGestureState.h"
#include "editor/FocusHolder.h"
#include "settings/AppSettings.h"
#include "settings/InMemoryDefaultsStore.h"
#include "ui/canvas/CanvasOverlayPainter.h"
#include "ui/panels/slices/SlicesPanel.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace ferno {
namespace {

constexpr int sliceCount = 100000;
constexpr int columns = 316;

using ferno::bench::application;

Artwork slicedArtwork()
{
    Artwork art = Artwork::make(columns * 8, 317 * 8);
    std::vector<Slice>& slices = art.slices.mutableItems();
    slices.resize(sliceCount);
    for (int i = 0; i < sliceCount; ++i) {
        Slice& s = slices[std::size_t(i)];
        s.name = "Slice " + std::to_string(i + 1);
        s.color = {0, 200, 255, 255};
        s.bounds = {{double(i % columns) * 8, double(i / columns) * 8}, {8, 8}};
    }
    return art;
}

struct PanelRig {
    bench::BenchSession services;
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<FocusHolder> focus;
    std::unique_ptr<SlicesPanel> panel;

    PanelRig()
    {
        application();
        session = services.open(slicedArtwork());
        focus = std::make_unique<FocusHolder>(services.settings, services.scheduler, services.center);
        focus->setState(session);
        panel = std::make_unique<SlicesPanel>(*focus);
        panel->resize(260, 600);
        panel->show();
        QApplication::processEvents();
    }
    ~PanelRig()
    {
        panel.reset();
        QApplication::processEvents();
    }
};

void BM_SlicesPanel_RefreshAfterAnEdit(benchmark::State& state)
{
    PanelRig rig;
    for (auto _ : state) {
        rig.panel->refreshNow();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["rows"] = rig.panel->rowCount();
}
BENCHMARK(BM_SlicesPanel_RefreshAfterAnEdit)->Unit(benchmark::kMillisecond);

void BM_SlicesPanel_ScrollByAPage(benchmark::State& state)
{
    PanelRig rig;
    QScrollBar* bar = rig.panel->findChild<QScrollArea*>()->verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["rows"] = rig.panel->rowCount();
}
BENCHMARK(BM_SlicesPanel_ScrollByAPage)->Unit(benchmark::kMillisecond);

struct OverlayRig {
    ManualScheduler scheduler;
    NotificationCenter center;
    AppSettings settings {std::make_shared<InMemoryDefaultsStore>()};
    ZoomGestureState gesture {scheduler, center};
    CanvasViewModel model {settings, scheduler, gesture};
    CanvasOverlayPainter painter {model};
    Artwork artwork = slicedArtwork();
    QImage target {1280, 800, QImage::Format_ARGB32_Premultiplied};
    CanvasSceneState scene;

    OverlayRig()
    {
        application();
        scene.canvasWidth = artwork.width;
        scene.canvasHeight = artwork.height;
        scene.zoom = 0.3; // the whole canvas in view, as when it opens
    }
    void paint()
    {
        QPainter p(&target);
        painter.paint(p, target.size(), scene, artwork, false, false);
    }
};

void BM_SliceOverlay_AllInViewPaintedAfresh(benchmark::State& state)
{
    OverlayRig rig;
    for (auto _ : state) {
        rig.scene.pan.width = rig.scene.pan.width == 0 ? 1 : 0; // a new view each time
        rig.paint();
    }
}
BENCHMARK(BM_SliceOverlay_AllInViewPaintedAfresh)->Unit(benchmark::kMillisecond);

void BM_SliceOverlay_AllInViewKeptForAStroke(benchmark::State& state)
{
    OverlayRig rig;
    rig.paint();
    for (auto _ : state) rig.paint();
}
BENCHMARK(BM_SliceOverlay_AllInViewKeptForAStroke)->Unit(benchmark::kMillisecond);

void BM_SliceOverlay_MemcpyOfTheView(benchmark::State& state)
{
    bench::memcpyBaseline(state, std::size_t(1280) * 800 * 4);
}
BENCHMARK(BM_SliceOverlay_MemcpyOfTheView)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ferno
