// Cost of one full repaint of the timeline of a 500-frame, 100-layer
// document scrolled to the middle of both axes: only the rows and columns in
// view (and 8 beyond each edge) are painted, so it must cost about what the
// visible part costs whatever the document's length. Baseline in the same
// run: a memcpy of the visible cells' thumbnail bytes (one 24 x 24 RGBA
// thumbnail per visible cell), the least any picture of that area moves.
#include "../BenchSession.h"
#include "../MemcpyBaseline.h"
#include "BenchApplication.h"

#include "base/ManualScheduler.h"
#include "base/NotificationCenter.h"
#include "documents/DocumentState.h"
#include "editor/CommandRoutes.h"
#include "editor/EditorSession.h"
#include "settings/AppSettings.h"
#include "settings/InMemoryDefaultsStore.h"
#include "shell/ShortcutManager.h"
#include "timeline/TimelineController.h"
#include "ui/timeline/TimelineWidget.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

namespace ferno {
namespace {

constexpr int frameCount = 500;
constexpr int layerCount = 100;
constexpr int gridWidth = 1280;
constexpr int gridHeight = 640;
constexpr int thumbnailSide = 24;

using ferno::bench::application;

// Every layer has a 24 x 24 cel in every frame with a pixel of its own, and
// every fifth layer links its cels in pairs, so the grid shows content
// marks and bands everywhere.
Artwork longArtwork()
{
    Artwork art = Artwork::make(thumbnailSide, thumbnailSide);
    // Past the layer count the menus allow (addLayer stops at 50): the
    // timeline must cope with whatever a file holds.
    while (art.layers.size() < std::size_t(layerCount))
        art.layers.push_back(
            ArtworkLayer::make("Layer " + std::to_string(art.layers.size() + 1), thumbnailSide, thumbnailSide));
    art.frames.clear();
    std::vector<Uuid> contents(layerCount);
    for (int f = 0; f < frameCount; ++f) {
        Frame frame;
        for (int l = 0; l < layerCount; ++l) {
            Trace cel;
            cel.image = PixelBuffer(thumbnailSide, thumbnailSide);
            cel.image.writePixel(f % thumbnailSide, l % thumbnailSide, PixelColor {200, 40, 40, 255});
            if (l % 5 == 0) {
                if (f % 2 == 0) contents[std::size_t(l)] = Uuid::random();
                cel.traceContentID = contents[std::size_t(l)];
            }
            frame.traces.emplace(art.layers[std::size_t(l)].id, std::move(cel));
        }
        art.frames.push_back(std::move(frame));
    }
    art.activeFrameIndex = frameCount / 2;
    art.activeLayerIndex = layerCount / 2;
    return art;
}

struct TimelineRig {
    bench::BenchSession services;
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<TimelineWidget> widget;
    QImage target;

    TimelineRig()
    {
        application();
        session = services.open(longArtwork());
        widget = std::make_unique<TimelineWidget>(session);
        widget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        widget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        widget->resize(int(defaultTimelineGridLeft) + gridWidth, int(timelineHeaderHeight) + gridHeight);
        widget->show();
        QScrollBar* h = widget->horizontalScrollBar();
        QScrollBar* v = widget->verticalScrollBar();
        h->setValue((h->minimum() + h->maximum()) / 2);
        v->setValue((v->minimum() + v->maximum()) / 2);
        target = QImage(widget->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        paint(); // warms the thumbnails and the fonts
    }
    ~TimelineRig()
    {
        widget.reset();
        session.reset();
    }
    void paint() { widget->viewport()->render(&target); }
};

int visibleCells()
{
    return int(std::ceil(double(gridWidth) / 32)) * int(std::ceil(double(gridHeight) / 32));
}

} // namespace
} // namespace ferno

static void BM_TimelineFullRepaintScrolledToMiddle(benchmark::State& state)
{
    ferno::TimelineRig rig;
    for (auto _ : state) rig.paint();
    state.counters["painted_cells"] = rig.widget->lastPaintedCells();
    state.counters["visible_cells"] = ferno::visibleCells();
    state.counters["rows"] = double(rig.widget->controller().visibleLayerIndices().size());
    state.counters["frames"] = double(rig.widget->controller().artwork().frames.size());
}
BENCHMARK(BM_TimelineFullRepaintScrolledToMiddle)->Unit(benchmark::kMillisecond);

static void BM_TimelineVisibleThumbnailMemcpyBaseline(benchmark::State& state)
{
    const std::size_t bytes = std::size_t(ferno::visibleCells()) * ferno::thumbnailSide * ferno::thumbnailSide * 4;
    ferno::bench::memcpyBaseline(state, bytes);
}
BENCHMARK(BM_TimelineVisibleThumbnailMemcpyBaseline)->Unit(benchmark::kMillisecond);
