/*
 * Holds the lists of member names that let the readers of an artwork's JSON keep what they know
 * and drop the rest. One shared filter names what may appear below a record's top level, and most
 * record kinds get a copy of it that also points to a narrower list for the record's own fields.
 * The slice metadata has a small separate filter. A filter is built on first use and handed out by
 * reference from then on. A new field of a record must be named in that record's list, one nested
 * deeper in the shared list.
 */
#include "formats/ArtworkJsonKeys.h"

#include "model/LayerEffect.h"

namespace ferno::artworkFileFormat {

namespace {

// Every name the readers of an artwork's records look for, and the other
// names their sources hold (a name too many only keeps a member). A test
// checks that each quoted name of src/model and the artwork file's readers
// is here: a name missing would drop that member from every file opened.
constexpr std::string_view recordKeys[] = {
    "AUDT", "Add", "B", "B55097", "Background", "Bl", "Blur", "CUTO", "CYCL", "Circle", "Color", "Custom", "Darken",
    "Dense", "Diagonal", "Diamond", "Difference", "E", "Exclusion", "FF", "FRAM", "Fill", "Fire", "Forward", "G",
    "GIMP", "Gradient", "Grayscale", "H", "HEAD", "Horizontal", "Hue", "Indexed", "Kiln32", "LAYR", "Lighten",
    "Luminosity", "META", "Mirror", "Multiply", "N", "Normal", "Ocean", "Off", "Once", "Outline", "Overlay", "PALE",
    "Pear36", "R", "Rainbow", "Reverse", "RotSprite", "S", "Saturation", "Scale2x", "Screen", "Sparse", "Square",
    "Subtract", "T", "TILS", "TRAC", "Vertical", "W", "_", "a", "activeFrameIndex", "activeLayerIndex",
    "activePaletteIndex", "add", "alpha", "alphaMap", "audioTracks", "author", "axisX", "axisY", "b",
    "backgroundColor", "blendMode", "blue", "blur", "bottom", "bounds", "box", "boxMode", "brush", "builtin",
    "cachedRasterSnapshot", "categories", "center", "char", "checksum", "circle", "color", "colorBurn", "colorCurves",
    "colorDodge", "colorMode", "colorNames", "colors", "content", "curvesBlue", "curvesGreen", "curvesMaster",
    "curvesRed", "cutouts", "cycle", "cycles", "darken", "diagonalFlipped", "difference", "diffuse", "directional",
    "dither", "dlBands", "dropShadow", "duration", "durationInSeconds", "dynamicLight", "dynamicType", "effects",
    "ellipse", "enabled", "exclusion", "fadeInDuration", "fadeOutDuration", "fallback", "fgToBg", "fgToTransparent",
    "fileBookmark", "fill", "fontRef", "fontSize", "forward", "frameIndex", "frameRange", "frames", "freeList",
    "freeform", "g", "gradient", "gradientColors", "gradients", "gray", "green", "gridHeight", "gridWidth", "hAlign",
    "height", "hueSaturation", "id", "image", "indexShift", "indices", "isAutoLink", "isBackground", "isCustomColor",
    "isEffectsExpanded", "isExpanded", "isGroup", "isLinked", "isLocked", "isMask", "isMuted", "isReference",
    "isShared", "isSolo", "isText", "isTilemap", "isTransparencyLocked", "isVisible", "keyframes", "kind",
    "lastUsedMode", "layerIndex", "layers", "left", "letterSpacing", "lighten", "lightnessContrast", "lineSpacing",
    "loop", "loopMode", "lowestToHighest", "magicWand", "maskLayerID", "metadata", "middle", "mirror", "mode", "move",
    "multiply", "name", "nextGroupNumber", "nextLayerNumber", "no", "none", "normal", "once", "opacity", "orange",
    "origin", "originalColors", "outline", "outlineMatrix", "overlay", "paintpalette", "palette", "palettes", "pan",
    "parentGroupId", "pingPong", "pitchShift", "pivot", "pixelIndices", "pixelIndicesData", "pixelIndicesWideData",
    "pixels", "pixelsData", "point", "position", "purple", "r", "ramps", "rectangle", "red", "repeatCount", "reverse",
    "right", "rotation", "runId", "runs", "screen", "selection", "shadow", "sharedSourceID", "slices", "startFrame",
    "subtract", "symmetry", "tabWidthPx", "tag", "text", "tileHeight", "tileIndices", "tileWidth", "tilemapGrid",
    "tilemapGridHeight", "tilemapGridWidth", "tiles", "tilesV2Data", "tilesV2Indices", "tilesetID", "tilesets", "top",
    "traceContentID", "traces", "trimEnd", "trimStart", "type", "userColor", "vAlign", "volume", "width", "x", "y",
    "yellow", "zIndex",
};

// The fields of a layer record itself; what lies under them (effects, text,
// colour tag) is filtered by recordKeys.
const std::unordered_set<std::string_view> layerFields = {"id", "name", "isVisible", "opacity", "width", "height",
    "blendMode", "isLocked", "isTransparencyLocked", "isGroup", "parentGroupId", "isExpanded", "isBackground",
    "effects", "isEffectsExpanded", "isLinked", "isAutoLink", "isReference", "isTilemap", "tilesetID", "tileWidth",
    "tileHeight", "gridWidth", "gridHeight", "isMask", "maskLayerID", "isText", "text", "userColor"};

// The fields of a cel and of a tileset.
const std::unordered_set<std::string_view> celFields = {"id", "image", "position", "opacity", "zIndex", "isShared",
    "sharedSourceID", "tilemapGrid", "tilemapGridWidth", "tilemapGridHeight", "tilesetID", "effects", "traceContentID"};
// Being in recordKeys does not admit a name at the top of a record: "height" is there but not
// here, so it counts as known inside a tile, not on the tileset itself.
const std::unordered_set<std::string_view> tilesetFields
    = {"id", "name", "tileWidth", "tileHeight", "tiles", "freeList", "categories"};
// The fields of the other records.
const std::unordered_set<std::string_view> frameFields = {"id", "duration", "name"};
// "colorNames" and "metadata" have to be here to survive at the top of a palette, and in dataMaps
// for what they hold: in a colour name stored under "3", the "3" is in no list of names.
const std::unordered_set<std::string_view> paletteFields = {"id", "name", "colors", "metadata", "isLocked",
    "isCustomColor", "colorNames", "gradients", "ramps", "originalColors"};
const std::unordered_set<std::string_view> cycleFields
    = {"id", "name", "frameRange", "color", "kind", "loopMode", "repeatCount"};
// As with palettes, "metadata" gets in through this list, and its free-form members through
// dataMaps.
const std::unordered_set<std::string_view> cutoutFields = {"id", "name", "bounds", "pivot", "metadata"};
const std::unordered_set<std::string_view> audioTrackFields
    = {"id", "name", "fileBookmark", "startFrame", "volume", "isMuted", "isSolo", "durationInSeconds", "pan",
        "loopMode", "trimStart", "trimEnd", "fadeInDuration", "fadeOutDuration", "pitchShift", "color"};

// The members of a slice and of its colour: all the metadata chunk nests.
constexpr std::string_view sliceKeys[] = {"id", "name", "color", "bounds", "center", "pivot", "r", "g", "b", "a"};

// The shared filter narrowed at the top level to `fields`. The filter keeps a pointer to the set,
// so pass only sets that live for the whole run, as those above do; a temporary would leave it
// dangling.
JsonKeyFilter withRoot(const std::unordered_set<std::string_view>& fields)
{
    // A copy, so that setting the root list leaves the shared filter and the other records'
    // filters as they are. Its data maps come along too.
    JsonKeyFilter f = recordJsonKeys();
    f.rootKeys = &fields;
    return f;
}

// Turns an entry of the field lists into its quoted name and a comma, ignoring the type: an entry
// (int, size) would become "size", in the array.
#define FERNO_KEY_OF_FIELD(type, name) #name,
// The two lists need no comma between them, as each entry brings its own. A field added to either
// list becomes a known name here without a further edit.
constexpr std::string_view effectKeys[] = {FERNO_EFFECT_FIELDS(FERNO_KEY_OF_FIELD) FERNO_KEYFRAME_FIELDS(FERNO_KEY_OF_FIELD)};
#undef FERNO_KEY_OF_FIELD

} // namespace

// The base of the record filters, with no root list of its own. The static is set up once even
// when several threads make the first call together.
const JsonKeyFilter& recordJsonKeys()
{
    static const JsonKeyFilter filter = [] {
        JsonKeyFilter f;
        f.keys.insert(std::begin(recordKeys), std::end(recordKeys));
        f.keys.insert(std::begin(effectKeys), std::end(effectKeys));
        // Objects keyed by data: an effect's keyframes by frame, a palette's
        // colour names by index, the free-form metadata of palettes and cutouts.
        f.dataMaps = {"keyframes", "colorNames", "metadata"};
        return f;
    }();
    return filter;
}

// For a layer record. "blur", for example, is known under "effects" through the shared names, but
// is no field of the layer itself.
const JsonKeyFilter& layerRecordJsonKeys()
{
    static const JsonKeyFilter filter = withRoot(layerFields);
    return filter;
}

// For a cel record, whose own fields differ from a layer's: "zIndex" is one here and "name" is
// not.
const JsonKeyFilter& celRecordJsonKeys()
{
    static const JsonKeyFilter filter = withRoot(celFields);
    return filter;
}

// For a tileset record; its tiles' members, such as "pixels", are judged by the shared names.
const JsonKeyFilter& tilesetRecordJsonKeys()
{
    static const JsonKeyFilter filter = withRoot(tilesetFields);
    return filter;
}

// For the record kinds without a function of their own. The first call builds all five filters,
// whichever record it asks for; later calls only choose one.
const JsonKeyFilter& recordJsonKeys(OwnRecord record)
{
    static const JsonKeyFilter frame = withRoot(frameFields);
    static const JsonKeyFilter palette = withRoot(paletteFields);
    static const JsonKeyFilter cycle = withRoot(cycleFields);
    static const JsonKeyFilter cutout = withRoot(cutoutFields);
    static const JsonKeyFilter audioTrack = withRoot(audioTrackFields);
    // No default case, so that a compiler can warn when a new OwnRecord value has no filter here.
    switch (record) {
    case OwnRecord::frame:
        return frame;
    case OwnRecord::palette:
        return palette;
    case OwnRecord::cycle:
        return cycle;
    case OwnRecord::cutout:
        return cutout;
    case OwnRecord::audioTrack:
        return audioTrack;
    }
    // Reached only by a value that is none of the named records; it gets the shared names without
    // a root list.
    return recordJsonKeys();
}

// Starts from an empty filter, not from recordJsonKeys, so only the names in sliceKeys count, even
// for a name such as "opacity" that other records know. With no root list set, one flat list
// serves the slice and its colour alike. A new slice member has to be added to sliceKeys.
const JsonKeyFilter& metadataJsonKeys()
{
    static const JsonKeyFilter filter = [] {
        JsonKeyFilter f;
        f.keys.insert(std::begin(sliceKeys), std::end(sliceKeys));
        return f;
    }();
    return filter;
}

} // namespace ferno::artworkFileFormat
