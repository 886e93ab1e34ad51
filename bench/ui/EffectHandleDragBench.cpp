// One drag event of a gradient effect's end handle on a 1024 x 1024 layer,
// as the editor runs it: the event goes through CanvasInput, moves the end
// in the working copy, and the offscreen CanvasView bakes that one layer
// (here on the main thread: no worker) and recomposites it. Beside it, in
// the same run, one bake of the same layer with the same effect. "vs_bake"
// is their ratio; the target is at most 1.2.
#include "BenchApplication.h"

#include "base/ManualScheduler.h"
#include "base/NotificationCenter.h"
#include "canvas/CanvasViewModel.h"
#include "canvas/input/ToolManagerToolSource.h"
#include "canvas/input/ZoomGestureState.h"
#include "documents/DocumentState.h"
#include "model/Trace.h"
#include "render/EffectBakeCache.h"
#include "settings/AppSettings.h"
#include "settings/InMemoryDefaultsStore.h"
#include "tools/ToolManager.h"
#include "ui/canvas/CanvasInputBridge.h"
#include "ui/canvas/CanvasView.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace ferno {
namespace {

// Pixel (1000, 512), where the handle starts, and the drag's last point (920, 672) both lie inside
// this side length, so a smaller value would push the path off the layer.
constexpr int side = 1024;
constexpr int events = 20;

using ferno::bench::application;

// Declaration order matters: the scheduler, centre, settings and gesture come first because later
// members are built on their addresses or references, and members are destroyed in reverse order.
struct HandleRig {
    ManualScheduler scheduler;
    NotificationCenter center;
    AppSettings settings {std::make_shared<InMemoryDefaultsStore>()};
    ZoomGestureState gesture {scheduler, center};
    std::unique_ptr<DocumentState> state;
    std::unique_ptr<CanvasViewModel> model;
    std::unique_ptr<ToolManager> manager;
    std::unique_ptr<ToolManagerToolSource> tools;
    std::unique_ptr<CanvasView> view;
    std::unique_ptr<CanvasInputBridge> bridge; // gone before the view
    // The same pixels the cel gets, kept here so that the comparison bake has the layer's input at
    // hand.
    PixelBuffer picture;
    Uuid effectID;

    HandleRig()
    {
        application();
        DocumentEnvironment env;
        env.scheduler = &scheduler;
        env.settings = &settings;
        env.notifications = &center;
        state = std::make_unique<DocumentState>(std::move(env));
        Artwork art = Artwork::make(side, side);
        std::vector<std::uint8_t> bytes(PixelBuffer::byteCount(side, side));
        // Four bytes a pixel, and alpha 255 throughout, so no part of the layer is empty when it
        // is baked.
        for (std::size_t i = 0; i < bytes.size(); i += 4) {
            bytes[i] = 90, bytes[i + 1] = 140, bytes[i + 2] = 60, bytes[i + 3] = 255;
        }
        picture = PixelBuffer(side, side, std::span<const std::uint8_t>(bytes));
        Trace cel;
        cel.image = picture;
        art.frames[0].traces.emplace(art.layers[0].id, std::move(cel));
        LayerEffect gradient = LayerEffect::make(LayerEffectType::gradient);
        // The gradient runs along row 512 from x = 0 to x = 1000. The benchmark presses at exactly
        // this end point, so the two places must change together.
        gradient.gradientStartX = 0;
        gradient.gradientStartY = 512;
        gradient.gradientEndX = 1000;
        gradient.gradientEndY = 512;
        effectID = gradient.id;
        art.addEffect(0, gradient);
        state->loadNewArtwork(std::move(art), std::nullopt);
        scheduler.advance(DocumentState::loadGracePeriod);
        scheduler.runPending();
        model = std::make_unique<CanvasViewModel>(settings, scheduler, gesture);
        view = std::make_unique<CanvasView>(*state, *model,
            CanvasView::Environment {&scheduler, &center, &settings, &gesture}, CanvasView::PresenterChoice::painter);
        view->resize(640, 480);
        view->show();
        // At a quarter zoom the 1024-pixel canvas takes 256 view pixels and fits the 640 x 480
        // view. The zoom is set before the view state is synced, so that the sync sees it.
        model->zoomLevel = 0.25;
        view->syncRendererViewState();
        ToolManager::Services services;
        services.settings = &settings;
        manager = std::make_unique<ToolManager>(std::move(services));
        manager->historyManager = &state->historyManager();
        tools = std::make_unique<ToolManagerToolSource>(*manager);
        bridge = std::make_unique<CanvasInputBridge>(
            *view, *state, *model, *tools, CanvasInput::Environment {&scheduler, &center, &settings});
        // Selects the gradient added above by its saved id, then syncs the renderer so that the
        // selection is in place before the first press.
        manager->selectedGradientEffect.set(ToolManager::GradientEffectHandle {0, effectID});
        view->syncRenderer();
    }
    ~HandleRig()
    {
        bridge.reset();
        view.reset();
    }
    // Turns an artwork pixel into a view location, aiming at the pixel's centre: x = 1000 at zoom
    // 0.25 lands 1000.5 * 0.25 = 250.125 to the right of the canvas's left edge.
    PointerEvent at(double x, double y) const
    {
        const Rect r = bridge->canvasRect();
        PointerEvent e;
        e.location = {r.minX() + (x + 0.5) * model->zoomLevel, r.minY() + (y + 0.5) * model->zoomLevel};
        return e;
    }
    // Moves the manual clock on by two seconds in half-second steps, running pending work after
    // each, so that work queued by one step still gets its turn.
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            scheduler.advance(0.5);
            scheduler.runPending();
        }
    }
};

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

} // namespace
} // namespace ferno

// Drag and bake are timed separately by hand and interleaved, so both meet the same machine
// conditions. The benchmark's own time also covers the press, release, settling and comparison
// bakes, so the counters are the figures to read.
static void BM_EffectHandleDragEvent(benchmark::State& state)
{
    ferno::HandleRig rig;
    double drag = 0, bake = 0;
    int n = 0;
    for (auto _ : state) {
        rig.bridge->input().mouseDown(rig.at(1000, 512));
        for (int i = 1; i <= ferno::events; ++i) {
            // Each event lands on a new pixel: every one bakes.
            const double y = 512 + 8 * i;
            auto start = std::chrono::steady_clock::now();
            // One event moves 4 artwork pixels left and 8 down, which at zoom 0.25 is 1 and 2 view
            // pixels.
            rig.bridge->input().mouseDragged(rig.at(1000 - 4 * i, y));
            drag += ferno::seconds(std::chrono::steady_clock::now() - start);

            const ferno::Artwork& art = *rig.bridge->input().workingArtwork();
            // Read again after the drag event and outside both timed spans, so the comparison bake
            // uses the working copy's current gradient and the lookup is not counted.
            const auto effects = art.resolvedEffects(0, 0);
            start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(ferno::bakeLayerEffects(effects, rig.picture, std::nullopt, {0, 0}));
            bake += ferno::seconds(std::chrono::steady_clock::now() - start);
            ++n;
        }
        rig.bridge->input().mouseUp(rig.at(1000, 512 + 8 * ferno::events));
        rig.settle();
        // Drops the history of this pass so that it does not pile up over the passes.
        rig.state->historyManager().clear();
    }
    // Mean milliseconds per event: 0.6 s over 60 events gives 10.
    state.counters["event_ms"] = drag * 1e3 / n;
    state.counters["bake_ms"] = bake * 1e3 / n;
    state.counters["vs_bake"] = bake > 0 ? drag / bake : 0;
}
// Three passes of 20 events give 60 timed pairs.
BENCHMARK(BM_EffectHandleDragEvent)->Unit(benchmark::kMillisecond)->Iterations(3);
