#pragma once

// Bounds that the readers of the editor's document files hold every file to,
// so a small hostile file cannot make them allocate or work without bound.
// The writers refuse documents beyond them, so every file written opens again.

#include "model/DocumentLimits.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace ferno::fileLimits {

// Pixels in all pictures of one document together (cels, tiles, layers):
// 2048 x 2048 pixels in 8192 cels. A picture whose tiles are empty costs
// address space but little memory; this bounds both. A picture cels share
// counts once per cel: the file carries it whole in each of them (its
// reader builds it once, so the memory it counts is counted once).
inline constexpr std::int64_t maxTotalPixelCount = std::int64_t(1) << 35;

// Frames of one document. A frame index in a file creates every frame
// before it, so the index is bounded as well.
inline constexpr std::int64_t maxFrameCount = 100000;

// Groups one inside another around any layer: more than anyone nests, few
// enough that whatever walks the chain of a layer's groups stays quick.
inline constexpr int maxGroupNesting = 256;

// Slices of one document, and how far from the canvas origin any of their
// numbers may lie (the editor keeps them within a canvas width or so of the
// canvas).
inline constexpr std::size_t maxSliceCount = 100000;
inline constexpr double maxSliceCoordinate = double(1 << 24);
// Bytes of the chunk that holds the slices: a kilobyte a slice, room for
// names of 64 characters of four bytes each beside ten numbers of the
// widest form; the writer refuses slices that would take more.
inline constexpr std::size_t maxSliceChunkBytes = maxSliceCount * 1024;

// Bytes of the decompressed content of one artwork file. The reader takes
// the stream a piece at a time and gives each cel's text back once the cel
// is built, so the stream costs time, not memory: the bound stops a small
// file that inflates without end, not a document the editor can hold. It
// is the records beside the pictures (4 GiB, far beyond any real
// document's) and the text of all the pictures a document may open with
// (pixelMemoryBudget): the forms written take less than two bytes of text a
// byte the reader counts for a picture.
std::size_t maxArtworkStreamBytes();

// The longest side of any picture a document holds: its canvas, a layer, a
// cel, a tile. A cel is not bound by the canvas: a paste keeps the whole
// image (up to 4096 a side), a cel drawn past the canvas grows to cover it,
// a moved layer lies off it, and a file of an older version may hold any of
// these; none is longer than this.
inline constexpr std::int64_t maxPictureSide = maxDocumentSide;

// Characters of one text: typing and pasting stop there. A text layer's
// record holds, per character, the character and its run (three values) and
// at most one run of its own (a font reference and a colour, nine values),
// each some tens of bytes long.
inline constexpr std::size_t maxTextCharacters = 100000;
inline constexpr std::size_t textValuesPerCharacter = 12;
inline constexpr std::size_t textBytesPerCharacter = 256;

// What one record of an artwork file may take: its bytes, and the JSON
// values they may build.
struct RecordBound {
    std::size_t bytes = 0;
    std::size_t values = 0;
};

// The record of a cel whose picture is w x h: per pixel of its tile grid, in
// the number forms of older writers, four colour bytes and an index, a
// tilemap cell besides, each some characters long with spacing (the Base64
// forms take far less); beside them, effects as a layer's. The sides count
// up to maxPictureSide.
RecordBound celRecordBound(std::int64_t width, std::int64_t height);
// Any cel's record: one of the largest picture.
RecordBound anyCelRecordBound();
// What a cel's record may hold before its picture, on a canvas of w x h:
// effects as a layer's, and a tilemap grid of the canvas's pixels at a
// dozen characters a cell (no grid has more cells than the canvas pixels).
std::size_t celBytesBeforePicture(std::int64_t canvasWidth, std::int64_t canvasHeight);
// The record of a layer on a canvas of w x h: settings, effects with their
// curves and keyframes, the text of a text layer (maxTextCharacters) with its
// picture (at most the canvas's pixels, as PNG in Base64).
RecordBound layerRecordBound(std::int64_t canvasWidth, std::int64_t canvasHeight);

// Memory of this machine, 0 when it cannot be told.
std::uint64_t physicalMemoryBytes();

// The most memory a document's pixels may take when it opens: half of the
// physical memory (or 4 GiB where that cannot be told). The pixels that
// count are those really allocated: the flat array of a picture that holds
// anything and its non-empty 64 x 64 tiles; an empty picture takes nothing.
std::uint64_t pixelMemoryBudget();

// For tests and the editing-sequence driver: the budget lowered to `bytes`
// (never raised) while the object lives, so a tiny document reaches the
// bound every command, the writer and the reader hold it to. The machine's
// own budget is unchanged.
class LoweredPixelMemoryBudget {
public:
    explicit LoweredPixelMemoryBudget(std::uint64_t bytes);
    ~LoweredPixelMemoryBudget();
    LoweredPixelMemoryBudget(const LoweredPixelMemoryBudget&) = delete;
    LoweredPixelMemoryBudget& operator=(const LoweredPixelMemoryBudget&) = delete;

private:
    std::uint64_t was_;
};

// A size for people: "1.5 GB", "320 MB" (decimal units, locale-free).
std::string byteSizeText(std::uint64_t bytes);
// A count of pixels for people: "34.4 billion", "21.0 million", "65,536"
// (locale-free).
std::string pixelCountText(std::uint64_t pixels);

// A figure and the limit it passes, both at the first precision at which
// they read apart: "34.6 billion" beside "34.4 billion", else "34,393
// million" beside "34,360 million", else every digit.
struct FiguresApart {
    std::string figure;
    std::string limit;
};
FiguresApart pixelCountsApart(std::uint64_t pixels, std::uint64_t limit);
// The same for sizes: "31.3 GB" beside "28.3 GB", else "28,371 MB" beside
// "28,359 MB", else bytes.
FiguresApart byteSizesApart(std::uint64_t bytes, std::uint64_t limit);

} // namespace ferno::fileLimits
