#pragma once

// The layout a sprite sheet's own JSON description tells, for the import:
// the file the sprite-sheet export writes beside the sheet (its name with
// the extension "json") settles the grid where the pixels cannot. It is
// outside input: read whole only when small, parsed strictly, and any
// fault in it, or a description of another picture, gives no layout (the
// pixels' guess stands).

#include "export/SpriteSheetImportPort.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace ferno {

// The largest description read: some hundred bytes a frame for the most
// frames a sheet is cut into, with room to spare.
inline constexpr std::uintmax_t maxSheetJsonBytes = std::uintmax_t(16) << 20;

// The grid of a description whose sheet is width x height and whose frames,
// untrimmed and unrotated, all of one size, fill a grid's first cells row
// by row, that grid being the one the import cuts from these numbers (no
// cell more or less). The detected scale is the description's "scale"
// when it is a whole number from 1 to 64, else 1. None otherwise.
std::optional<SpriteSheetImportGuess> sheetJsonLayout(std::string_view text, std::int64_t width, std::int64_t height);

// The same for the description beside the sheet file; none when there is
// no such file or it is larger than maxSheetJsonBytes or cannot be read.
std::optional<SpriteSheetImportGuess> sheetJsonLayoutBeside(
    const std::filesystem::path& sheet, std::int64_t width, std::int64_t height);

} // namespace ferno
