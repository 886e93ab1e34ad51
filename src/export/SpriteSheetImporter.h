#pragma once

// Cutting a sprite sheet into a regular grid of cells and building a new
// artwork from them: one frame per cell, a tileset with a tilemap layer that
// reproduces the sheet, or one layer per cell. Optionally the background
// connected to the sheet's border is cleared first.

#include "export/SpriteSheetImportPort.h"
#include "model/Artwork.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ferno {

// The most cells one import cuts, and the most pixel bytes its cells (or
// its tileset canvas) take together.
inline constexpr std::int64_t maxImportedSheetCells = 65536;
inline constexpr std::int64_t maxImportedSheetBytes = std::int64_t {1} << 30;

using SpriteSheetImportOutcome = SpriteSheetImportResult;

// The artwork (none when no cell can be imported) and, in layers mode, the
// kept cells past the 50th that had no layer left.
SpriteSheetImportOutcome importSpriteSheet(const SpriteSheetImportRequest& request);

// The sheet with the alpha of its border-connected background cleared: the
// most common border colour (alpha ignored), flooded 8-connected through
// pixels within `tolerance` of it in red, green and blue. Colours stay. A
// negative tolerance matches nothing; unusable sizes give the bytes back.
std::vector<std::uint8_t> removeSheetBackground(
    std::span<const std::uint8_t> rgba, std::int64_t width, std::int64_t height, std::int64_t tolerance);

// The engine the editor's sprite-sheet card calls.
SpriteSheetImportEngine spriteSheetImportEngine();

} // namespace ferno
