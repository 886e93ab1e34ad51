#pragma once

// Small image files for the codec tests, made here with the libraries'
// own encoders (libpng, libjpeg, giflib, libwebp) or written byte by byte
// (bitmaps, animated WebP containers, Exif blocks), so every fixture's origin
// is visible in the test sources.

#include "platform/image/RgbaImage.h"

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace ferno {
// Readable failure output: the size and the pixels as R,G,B,A groups.
void PrintTo(const RgbaImage& image, std::ostream* out);
} // namespace ferno

namespace ferno::test {

using Bytes = std::vector<std::uint8_t>;

// A w x h image whose every pixel differs from its neighbours and whose
// alpha runs through 0, partial values and 255.
RgbaImage patternImage(int width, int height, bool opaque = false);

// A PNG in the given colour type and bit depth, written with libpng from raw
// samples (already packed at that depth, one row after another, no filter
// byte). palette/trns are written when non-empty.
struct PngSpec {
    int width = 1;
    int height = 1;
    int colorType = 0;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::uint8_t> rows; // packed sample bytes, rowBytes x height
    std::vector<std::array<std::uint8_t, 3>> palette;
    std::vector<std::uint8_t> trnsAlpha; // palette alphas
    std::optional<std::array<std::uint16_t, 3>> trnsColor; // grey in [0] for grey images
    Bytes exif;
};
Bytes makePng(const PngSpec& spec);

// Exif data holding one orientation entry, little- or big-endian, with or
// without the "Exif\0\0" lead of a JPEG segment. `type` is the TIFF field type
// the value is stored in (3 SHORT by default; 1, 4, 6, 8 and 9 are the other
// integer types cameras use).
Bytes makeExif(int orientation, bool bigEndian = false, bool withPrefix = true, int type = 3);

// The chunks of a PNG file as (type, data), and back with their lengths and
// CRCs made anew.
using Chunks = std::vector<std::pair<std::string, Bytes>>;
Chunks chunksOf(const Bytes& png);
Bytes fileOf(const Chunks& chunks);
// The n-th chunk of a type; throws when there is none.
Bytes& chunk(Chunks& chunks, const std::string& type, int n = 0);

// A zlib stream of what `compressed` inflates to followed by `zeros` zero
// bytes: image data with more after its last row than the rows need.
Bytes withZerosAfter(const Bytes& compressed, std::uint64_t zeros);

// An RGBA PNG of any size whose pixels are never all in memory: pixel
// (x, y) is (x % 256, x / 256 % 256, y % 256, 255). Every row after the
// first is coded as the same "Up" difference, so even 16384 x 16384 makes a
// file of a few hundred kilobytes.
Bytes gradientPng(int width, int height);
inline std::array<std::uint8_t, 4> gradientPixel(int x, int y)
{
    return {std::uint8_t(x % 256), std::uint8_t(x / 256 % 256), std::uint8_t(y % 256), 255};
}

struct JpegSpec {
    bool grayscale = false;
    bool cmyk = false; // the pixels' R, G, B, A bytes are stored as C, M, Y, K
    bool progressive = false;
    // Sequential, one scan a component: the decoder keeps every coefficient.
    bool scanPerComponent = false;
    int quality = 100;
    Bytes app1;
};
Bytes makeJpeg(const RgbaImage& image, const JpegSpec& spec = {});

struct GifFrameSpec {
    int left = 0;
    int top = 0;
    int width = 1;
    int height = 1;
    std::vector<std::uint8_t> indices; // width x height, rows from the top
    bool interlaced = false;
    // Graphic control extension; absent when no delay is set.
    std::optional<int> delay;
    int disposal = 0;
    int transparent = -1;
    std::vector<std::array<std::uint8_t, 3>> localPalette;
};
// Palette sizes must be powers of two. With otherExtensions the file also
// carries what common encoders add: a looping application extension, a
// comment and a plain-text extension.
Bytes makeGif(int screenWidth, int screenHeight, const std::vector<std::array<std::uint8_t, 3>>& palette,
    const std::vector<GifFrameSpec>& frames, bool otherExtensions = false);

// Black, red, green, blue: a small palette for one-pixel GIF frames.
inline const std::vector<std::array<std::uint8_t, 3>> kPalette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

// A 1 x 1 frame of one palette index with an optional delay.
inline GifFrameSpec pixelFrame(std::uint8_t index, std::optional<int> delay)
{
    GifFrameSpec f;
    f.indices = {index};
    f.delay = delay;
    return f;
}

Bytes makeWebpLossless(const RgbaImage& image);
Bytes makeWebpLossy(const RgbaImage& image, float quality);

struct WebpAnimationFrame {
    RgbaImage image;
    int x = 0; // even
    int y = 0; // even
    int durationMs = 100;
    bool blend = false;
    bool disposeToBackground = false;
    float lossyQuality = 0; // 0: lossless
};
Bytes makeAnimatedWebp(int canvasWidth, int canvasHeight, const std::vector<WebpAnimationFrame>& frames);
// A still lossless WebP inside an extended container with an EXIF chunk.
Bytes makeWebpWithExif(const RgbaImage& image, const Bytes& exif);

struct BmpSpec {
    std::uint32_t headerSize = 40;
    int width = 1;
    int height = 1; // negative for top-down rows
    int bitsPerPixel = 24;
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> masks; // written after a 40-byte header or inside a longer one
    std::vector<std::array<std::uint8_t, 4>> palette; // B, G, R, 0
    Bytes rows; // padded rows as stored
};
Bytes makeBmp(const BmpSpec& spec);

void put32le(Bytes& out, std::uint32_t v);
void put16le(Bytes& out, std::uint32_t v);

} // namespace ferno::test
