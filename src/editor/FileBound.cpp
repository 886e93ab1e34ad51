#include "editor/FileBound.h"

#include "formats/ArtworkFileFormat.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ferno {

namespace {

// Whether an edit may have made the file larger: more frames, layers or
// cels, or more picture area (a larger canvas, a grown or new cel). Only
// those ask the file's bounds.
bool grows(const Artwork& before, const Artwork& after)
{
    struct Size {
        std::size_t cels = 0;
        std::int64_t area = 0;
    };
    const auto size = [](const Artwork& a) {
        Size s;
        for (const Frame& frame : a.frames)
            for (const auto& [layerId, cel] : frame.traces) {
                ++s.cels;
                s.area += std::int64_t(cel.image.width()) * cel.image.height();
            }
        return s;
    };
    const Size was = size(before), is = size(after);
    return after.frames.size() > before.frames.size() || after.layers.size() > before.layers.size()
        || is.cels > was.cels || is.area > was.area;
}

} // namespace

bool admitsInFile(const CommandFrame& frame, const Artwork& edited)
{
    if (!grows(frame.artwork(), edited)) return true;
    const std::optional<std::string> reason = artworkFileFormat::fileBoundBreak(edited);
    if (!reason) return true;
    frame.warn("That would make the artwork too large to save. " + *reason);
    return false;
}

} // namespace ferno
