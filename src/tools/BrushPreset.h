#pragma once

// A brush tip preset as the tool manager reads and writes it: the tip's
// shape and pixels, its size and dynamics, and where its pixels came from.
// Its keyed JSON form is also the form of a filled temporary brush slot.

#include "base/Json.h"
#include "base/Uuid.h"
#include "tools/ToolStandIns.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ferno {

// How a tip may be resized.
enum class BrushTipScaling { smooth, pow2NN, fixed };

struct BrushTipCapabilities {
    BrushTipScaling scaling = BrushTipScaling::smooth;
    friend bool operator==(const BrushTipCapabilities&, const BrushTipCapabilities&) = default;
};

// Where a tip's pixels come from: a file, a region of an artwork layer, or
// the preset itself.
struct BrushTipSource {
    enum class Kind { file, artwork, embedded };
    Kind kind = Kind::embedded;
    // For artwork: the layer and the region in canvas pixels.
    Uuid layerID;
    int originX = 0;
    int originY = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const BrushTipSource&, const BrushTipSource&) = default;
};

struct BrushPreset {
    Uuid id = Uuid::random();
    std::string name;
    std::string shape = "Circle"; // a BrushShape raw value
    std::optional<std::vector<std::uint8_t>> customPixels;
    std::optional<std::vector<std::uint8_t>> customColorPixels;
    int width = 1;
    int height = 1;
    double flow = 1.0;
    double jitter = 0.0;
    int rotationMin = 0;
    int rotationMax = 0;
    RotationAlgorithm rotationAlgorithm = RotationAlgorithm::nearestNeighbor;
    std::optional<std::string> ditherPattern;
    std::optional<std::vector<std::string>> algorithmicDitherPatterns;
    bool pressureEnabled = false;
    double pressureSensitivity = 0.5;
    bool isLocked = false;
    std::optional<BrushTipCapabilities> capabilities;
    std::optional<BrushTipSource> source;
    bool dynamicSource = false;
    std::optional<std::string> tipAlignment;

    // The stored capabilities, else those of the tip: a custom tip keeps its
    // pixels exact (power-of-two nearest-neighbour steps), others scale smoothly.
    BrushTipCapabilities effectiveCapabilities() const;

    friend bool operator==(const BrushPreset&, const BrushPreset&) = default;
};

template <> struct JsonCodec<BrushTipScaling> {
    static BrushTipScaling read(const Json& j, const std::string& path);
    static Json write(BrushTipScaling v);
};
template <> struct JsonCodec<BrushTipSource> {
    static BrushTipSource read(const Json& j, const std::string& path);
    static Json write(const BrushTipSource& s);
};
template <> struct JsonCodec<BrushPreset> {
    static BrushPreset read(const Json& j, const std::string& path);
    static Json write(const BrushPreset& p);
};

} // namespace ferno
