// Keyed form of a whole artwork read from untrusted text: the reader either
// fails with JsonError or gives an artwork that is conformed to its canvas,
// whose group chains end, whose tilesets can hand out slots safely, and which
// writes, reads and writes again to the same text.
#include "model/Artwork.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace ferno;

// The reader accepts sides up to 16384, and a few bytes can describe such a
// picture; keep the fuzzer to sizes it can allocate many times per second.
bool hasLargeSide(const Json& j)
{
    if (j.is_object()) {
        for (const auto& [key, value] : j.items()) {
            if ((key == "width" || key == "height" || key == "tileWidth" || key == "tileHeight") && value.is_number()
                && value.get<double>() > 256)
                return true;
            if (hasLargeSide(value)) return true;
        }
    } else if (j.is_array()) {
        for (const auto& value : j)
            if (hasLargeSide(value)) return true;
    }
    return false;
}

void check(bool condition)
{
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Json j;
    Artwork artwork;
    try {
        j = parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
        if (hasLargeSide(j)) return 0;
        artwork = readJson<Artwork>(j, "artwork");
    } catch (const JsonError&) {
        return 0;
    }

    const bool conforms = artwork.width > 0 && artwork.height > 0;
    for (const auto& layer : artwork.layers) {
        if (!conforms || layer.isReference || layer.isGroup) continue;
        check(layer.width == artwork.width && layer.height == artwork.height);
        const auto grid = layer.isTilemap
            ? tilemapGridSize(artwork.width, artwork.height, layer.tileWidth, layer.tileHeight)
            : std::nullopt;
        for (const auto& frame : artwork.frames) {
            const Trace* cel = frame.trace(layer.id);
            if (!cel) continue;
            // A tilemap keeps its place (moved by whole tiles); the others
            // are placed on the canvas.
            if (!grid) check(cel->position == Point {0, 0});
            if (grid) {
                check(cel->tilemapGrid && cel->tilemapGrid->size() == std::size_t(grid->first * grid->second));
                check(cel->image.width() == grid->first * *layer.tileWidth);
            } else {
                check(cel->image.width() == artwork.width && cel->image.height() == artwork.height);
            }
        }
    }
    for (std::size_t i = 0; i < artwork.layers.size(); ++i) {
        std::optional<std::size_t> at = i;
        std::size_t steps = 0;
        while (at && artwork.layers[*at].parentGroupId) {
            at = artwork.layerIndex(*artwork.layers[*at].parentGroupId);
            check(++steps <= artwork.layers.size());
        }
    }
    for (auto tileset : artwork.tilesets) {
        check(tileset.tileCount() >= 1);
        for (const auto index : tileset.freeList) check(index >= 1 && index < tileset.tileCount());
        const auto before = tileset.tileCount();
        const auto slot = tileset.allocateBlankTile();
        check(slot >= 1 && slot <= before);
        (void)tileset.tileForCell(0xFFFFFFFFu);
        (void)tileset.duplicateTile(-1);
    }

    const std::string once = dumpJson(writeJson(artwork));
    const std::string twice = dumpJson(writeJson(readJson<Artwork>(parseJson(once), "artwork")));
    check(once == twice);
    return 0;
}
