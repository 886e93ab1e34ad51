/*
 * Holds the shared ground of the cel commands: reading and storing a cel by layer and frame index,
 * judging whether a layer takes cels, and recording an edit as one step. commitCelEdit saves both
 * states of each touched cell, then writes the new artwork and records closures that put one state
 * back. Undo and redo start from the session's current artwork and change only the kept cells,
 * plus the selection if asked.
 */
#include "commands/CelSteps.h"

#include "editor/FileBound.h"

#include "canvas/CanvasViewModel.h"
#include "editor/EditorSession.h"
#include "model/TilemapGridCopy.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace ferno::timelinecels {

Trace freshCelCopy(const Trace& source, bool withTilemapGrid)
{
    // A new Trace is filled field by field, so whatever is not named here, links and effects among
    // it, stays at its default.
    Trace copy;
    copy.image = source.image;
    copy.position = source.position;
    copy.opacity = source.opacity;
    copy.zIndex = source.zIndex;
    if (withTilemapGrid) copyTilemapGrid(source, copy);
    return copy;
}

bool isCellInRange(const Artwork& artwork, int layerIndex, int frameIndex)
{
    return layerIndex >= 0 && std::size_t(layerIndex) < artwork.layers.size() && frameIndex >= 0
        && std::size_t(frameIndex) < artwork.frames.size();
}

// The pointer leads into the artwork's own frames, so it must not be used once that cel is
// replaced or removed.
const Trace* celAt(const Artwork& artwork, int layerIndex, int frameIndex)
{
    if (!isCellInRange(artwork, layerIndex, frameIndex)) return nullptr;
    return artwork.frames[std::size_t(frameIndex)].trace(artwork.layers[std::size_t(layerIndex)].id);
}

void putCel(Artwork& artwork, int layerIndex, int frameIndex, std::optional<Trace> cel)
{
    if (!isCellInRange(artwork, layerIndex, frameIndex)) return;
    // Cels are kept per frame under the layer's id, so a layer holds at most one cel in a frame
    // and a new one replaces it.
    auto& traces = artwork.frames[std::size_t(frameIndex)].traces;
    const ArtworkLayer& layer = artwork.layers[std::size_t(layerIndex)];
    if (!cel) {
        traces.erase(layer.id);
        return;
    }
    // Every cel of a layer with effects holds its own list, as a file opens
    // them: one put without a list would take the layer's at the next open.
    if (!layer.effects.empty() && !cel->effects) cel->effects = LayerEffectList(layer.effects);
    traces.insert_or_assign(layer.id, std::move(*cel));
}

std::vector<int> timelineRows(const Artwork& artwork)
{
    // Displayed layers {0, 2, 3} become the rows {3, 2, 0}.
    std::vector<int> rows = artwork.displayedLayerIndices();
    std::reverse(rows.begin(), rows.end());
    return rows;
}

// The first matching reason wins: a locked text layer is reported as locked. The range check comes
// first because the later ones read the layer.
std::optional<std::string> celRefusal(const Artwork& artwork, int layerIndex, bool tilemapOK)
{
    if (layerIndex < 0 || std::size_t(layerIndex) >= artwork.layers.size()) return std::string("No such layer.");
    const ArtworkLayer& layer = artwork.layers[std::size_t(layerIndex)];
    if (layer.isGroup) return std::string("Not possible on a group.");
    if (artwork.isLayerEffectivelyLocked(layerIndex)) return std::string("Layer is locked.");
    if (layer.isText) return std::string("Not possible on a text layer.");
    if (layer.isTilemap && !tilemapOK) return std::string("Not possible on a tilemap layer.");
    return std::nullopt;
}

void afterCelEdit(EditorSession& session, std::string_view aspect)
{
    CommandFrame(session).announce(aspect);
    session.canvasViewModel().invalidateImageCaches();
}

namespace {

// One touched cell with both of its states; none on a side means the cell was empty then.
struct CelSlot {
    TraceCoordinate cell;
    Uuid layerId;
    Uuid frameId;
    std::optional<Trace> before;
    std::optional<Trace> after;
};

struct CelStep {
    std::vector<CelSlot> slots;
    std::set<TraceCoordinate> selectionBefore;
    std::set<TraceCoordinate> selectionAfter;
    CelStepOptions options;

    void apply(EditorSession& session, bool undo) const
    {
        CommandFrame frame(session);
        Artwork artwork = frame.artwork();
        // The slots are all checked before any is written, and the work is done on a copy, so a
        // mismatch in the last slot still leaves the document untouched.
        for (const CelSlot& slot : slots) {
            if (!isCellInRange(artwork, slot.cell.layerIndex, slot.cell.frameIndex)) return;
            if (artwork.layers[std::size_t(slot.cell.layerIndex)].id != slot.layerId) return;
            if (artwork.frames[std::size_t(slot.cell.frameIndex)].id != slot.frameId) return;
        }
        for (const CelSlot& slot : slots)
            putCel(artwork, slot.cell.layerIndex, slot.cell.frameIndex, undo ? slot.before : slot.after);
        if (options.selection) artwork.selectedTraceCoordinates = undo ? selectionBefore : selectionAfter;
        frame.write(std::move(artwork));
        afterCelEdit(session, options.undoAspect.empty() ? options.aspect : options.undoAspect);
    }
};

std::optional<Trace> optionalCel(const Artwork& artwork, const TraceCoordinate& cell)
{
    const Trace* cel = celAt(artwork, cell.layerIndex, cell.frameIndex);
    return cel ? std::optional<Trace>(*cel) : std::nullopt;
}

} // namespace

void commitCelEdit(EditorSession& session, const CommandStep& step, const Artwork& before, Artwork after,
    const std::set<TraceCoordinate>& touched, const CelStepOptions& options)
{
    auto kept = std::make_shared<CelStep>();
    kept->options = options;
    kept->selectionBefore = before.selectedTraceCoordinates;
    kept->selectionAfter = after.selectedTraceCoordinates;
    // Both sides are read here, before `after` is moved into the document. The ids come from
    // `before`, which is why an edit passed in may not add or reorder frames or layers.
    for (const TraceCoordinate& cell : touched) {
        if (!isCellInRange(before, cell.layerIndex, cell.frameIndex)) continue;
        kept->slots.push_back({cell, before.layers[std::size_t(cell.layerIndex)].id,
            before.frames[std::size_t(cell.frameIndex)].id, optionalCel(before, cell), optionalCel(after, cell)});
    }
    CommandFrame frame(session);
    // A refused artwork ends here, neither written nor recorded.
    if (!admitsInFile(frame, after)) return;
    frame.write(std::move(after));
    frame.record(
        step, [kept](EditorSession& s) { kept->apply(s, true); }, [kept](EditorSession& s) { kept->apply(s, false); });
    afterCelEdit(session, options.aspect);
}

} // namespace ferno::timelinecels
