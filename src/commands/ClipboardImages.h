#pragma once

// The forms a copied block takes on the system clipboard.

#include "platform/image/RgbaImage.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ferno {

std::optional<std::vector<std::uint8_t>> encodeClipboardPng(const RgbaImage& image);
std::optional<std::vector<std::uint8_t>> encodeClipboardTiff(const RgbaImage& image);

} // namespace ferno
