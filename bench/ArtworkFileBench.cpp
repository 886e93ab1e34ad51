// Saving and opening a 1024 x 1024 artwork of 20 layers and 60 frames
// through the artwork file, each beside its baseline measured in the same
// iterations: bare LZFSE encoding of the same inner stream (save) and bare
// LZFSE decoding of the same file (open). Every cel holds a 200 x 200 sprite
// of a few colours with dithered shading at its own place (most of each cel
// is transparent, as in sprite animation). Counters:
//   pixelMiB  RGBA bytes of the non-empty 64 x 64 tiles of all cels
//   fileMiB   the file's size
//   peakMiB   the rise of the resident set's high-water mark during the call
//   peakPerPixel  peakMiB / pixelMiB
//   documentMiB   (open) what the opened document itself keeps resident
//                 (flat arrays and tiles), peakPerDocument = peakMiB / documentMiB
//   bareMs, barePeakPerPixel  the baseline's wall time and peak
//   timeVsBare  wall time over the baseline's
//   copyMs      (open) making the document's tiles from bytes already in
//               memory: one fresh 16 KiB block per stored tile, copied into,
//               on as many threads as the reader uses
//   timeVsBareAndCopies  open's wall time over bareMs + copyMs
#include "MemcpyBaseline.h"
#include "base/AtomicFile.h"
#include "formats/ArtworkFileFormat.h"
#include "platform/compression/Lzfse.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <thread>
#include <vector>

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

// Wall time and peak of one call, the peak counted from the resident set before it.
struct Measure {
    double seconds = 0;
    double peakKiB = 0;
};

template <class F> Measure measure(F&& f)
{
    // Memory freed before is given back first, so the call cannot reuse it unseen.
    ::malloc_trim(0);
    resetPeak();
    const auto base = statusKiB("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    f();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return {took.count(), double(statusKiB("VmHWM") - base)};
}

void reportBaseline(benchmark::State& state, const Measure& op, const Measure& bare)
{
    state.counters["bareMs"] = bare.seconds * 1000;
    state.counters["barePeakPerPixel"] = bare.peakKiB / 1024 / pixelMiB(bigArtwork());
    state.counters["timeVsBare"] = op.seconds / bare.seconds;
}

void BM_SaveArtwork(benchmark::State& state)
{
    const Artwork& a = bigArtwork();
    const auto stream = artworkFileFormat::encodeStream(a);
    Measure op {1e9, 0}, bare {1e9, 0};
    double size = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The baseline: bare LZFSE encoding of the same inner stream.
        const Measure b = measure([&] { benchmark::DoNotOptimize(lzfse::encode(stream).size()); });
        bare = {std::min(bare.seconds, b.seconds), std::max(bare.peakKiB, b.peakKiB)};
        state.ResumeTiming();
        std::vector<std::uint8_t> bytes;
        const Measure m = measure([&] { bytes = artworkFileFormat::encode(a); });
        state.PauseTiming();
        op = {std::min(op.seconds, m.seconds), std::max(op.peakKiB, m.peakKiB)};
        size = double(bytes.size());
        bytes = {};
        state.ResumeTiming();
    }
    report(state, op.peakKiB, size);
    reportBaseline(state, op, bare);
}
BENCHMARK(BM_SaveArtwork)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenArtwork(benchmark::State& state)
{
    const auto file = artworkFileFormat::encode(bigArtwork());
    Measure op {1e9, 0}, bare {1e9, 0}, copies {1e9, 0};
    double document = 0;
    const auto tileCount = std::size_t(pixelMiB(bigArtwork()) * (1 << 20) / double(PixelTile::byteCount));
    const std::vector<std::uint8_t> source(PixelTile::byteCount, 7);
    for (auto _ : state) {
        state.PauseTiming();
        // The baseline: bare LZFSE decoding of the same file.
        const Measure b = measure([&] {
            const auto stream = lzfse::decodeBytes(file, artworkFileFormat::Limits {}.maxStreamBytes);
            benchmark::DoNotOptimize(stream.data());
        });
        bare = {std::min(bare.seconds, b.seconds), std::max(bare.peakKiB, b.peakKiB)};
        // The pixel copies open cannot avoid: every stored tile into fresh memory.
        const Measure c = measure([&] {
            std::vector<PixelTile> tiles(tileCount);
            const std::size_t threads = std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), 8);
            {
                std::vector<std::jthread> pool;
                for (std::size_t t = 0; t < threads; ++t)
                    pool.emplace_back([&, t] {
                        for (std::size_t i = t; i < tiles.size(); i += threads) tiles[i] = PixelTile::withBytes(source);
                    });
            }
            benchmark::DoNotOptimize(tiles.data());
        });
        copies = {std::min(copies.seconds, c.seconds), 0};
        const auto base = statusKiB("VmRSS");
        state.ResumeTiming();
        {
            Artwork a;
            const Measure m = measure([&] { a = artworkFileFormat::decode(file); });
            state.PauseTiming();
            op = {std::min(op.seconds, m.seconds), std::max(op.peakKiB, m.peakKiB)};
            document = std::max(document, double(statusKiB("VmRSS") - base));
            benchmark::DoNotOptimize(a.frames.size());
        }
        state.ResumeTiming();
    }
    report(state, op.peakKiB, double(file.size()));
    reportBaseline(state, op, bare);
    state.counters["documentMiB"] = document / 1024;
    state.counters["peakPerDocument"] = op.peakKiB / document;
    state.counters["copyMs"] = copies.seconds * 1000;
    state.counters["timeVsBareAndCopies"] = op.seconds / (bare.seconds + copies.seconds);
}
BENCHMARK(BM_OpenArtwork)->Unit(benchmark::kMillisecond)->Iterations(3);

// Opening and saving again a 512 x 512 artwork of 6 layers and 20 frames
// whose every cel is painted all over (so every picture is written flat):
// the peaks of the open and of the save that follows, beside the pixel bytes
// of all cels (pixelMiB), and the peak of both in a row from before the open
// (openAndResavePerPixel). Targets: each within 1.5.
// BM_MemcpyDensePixels is the same-run baseline: a memcpy of the pixel bytes.
const Artwork& denseArtwork()
{
    static const Artwork artwork = [] {
        constexpr int denseSide = 512;
        Artwork a = Artwork::make(denseSide, denseSide);
        a.layers.clear();
        a.frames.clear();
        for (int l = 0; l < 6; ++l)
            a.layers.push_back(ArtworkLayer::make("Layer " + std::to_string(l + 1), denseSide, denseSide));
        std::uint32_t seed = 12345;
        for (int f = 0; f < 20; ++f) {
            Frame frame;
            frame.duration = 83;
            for (int l = 0; l < 6; ++l) {
                Trace cel;
                cel.image = PixelBuffer(denseSide, denseSide);
                // Bands of a few colours with dithered edges and speckles, as
                // painted backgrounds are: far from noise, far from flat.
                for (int y = 0; y < denseSide; ++y)
                    for (int x = 0; x < denseSide; ++x) {
                        seed = seed * 1664525u + 1013904223u;
                        const int band = ((x + f * 3) / 24 + (y + l * 5) / 32) % 5;
                        const bool speck = (seed >> 24) < 12;
                        const bool dither = ((x + y) & 1) && ((x / 24 + y / 32) & 1);
                        const std::uint8_t v = std::uint8_t(40 + band * 40 + (dither ? 20 : 0) + (speck ? 10 : 0));
                        cel.image.writePixel(
                            x, y, PixelColor {v, std::uint8_t(v / 2 + l * 10), std::uint8_t(255 - v), 255});
                    }
                frame.traces.insert_or_assign(a.layers[std::size_t(l)].id, std::move(cel));
            }
            a.frames.push_back(std::move(frame));
        }
        a.activeLayerIndex = 0;
        a.nextLayerNumber = 7;
        return a;
    }();
    return artwork;
}

double densePixelKiB()
{
    double pixels = 0;
    for (const auto& f : denseArtwork().frames)
        for (const auto& [id, cel] : f.traces)
            pixels += double(PixelBuffer::byteCount(cel.image.width(), cel.image.height()));
    return pixels / 1024;
}

void BM_OpenAndResaveDenseArtwork(benchmark::State& state)
{
    const auto file = artworkFileFormat::encode(denseArtwork());
    const double pixels = densePixelKiB();
    Measure open {1e9, 0}, resave {1e9, 0}, both {1e9, 0};
    for (auto _ : state) {
        // A user's Save right after Open: the peak of both, from before the open.
        const Measure b = measure([&] {
            const Artwork a = artworkFileFormat::decode(file);
            benchmark::DoNotOptimize(artworkFileFormat::encode(a).size());
        });
        both = {std::min(both.seconds, b.seconds), std::max(both.peakKiB, b.peakKiB)};
        {
            Artwork a;
            const Measure o = measure([&] { a = artworkFileFormat::decode(file); });
            std::vector<std::uint8_t> bytes;
            const Measure r = measure([&] { bytes = artworkFileFormat::encode(a); });
            open = {std::min(open.seconds, o.seconds), std::max(open.peakKiB, o.peakKiB)};
            resave = {std::min(resave.seconds, r.seconds), std::max(resave.peakKiB, r.peakKiB)};
            benchmark::DoNotOptimize(bytes.size());
        }
    }
    state.counters["pixelMiB"] = pixels / 1024;
    state.counters["fileMiB"] = double(file.size()) / (1 << 20);
    state.counters["openPeakMiB"] = open.peakKiB / 1024;
    state.counters["openPerPixel"] = open.peakKiB / pixels;
    state.counters["resavePeakMiB"] = resave.peakKiB / 1024;
    state.counters["resavePerPixel"] = resave.peakKiB / pixels;
    state.counters["openMs"] = open.seconds * 1000;
    state.counters["resaveMs"] = resave.seconds * 1000;
    state.counters["openAndResavePerPixel"] = both.peakKiB / pixels;
}
BENCHMARK(BM_OpenAndResaveDenseArtwork)->Unit(benchmark::kMillisecond)->Iterations(2);

// A save as the document makes it: the file written to a temporary file
// beside its place as it is encoded, then renamed.
void saveToFile(const Artwork& a, const std::filesystem::path& path)
{
    AtomicFileWriter file(path);
    artworkFileFormat::encodeTo(a, [&](std::span<const std::uint8_t> bytes) { file.write(bytes); });
    file.commit();
}

// The same Open then Save with the save written to a file as a document's
// is: openAndSaveToFilePerPixel from before the open, saveToFilePerPixel
// the save alone. Run it in a process of its own (the allocator keeps
// memory between benchmarks, which lowers the figures of the later ones).
void BM_OpenAndSaveDenseArtworkToFile(benchmark::State& state)
{
    const auto file = artworkFileFormat::encode(denseArtwork());
    const double pixels = densePixelKiB();
    const auto path = std::filesystem::temp_directory_path() / ("ferno-bench-" + std::to_string(::getpid()) + ".frn");
    Measure both {1e9, 0}, save {1e9, 0};
    for (auto _ : state) {
        const Measure b = measure([&] {
            const Artwork a = artworkFileFormat::decode(file);
            saveToFile(a, path);
        });
        both = {std::min(both.seconds, b.seconds), std::max(both.peakKiB, b.peakKiB)};
        const Artwork a = artworkFileFormat::decode(file);
        const Measure f = measure([&] { saveToFile(a, path); });
        save = {std::min(save.seconds, f.seconds), std::max(save.peakKiB, f.peakKiB)};
    }
    std::filesystem::remove(path);
    state.counters["pixelMiB"] = pixels / 1024;
    state.counters["saveToFilePeakMiB"] = save.peakKiB / 1024;
    state.counters["saveToFilePerPixel"] = save.peakKiB / pixels;
    state.counters["saveToFileMs"] = save.seconds * 1000;
    state.counters["openAndSaveToFilePerPixel"] = both.peakKiB / pixels;
}
BENCHMARK(BM_OpenAndSaveDenseArtworkToFile)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_MemcpyDensePixels(benchmark::State& state)
{
    bench::memcpyBaseline(state, std::size_t(512) * 512 * 4 * 6 * 20);
}
BENCHMARK(BM_MemcpyDensePixels)->Unit(benchmark::kMillisecond);

// A file of some 300 KB whose layer record holds fifty million zeros under
// "x" (a name other records read): refused, the time and peak of the refusal.
// Target: within 0.5 s and 64 MiB over the resident set before.
void BM_RefuseHugeLayerRecord(benchmark::State& state)
{
    std::vector<std::uint8_t> file;
    {
        std::string text = R"({"x":[0)";
        for (int i = 1; i < 50'000'000; ++i) text += ",0";
        text += R"(],"id":"00000000-0000-0000-0000-000000000001","name":"L","isVisible":true,"opacity":1,)"
                R"("width":64,"height":64,"blendMode":"normal","isLocked":false,"isTransparencyLocked":false})";
        std::vector<std::uint8_t> stream {'I', 'D', 'X', 'T', 0, 2};
        std::vector<std::uint8_t> head(25, 0);
        head[3] = 64, head[7] = 64;
        artworkFileFormat::writeChunk(artworkFileFormat::ChunkKind::head, head, stream);
        artworkFileFormat::writeChunk(artworkFileFormat::ChunkKind::layr,
            std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), stream);
        file = lzfse::encode(stream);
    }
    Measure op {1e9, 0};
    for (auto _ : state) {
        const Measure m = measure([&] {
            try {
                benchmark::DoNotOptimize(artworkFileFormat::decode(file).layers.size());
            } catch (const std::exception&) {
            }
        });
        op = {std::min(op.seconds, m.seconds), std::max(op.peakKiB, m.peakKiB)};
    }
    state.counters["fileKiB"] = double(file.size()) / 1024;
    state.counters["refusalMs"] = op.seconds * 1000;
    state.counters["peakMiB"] = op.peakKiB / 1024;
}
BENCHMARK(BM_RefuseHugeLayerRecord)->Unit(benchmark::kMillisecond)->Iterations(3);

// A file of some 160 KB: eight 2048 x 2048 cels in the flat number form of
// older writers, each list's last entry "0" (argument 0), "1e-400" (1: too
// small for a double, zero to the parser) or "1e400" (2: too large, refused).
// Target: the last two within 1.5 times the time and peak of the first (the
// lists once went whole to the JSON parser: 10 times the time, 4 the peak).
void BM_OpenCelNumberListsEndingOutOfRange(benchmark::State& state)
{
    static const char* const lasts[] = {"0", "1e-400", "1e400"};
    const std::string last = lasts[state.range(0)];
    constexpr int celSide = 2048;
    std::vector<std::uint8_t> file;
    {
        std::vector<std::uint8_t> stream {'I', 'D', 'X', 'T', 0, 2};
        std::vector<std::uint8_t> head(25, 0);
        head[2] = head[6] = celSide >> 8;
        artworkFileFormat::writeChunk(artworkFileFormat::ChunkKind::head, head, stream);
        const std::string frame = R"({"id":")" + Uuid::random().toString() + R"(","duration":100})";
        std::vector<std::uint8_t> framePayload(4, 0);
        framePayload.insert(framePayload.end(), frame.begin(), frame.end());
        artworkFileFormat::writeChunk(artworkFileFormat::ChunkKind::fram, framePayload, stream);
        std::string pixels = "[";
        pixels.reserve(std::size_t(celSide) * celSide * 8 + last.size() + 2);
        for (std::size_t i = 1; i < std::size_t(celSide) * celSide * 4; ++i) pixels += "0,";
        pixels += last + "]";
        for (int l = 0; l < 8; ++l) {
            const ArtworkLayer layer = ArtworkLayer::make("Layer " + std::to_string(l + 1), celSide, celSide);
            const std::string layerText = dumpJson(writeJson(layer));
            artworkFileFormat::writeChunk(artworkFileFormat::ChunkKind::layr,
                std::span(reinterpret_cast<const std::uint8_t*>(layerText.data()), layerText.size()), stream);
            const std::string cel = R"({"id":")" + Uuid::random().toString()
                + R"(","position":[0,0],"opacity":1,"image":{"width":2048,"height":2048,"pixels":)" + pixels + "}}";
            std::vector<std::uint8_t> payload(4, 0);
            payload.insert(payload.end(), layer.id.bytes().begin(), layer.id.bytes().end());
            payload.insert(payload.end(), cel.begin(), cel.end());
            artworkFileFormat::writeChunk(artworkFileFormat::ChunkKind::trac, payload, stream);
        }
        file = lzfse::encode(stream);
    }
    Measure op {1e9, 0};
    bool opened = false;
    for (auto _ : state) {
        const Measure m = measure([&] {
            try {
                benchmark::DoNotOptimize(artworkFileFormat::decode(file).frames.size());
                opened = true;
            } catch (const std::exception&) {
                opened = false;
            }
        });
        op = {std::min(op.seconds, m.seconds), std::max(op.peakKiB, m.peakKiB)};
    }
    state.SetLabel("last entry " + last + (opened ? ", opens" : ", refused"));
    state.counters["fileKiB"] = double(file.size()) / 1024;
    state.counters["openMs"] = op.seconds * 1000;
    state.counters["peakMiB"] = op.peakKiB / 1024;
}
BENCHMARK(BM_OpenCelNumberListsEndingOutOfRange)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
