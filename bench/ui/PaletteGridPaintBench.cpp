// Painting the rows of a 4,096-colour palette that the Palette panel shows
// (selection marks, custom dots and empty slots among them), beside a memcpy
// of the viewport's pixels in the same run.

#include "../MemcpyBaseline.h"

#include "base/ManualScheduler.h"
#include "libraries/PaletteManager.h"
#include "panels/palette/PaletteGridModel.h"
#include "ui/panels/palette/PaletteGridView.h"

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <memory>

namespace ferno {
namespace {

// Times rendering the part of a half-scrolled palette grid that its viewport shows. Both
// benchmarks start the shared application, build their own Scene and take its visible rectangle;
// one then renders that part of the grid in the loop, the other copies as many bytes. The
// application must exist before a Scene, which creates widgets.
QApplication& app()
{
    // QApplication refers to argc and argv for its whole life, so they are static like the
    // instance; the platform variable must be set before its constructor runs.
    static int argc = 1;
    static char name[] = "ferno_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication instance(argc, argv);
    return instance;
}

struct Scene {
    ManualScheduler scheduler;
    PaletteManager manager;
    PaletteGridView* view = nullptr;

    Scene()
    {
        std::vector<PixelColor> colors;
        // Multiples of 97 become empty slots; other multiples of 5 get 128 as their last byte.
        // Entry 2000 is {208, 125, 176, 128}.
        for (int k = 0; k < 4096; ++k)
            colors.push_back(k % 97 == 0 ? Palette::emptySlotColor
                                         : PixelColor {std::uint8_t(k), std::uint8_t(k >> 4), std::uint8_t(k * 7), std::uint8_t(k % 5 ? 255 : 128)});
        Palette palette("Bench", std::move(colors));
        palette.isCustomColor.assign(4096, false);
        for (std::size_t k = 0; k < 4096; k += 3) palette.isCustomColor[k] = true;
        manager.addPalette(std::move(palette));
        std::set<int> selection;
        for (int k = 2000; k < 2040; ++k) selection.insert(k);
        manager.selectedIndices.set(selection);
        PaletteGridBindings bindings;
        bindings.foreground = [] { return PixelColor {0, 16, 0, 255}; };
        bindings.background = [] { return PixelColor {255, 255, 255, 255}; };
        PaletteGridView::Services services;
        services.scheduler = &scheduler;
        view = new PaletteGridView(std::make_unique<PaletteGridModel>(manager, std::move(bindings)), services);
        view->resize(260, 600);
        view->show();
        // Pending show and layout events are handled first, as the scroll range read below may not
        // be settled until then.
        QApplication::processEvents();
        QScrollBar* bar = view->scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        view->relayout();
    }
    // Members are destroyed after this body, so the view goes while the scheduler it holds by
    // address still exists.
    ~Scene() { delete view; }
};

QRect visibleRect(const Scene& scene)
{
    QWidget* viewport = scene.view->scrollArea()->viewport();
    return {QPoint(0, scene.view->scrollArea()->verticalScrollBar()->value()), viewport->size()};
}

void BM_PaintVisiblePaletteRows(benchmark::State& state)
{
    app();
    Scene scene;
    const QRect visible = visibleRect(scene);
    QImage image(visible.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The region keeps the render to the visible part and places its top left corner at the
        // image's origin, however far the grid is scrolled.
        scene.view->grid()->render(&image, QPoint(), QRegion(visible));
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * image.sizeInBytes());
}
BENCHMARK(BM_PaintVisiblePaletteRows)->Unit(benchmark::kMicrosecond);

void BM_PaintVisiblePaletteRowsBaseline(benchmark::State& state)
{
    app();
    Scene scene;
    const QRect visible = visibleRect(scene);
    bench::memcpyBaseline(state, std::size_t(visible.width()) * std::size_t(visible.height()) * 4);
}
BENCHMARK(BM_PaintVisiblePaletteRowsBaseline)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace ferno
