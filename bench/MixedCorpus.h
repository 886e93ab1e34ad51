#pragma once

// A deterministic 30 MB input of the kinds of data the editor compresses,
// for the codec benchmarks and the codec's size checks: prose, random bytes,
// a bitmap font's glyph atlas, zeros, an already-compressed PNG, RGBA pixel
// art and an integer ramp. Every byte comes from fixed seeds, so each run and
// each machine sees the same input.

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <iterator>
#include <string_view>
#include <vector>

namespace ferno::bench {

struct CorpusPart {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

namespace corpus {

using Bytes = std::vector<std::uint8_t>;

// Prose with markup-like punctuation from a fixed word list.
inline Bytes text(std::size_t n)
{
    static const char* const words[] = {"the", "a", "layer", "frame", "palette", "brush", "undo", "pixel", "canvas",
        "and", "of", "to", "in", "selection", "animation", "onion", "skin", "export", "colour", "tile", "is", "with",
        "timeline", "document", "history", "saved", "opened", "each", "when", "which", "their", "cel", "sprite",
        "dither", "outline", "transparent", "window", "preview", "for", "on", "that", "it", "as", "be", "by",
        "\"name\":", "{\"frames\": [", "],", "0.5", "255,", "true", "null"};
    std::mt19937 rng(9);
    Bytes b;
    b.reserve(n + 64);
    int sentence = 0;
    while (b.size() < n) {
        const std::string_view word = words[rng() % std::size(words)];
        b.insert(b.end(), word.begin(), word.end());
        if (++sentence > 6 + int(rng() % 12)) {
            const std::string_view end = rng() % 5 == 0 ? ".\n\n" : ". ";
            b.insert(b.end(), end.begin(), end.end());
            sentence = 0;
        } else {
            b.push_back(' ');
        }
    }
    b.resize(n);
    return b;
}

inline Bytes randomBytes(std::size_t n)
{
    std::mt19937_64 rng(0x5eed);
    Bytes b(n);
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
        const std::uint64_t v = rng();
        std::memcpy(b.data() + i, &v, 8);
    }
    for (std::size_t i = n / 8 * 8; i < n; ++i) b[i] = std::uint8_t(rng());
    return b;
}

// A glyph atlas of 8-bit coverage: 16 x 16 cells of 8 x 16 glyphs made of
// strokes, then lines of text set in it, as a font tool would store them.
inline Bytes bitmapFont(std::size_t n)
{
    constexpr int gw = 8, gh = 16;
    std::mt19937 rng(21);
    std::array<std::array<std::uint8_t, gw * gh>, 256> glyphs {};
    for (auto& g : glyphs) {
        const int strokes = 2 + int(rng() % 4);
        for (int s = 0; s < strokes; ++s) {
            const bool vertical = rng() % 2 == 0;
            const int at = int(rng() % (vertical ? gw - 2 : gh - 4)) + 1;
            const int from = int(rng() % 6) + 2, to = from + 3 + int(rng() % 6);
            for (int k = from; k < to; ++k) {
                const int x = vertical ? at : k % gw, y = vertical ? k : at;
                g[std::size_t(y) * gw + std::size_t(x)] = 255;
                // Anti-aliased edge beside the stroke.
                if (vertical && x + 1 < gw) g[std::size_t(y) * gw + std::size_t(x + 1)] = 96;
            }
        }
    }
    Bytes b;
    b.reserve(n + gw * gh * 256);
    // The atlas itself, row by row of glyph cells.
    for (int row = 0; row < 16; ++row)
        for (int y = 0; y < gh; ++y)
            for (int col = 0; col < 16; ++col) {
                const auto& g = glyphs[std::size_t(row * 16 + col)];
                b.insert(b.end(), g.begin() + y * gw, g.begin() + (y + 1) * gw);
            }
    // Lines of 80 characters set from prose.
    const Bytes words = text(n / (gw * gh) + 80);
    std::size_t c = 0;
    while (b.size() < n) {
        for (int y = 0; y < gh; ++y)
            for (int k = 0; k < 80; ++k) {
                const auto& g = glyphs[words[(c + std::size_t(k)) % words.size()]];
                b.insert(b.end(), g.begin() + y * gw, g.begin() + (y + 1) * gw);
            }
        c += 80;
    }
    b.resize(n);
    return b;
}

inline void appendChunk(Bytes& png, const char* type, const Bytes& data)
{
    const auto put32 = [&](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) png.push_back(std::uint8_t(v >> s));
    };
    put32(std::uint32_t(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32(std::uint32_t(crc32(0, png.data() + start, uInt(png.size() - start))));
}

// A PNG of a noisy photograph-like RGB image: its pixels are deflated, so
// nothing but the chunk framing compresses further.
inline Bytes png(std::size_t n)
{
    const int w = 1024;
    const int h = int(n / (std::size_t(w) * 3) * 10 / 9); // deflate saves roughly a tenth
    std::mt19937 rng(77);
    Bytes raw;
    raw.reserve(std::size_t(h) * (std::size_t(w) * 3 + 1));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0); // no filter
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                const int smooth = (x * (c + 1) + y * (3 - c)) / 7;
                raw.push_back(std::uint8_t(smooth + int(rng() % 64)));
            }
    }
    uLongf size = compressBound(uLong(raw.size()));
    Bytes idat(size);
    compress2(idat.data(), &size, raw.data(), uLong(raw.size()), 6);
    idat.resize(size);
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr = {0, 0, 0, 0, 0, 0, 0, 0, 8, 2, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        ihdr[std::size_t(k)] = std::uint8_t(std::uint32_t(w) >> (24 - 8 * k));
        ihdr[std::size_t(4 + k)] = std::uint8_t(std::uint32_t(h) >> (24 - 8 * k));
    }
    appendChunk(out, "IHDR", ihdr);
    for (std::size_t at = 0; at < idat.size(); at += 65536)
        appendChunk(out, "IDAT", Bytes(idat.begin() + std::ptrdiff_t(at),
                                     idat.begin() + std::ptrdiff_t(std::min(idat.size(), at + 65536))));
    appendChunk(out, "IEND", {});
    return out;
}

// An RGBA scene in a 16-colour palette: sky bands with dithered
// transitions, outlined hills with checkered shade, and stamped sprites.
inline Bytes pixelArt(std::size_t n)
{
    const int w = 1024;
    const int h = int(n / (std::size_t(w) * 4));
    static constexpr std::uint32_t palette[16] = {0x1a1c2cff, 0x5d275dff, 0xb13e53ff, 0xef7d57ff, 0xffcd75ff,
        0xa7f070ff, 0x38b764ff, 0x257179ff, 0x29366fff, 0x3b5dc9ff, 0x41a6f6ff, 0x73eff7ff, 0xf4f4f4ff, 0x94b0c2ff,
        0x566c86ff, 0x333c57ff};
    Bytes px(std::size_t(w) * std::size_t(h) * 4);
    const auto set = [&](int x, int y, int c) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        const std::uint32_t v = palette[c & 15];
        std::uint8_t* p = &px[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
        p[0] = std::uint8_t(v >> 24), p[1] = std::uint8_t(v >> 16), p[2] = std::uint8_t(v >> 8), p[3] = std::uint8_t(v);
    };
    for (int y = 0; y < h; ++y) {
        const int band = y / 128;
        const bool dither = y % 128 >= 112;
        for (int x = 0; x < w; ++x) set(x, y, dither && ((x + y) & 1) ? 8 + (band + 1) % 4 : 8 + band % 4);
    }
    std::mt19937 rng(42);
    for (int k = 0; k < 16; ++k) {
        const int cx = int(rng() % unsigned(w)), cy = h / 3 + int(rng() % unsigned(h - h / 3)),
                  r = 60 + int(rng() % 200);
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x) {
                const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                if (d2 > r * r) continue;
                const bool outline = d2 > (r - 2) * (r - 2);
                const bool shade = x > cx + r / 3 && ((x ^ y) & 1);
                set(x, y, outline ? 0 : (shade ? 7 : 6));
            }
    }
    for (int k = 0; k < 300; ++k) {
        const int x0 = int(rng() % unsigned(w)), y0 = int(rng() % unsigned(h)), kind = int(rng() % 6);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 12; ++x) {
                const int dx = 11 - x, dy = y - 12;
                if (dx * dx + dy * dy > 11 * 11) continue;
                const int c = dx * dx + dy * dy > 9 * 9 ? 0 : 3 + (kind + y / 6 + (x * 7 + y * 3) % 5 / 4) % 4;
                set(x0 + x, y0 + y, c);
                set(x0 + 23 - x, y0 + y, c); // mirrored
            }
    }
    return px;
}

// Little-endian 32-bit integers counting up, as a table of offsets would.
inline Bytes ramp(std::size_t n)
{
    Bytes b(n / 4 * 4);
    for (std::size_t i = 0; i < b.size() / 4; ++i) {
        const auto v = std::uint32_t(i * 3 + 1000);
        for (int k = 0; k < 4; ++k) b[i * 4 + std::size_t(k)] = std::uint8_t(v >> (8 * k));
    }
    return b;
}

} // namespace corpus

// The kinds of data in the mixed input, in its order; about 30 MB together.
inline constexpr const char* kMixedCorpusKinds[]
    = {"text", "random", "bitmap font", "zeros", "png", "pixel art", "int ramp"};

inline const std::vector<CorpusPart>& mixedCorpusParts()
{
    static const std::vector<CorpusPart> parts = [] {
        constexpr std::size_t MiB = std::size_t(1) << 20;
        const std::vector<std::uint8_t> bytes[] = {corpus::text(8 * MiB), corpus::randomBytes(1 * MiB),
            corpus::bitmapFont(2 * MiB), std::vector<std::uint8_t>(4 * MiB, 0), corpus::png(3 * MiB),
            corpus::pixelArt(8 * MiB), corpus::ramp(4 * MiB)};
        static_assert(std::size(bytes) == std::size(kMixedCorpusKinds));
        std::vector<CorpusPart> p;
        for (std::size_t k = 0; k < std::size(bytes); ++k) p.push_back({kMixedCorpusKinds[k], bytes[k]});
        return p;
    }();
    return parts;
}

// All of the parts, one after another.
inline const std::vector<std::uint8_t>& mixedCorpus()
{
    static const std::vector<std::uint8_t> all = [] {
        std::vector<std::uint8_t> b;
        for (const auto& part : mixedCorpusParts()) b.insert(b.end(), part.bytes.begin(), part.bytes.end());
        return b;
    }();
    return all;
}

} // namespace ferno::bench
