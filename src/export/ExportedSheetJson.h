#pragma once

// What a sprite sheet's own JSON description tells the import: the file
// written beside the sheet (its name with the extension "json") lists the
// sheet's frames, which cut it where the pixels cannot. It is outside
// input: read whole only when small, parsed with limits, every number
// checked against the sheet; any fault in it, or a description of another
// picture, gives no frames and says why (the pixels' guess stands).

#include "documents/SpriteSheetDescription.h"
#include "export/SpriteSheetImportPort.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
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

// A description read for the import: its frames, or why it was refused
// (empty when there was no description at all).
struct SheetDescriptionRead {
    std::optional<SpriteSheetDescription> description;
    std::string refusal;
};

// The frames of a description of a width x height sheet, in the common
// sheet layout any packer writes: "frames" an array of entries or an
// object of named entries (in the order of their names, numbers in them
// compared as numbers), each with its "frame" rectangle in the sheet and,
// optionally, "rotated" (stored a quarter turn clockwise), "trimmed",
// "spriteSourceSize" (where the trimmed pixels sit in the frame) and
// "sourceSize" (the frame's size); "meta" with "size" and "scale" is
// optional. A rectangle outside the sheet or outside its frame, a size the
// import could not hold, a "meta.size" of another sheet or anything
// mistyped refuses the whole description, saying where. The grid fields
// of the result are the grid the description also is, when it is one,
// else its frame size at the sheet's corner.
SheetDescriptionRead readSheetDescription(std::string_view text, std::int64_t width, std::int64_t height);

// The same for the description beside the sheet file (its name with the
// extension "json"); nothing, with no refusal, when there is none.
SheetDescriptionRead sheetDescriptionBeside(
    const std::filesystem::path& sheet, std::int64_t width, std::int64_t height);

} // namespace ferno
