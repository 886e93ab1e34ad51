// LZFSE against zlib level 6 on a large pixel-art image and on text: encode
// and decode throughput (bytes per second of uncompressed data) and the
// compressed size as a fraction of the input ("ratio").
#include "platform/compression/Lzfse.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A 4096 x 4096 RGBA scene in a 16-colour palette: banded sky with dithered
// transitions, hills with outlines, brick walls, and a few hundred stamped
// sprites of several kinds.
const Bytes& pixelArt()
{
    // Drawn once, on the first call, and then shared by every benchmark that asks for it. The
    // callers fetch it before their timed loops, so the drawing is not measured.
    static const Bytes image = [] {
        constexpr int w = 4096, h = 4096;
        static constexpr std::uint32_t palette[16]
            = {0x1a1c2cff, 0x5d275dff, 0xb13e53ff, 0xef7d57ff, 0xffcd75ff, 0xa7f070ff, 0x38b764ff, 0x257179ff,
                0x29366fff, 0x3b5dc9ff, 0x41a6f6ff, 0x73eff7ff, 0xf4f4f4ff, 0x94b0c2ff, 0x566c86ff, 0x333c57ff};
        Bytes px(std::size_t(w) * h * 4);
        // Clips to the canvas, which the hills and sprites rely on because they may hang over its
        // edges. The mask keeps the palette index within 0 to 15.
        auto set = [&](int x, int y, int c) {
            if (x < 0 || y < 0 || x >= w || y >= h) return;
            const std::uint32_t v = palette[c & 15];
            // Shifting the bytes out one at a time gives the same order on any machine: 0x1a1c2cff
            // is stored as 1a, 1c, 2c, ff.
            std::uint8_t* p = &px[(std::size_t(y) * w + std::size_t(x)) * 4];
            p[0] = std::uint8_t(v >> 24), p[1] = std::uint8_t(v >> 16), p[2] = std::uint8_t(v >> 8),
            p[3] = std::uint8_t(v);
        };
        // Sky bands, each blending into the next through a 2x2 ordered dither.
        for (int y = 0; y < h; ++y) {
            const int band = y / 256;
            // The last 32 rows of each 256-row band swap every other pixel for the next band's
            // colour. The colours cycle through 8 to 11: in band 3 (colour 11) the swapped pixels
            // take 8 + 4 % 4 = 8.
            const bool dither = y % 256 >= 224;
            for (int x = 0; x < w; ++x) {
                int c = 8 + band % 4;
                if (dither && ((x + y) & 1)) c = 8 + (band + 1) % 4;
                set(x, y, c);
            }
        }
        // Hills: outlined, filled, with a checkered shade on one side.
        std::mt19937 rng(42);
        // The generator's seed is fixed, so the picture and its ratio are the same in every run.
        // Adding, removing or reordering a draw changes everything drawn after it.
        for (int k = 0; k < 24; ++k) {
            // Centres lie in the lower half of the canvas, and the radius runs from 150 to 649.
            const int cx = int(rng() % w), cy = h / 2 + int(rng() % (h / 2)), r = 150 + int(rng() % 500);
            for (int y = cy - r; y <= cy + r; ++y) {
                for (int x = cx - r; x <= cx + r; ++x) {
                    const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                    if (d2 > r * r) continue;
                    // Compares squared distances, which needs no square root; the outline is the
                    // outer two pixels of the radius.
                    const bool outline = d2 > (r - 2) * (r - 2);
                    const bool shade = x > cx + r / 3 && ((x ^ y) & 1);
                    set(x, y, outline ? 0 : (shade ? 7 : 6));
                }
            }
        }
        // Brick walls.
        for (int k = 0; k < 6; ++k) {
            // The limits keep a whole 384 x 256 wall on the canvas: x0 is at most 3695, so the
            // last column is 4078, and y0 is at most 3795, so the last row is 4050.
            const int x0 = int(rng() % (w - 400)), y0 = h / 2 + int(rng() % (h / 2 - 300));
            for (int y = 0; y < 256; ++y) {
                for (int x = 0; x < 384; ++x) {
                    // Bricks are 32 x 16 with the mortar in their last row and column. Odd courses
                    // shift by half a brick: the first joint is at x = 31 in course 0 and at x =
                    // 15 in course 1.
                    const bool mortar = y % 16 == 15 || (x + (y / 16 % 2) * 16) % 32 == 31;
                    set(x0 + x, y0 + y, mortar ? 14 : 2);
                }
            }
        }
        // Sprites: 32 x 32 with an outline and a few colours, a few kinds.
        std::vector<std::vector<int>> sprites;
        for (int kind = 0; kind < 6; ++kind) {
            // -1 marks a transparent pixel; 0 and up are palette indices.
            std::vector<int> s(32 * 32, -1);
            for (int y = 0; y < 32; ++y) {
                // Only the left half is drawn, and each pixel is copied to column 31 - x, so the
                // sprite is symmetric.
                for (int x = 0; x < 16; ++x) {
                    const int dx = 15 - x, dy = y - 16;
                    if (dx * dx + dy * dy > 15 * 15) continue;
                    // About one pixel in five is a speck of the kind's own colour; the others take
                    // a colour that changes every 8 rows. For kind 2 at y = 20 that is 3 + (2 + 2)
                    // % 4 = 3.
                    const int c = int(rng() % 5) == 0 ? 1 + kind : 3 + (kind + y / 8) % 4;
                    s[std::size_t(y) * 32 + std::size_t(x)] = c;
                    s[std::size_t(y) * 32 + std::size_t(31 - x)] = c; // mirrored
                }
            }
            for (int y = 0; y < 32; ++y) {
                for (int x = 0; x < 32; ++x) {
                    if (s[std::size_t(y) * 32 + std::size_t(x)] < 0) continue;
                    // The border tests come first so that the neighbour lookups after them never
                    // leave the 32 x 32 array. Writing 0 in place does not disturb later pixels,
                    // because the test only asks whether a neighbour is negative.
                    const bool edge = x == 0 || y == 0 || x == 31 || y == 31
                        || s[std::size_t(y) * 32 + std::size_t(x - 1)] < 0
                        || s[std::size_t(y) * 32 + std::size_t(x + 1)] < 0
                        || s[std::size_t(y - 1) * 32 + std::size_t(x)] < 0
                        || s[std::size_t(y + 1) * 32 + std::size_t(x)] < 0;
                    if (edge) s[std::size_t(y) * 32 + std::size_t(x)] = 0;
                }
            }
            sprites.push_back(std::move(s));
        }
        for (int k = 0; k < 400; ++k) {
            const auto& s = sprites[rng() % sprites.size()];
            const int x0 = int(rng() % w), y0 = int(rng() % h);
            for (int y = 0; y < 32; ++y) {
                for (int x = 0; x < 32; ++x) {
                    const int c = s[std::size_t(y) * 32 + std::size_t(x)];
                    // Transparent pixels must be skipped here: set would turn -1 into palette
                    // index 15 through its mask.
                    if (c >= 0) set(x0 + x, y0 + y, c);
                }
            }
        }
        return px;
    }();
    return image;
}

// 8 MiB of English-like prose with markup, from a fixed word list.
const Bytes& text()
{
    static const Bytes buffer = [] {
        static const char* words[]
            = {"the", "a", "layer", "frame", "palette", "brush", "undo", "pixel", "canvas", "and", "of", "to", "in",
                "selection", "animation", "onion", "skin", "export", "colour", "tile", "is", "with", "timeline",
                "document", "history", "saved", "opened", "each", "when", "which", "their", "cel", "sprite", "dither",
                "outline", "transparent", "window", "preview", "for", "on", "that", "it", "as", "be", "by"};
        std::mt19937 rng(9);
        Bytes b;
        const std::size_t n = std::size_t(8) << 20;
        // The loop can pass n by at most one word and its ending, so the 64 spare bytes avoid a
        // reallocation.
        b.reserve(n + 64);
        int sentence = 0;
        while (b.size() < n) {
            const char* word = words[rng() % std::size(words)];
            b.insert(b.end(), word, word + std::strlen(word));
            // The limit is drawn again after each word, so a sentence ends after 7 words at the
            // earliest and 18 at the latest.
            if (++sentence > 6 + int(rng() % 12)) {
                // One sentence in five, on average, also ends a paragraph.
                const char* end = rng() % 5 == 0 ? ".\n\n" : ". ";
                b.insert(b.end(), end, end + std::strlen(end));
                sentence = 0;
            } else {
                b.push_back(' ');
            }
        }
        // Cuts the overshoot to exactly 8 MiB, even in the middle of a word.
        b.resize(n);
        return b;
    }();
    return buffer;
}

// Any argument other than 0 selects the text. The reference stays valid because both buffers are
// static.
const Bytes& input(int which)
{
    return which == 0 ? pixelArt() : text();
}

Bytes zlibCompress(const Bytes& in)
{
    // size goes in as the capacity, the worst case from compressBound, and comes back as the
    // length written, to which the vector is then cut.
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    Bytes out(size);
    compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), 6);
    out.resize(size);
    return out;
}

// Throughput counts uncompressed bytes for decoding as well, so all rows share one scale. A ratio
// of 0.25 means the output is a quarter of the input. The label reads range(0) itself, so it must
// keep the meaning it has in input().
void finish(benchmark::State& state, std::size_t inputSize, std::size_t compressedSize)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * inputSize));
    state.counters["ratio"] = double(compressedSize) / double(inputSize);
    state.SetLabel(state.range(0) == 0 ? "pixel art 4096x4096 RGBA" : "text 8 MiB");
}

void BM_LzfseEncode(benchmark::State& state)
{
    const Bytes& in = input(int(state.range(0)));
    // Kept outside the loop so that the last round's compressed size is still there for the ratio.
    std::size_t size = 0;
    for (auto _ : state) {
        const Bytes out = ferno::lzfse::encode(in);
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    finish(state, in.size(), size);
}

// Decoding as the artwork file's reader does: new memory every time, taken
// once and never cleared (compare BM_ZlibInflateFresh).
void BM_LzfseDecode(benchmark::State& state)
{
    const Bytes& in = input(int(state.range(0)));
    const Bytes packed = ferno::lzfse::encode(in);
    for (auto _ : state) {
        const auto out = ferno::lzfse::decodeBytes(packed, in.size());
        benchmark::DoNotOptimize(out.data());
    }
    finish(state, in.size(), packed.size());
}

// Decoding into a new vector every time, as the history file's reader does.
void BM_LzfseDecodeVector(benchmark::State& state)
{
    const Bytes& in = input(int(state.range(0)));
    const Bytes packed = ferno::lzfse::encode(in);
    for (auto _ : state) {
        const Bytes out = ferno::lzfse::decode(packed, in.size());
        benchmark::DoNotOptimize(out.data());
    }
    finish(state, in.size(), packed.size());
}

// Decoding into a buffer that is reused, as BM_ZlibInflate does.
void BM_LzfseDecodeReused(benchmark::State& state)
{
    const Bytes& in = input(int(state.range(0)));
    const Bytes packed = ferno::lzfse::encode(in);
    // Declared outside the loop so that later rounds can write into the memory of the first.
    Bytes out;
    for (auto _ : state) {
        ferno::lzfse::decode(packed, in.size(), out);
        benchmark::DoNotOptimize(out.data());
    }
    finish(state, in.size(), packed.size());
}

void BM_Zlib6Encode(benchmark::State& state)
{
    const Bytes& in = input(int(state.range(0)));
    std::size_t size = 0;
    for (auto _ : state) {
        const Bytes out = zlibCompress(in);
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    finish(state, in.size(), size);
}

void BM_ZlibInflate(benchmark::State& state)
{
    const Bytes& in = input(int(state.range(0)));
    const Bytes packed = zlibCompress(in);
    Bytes out(in.size());
    for (auto _ : state) {
        // uncompress overwrites size with the length it produced, so the capacity is set again
        // each round.
        uLongf size = static_cast<uLongf>(out.size());
        uncompress(out.data(), &size, packed.data(), static_cast<uLong>(packed.size()));
        benchmark::DoNotOptimize(out.data());
    }
    finish(state, in.size(), packed.size());
}

// The same with a new output buffer every time, like BM_LzfseDecode.
void BM_ZlibInflateFresh(benchmark::State& state)
{
    const Bytes& in = input(int(state.range(0)));
    const Bytes packed = zlibCompress(in);
    for (auto _ : state) {
        // Allocating the vector and filling it with zeros is part of the measured time; the gap to
        // BM_ZlibInflate shows that cost.
        Bytes out(in.size());
        uLongf size = static_cast<uLongf>(out.size());
        uncompress(out.data(), &size, packed.data(), static_cast<uLong>(packed.size()));
        benchmark::DoNotOptimize(out.data());
    }
    finish(state, in.size(), packed.size());
}

} // namespace

// Argument 0: pixel art, 1: text.
BENCHMARK(BM_LzfseEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzfseDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzfseDecodeVector)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzfseDecodeReused)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zlib6Encode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflateFresh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
