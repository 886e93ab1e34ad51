// The first document of a run with the program's brush, dither and gradient
// libraries: its tool manager made over libraries whose folders hold 50
// pictures each that declare more pixels than a tip or a pattern may take,
// beside the same with empty folders, and a memcpy of one such picture's
// bytes as the same-run baseline. The folders are read off the main thread,
// so the first window should cost at most 1.2 times what it costs with empty
// folders. Reading the heavy folders themselves (on the reader thread) is
// timed too.
#include "MemcpyBaseline.h"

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
        // Transparent, so it compresses to a few kilobytes, and larger than
        // the 64 MB a tip or a pattern may take once decoded.
        static const std::vector<std::uint8_t> png = encodePng(RgbaImage(4200, 4200));
        for (int i = 0; i < 50; ++i)
            for (const char* f : {"Brushes", "Dither"})
                std::ofstream(root / f / ("big" + std::to_string(i) + ".png"), std::ios::binary)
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
        // As the program starts: the libraries made unread, the first
        // document's tool manager over them; the reader thread is not waited for.
        auto libraries = std::make_shared<PresetLibraries>(folders.options(defaults, false));
        ToolManager::Services services;
        services.settings = &settings;
        services.libraries = libraries;
        ToolManager tools(std::move(services));
        benchmark::DoNotOptimize(&tools);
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

void BM_LibraryStartupMemcpyBaseline(benchmark::State& state) { bench::memcpyBaseline(state, std::size_t(4200) * 4200 * 4); }

} // namespace

BENCHMARK(BM_FirstDocumentWithEmptyLibraryFolders)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstDocumentWithHeavyLibraryFolders)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadHeavyLibraryFolders)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryStartupMemcpyBaseline)->Unit(benchmark::kMillisecond);
