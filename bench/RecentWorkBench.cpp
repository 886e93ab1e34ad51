// The home screen's Recent Work detail pass over eighteen 1024 x 1024
// artwork files (read, decode, flatten the active frame, fit the thumbnail),
// beside a bare decode of the same files in the same run. Target: the pass
// takes at most 1.5 times the bare decode.

#include "formats/ArtworkFileFormat.h"
#include "model/Artwork.h"
#include "shell/home/RecentWork.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace ferno {
namespace {

constexpr int side = 1024;
constexpr int fileCount = 18;

struct Corpus {
    std::filesystem::path folder;
    std::vector<RecentFile> entries;

    Corpus()
    {
        folder = std::filesystem::temp_directory_path() / ("ferno-recent-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        for (int i = 0; i < fileCount; ++i) {
            Artwork artwork = Artwork::make(side, side);
            Trace cel;
            cel.image = PixelBuffer(side, side);
            // Drawn content that compresses as artwork does: runs and shapes.
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; x += 3)
                    cel.image.writePixel(x, y, PixelColor {std::uint8_t((x / 16 + i) * 9), std::uint8_t(y / 8), 90, 255});
            artwork.frames.front().traces[artwork.layers.front().id] = std::move(cel);
            const auto bytes = artworkFileFormat::encode(artwork);
            const auto path = folder / ("art" + std::to_string(i) + ".frn");
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            RecentFile entry;
            entry.url = path;
            entry.name = path.stem().string();
            entries.push_back(std::move(entry));
        }
    }
    ~Corpus()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

Corpus& corpus()
{
    static Corpus made;
    return made;
}

void BM_RecentWorkDetailPass(benchmark::State& state)
{
    const LocalRecentFileSystem files;
    for (auto _ : state) benchmark::DoNotOptimize(recentWork::detailPass(corpus().entries, files, {}));
    state.SetItemsProcessed(std::int64_t(state.iterations()) * fileCount);
}
BENCHMARK(BM_RecentWorkDetailPass)->Unit(benchmark::kMillisecond);

// The baseline: reading and decoding the same files, nothing more.
void BM_RecentWorkBareDecode(benchmark::State& state)
{
    const LocalRecentFileSystem files;
    for (auto _ : state)
        for (const RecentFile& entry : corpus().entries) {
            const auto bytes = files.read(entry.url, std::uint64_t(1) << 30);
            benchmark::DoNotOptimize(artworkFileFormat::decode(*bytes));
        }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * fileCount);
}
BENCHMARK(BM_RecentWorkBareDecode)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ferno
