#pragma once

// Reader of sprite-sheet fonts: a PNG sheet with the glyphs anywhere on it
// and a JSON manifest of the same base name saying where each glyph is.

#include "text/PixelFont.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace ferno {

// Decodes the manifest first, then the sheet through `readSheet` (which
// returns the PNG's bytes and may throw). Throws FontImportError
// (parseFailed): "Sprite-sheet JSON malformed: …", "Sprite-sheet PNG
// couldn't decode", or a value beyond fontlimits.
PixelFont parseSpriteSheetFont(std::span<const std::uint8_t> manifest,
    const std::function<std::vector<std::uint8_t>()>& readSheet, const std::string& name, const std::string& checksum);

// As above from files; a manifest that cannot be read throws FontFileReadError.
PixelFont parseSpriteSheetFile(const std::filesystem::path& sheet, const std::filesystem::path& manifest,
    const std::string& name, const std::string& checksum);

} // namespace ferno
