// The first document of a run with the program's brush, dither and gradient
// libraries, as the program starts it: the libraries made unread, their
// folders read on a reader thread that runs while the first document's tool
// manager is made over them. The heavy folders hold 50 (Brushes) and 30
// (Dither) copies of a small PNG that declares 8192 x 8192 pixels, beyond
// what a tip or a pattern may take; beside it the same with empty folders,
// and a memcpy of the bytes one such picture would decode to as the
// same-run baseline. The first document should cost at most 1.2 times what
// it costs with empty folders. Reading the heavy folders themselves (on the
// reader thread) is timed too.
#include "MemcpyBaseline.h"

#include "base/ManualScheduler.h"
#include "history/BackgroundWorker.h"
#include "libraries/PresetLibraries.h"
#include "platform/image/PngCodec.h"
#include "settings/AppSettings.h"
#include "settings/InMemoryDefaultsStore.h"
#include "tools/ToolManager.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace ferno;
namespace fs = std::filesystem;

namespace {

struct Folders {
    fs::path root;
    explicit Folders(bool heavy)
    {
        root = fs::temp_directory_path() / ("ferno-bench-libraries-" + std::to_string(::getpid()) + (heavy ? "-heavy" : "-empty"));
        fs::remove_all(root);
        for (const char* f : {"Brushes", "Dither", "Gradients"}) fs::create_directories(root / f);
        if (!heavy) return;
        // Transparent, so it compresses to a few kilobytes.
        static const std::vector<std::uint8_t> png = encodePng(RgbaImage(8192, 8192));
        for (const auto& [folder, count] : {std::pair {"Brushes", 50}, {"Dither", 30}})
            for (int i = 0; i < count; ++i)
                std::ofstream(root / folder / ("big" + std::to_string(i) + ".png"), std::ios::binary)
                    .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    ~Folders() { fs::remove_all(root); }
    PresetLibraries::Options options(DefaultsStore& defaults, bool readNow) const
    {
        PresetLibraries::Options o;
        o.builtInBrushes = BrushPreset::builtIns();
        o.brushFolder = root / "Brushes";
        o.ditherFolder = root / "Dither";
        o.gradientFolder = root / "Gradients";
        o.defaults = &defaults;
        o.readNow = readNow;
        return o;
    }
};

void firstDocument(benchmark::State& state, bool heavy)
{
    const Folders folders(heavy);
    auto store = std::make_shared<InMemoryDefaultsStore>();
    InMemoryDefaultsStore& defaults = *store;
    AppSettings settings(store);
    for (auto _ : state) {
        // As the program starts: the libraries made unread and their reading
        // begun on its own thread, the first document's tool manager made
        // over them at once; the reader is not waited for.
        ManualScheduler scheduler;
        auto reader = std::make_unique<ThreadPoolWorker>(1);
        auto libraries = std::make_shared<PresetLibraries>(folders.options(defaults, false));
        libraries->readInBackground(*reader, scheduler);
        {
            ToolManager::Services services;
            services.settings = &settings;
            services.libraries = libraries;
            ToolManager tools(std::move(services));
            benchmark::DoNotOptimize(&tools);
        }
        state.PauseTiming();
        reader.reset(); // the reading finishes before the next round
        scheduler.advance(0);
        state.ResumeTiming();
    }
}

void BM_FirstDocumentWithEmptyLibraryFolders(benchmark::State& state) { firstDocument(state, false); }
void BM_FirstDocumentWithHeavyLibraryFolders(benchmark::State& state) { firstDocument(state, true); }

void BM_ReadHeavyLibraryFolders(benchmark::State& state)
{
    const Folders folders(true);
    InMemoryDefaultsStore defaults;
    for (auto _ : state) {
        PresetLibraries libraries(folders.options(defaults, true));
        benchmark::DoNotOptimize(&libraries);
    }
}

void BM_LibraryStartupMemcpyBaseline(benchmark::State& state) { bench::memcpyBaseline(state, std::size_t(8192) * 8192 * 4); }

} // namespace

// Each round waits (untimed) for its reader, which takes seconds over the
// heavy folders: a few rounds, the same for both.
BENCHMARK(BM_FirstDocumentWithEmptyLibraryFolders)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FirstDocumentWithHeavyLibraryFolders)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadHeavyLibraryFolders)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LibraryStartupMemcpyBaseline)->Unit(benchmark::kMillisecond);
