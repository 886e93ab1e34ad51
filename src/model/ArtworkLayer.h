#pragma once

// The settings of one layer or group. Its pixels live in its cels, one per
// frame, keyed by the layer's id.

#include "base/Json.h"
#include "base/Uuid.h"
#include "model/BlendMode.h"
#include "model/CodableColor.h"
#include "model/LayerEffect.h"
#include "model/TextContent.h"

#include <optional>
#include <string>
#include <vector>

namespace ferno {

struct ArtworkLayer {
    Uuid id = Uuid::random();
    std::string name;
    bool isVisible = true;
    double opacity = 1.0;
    int width = 0;
    int height = 0;
    BlendMode blendMode = BlendMode::normal;
    bool isLocked = false;
    bool isTransparencyLocked = false;
    bool isGroup = false;
    std::optional<Uuid> parentGroupId;
    bool isExpanded = true;
    bool isBackground = false;
    std::vector<LayerEffect> effects;
    bool isEffectsExpanded = true;
    bool isLinked = false;
    bool isAutoLink = false;
    bool isReference = false;
    bool isTilemap = false;
    std::optional<Uuid> tilesetID;
    std::optional<int> tileWidth; // may be 0 or negative in a file: then unusable
    std::optional<int> tileHeight;
    std::optional<int> gridWidth;
    std::optional<int> gridHeight;
    bool isMask = false;
    std::optional<Uuid> maskLayerID;
    bool isText = false;
    std::optional<TextContent> text;
    std::optional<CodableColor> userColor;

    // A plain layer of the given name and size.
    static ArtworkLayer make(std::string name, int width, int height);
};

template <> struct JsonCodec<ArtworkLayer> {
    static ArtworkLayer read(const Json& j, const std::string& path);
    static Json write(const ArtworkLayer& layer);
};

} // namespace ferno
