/*
 * Builds plain layers and converts a layer's settings to and from JSON. Reading and writing name
 * the same keys one by one, so a new field has to be added to both or it is lost when a document
 * is saved and loaded again. Range checks on the tile sides happen while reading, before the value
 * reaches the layer.
 */
#include "model/ArtworkLayer.h"

#include "model/DocumentLimits.h"

#include <limits>

namespace ferno {

// Everything but the name and size keeps the struct's initialisers, including a fresh random id,
// so two layers made from equal arguments still have separate cels.
ArtworkLayer ArtworkLayer::make(std::string name, int width, int height)
{
    ArtworkLayer layer;
    layer.name = std::move(name);
    layer.width = width;
    layer.height = height;
    return layer;
}

namespace {

// A tile side may be 0 or negative (conformance then treats the layer as a
// plain one) but never larger than a document side.
std::optional<int> readTileSide(const JsonObjectReader& r, std::string_view key)
{
    // Read as 64 bits so that an oversized number reaches the check below intact: narrowed first
    // to a 32-bit int, 4294967312 would pass as 16.
    const auto v = r.optional<std::int64_t>(key);
    if (!v) return std::nullopt;
    // The lower bound only keeps the cast lossless, so 0 and -5 are let through.
    if (*v > maxDocumentSide || *v < std::numeric_limits<int>::min())
        throw JsonError(r.pathFor(key), "tile size " + std::to_string(*v) + " is out of range");
    return static_cast<int>(*v);
}

// Unlike a tile side, a grid side that is present goes through the same reader as the layer's
// width and height.
std::optional<int> readOptionalSide(const JsonObjectReader& r, std::string_view key)
{
    const Json* v = r.find(key);
    if (!v) return std::nullopt;
    return readDocumentSide(*v, r.pathFor(key));
}

} // namespace

ArtworkLayer JsonCodec<ArtworkLayer>::read(const Json& j, const std::string& path)
{
    JsonObjectReader r(j, path);
    ArtworkLayer l;
    // Replaces the random id the new object started with; cels, child layers and masks refer to
    // the layer by the stored one.
    l.id = r.required<Uuid>("id");
    l.name = r.required<std::string>("name");
    l.isVisible = r.required<bool>("isVisible");
    l.opacity = r.required<double>("opacity");
    l.width = readDocumentSide(r.requiredValue("width"), r.pathFor("width"));
    l.height = readDocumentSide(r.requiredValue("height"), r.pathFor("height"));
    l.blendMode = r.required<BlendMode>("blendMode");
    l.isLocked = r.required<bool>("isLocked");
    l.isTransparencyLocked = r.required<bool>("isTransparencyLocked");
    // Fallbacks from here on repeat the initialisers in the struct; change the two together.
    l.isGroup = r.value<bool>("isGroup", false);
    // Not compared with the other layers here, so it may name no group or close a loop, which the
    // walks over groups must withstand.
    l.parentGroupId = r.optional<Uuid>("parentGroupId");
    l.isExpanded = r.value<bool>("isExpanded", true);
    l.isBackground = r.value<bool>("isBackground", false);
    l.effects = r.value<std::vector<LayerEffect>>("effects", {});
    l.isEffectsExpanded = r.value<bool>("isEffectsExpanded", true);
    l.isLinked = r.value<bool>("isLinked", false);
    l.isAutoLink = r.value<bool>("isAutoLink", false);
    l.isReference = r.value<bool>("isReference", false);
    l.isTilemap = r.value<bool>("isTilemap", false);
    l.tilesetID = r.optional<Uuid>("tilesetID");
    l.tileWidth = readTileSide(r, "tileWidth");
    l.tileHeight = readTileSide(r, "tileHeight");
    l.gridWidth = readOptionalSide(r, "gridWidth");
    l.gridHeight = readOptionalSide(r, "gridHeight");
    l.isMask = r.value<bool>("isMask", false);
    l.maskLayerID = r.optional<Uuid>("maskLayerID");
    l.isText = r.value<bool>("isText", false);
    l.text = r.optional<TextContent>("text");
    l.userColor = r.optional<CodableColor>("userColor");
    return l;
}

// Tile sides are written as they stand: one above maxDocumentSide would make read throw.
Json JsonCodec<ArtworkLayer>::write(const ArtworkLayer& l)
{
    JsonObjectWriter w;
    w.set("id", l.id)
        .set("name", l.name)
        .set("isVisible", l.isVisible)
        .set("opacity", l.opacity)
        .set("width", l.width)
        .set("height", l.height)
        .set("blendMode", l.blendMode)
        .set("isLocked", l.isLocked)
        .set("isTransparencyLocked", l.isTransparencyLocked)
        .set("isGroup", l.isGroup)
        .setOptional("parentGroupId", l.parentGroupId)
        .set("isExpanded", l.isExpanded)
        .set("isBackground", l.isBackground)
        .set("effects", l.effects)
        .set("isEffectsExpanded", l.isEffectsExpanded)
        .set("isLinked", l.isLinked)
        .set("isAutoLink", l.isAutoLink)
        .set("isReference", l.isReference)
        .set("isTilemap", l.isTilemap)
        .setOptional("tilesetID", l.tilesetID)
        .setOptional("tileWidth", l.tileWidth)
        .setOptional("tileHeight", l.tileHeight)
        .setOptional("gridWidth", l.gridWidth)
        .setOptional("gridHeight", l.gridHeight)
        .set("isMask", l.isMask)
        .setOptional("maskLayerID", l.maskLayerID)
        .set("isText", l.isText)
        .setOptional("text", l.text)
        .setOptional("userColor", l.userColor);
    return w.take();
}

} // namespace ferno
