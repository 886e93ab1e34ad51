#pragma once

// Reader of BDF bitmap fonts: the bounding-box height, the ascent and each
// character's encoding, BBX and bitmap rows; every other keyword is ignored.

#include "text/PixelFont.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

// Throws FontImportError (parseFailed) for text that is not UTF-8, a missing
// STARTFONT, no glyphs, or sizes and counts beyond fontlimits.
PixelFont parseBDFFont(std::span<const std::uint8_t> data, const std::string& name, const std::string& checksum);

// The line as hexadecimal byte pairs; pairs that do not read are dropped.
// At most `most` bytes: the rest of the line is not looked at.
std::vector<std::uint8_t> bdfHexBytes(std::string_view line, std::size_t most = SIZE_MAX);

// BDF rows padded to whole bytes, repacked in the glyph layout; the bytes
// unchanged when the width is below 1 or the bytes are too few.
std::vector<std::uint8_t> packBDFRows(const std::vector<std::uint8_t>& bytes, int width, int height);

} // namespace ferno
