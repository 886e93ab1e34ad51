#pragma once

// A brush tip preset: the tip's shape or its own pixels, its size, flow,
// scatter, rotation range, dither, pen-pressure response, where its pixels
// come from and how its pattern is anchored. Its keyed JSON form is the only
// stored form of a preset: one per file in the brush folder, and each filled
// temporary brush slot.

#include "base/Json.h"
#include "base/Uuid.h"
#include "model/ResamplingAlgorithms.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ferno {

// How a tip is resized.
enum class BrushTipScaling { smooth, pow2NN, fixed };

inline constexpr EnumEntry<BrushTipScaling> brushTipScalingTable[] = {
    {BrushTipScaling::smooth, "smooth"},
    {BrushTipScaling::pow2NN, "pow2NN"},
    {BrushTipScaling::fixed, "fixed"},
};

// Where a tip's pattern is anchored: on the pointer, on the canvas grid (a
// dither stays continuous across stamps), or at the tip's source.
enum class BrushTipAlignment { cursor, canvas, sourceAnchor };

inline constexpr EnumEntry<BrushTipAlignment> brushTipAlignmentTable[] = {
    {BrushTipAlignment::cursor, "cursor"},
    {BrushTipAlignment::canvas, "canvas"},
    {BrushTipAlignment::sourceAnchor, "sourceAnchor"},
};

struct BrushTipCapabilities {
    bool supportsDynamicSize = true;
    bool supportsPressure = true;
    bool isStamp = false;
    bool hasColorData = false;
    BrushTipScaling scaling = BrushTipScaling::smooth;
    BrushTipAlignment defaultAlignment = BrushTipAlignment::cursor;
    friend bool operator==(const BrushTipCapabilities&, const BrushTipCapabilities&) = default;
};

// Where a tip's pixels come from: the preset itself, an image file (made
// again from the file at every load, never stored), or a rectangle of a
// layer of the open artwork.
struct BrushTipSource {
    enum class Kind { embedded, file, artwork };
    Kind kind = Kind::embedded;
    // artwork: the layer and the rectangle in canvas pixels.
    Uuid layerID;
    std::int64_t originX = 0;
    std::int64_t originY = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    // file: the absolute path of the image.
    std::string path;

    static BrushTipSource file(std::string path)
    {
        BrushTipSource s;
        s.kind = Kind::file;
        s.path = std::move(path);
        return s;
    }

    // The same case with equal payloads; what other cases would carry is not compared.
    friend bool operator==(const BrushTipSource& a, const BrushTipSource& b)
    {
        if (a.kind != b.kind) return false;
        switch (a.kind) {
        case Kind::embedded: return true;
        case Kind::file: return a.path == b.path;
        case Kind::artwork:
            return a.layerID == b.layerID && a.originX == b.originX && a.originY == b.originY && a.width == b.width
                && a.height == b.height;
        }
        return false;
    }
};

struct BrushPreset {
    Uuid id = Uuid::random();
    std::string name;
    std::string shape = "Circle"; // a BrushShape raw value; "Custom" paints the preset's own pixels
    std::optional<std::vector<std::uint8_t>> customPixels; // width x height coverage bytes
    std::optional<std::vector<std::uint8_t>> customColorPixels; // width x height x 4 bytes RGBA
    std::int64_t width = 1;
    std::int64_t height = 1;
    double flow = 1.0;
    double jitter = 0.0;
    std::int64_t rotationMin = 0;
    std::int64_t rotationMax = 0;
    RotationAlgorithm rotationAlgorithm = RotationAlgorithm::nearestNeighbor;
    std::optional<std::string> ditherPattern;
    std::optional<std::vector<std::string>> algorithmicDitherPatterns;
    bool pressureEnabled = true;
    double pressureSensitivity = 0.1;
    bool isLocked = false;
    std::optional<BrushTipCapabilities> capabilities;
    std::optional<BrushTipSource> source; // absent counts as embedded
    bool dynamicSource = false;
    std::optional<BrushTipAlignment> tipAlignment;

    friend bool operator==(const BrushPreset&, const BrushPreset&) = default;

    // What a stored preset may hold: a tip and a brush size are at most 128
    // pixels a side; scatter and rotation as the brush settings set them.
    static constexpr std::int64_t maxSide = 128;
    static constexpr double maxJitter = 128;
    static constexpr std::int64_t maxRotation = 360;

    // Why the grid cannot be laid out: a side outside 1...maxSide, or stamp
    // bytes that are not one (mask) or four (colours) a grid pixel.
    std::optional<std::string> stampGridProblem() const;

    // The nine built-in tips, made once per run; their ids are derived from
    // their names, so they are the same on every run.
    static const std::vector<BrushPreset>& builtIns();

    // The stored capabilities, else those derived from the shape and pixels.
    BrushTipCapabilities effectiveCapabilities() const;
    // tipAlignment, else the default alignment of the effective capabilities.
    BrushTipAlignment alignmentInForce() const;
    bool isFileSourced() const { return source && source->kind == BrushTipSource::Kind::file; }

    // Canvas for a small (up to 8 x 8), sparse mask: fewer than 60 % of its
    // first width x height bytes non-zero. Cursor otherwise.
    static BrushTipAlignment maskAlignment(
        const std::optional<std::vector<std::uint8_t>>& mask, std::int64_t width, std::int64_t height);
};

// Thrown (as a JsonError) for a "source" object that names no case or several.
inline constexpr const char* sourceKeyCountMessage = "Invalid number of keys found, expected one.";

template <> struct JsonCodec<BrushTipScaling> {
    static BrushTipScaling read(const Json& j, const std::string& path)
    {
        return readEnum(j, brushTipScalingTable, path);
    }
    static Json write(BrushTipScaling v) { return Json(std::string(enumText(v, brushTipScalingTable))); }
};
template <> struct JsonCodec<BrushTipAlignment> {
    static BrushTipAlignment read(const Json& j, const std::string& path)
    {
        return readEnum(j, brushTipAlignmentTable, path);
    }
    static Json write(BrushTipAlignment v) { return Json(std::string(enumText(v, brushTipAlignmentTable))); }
};
template <> struct JsonCodec<BrushTipCapabilities> {
    static BrushTipCapabilities read(const Json& j, const std::string& path);
    static Json write(const BrushTipCapabilities& c);
};
template <> struct JsonCodec<BrushTipSource> {
    static BrushTipSource read(const Json& j, const std::string& path);
    static Json write(const BrushTipSource& s);
};
// Every field read and checked against its range, but not the stamp grid
// against the stamp bytes (stampGridProblem): for readers that mend older
// stored forms. Throws JsonError.
BrushPreset readBrushPresetFields(const Json& j, const std::string& path);

// Reading checks every field and the stamp grid. Writing throws JsonError
// for a number that is not finite.
template <> struct JsonCodec<BrushPreset> {
    static BrushPreset read(const Json& j, const std::string& path);
    static Json write(const BrushPreset& p);
};

} // namespace ferno
