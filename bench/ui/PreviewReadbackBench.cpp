// Publishing a canvas composite to the previews (999 x 1001, just under the
// live-update limit) beside a memcpy of its bytes: the hand-over must cost
// about one copy of the picture (target: at most twice the memcpy).
#include "../MemcpyBaseline.h"

#include "base/ManualScheduler.h"
#include "base/NotificationCenter.h"
#include "canvas/CanvasViewModel.h"
#include "canvas/CompositePublisher.h"
#include "canvas/input/ZoomGestureState.h"
#include "settings/AppSettings.h"
#include "settings/InMemoryDefaultsStore.h"

#include <benchmark/benchmark.h>

#include <span>
#include <vector>

namespace {

// Times handing a finished picture from a CompositePublisher to a CanvasViewModel, with a plain
// copy of equal size for scale. The publisher gets its pixels and size through callbacks, and the
// model's demand hook switches it on before the loop starts. Both benchmarks take their byte count
// from these two sizes: 999 x 1001 x 4 = 3,999,996.
constexpr int width = 999;
constexpr int height = 1001;

void BM_PreviewPublishComposite(benchmark::State& state)
{
    ferno::ManualScheduler scheduler;
    ferno::NotificationCenter center;
    ferno::ZoomGestureState gesture {scheduler, center};
    ferno::AppSettings settings {std::make_shared<ferno::InMemoryDefaultsStore>()};
    ferno::CanvasViewModel model {settings, scheduler, gesture};
    std::vector<std::uint8_t> picture(std::size_t(width) * height * 4, 0x5A);
    ferno::CompositePublisher::Source source;
    // The span only points into the picture, which therefore must outlive the publisher and keep
    // its size while publishing.
    source.pixels = [&] { return std::span<const std::uint8_t>(picture); };
    source.width = [] { return width; };
    source.height = [] { return height; };
    source.drawsReferenceLayers = [] { return false; };
    ferno::CompositePublisher publisher(model, scheduler, std::move(source));
    // The hook is set before the demand is added, so that the change has a receiver and reaches
    // the publisher.
    model.onPreviewReadbackDemandChanged = [&](bool on) { publisher.setDemanded(on); };
    model.addPreviewReadbackDemand();
    for (auto _ : state) {
        publisher.publish();
        benchmark::DoNotOptimize(model.compositeImage());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(picture.size()));
}
BENCHMARK(BM_PreviewPublishComposite)->Unit(benchmark::kMicrosecond);

void BM_PreviewPublishCompositeMemcpyBaseline(benchmark::State& state)
{
    ferno::bench::memcpyBaseline(state, std::size_t(width) * height * 4);
}
BENCHMARK(BM_PreviewPublishCompositeMemcpyBaseline)->Unit(benchmark::kMicrosecond);

} // namespace
