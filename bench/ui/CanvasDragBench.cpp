// Cost of one pencil drag event on the canvas as the editor runs it: the
// event goes through CanvasInput into the tool, the tool writes the working
// copy, and the offscreen CanvasView recomposites and hands its picture to
// the presenter. The stroke covers the same pixels on a 64 x 64 and on a
// 2048 x 2048 canvas (painted all over), so an event must cost about the
// same on both; the
// memcpy of one 64 x 64 RGBA tile beside them gives the scale.
//
// With the second argument 1 every event is also painted (the QPainter
// presenter, offscreen), as when the main loop paints between two events.
#include "../MemcpyBaseline.h"
#include "BenchApplication.h"

#include "base/ManualScheduler.h"
#include "base/NotificationCenter.h"
#include "canvas/CanvasViewModel.h"
#include "canvas/input/SingleToolSource.h"
#include "canvas/input/ZoomGestureState.h"
#include "documents/DocumentState.h"
#include "history/HistoryManager.h"
#include "model/Trace.h"
#include "settings/AppSettings.h"
#include "settings/InMemoryDefaultsStore.h"
#include "tools/PencilTool.h"
#include "tools/StrokeGeometry.h"
#include "ui/canvas/CanvasInputBridge.h"
#include "ui/canvas/CanvasView.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace ferno {
namespace {

constexpr int dragEvents = 200;
constexpr int viewWidth = 640;
constexpr int viewHeight = 480;

using ferno::bench::application;

// A side x side artwork whose one layer is opaque everywhere, so every
// tile of the picture holds bytes, as in a painted or opened picture.
Artwork pictureOf(int side)
{
    Artwork art = Artwork::make(side, side);
    std::vector<std::uint8_t> bytes(PixelBuffer::byteCount(side, side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            std::uint8_t* p = bytes.data() + (std::size_t(y) * std::size_t(side) + std::size_t(x)) * 4;
            p[0] = std::uint8_t(x);
            p[1] = std::uint8_t(y);
            p[2] = std::uint8_t(x ^ y);
            p[3] = 255;
        }
    Trace cel;
    cel.image = PixelBuffer(side, side, std::span<const std::uint8_t>(bytes));
    art.frames[0].traces.emplace(art.layers[0].id, std::move(cel));
    return art;
}

// A document in an offscreen canvas view with the pencil as its tool.
struct DragRig {
    ManualScheduler scheduler;
    NotificationCenter center;
    AppSettings settings {std::make_shared<InMemoryDefaultsStore>()};
    ZoomGestureState gesture {scheduler, center};
    std::unique_ptr<DocumentState> state;
    std::unique_ptr<CanvasViewModel> model;
    PencilTool pencil;
    SingleToolSource tools {&pencil};
    std::unique_ptr<CanvasView> view;
    std::unique_ptr<CanvasInputBridge> bridge; // gone before the view

    explicit DragRig(int side)
    {
        application();
        DocumentEnvironment env;
        env.scheduler = &scheduler;
        env.settings = &settings;
        env.notifications = &center;
        state = std::make_unique<DocumentState>(std::move(env));
        state->loadNewArtwork(pictureOf(side), std::nullopt);
        scheduler.advance(DocumentState::loadGracePeriod);
        scheduler.runPending();
        model = std::make_unique<CanvasViewModel>(settings, scheduler, gesture);
        view = std::make_unique<CanvasView>(*state, *model,
            CanvasView::Environment {&scheduler, &center, &settings, &gesture}, CanvasView::PresenterChoice::painter);
        view->resize(viewWidth, viewHeight);
        view->show();
        // Zoom 1 with the canvas's top-left corner at (40, 40) of the view.
        model->zoomLevel = 1;
        model->panOffset = {40 - (viewWidth - side) / 2.0, 40 - (viewHeight - side) / 2.0};
        view->syncRendererViewState();
        bridge = std::make_unique<CanvasInputBridge>(
            *view, *state, *model, tools, CanvasInput::Environment {&scheduler, &center, &settings});
        tools.editSettings().foregroundColor = {200, 40, 40, 255};
        stroke({{1, 1}, {2, 2}}); // warms the caches
    }
    ~DragRig()
    {
        bridge.reset();
        view.reset();
    }

    Point at(PixelPoint p) const
    {
        const Rect r = bridge->canvasRect();
        return {r.minX() + double(p.x) + 0.5, r.minY() + double(p.y) + 0.5};
    }
    PointerEvent event(PixelPoint p)
    {
        PointerEvent e;
        e.location = at(p);
        e.timestamp = scheduler.now();
        return e;
    }
    void press(PixelPoint p) { bridge->input().mouseDown(event(p)); }
    void drag(PixelPoint p)
    {
        // Events arrive at 120 Hz.
        scheduler.advance(1.0 / 120);
        bridge->input().mouseDragged(event(p));
    }
    void release(PixelPoint p)
    {
        bridge->input().mouseUp(event(p));
        settle();
    }
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            scheduler.advance(0.5);
            scheduler.runPending();
        }
    }
    void stroke(const std::vector<PixelPoint>& path)
    {
        press(path.front());
        for (std::size_t i = 1; i < path.size(); ++i) drag(path[i]);
        release(path.back());
    }
};

// A zigzag inside the top-left 60 x 60 pixels.
std::vector<PixelPoint> dragPath()
{
    std::vector<PixelPoint> path;
    for (int i = 0; i <= dragEvents; ++i) path.push_back({2 + (i * 3) % 58, 2 + (i * 7) % 58});
    return path;
}

} // namespace
} // namespace ferno

static void BM_CanvasDragEvent(benchmark::State& state)
{
    const int side = int(state.range(0));
    const bool paint = state.range(1) != 0;
    ferno::DragRig rig(side);
    const std::vector<ferno::PixelPoint> path = ferno::dragPath();
    QWidget* surface = rig.view->presenter().widget();
    for (auto _ : state) {
        // The press makes the stroke's working copy: once a stroke, not per event.
        state.PauseTiming();
        rig.press(path.front());
        state.ResumeTiming();
        for (std::size_t i = 1; i < path.size(); ++i) {
            rig.drag(path[i]);
            if (paint) surface->repaint();
        }
        state.PauseTiming();
        rig.release(path.back());
        rig.state->historyManager().clear();
        state.ResumeTiming();
    }
    state.counters["per_event"] = benchmark::Counter(double(state.iterations()) * double(path.size() - 1),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CanvasDragEvent)
    ->ArgNames({"side", "paint"})
    ->Args({64, 0})
    ->Args({2048, 0})
    ->Args({64, 1})
    ->Args({2048, 1})
    ->Unit(benchmark::kMillisecond);

// Baseline: copying one 64 x 64 RGBA tile.
static void BM_CanvasDragBaselineMemcpyTile(benchmark::State& state)
{
    const std::size_t bytes = std::size_t(64) * 64 * 4;
    ferno::bench::memcpyBaseline(state, bytes);
}
BENCHMARK(BM_CanvasDragBaselineMemcpyTile);
