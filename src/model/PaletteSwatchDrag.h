#pragma once

// The data a palette swatch drag carries: a JSON array with one array
// [r, g, b, a] of bytes per dragged swatch, in ascending palette index. Any
// process can offer data of this type, so reading it is reading outside
// input.

#include "model/PixelColor.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

namespace paletteSwatchDrag {

// The drag data's type (a MIME type).
inline constexpr std::string_view mimeType = "application/x-ferno-palette-swatches";
// Payloads longer than this are refused unread: a full palette selection
// takes under 80 KiB in the compact form the grid writes.
inline constexpr std::size_t maxPayloadBytes = std::size_t(256) << 10;
// Entries beyond a whole palette's colours are refused.
inline constexpr std::size_t maxEntries = 4096;

} // namespace paletteSwatchDrag

std::string encodePaletteSwatches(const std::vector<PixelColor>& colors);

// The colours of the entries of exactly four channels, in payload order;
// entries of another length are skipped. None when the payload is not such
// an array, a channel is not a whole number 0...255, or a limit above is
// passed.
std::optional<std::vector<PixelColor>> decodePaletteSwatches(std::string_view payload);

} // namespace ferno
