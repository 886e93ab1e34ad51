#pragma once

// The two pattern pictures that come with the program and that the dither
// library copies into its folder on first start. They are drawn here, so the
// program needs no resource files at run time; resources/dither holds the
// same pictures as PNG files for anyone who wants to look at them.

#include "platform/image/RgbaImage.h"

#include <array>
#include <functional>
#include <optional>
#include <string_view>

namespace ferno {

inline constexpr std::array<std::string_view, 2> ditherPatternResourceNames = {"dither_pattern_0", "dither_pattern_1"};

// The picture of a resource name, or nothing for any other name.
using DitherPatternResources = std::function<std::optional<RgbaImage>(std::string_view name)>;

// The program's own two 16 x 16 pictures: diagonal lines, and offset dots.
std::optional<RgbaImage> builtInDitherPatternResource(std::string_view name);

} // namespace ferno
