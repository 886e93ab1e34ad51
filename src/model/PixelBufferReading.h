#pragma once

// Reading a picture's keyed form with its largest texts kept apart: a file
// reader can leave the Base64 texts of the pixels out of the JSON value it
// builds (they are nearly all of a file's bytes) and hand them over here,
// where they are decoded straight into the picture's tiles.

#include "base/Json.h"
#include "base/JsonTextWalk.h"
#include "model/PixelBuffer.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

// Texts set aside by the reader. Where one is given, the value at its place
// in the keyed form is a string that stands in for it and is not read.
struct PixelBufferTexts {
    std::optional<std::string_view> pixelsData;
    // By entry of "tilesV2Data"; may be shorter than the entry list.
    std::vector<std::optional<std::string_view>> tilesV2Data;
    // The number lists "pixels" and "pixelIndices", walked and counted.
    std::optional<jsonText::NumberList> pixels;
    std::optional<jsonText::NumberList> pixelIndices;
};

// As JsonCodec<PixelBuffer>::read, with the texts above taken in place of
// the values they stand for; the same checks and the same errors.
PixelBuffer readPixelBuffer(const Json& j, const std::string& path, const PixelBufferTexts& texts);

// As readTrace (Trace.h), with the cel's tilemap grid set aside too when given.
struct Trace;
Trace readTrace(const Json& j, const std::string& path, const PixelBufferTexts& imageTexts,
    const jsonText::NumberList* tilemapGrid);

} // namespace ferno
