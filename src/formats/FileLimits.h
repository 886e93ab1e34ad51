#pragma once

// Bounds that the readers of the editor's document files hold every file to,
// so a small hostile file cannot make them allocate or work without bound.
// The writers refuse documents beyond them, so every file written opens again.

#include <cstddef>
#include <cstdint>
#include <string>

namespace ferno::fileLimits {

// Pixels in all pictures of one document together (cels, tiles, layers):
// 2048 x 2048 pixels in 8192 cels. A picture whose tiles are empty costs
// address space but little memory; this bounds both.
inline constexpr std::int64_t maxTotalPixelCount = std::int64_t(1) << 35;

// Frames of one document. A frame index in a file creates every frame
// before it, so the index is bounded as well.
inline constexpr std::int64_t maxFrameCount = 100000;

// Slices of one document, and how far from the canvas origin any of their
// numbers may lie (the editor keeps them within a canvas width or so of the
// canvas).
inline constexpr std::size_t maxSliceCount = 100000;
inline constexpr double maxSliceCoordinate = double(1 << 24);
// Bytes of the chunk that holds the slices: a kilobyte a slice, room for
// names of 64 characters of four bytes each beside ten numbers of the
// widest form; the writer refuses slices that would take more.
inline constexpr std::size_t maxSliceChunkBytes = maxSliceCount * 1024;

// Bytes of the decompressed content of one artwork file.
inline constexpr std::size_t maxArtworkStreamBytes = std::size_t(1) << 32;

// Memory of this machine, 0 when it cannot be told.
std::uint64_t physicalMemoryBytes();

// The most memory a document's pixels may take when it opens: half of the
// physical memory (or 4 GiB where that cannot be told). The pixels that
// count are those really allocated: the flat array of a picture that holds
// anything and its non-empty 64 x 64 tiles; an empty picture takes nothing.
std::uint64_t pixelMemoryBudget();

// A size for people: "1.5 GB", "320 MB" (decimal units, locale-free).
std::string byteSizeText(std::uint64_t bytes);
// A count of pixels for people: "34.4 billion", "21.0 million", "65,536"
// (locale-free).
std::string pixelCountText(std::uint64_t pixels);

} // namespace ferno::fileLimits
