#include "editor/FileBound.h"

#include "documents/DocumentNotifications.h"
#include "editor/EditorSession.h"
#include "formats/ArtworkCelWriter.h"
#include "formats/ArtworkFileFormat.h"
#include "formats/FileLimits.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ferno {

namespace {

// Whether an edit may have made the file larger: more frames, layers or
// cels, more picture area (a larger canvas, a grown or new cel, more
// tiles), or pictures that take more memory when read (an empty cel
// filled, an index plane given). Only those ask the file's bounds.
bool grows(const Artwork& before, const Artwork& after)
{
    struct Size {
        std::size_t cels = 0;
        std::int64_t area = 0;
        std::uint64_t memory = 0;
    };
    const auto size = [](const Artwork& a) {
        Size s;
        for (const Frame& frame : a.frames)
            for (const auto& [layerId, cel] : frame.traces) {
                ++s.cels;
                s.area += std::int64_t(cel.image.width()) * cel.image.height();
                s.memory += artworkFileFormat::pictureMemoryWhenRead(cel.image);
            }
        for (const Tileset& tileset : a.tilesets)
            for (const PixelBuffer& tile : tileset.tiles) {
                s.area += std::int64_t(tile.width()) * tile.height();
                s.memory += artworkFileFormat::pictureMemoryWhenRead(tile);
            }
        return s;
    };
    const Size was = size(before), is = size(after);
    return after.frames.size() > before.frames.size() || after.layers.size() > before.layers.size()
        || is.cels > was.cels || is.area > was.area || is.memory > was.memory;
}

// Whether the artwork lies far inside every bound of the file, by sums
// that take no look at the pictures: each cel counted as if it held its
// own picture in the widest form written (flat RGBA and a wide index plane
// as Base64, a tilemap grid at a dozen characters a cell), beside room for
// its record. Only an artwork past one of them is measured as the writer
// measures it, so a long animation is not measured anew at every frame.
bool clearlyFits(const Artwork& a)
{
    constexpr std::uint64_t recordBytes = std::uint64_t(64) << 10;
    std::uint64_t pixels = a.layers.empty() ? std::uint64_t(a.width) * std::uint64_t(a.height) : 0;
    std::uint64_t stream = std::uint64_t(1) << 20;
    std::uint64_t memory = 0;
    for (const Frame& frame : a.frames)
        for (const auto& [layerId, cel] : frame.traces) {
            const std::uint64_t area = std::uint64_t(cel.image.width()) * std::uint64_t(cel.image.height());
            pixels += area;
            stream += recordBytes + area * 8 + (cel.tilemapGrid ? cel.tilemapGrid->size() * 12 : 0);
            memory += area * 10;
        }
    for (const Tileset& tileset : a.tilesets)
        for (const PixelBuffer& tile : tileset.tiles) {
            const std::uint64_t area = std::uint64_t(tile.width()) * std::uint64_t(tile.height());
            pixels += area;
            stream += recordBytes + area * 8;
            memory += area * 10;
        }
    stream += a.layers.size() * (std::uint64_t(16) << 20) + a.slices.size() * 1024;
    return pixels <= std::uint64_t(fileLimits::maxTotalPixelCount) && stream <= fileLimits::maxArtworkStreamBytes()
        && memory <= fileLimits::pixelMemoryBudget() && std::int64_t(a.frames.size()) <= fileLimits::maxFrameCount;
}

// Whether an edit may have put a layer inside more groups: some layer came
// or some parent link changed. Only those ask how deep the groups nest.
bool regroups(const Artwork& before, const Artwork& after)
{
    if (before.layers.size() != after.layers.size()) return true;
    for (std::size_t i = 0; i < after.layers.size(); ++i)
        if (before.layers[i].id != after.layers[i].id
            || before.layers[i].parentGroupId != after.layers[i].parentGroupId)
            return true;
    return false;
}

} // namespace

bool admitsInFile(const CommandFrame& frame, const Artwork& edited)
{
    return admitsInFile(frame, &frame.artwork(), edited);
}

bool admitsInFile(const CommandFrame& frame, const Artwork* before, const Artwork& edited)
{
    return admitsInFile(frame.session().notifications(), before, edited);
}

bool admitsInFile(NotificationCenter& center, const Artwork* before, const Artwork& edited)
{
    if (!before || regroups(*before, edited))
        if (const auto deep = artworkFileFormat::tooDeeplyNestedLayer(edited)) {
            postCanvasWarning(center, "That would nest the groups too deeply to save: " + *deep + ".");
            return false;
        }
    // The sums first: they look at no picture.
    if (clearlyFits(edited) || (before && !grows(*before, edited))) return true;
    const std::optional<std::string> reason = artworkFileFormat::fileBoundBreak(edited);
    if (!reason) return true;
    postCanvasWarning(center, "That would make the artwork too large to save. " + *reason);
    return false;
}

} // namespace ferno
