#pragma once

// The older flat container, read only: "IDXT", u32 version 1, u32 metadata
// length, the metadata JSON, then one raw DEFLATE block of RGBA pixels per
// layer (big-endian, uncompressed outside the blocks). Newer files use the
// artwork file; this reader serves documents saved before it.

#include "base/Uuid.h"
#include "formats/FileLimits.h"
#include "model/Artwork.h"
#include "model/ColorMode.h"
#include "model/Palette.h"
#include "model/PixelBytes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ferno {

struct DocumentData {
    struct LayerData {
        Uuid id;
        std::string name;
        bool isVisible = true;
        double opacity = 1.0;
        PixelBytes pixels; // layerWidth x layerHeight x 4 bytes as read
        std::optional<std::vector<std::uint8_t>> pixelIndices;
        std::optional<std::vector<std::uint16_t>> pixelIndicesWide;
        int layerWidth = 0;
        int layerHeight = 0;
    };

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> backgroundColor;
    std::optional<ColorMode> colorMode;
    std::optional<Palette> palette;
    std::vector<LayerData> layers;
};

namespace documentSerializer {

// Reads the whole file content. Every failure is a JsonError: the container's
// own ones carry an empty path and one of the texts "File too small",
// "Invalid file signature", "Missing version", "Unsupported file version N",
// "Missing metadata length", "Incomplete metadata", then "Layer data too
// large for NAME" (all layers' sizes together past the document budget),
// then per layer "Invalid layer data size for NAME", "Incomplete layer data
// for NAME", "Failed to decompress pixel data" (checked in this order); the
// metadata's JSON errors come with their key paths. Canvas and layer sides
// beyond maxDocumentSide are JSON errors of their keys. A layer block must
// inflate to exactly its layer's width x height x 4 bytes; bytes beyond are
// cut off, fewer fail. Layers whose pixels would need more memory than
// `memoryBudget` (each layer's flat array and its tiles) fail before any is
// inflated, with FileFormatError::tooLargeForMemory.
DocumentData deserialize(
    std::span<const std::uint8_t> file, std::uint64_t memoryBudget = fileLimits::pixelMemoryBudget());

} // namespace documentSerializer

// One frame in which every old layer owns one cel; everything the older form
// lacks gets its default. Cannot fail for data the reader returned; pixel
// arrays and planes of other lengths are fitted, never over-read.
Artwork artworkFromDocumentData(DocumentData data);

} // namespace ferno
