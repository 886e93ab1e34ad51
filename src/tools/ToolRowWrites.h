#pragma once

// What the pencil, brush, eraser and fill settings rows write into the tool
// manager, apart from plain one-setting bindings: the tip size rule (with
// the pencil's pixel-perfect option, which only size 1 can use) and the
// dither pattern of the selected brush preset. Main thread only.

#include "kit/ToolValueMappings.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ferno {

class BrushManager;
class ToolManager;

// The pencil size from a control: the tip size rule for the pencil's shape;
// a size of 2 or more turns pixel-perfect drawing off.
void writePencilSize(ToolManager& tools, std::int64_t size);
// The brush size from a control: the tip size rule for the brush's shape.
void writeBrushSize(ToolManager& tools, std::int64_t size);

// The dither picker of the brush row: (label, stored value).
struct BrushDitherChoice {
    std::string_view label;
    std::string_view value;
};
inline constexpr std::array<BrushDitherChoice, 4> brushDitherChoices {{
    {"None", "none"},
    {"Bayer 4\xC3\x97"
     "4",
        "bayer4x4"},
    {"Bayer 8\xC3\x97"
     "8",
        "bayer8x8"},
    {"Noise", "noise"},
}};

// The selected preset's pattern; "none" without a selected preset or
// pattern.
std::string selectedBrushDither(const BrushManager& brushes);

enum class BrushDitherWrite {
    // No preset is selected: nothing changed.
    noPreset,
    written,
    // The preset's file could not be written: nothing changed.
    failed,
};
// Stores `value` ("none" clears the pattern) in the selected preset and its
// file.
BrushDitherWrite setSelectedBrushDither(BrushManager& brushes, std::string_view value);

} // namespace ferno
