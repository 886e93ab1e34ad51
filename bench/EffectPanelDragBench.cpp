// A blur radius dragged in the effect panel on a 1024 x 1024 layer: each of
// the 100 steps goes through the edit session (the write by id, the
// "effects" post, the merged step) and then bakes the layer's effects, as
// the canvas does on the notice. Beside it, in the same run, the bare
// recomposite: the same 100 bakes with nothing else. "vs_bare" is their
// ratio; the target is at most 1.1.
#include "BenchSession.h"

#include "base/ManualScheduler.h"
#include "base/NotificationCenter.h"
#include "documents/DocumentState.h"
#include "editor/CommandRoutes.h"
#include "editor/EditorSession.h"
#include "editor/EffectPanelManager.h"
#include "panels/effects/EffectEditSession.h"
#include "render/EffectBakeCache.h"
#include "settings/AppSettings.h"
#include "settings/InMemoryDefaultsStore.h"
#include "shell/ShortcutManager.h"
#include "support/tools/EffectRowOpening.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

using namespace ferno;

namespace {

constexpr int side = 1024;
constexpr int steps = 100;

struct DragRig {
    bench::BenchSession services;
    EffectPanelManager manager;
    std::shared_ptr<EditorSession> session;
    PixelBuffer picture;

    DragRig()
    {
        Artwork art = Artwork::make(side, side);
        // A disc in the middle: the blur has edges to work on.
        std::vector<std::uint8_t> bytes(std::size_t(side) * side * 4, 0);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const int dx = x - side / 2, dy = y - side / 2;
                if (dx * dx + dy * dy >= 300 * 300) continue;
                std::uint8_t* p = &bytes[(std::size_t(y) * side + std::size_t(x)) * 4];
                p[0] = 200, p[1] = 80, p[2] = 40, p[3] = 255;
            }
        picture = PixelBuffer(side, side, bytes);
        Trace cel;
        cel.image = picture;
        art.frames[0].traces.insert_or_assign(art.layers[0].id, cel);
        art.addEffect(0, LayerEffect::make(LayerEffectType::blur));
        session = services.open(std::move(art));
        toggleEffectPresentation(*session, manager, EffectRowPlace {});
    }
    std::shared_ptr<EffectEditSession> edit() const { return shownEffectEdit(manager); }
    PixelBuffer bake() const
    {
        const Artwork& art = session->document().document().artwork;
        return bakeLayerEffects(art.resolvedEffects(0, 0), picture, std::nullopt, {0, 0});
    }
};

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void BM_EffectPanelBlurDrag(benchmark::State& state)
{
    DragRig rig;
    const std::shared_ptr<EffectEditSession> edit = rig.edit();
    double drag = 0, bare = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        edit->beginGesture();
        for (int i = 0; i < steps; ++i) {
            LayerEffect e = edit->effect();
            e.blurRadius = 1 + (i % 20);
            edit->write(e);
            benchmark::DoNotOptimize(rig.bake());
        }
        edit->endGesture();
        drag += seconds(std::chrono::steady_clock::now() - start);

        start = std::chrono::steady_clock::now();
        LayerEffect e = edit->effect();
        for (int i = 0; i < steps; ++i) {
            e.blurRadius = 1 + (i % 20);
            benchmark::DoNotOptimize(bakeLayerEffects({e}, rig.picture, std::nullopt, {0, 0}));
        }
        bare += seconds(std::chrono::steady_clock::now() - start);
    }
    state.counters["drag_ms"] = drag * 1e3 / double(state.iterations());
    state.counters["bare_ms"] = bare * 1e3 / double(state.iterations());
    state.counters["vs_bare"] = bare > 0 ? drag / bare : 0;
}
BENCHMARK(BM_EffectPanelBlurDrag)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
