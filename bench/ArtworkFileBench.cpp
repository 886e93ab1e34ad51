// Saving and opening a 1024 x 1024 artwork of 20 layers and 60 frames
// through the artwork file. Every cel holds a 200 x 200 sprite of a few
// colours with dithered shading at its own place (most of each cel is
// transparent, as in sprite animation). Counters:
//   pixelMiB  RGBA bytes of the non-empty 64 x 64 tiles of all cels
//   fileMiB   the file's size
//   peakMiB   the rise of the resident set's high-water mark during the call
//   peakPerPixel  peakMiB / pixelMiB
#include "formats/ArtworkFileFormat.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace {

using namespace ferno;

constexpr int side = 1024;
constexpr int layerCount = 20;
constexpr int frameCount = 60;
constexpr int sprite = 200;

std::int64_t statusKiB(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) {
            std::int64_t v = 0;
            for (const char c : line.substr(prefix.size()))
                if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
            return v;
        }
    return 0;
}

// Lowers the high-water mark to the current resident set (Linux 4.0 and later).
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

const Artwork& bigArtwork()
{
    static const Artwork artwork = [] {
        Artwork a = Artwork::make(side, side);
        a.layers.clear();
        a.frames.clear();
        for (int l = 0; l < layerCount; ++l)
            a.layers.push_back(ArtworkLayer::make("Layer " + std::to_string(l + 1), side, side));
        for (int f = 0; f < frameCount; ++f) {
            Frame frame;
            frame.duration = 83;
            for (int l = 0; l < layerCount; ++l) {
                Trace cel;
                cel.image = PixelBuffer(side, side);
                const int x0 = (l * 97 + f * 13) % (side - sprite);
                const int y0 = (l * 53 + f * 7) % (side - sprite);
                const std::uint8_t hue = std::uint8_t(l * 12);
                for (int y = 0; y < sprite; ++y)
                    for (int x = 0; x < sprite; ++x) {
                        const int dx = x - sprite / 2, dy = y - sprite / 2;
                        const int d2 = dx * dx + dy * dy;
                        if (d2 > (sprite / 2) * (sprite / 2)) continue;
                        const bool outline = d2 > (sprite / 2 - 3) * (sprite / 2 - 3);
                        const bool shade = dx + dy > 20 && ((x + y) & 1);
                        const std::uint8_t v = outline ? 20 : shade ? 120 : 200;
                        cel.image.writePixel(
                            x0 + x, y0 + y, PixelColor {std::uint8_t(v + hue), v, std::uint8_t(255 - v), 255});
                    }
                frame.traces.insert_or_assign(a.layers[std::size_t(l)].id, std::move(cel));
            }
            a.frames.push_back(std::move(frame));
        }
        a.activeLayerIndex = 0;
        a.nextLayerNumber = layerCount + 1;
        return a;
    }();
    return artwork;
}

double pixelMiB(const Artwork& a)
{
    std::size_t tiles = 0;
    for (const auto& f : a.frames)
        for (const auto& [id, cel] : f.traces) tiles += cel.image.nonEmptyTileCount();
    return double(tiles) * double(PixelTile::byteCount) / (1 << 20);
}

void report(benchmark::State& state, double peakKiB, double fileBytes)
{
    const double pixels = pixelMiB(bigArtwork());
    state.counters["pixelMiB"] = pixels;
    state.counters["fileMiB"] = fileBytes / (1 << 20);
    state.counters["peakMiB"] = peakKiB / 1024;
    state.counters["peakPerPixel"] = peakKiB / 1024 / pixels;
}

void BM_SaveArtwork(benchmark::State& state)
{
    const Artwork& a = bigArtwork();
    double peak = 0, size = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeak();
        const auto base = statusKiB("VmRSS");
        state.ResumeTiming();
        auto bytes = artworkFileFormat::encode(a);
        state.PauseTiming();
        peak = std::max(peak, double(statusKiB("VmHWM") - base));
        size = double(bytes.size());
        bytes = {};
        state.ResumeTiming();
    }
    report(state, peak, size);
}
BENCHMARK(BM_SaveArtwork)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_OpenArtwork(benchmark::State& state)
{
    const auto file = artworkFileFormat::encode(bigArtwork());
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeak();
        const auto base = statusKiB("VmRSS");
        state.ResumeTiming();
        {
            Artwork a = artworkFileFormat::decode(file);
            benchmark::DoNotOptimize(a.frames.size());
            state.PauseTiming();
            peak = std::max(peak, double(statusKiB("VmHWM") - base));
        }
        state.ResumeTiming();
    }
    report(state, peak, double(file.size()));
}
BENCHMARK(BM_OpenArtwork)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
