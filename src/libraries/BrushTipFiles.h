#pragma once

// Brush tips read from image files the user puts into the brush folder:
// PNG images (any picture the image decoder reads) and GIMP brushes (".gbr",
// versions 1 to 3). Each becomes an unlocked "Custom" preset whose source is
// its file, at most 128 x 128 pixels, with an id derived from the file's path.

#include "libraries/BrushPreset.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace ferno {

// The largest tip side a file can give.
inline constexpr int maxFileTipSide = 128;

// The MD5 digest of the path's UTF-8 bytes, taken as the id's 16 bytes as
// they are: the same path gives the same id on every run.
Uuid stablePresetID(const std::string& path);

// Nothing when the file cannot be read or yields no tip.
std::optional<BrushPreset> loadPNGTip(const std::filesystem::path& file);
std::optional<BrushPreset> loadGBRTip(const std::filesystem::path& file);

// The same from bytes already read; file gives the name, the path and the id.
std::optional<BrushPreset> readPNGTip(std::span<const std::uint8_t> bytes, const std::filesystem::path& file);
std::optional<BrushPreset> readGBRTip(std::span<const std::uint8_t> bytes, const std::filesystem::path& file);

} // namespace ferno
