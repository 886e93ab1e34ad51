// An animated PNG of 2,000 frames of 1 x 1 whose every frame's stream runs
// 8 MiB of zeros past its row, beside the same frames without the tails: the
// two should decode in about the same time (the tails are never inflated).
// The baseline copies the tailed file's bytes once.
#include "MemcpyBaseline.h"

#include "platform/image/ImageCodec.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint32_t frameCount = 2000;

void put32(Bytes& out, std::uint32_t v)
{
    out.insert(out.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
}

void chunk(Bytes& out, const char* type, const Bytes& data)
{
    put32(out, std::uint32_t(data.size()));
    const std::size_t at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, std::uint32_t(crc32(0, out.data() + at, uInt(out.size() - at))));
}

// The frames' one stream: a row of one pixel, then `zeros` zero bytes.
Bytes stream(std::size_t zeros)
{
    Bytes raw {0, 10, 20, 30, 255};
    raw.resize(raw.size() + zeros, 0);
    uLongf size = compressBound(uLong(raw.size()));
    Bytes out(size);
    compress2(out.data(), &size, raw.data(), uLong(raw.size()), 9);
    out.resize(size);
    return out;
}

Bytes animation(std::size_t zeros)
{
    const Bytes data = stream(zeros);
    Bytes png {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    put32(header, 1), put32(header, 1);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    chunk(png, "IHDR", header);
    Bytes control;
    put32(control, frameCount), put32(control, 0);
    chunk(png, "acTL", control);
    std::uint32_t sequence = 0;
    for (std::uint32_t i = 0; i < frameCount; ++i) {
        Bytes frame;
        put32(frame, sequence++);
        put32(frame, 1), put32(frame, 1), put32(frame, 0), put32(frame, 0);
        frame.insert(frame.end(), {0, 1, 0, 10, 0, 0});
        chunk(png, "fcTL", frame);
        if (i == 0) {
            chunk(png, "IDAT", data);
            continue;
        }
        Bytes payload;
        put32(payload, sequence++);
        payload.insert(payload.end(), data.begin(), data.end());
        chunk(png, "fdAT", payload);
    }
    chunk(png, "IEND", {});
    return png;
}

const Bytes& tailed()
{
    static const Bytes file = animation(std::size_t(8) << 20);
    return file;
}

void BM_ApngFramesWithTails(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(ferno::decodeAnimatedImage(tailed()));
    state.SetItemsProcessed(std::int64_t(state.iterations()) * frameCount);
}
BENCHMARK(BM_ApngFramesWithTails)->Unit(benchmark::kMillisecond);

void BM_ApngFramesWithoutTails(benchmark::State& state)
{
    static const Bytes file = animation(0);
    for (auto _ : state) benchmark::DoNotOptimize(ferno::decodeAnimatedImage(file));
    state.SetItemsProcessed(std::int64_t(state.iterations()) * frameCount);
}
BENCHMARK(BM_ApngFramesWithoutTails)->Unit(benchmark::kMillisecond);

void BM_ApngTailsMemcpyBaseline(benchmark::State& state)
{
    ferno::bench::memcpyBaseline(state, tailed().size());
}
BENCHMARK(BM_ApngTailsMemcpyBaseline)->Unit(benchmark::kMillisecond);

} // namespace
