#pragma once

// Reader of single-page bitmap fonts in the BMFont text format: a ".fnt"
// text listing the characters and one PNG page holding their pixels. Glyphs
// are cut from the page by alpha; kerning, channels and pages are not read.

#include "text/PixelFont.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

struct FntCharEntry {
    std::int64_t id = 0, x = 0, y = 0, w = 0, h = 0, xOffset = 0, yOffset = 0, xAdvance = 0;
};

// The integer after the first "key=" of the line: the longest run of digits
// and '-' read as a decimal number; nothing when absent or unreadable.
std::optional<std::int64_t> fntIntValue(std::string_view line, std::string_view key);

// The page picture's bytes, given the file the font's first "page" line
// names (empty when it names none); may throw.
using FntPageReader = std::function<std::vector<std::uint8_t>(const std::string& pageFile)>;

// The value of a "page" line's file= field, quoted or not; empty when absent.
std::string fntPageFile(std::string_view line);

// The binary form of the format, which this reader does not take.
bool isBinaryFnt(std::span<const std::uint8_t> bytes);

// Reads the text, then (only when it lists characters) the page through
// `readPage`; what that throws passes on. Throws FontFileReadError for text
// that is not UTF-8 and FontImportError (parseFailed) for a binary font, no
// characters, an undecodable page or values beyond fontlimits.
//
// A glyph keeps the format's placement in this system's terms: a positive
// xoffset becomes as many blank columns at its left (x offset 0), and its
// y offset is lineHeight - height - yoffset, the lift from the bottom of the
// line that puts its top yoffset below the top of the line.
PixelFont parseFNTFont(
    std::span<const std::uint8_t> fnt, const FntPageReader& readPage, const std::string& name, const std::string& checksum);

PixelFont parseFNTFile(const std::filesystem::path& fnt, const std::filesystem::path& page, const std::string& name,
    const std::string& checksum);

} // namespace ferno
