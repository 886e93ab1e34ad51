/*
 * Creates, repairs and stores the document value. Reading fills the fields from JSON, then cuts
 * looping group links and fits the layers to the canvas, so both repairs work on a complete layer
 * list and known sides. Writing uses the same keys, and a new stored field has to be added to both
 * directions.
 */
#include "model/Artwork.h"

#include "model/DocumentLimits.h"

#include <unordered_map>

namespace ferno {

Artwork Artwork::make(int width, int height)
{
    Artwork a;
    a.width = width;
    a.height = height;
    Frame frame;
    frame.duration = 100;
    a.frames.push_back(std::move(frame));
    a.activeFrameIndex = 0;
    a.layers.push_back(ArtworkLayer::make("Layer 1", width, height));
    a.activeLayerIndex = 0;
    // "Layer 1" is already taken, so the next number is 2.
    a.nextLayerNumber = static_cast<std::int64_t>(a.layers.size()) + 1;
    a.nextGroupNumber = 1;
    return a;
}

std::optional<std::size_t> Artwork::layerIndex(const Uuid& layerId) const
{
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i].id == layerId) return i;
    return std::nullopt;
}

// Follows each layer's parent links while marking the layers passed. Every layer is walked once,
// so long chains shared by many layers cost no repeated work.
void Artwork::breakGroupCycles()
{
    std::unordered_map<Uuid, std::size_t> indexOf;
    // With duplicate ids the first layer wins, as in layerIndex.
    for (std::size_t i = 0; i < layers.size(); ++i) indexOf.try_emplace(layers[i].id, i);

    enum : std::uint8_t { unvisited, onPath, done };
    std::vector<std::uint8_t> state(layers.size(), unvisited);
    std::vector<std::size_t> path;
    for (std::size_t start = 0; start < layers.size(); ++start) {
        path.clear();
        std::size_t current = start;
        while (state[current] == unvisited) {
            state[current] = onPath;
            path.push_back(current);
            const auto& parent = layers[current].parentGroupId;
            if (!parent) break;
            // A parent id that matches no layer ends the walk but stays stored; only links that
            // close a loop are cleared.
            const auto it = indexOf.find(*parent);
            if (it == indexOf.end()) break;
            current = it->second;
            // Back on the walk's own path: the chain loops; cut it here.
            if (state[current] == onPath) {
                // The link cut belongs to the layer reached a second time. With A in B, B in C and
                // C in A, a walk from A returns to A and clears its link, leaving B in C in A. If
                // D in A is walked first, with A and B in each other, A is cut and D keeps its
                // parent.
                layers[current].parentGroupId.reset();
                break;
            }
        }
        // Marked only after the walk, so that meeting one's own path differs from meeting an
        // earlier walk. Layers already done lead to an end, so a later walk stops there without
        // cutting anything.
        for (const std::size_t i : path) state[i] = done;
    }
}

namespace {

std::optional<int> readOptionalIndex(const JsonObjectReader& r, std::string_view key)
{
    return r.optional<int>(key);
}

} // namespace

Artwork JsonCodec<Artwork>::read(const Json& j, const std::string& path)
{
    JsonObjectReader r(j, path);
    Artwork a;
    a.id = r.required<Uuid>("id");
    a.width = readDocumentSide(r.requiredValue("width"), r.pathFor("width"));
    a.height = readDocumentSide(r.requiredValue("height"), r.pathFor("height"));
    a.backgroundColor = r.required<std::vector<std::uint8_t>>("backgroundColor");
    a.colorMode = r.required<ColorMode>("colorMode");
    a.palettes = r.required<std::vector<Palette>>("palettes");
    a.activePaletteIndex = readOptionalIndex(r, "activePaletteIndex");
    a.frames = r.required<std::vector<Frame>>("frames");
    a.activeFrameIndex = r.required<int>("activeFrameIndex");
    a.cycles = r.required<std::vector<Cycle>>("cycles");
    a.layers = r.required<std::vector<ArtworkLayer>>("layers");
    a.activeLayerIndex = readOptionalIndex(r, "activeLayerIndex");
    // Keys read with a default may be absent from the file; the list is then empty.
    a.audioTracks = r.value<std::vector<AudioTrack>>("audioTracks", {});
    a.tilesets = r.value<std::vector<Tileset>>("tilesets", {});
    a.cutouts = r.required<std::vector<Cutout>>("cutouts");
    a.slices = r.value<std::vector<Slice>>("slices", {});
    a.symmetry = r.value<SymmetryState>("symmetry", SymmetryState {});
    a.selection = r.optional<Selection>("selection");
    // The default counts the layers, so they must be read before this: three layers give 4.
    a.nextLayerNumber = r.value<std::int64_t>("nextLayerNumber", static_cast<std::int64_t>(a.layers.size()) + 1);
    a.nextGroupNumber = r.value<std::int64_t>("nextGroupNumber", 1);

    // Both steps change the layers just read, so they come after all fields are filled in. Code
    // that walks up the groups of the returned document relies on the loops being gone.
    a.breakGroupCycles();
    a.conformLayersToCanvasSize();
    return a;
}

Json JsonCodec<Artwork>::write(const Artwork& a)
{
    // The timeline's selected frames and trace coordinates are left out, so a document read back
    // starts with both sets empty.
    JsonObjectWriter w;
    w.set("id", a.id)
        .set("width", a.width)
        .set("height", a.height)
        .set("backgroundColor", a.backgroundColor)
        .set("colorMode", a.colorMode)
        .set("palettes", a.palettes)
        .setOptional("activePaletteIndex", a.activePaletteIndex)
        .set("frames", a.frames)
        .set("activeFrameIndex", a.activeFrameIndex)
        .set("cycles", a.cycles)
        .set("layers", a.layers)
        .setOptional("activeLayerIndex", a.activeLayerIndex)
        .set("audioTracks", a.audioTracks)
        .set("tilesets", a.tilesets)
        .set("cutouts", a.cutouts)
        .set("slices", a.slices)
        .set("symmetry", a.symmetry)
        .setOptional("selection", a.selection)
        .set("nextLayerNumber", a.nextLayerNumber)
        .set("nextGroupNumber", a.nextGroupNumber);
    return w.take();
}

} // namespace ferno
