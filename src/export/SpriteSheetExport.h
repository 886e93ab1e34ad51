#pragma once

// Sprite-sheet packing: every frame flattened by the compositor, optionally
// trimmed to its visible pixels and enlarged, placed on one RGBA sheet by a
// strip, grid or shelf layout with paddings, optional edge extrusion and
// power-of-two sizes, with the sheet's JSON description when asked.

#include "base/Geometry.h"
#include "base/Json.h"
#include "export/ExportFrames.h"
#include "export/SpriteSheetMetadata.h"
#include "model/Artwork.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

struct SpriteSheetExportConfig {
    enum class SheetLayout { horizontal, vertical, grid, packed };
    enum class JSONFormat { hash, array };

    SheetLayout layout = SheetLayout::packed;
    int scale = 1; // below 2 means 1
    int innerPadding = 0; // negative counts as 0
    int outerPadding = 0; // negative counts as 0
    bool trimFrames = false;
    bool extrudeEdges = false;
    int extrudeAmount = 1; // no extrusion unless above 0
    bool exportJSON = false;
    JSONFormat jsonFormat = JSONFormat::hash;
    bool includeTags = false;
    bool powerOfTwo = false;
    std::optional<int> columns; // grid only; absent means automatic

    // What an export uses when nobody chose: packed, scale 1, inner padding
    // 1, trimmed, extruded by 1, with JSON in the hash form and tags.
    static SpriteSheetExportConfig defaults();
};

inline constexpr EnumEntry<SpriteSheetExportConfig::SheetLayout> sheetLayoutTable[] = {
    {SpriteSheetExportConfig::SheetLayout::horizontal, "horizontal"},
    {SpriteSheetExportConfig::SheetLayout::vertical, "vertical"},
    {SpriteSheetExportConfig::SheetLayout::grid, "grid"},
    {SpriteSheetExportConfig::SheetLayout::packed, "packed"},
};
inline constexpr EnumEntry<SpriteSheetExportConfig::JSONFormat> jsonFormatTable[] = {
    {SpriteSheetExportConfig::JSONFormat::hash, "hash"},
    {SpriteSheetExportConfig::JSONFormat::array, "array"},
};

struct SpriteSheetExportResult {
    std::vector<std::uint8_t> sheetPixels; // sheetWidth x sheetHeight x 4, straight RGBA
    int sheetWidth = 0;
    int sheetHeight = 0;
    std::optional<SpriteSheetMetadata> metadata;
};

namespace ExportEngine {

struct FrameInfo {
    int index = 0;
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    std::optional<Rect> trimRect; // unscaled canvas pixels
    int sourceWidth = 0;
    int sourceHeight = 0;
    std::int64_t duration = 0;
};

struct Placement {
    int frameIndex = 0;
    std::int64_t x = 0;
    std::int64_t y = 0;
    friend bool operator==(const Placement&, const Placement&) = default;
};

struct Layout {
    std::vector<Placement> placements; // one per frame, in frame order
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// The sheet layouts; sizes in 64-bit arithmetic, paddings below 0 as 0.
Layout stripLayout(const std::vector<FrameInfo>& frames, bool horizontal, int innerPadding, int outerPadding,
    bool powerOfTwo);
Layout gridLayout(const std::vector<FrameInfo>& frames, std::optional<int> columns, int innerPadding, int outerPadding,
    bool powerOfTwo);
Layout packedLayout(const std::vector<FrameInfo>& frames, int innerPadding, int outerPadding, bool powerOfTwo);

// Extruded edges are offered only with some padding: frames edge to edge
// have no room for them.
inline bool extrusionAvailable(int innerPadding, int outerPadding)
{
    return innerPadding > 0 || outerPadding > 0;
}

// The pixels between neighbouring frames on the sheet: the inner padding
// and, when frames are extruded, both neighbours' extrusions, so that each
// frame's extrusion is its own.
int sheetFrameGap(const SpriteSheetExportConfig& config);

// Where the config's layout, paddings, extrusion and power of two put the
// prepared frames. Recognising an exported sheet asks this too, so the
// export and the guess share one set of rules.
Layout sheetLayout(const std::vector<FrameInfo>& frames, const SpriteSheetExportConfig& config);

// The next power of two at or above value; 1 for values below 1.
std::int64_t nextPowerOfTwo(std::int64_t value);

// Repeats the edge pixels of the frame at (x, y, width, height) outward by
// amount pixels, corners included, as far as the sheet reaches. The sheet
// export lays frames out with room for it (two extrusions more between
// neighbours than the padding), so every frame's extrusion is its own.
void extrudeFrame(std::vector<std::uint8_t>& sheet, std::int64_t sheetWidth, std::int64_t sheetHeight, std::int64_t x,
    std::int64_t y, std::int64_t width, std::int64_t height, int amount);

// Builds the sheet. Nothing for an artwork without frames or pixels, or
// when cancelled; progress is reported per frame prepared. Throws
// ExportError when a frame or the sheet would exceed the export limits.
std::optional<SpriteSheetExportResult> exportSpriteSheet(const Artwork& artwork,
    const SpriteSheetExportConfig& config, const std::string& baseName, const ExportControl& control = {});

// The sheet's description from the prepared frames and their placements.
SpriteSheetMetadata makeMetadata(const std::vector<FrameInfo>& frames, const std::vector<Placement>& placements,
    std::int64_t sheetWidth, std::int64_t sheetHeight, int scale, const SpriteSheetExportConfig& config,
    const Artwork& artwork, const std::string& baseName);
SpriteSheetMetadata::SliceMeta makeSliceMeta(const Slice& slice, int scale);
SpriteSheetMetadata::Rect scaledRect(const Rect& rect, int scale);
SpriteSheetMetadata::Point scaledPoint(const Point& point, int scale);

} // namespace ExportEngine

} // namespace ferno
