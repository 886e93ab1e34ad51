#pragma once

// The undo step of an edit of single cels (timeline cel commands): it keeps
// the touched cells as they were before and after, each with its layer's
// and frame's id, and puts one side back. When a cell's layer or frame no
// longer stands at its position, the whole step changes nothing.

#include "editor/CommandFrame.h"
#include "model/Artwork.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class EditorSession;

namespace timelinecels {

// A copy that shares nothing but the picture: a new id, the source's
// image, position, opacity and z-index, and its tile grid (what a tilemap
// layer draws) unless `withTilemapGrid` is false; not shared, no content
// id, no effects of its own.
Trace freshCelCopy(const Trace& source, bool withTilemapGrid = true);

// The layer's cel in the frame, or none (also for indices out of range).
const Trace* celAt(const Artwork& artwork, int layerIndex, int frameIndex);
// Stores the cel (or removes the layer's cel when none); nothing out of range.
void putCel(Artwork& artwork, int layerIndex, int frameIndex, std::optional<Trace> cel);
bool isCellInRange(const Artwork& artwork, int layerIndex, int frameIndex);

// The rows of the timeline, top first: the displayed layers in reverse order.
std::vector<int> timelineRows(const Artwork& artwork);

// Why a layer may not take cels from the block commands, as the warning
// says it; none when it may. Tilemap layers are refused unless `tilemapOK`
// (a block may hold cels of other layers, whose grids name other tiles).
std::optional<std::string> celRefusal(const Artwork& artwork, int layerIndex, bool tilemapOK);

struct CelStepOptions {
    std::string aspect; // posted by the edit
    std::string undoAspect; // posted by undo and redo; empty: the same
    bool selection = false; // also restore the cel selection
};

// Writes `after`, records the step over the touched cells (which must be in
// range in both artworks, same frames and layers), announces the aspect and
// empties the canvas caches; undo and redo do the same.
void commitCelEdit(EditorSession& session, const CommandStep& step, const Artwork& before, Artwork after,
    const std::set<TraceCoordinate>& touched, const CelStepOptions& options);

// The announcement and cache reset after every cel edit, undo and redo.
void afterCelEdit(EditorSession& session, std::string_view aspect);

} // namespace timelinecels
} // namespace ferno
