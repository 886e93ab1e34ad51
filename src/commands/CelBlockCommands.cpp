/*
 * Turns the selected cells of the timeline into a block of cels and back: copying measures the
 * block in rows and frames, pasting lays the same offsets out from another cell. An edit takes a
 * snapshot of the artwork, changes a second copy, gathers the cells it touched and hands all of it
 * to commitCelEdit, which writes and records the step. Layers that may not be edited are passed
 * over, and the first reason met is shown before the edit is committed. Cutting relies on the
 * copying and clearing here, in that order.
 */
#include "commands/CelBlockCommands.h"

#include "commands/CelSteps.h"
#include "documents/DocumentNotifications.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "model/CelLinks.h"
#include "model/ColorModeConverter.h"
#include "model/DocumentLimits.h"

#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace ferno {

using namespace timelinecels;

namespace {

// Gives the place of a layer in the row list, not its layer index: with rows {4, 2, 0}, layer 2 is
// row 1. None means the layer has no row, as when its group is collapsed.
std::optional<int> rowOf(const std::vector<int>& rows, int layerIndex)
{
    const auto it = std::find(rows.begin(), rows.end(), layerIndex);
    if (it == rows.end()) return std::nullopt;
    return int(it - rows.begin());
}

// A count of one takes the fixed singular title, other counts are built from the parts: 1 gives
// "Clear Cell", 3 gives "Clear 3 Cells".
std::string counted(int n, const char* one, const char* verb, const char* many)
{
    return n == 1 ? std::string(one) : std::string(verb) + " " + std::to_string(n) + " " + many;
}

// Collects the first refusal of the command, shown once at its end.
struct Refusals {
    std::optional<std::string> first;
    bool allows(const Artwork& artwork, int layerIndex, bool tilemapOK)
    {
        const auto refusal = celRefusal(artwork, layerIndex, tilemapOK);
        if (refusal && !first) first = refusal;
        return !refusal;
    }
    void show(EditorSession& session) const
    {
        if (first) CommandFrame(session).warn(*first);
    }
};

} // namespace

CelBlock collectSelectedCels(const Artwork& artwork)
{
    CelBlock block;
    const std::vector<int> rows = timelineRows(artwork);
    std::vector<std::pair<TraceCoordinate, int>> kept; // with its row
    int minRow = INT_MAX, maxRow = INT_MIN, minFrame = INT_MAX, maxFrame = INT_MIN;
    // Rows and frames are measured over the selected cells that have a row, before cels are looked
    // up. Cells at rows 2 and 4 and frames 3 and 5 give a block 3 by 3, and the cel at row 4,
    // frame 5 gets the offsets 2 and 2.
    for (const TraceCoordinate& cell : artwork.selectedTraceCoordinates) {
        const std::optional<int> row = rowOf(rows, cell.layerIndex);
        if (!row) continue;
        kept.emplace_back(cell, *row);
        minRow = std::min(minRow, *row);
        maxRow = std::max(maxRow, *row);
        minFrame = std::min(minFrame, cell.frameIndex);
        maxFrame = std::max(maxFrame, cell.frameIndex);
    }
    if (kept.empty()) return block;
    for (const auto& [cell, row] : kept) {
        const Trace* cel = celAt(artwork, cell.layerIndex, cell.frameIndex);
        if (!cel) continue;
        block.cels.push_back({row - minRow, cell.frameIndex - minFrame, freshCelCopy(*cel)});
        block.copied.insert(cell);
    }
    block.width = std::max(0, int(std::int64_t(maxFrame) - minFrame + 1));
    block.height = std::max(0, maxRow - minRow + 1);
    return block;
}

bool copyCells(EditorSession& session, TraceClipboard& clipboard)
{
    CelBlock block = collectSelectedCels(CommandFrame(session).artwork());
    if (block.cels.empty()) return false;
    clipboard.store(std::move(block.cels), block.width, block.height);
    return true;
}

bool cutCells(EditorSession& session, TraceClipboard& clipboard)
{
    CelBlock block = collectSelectedCels(CommandFrame(session).artwork());
    if (block.cels.empty()) return false;
    // Only cells that gave a cel are cleared; clearing the selection instead would also reach
    // layers without a row, whose cels were not copied.
    const std::vector<TraceCoordinate> copied(block.copied.begin(), block.copied.end());
    // The clipboard is filled before anything is cleared, and a cel on a locked layer is copied
    // even though clearCells then refuses to clear it.
    clipboard.store(std::move(block.cels), block.width, block.height);
    clearCells(session, copied);
    return true;
}

bool clearSelectedCells(EditorSession& session)
{
    const auto& selection = CommandFrame(session).artwork().selectedTraceCoordinates;
    return clearCells(session, std::vector<TraceCoordinate>(selection.begin(), selection.end()));
}

bool clearCells(EditorSession& session, const std::vector<TraceCoordinate>& cells)
{
    CommandFrame frame(session);
    const Artwork before = frame.artwork();
    Artwork after = before;
    Refusals refusals;
    std::set<TraceCoordinate> touched;
    // The copies made from a cleared cel keep sharing their picture, tied
    // to a cel that stays.
    std::map<int, std::set<std::size_t>> leaving;
    // The cels to be cleared are gathered per layer before any is released, so releaseSharedCopies
    // knows the whole set of leaving frames when it ties the remaining copies.
    for (const TraceCoordinate& cell : cells)
        if (isCellInRange(before, cell.layerIndex, cell.frameIndex) && refusals.allows(before, cell.layerIndex, false)
            && celAt(before, cell.layerIndex, cell.frameIndex))
            leaving[cell.layerIndex].insert(std::size_t(cell.frameIndex));
    for (const auto& [layerIndex, frames] : leaving)
        for (const std::size_t f : releaseSharedCopies(after, after.layers[std::size_t(layerIndex)].id, frames))
            touched.insert({layerIndex, int(f)});
    for (const TraceCoordinate& cell : cells) {
        if (!isCellInRange(before, cell.layerIndex, cell.frameIndex)) continue;
        if (!refusals.allows(before, cell.layerIndex, false)) continue;
        // An empty cell counts for the title and gets an undo slot too, though nothing is written
        // there.
        touched.insert(cell);
        if (const Trace* cel = celAt(before, cell.layerIndex, cell.frameIndex)) {
            // freshCelCopy drops the effects, and putCel would fill the gap with the layer's list,
            // so the cel's own are set before it is stored.
            Trace blank = freshCelCopy(*cel, false);
            blank.image = PixelBuffer(cel->image.width(), cel->image.height());
            // Only the pixels go: the cel's own effect settings stay.
            blank.effects = cel->effects;
            putCel(after, cell.layerIndex, cell.frameIndex, std::move(blank));
        }
    }
    refusals.show(session);
    if (touched.empty()) return false;
    commitCelEdit(session, {counted(int(touched.size()), "Clear Cell", "Clear", "Cells"), "trash"}, before,
        std::move(after), touched, {std::string(aspect::drawing), {}, false});
    return true;
}

bool pasteCells(EditorSession& session, const TraceClipboard& clipboard, int layerIndex, int frameIndex)
{
    if (clipboard.cels().empty()) return false;
    CommandFrame frame(session);
    const Artwork before = frame.artwork();
    const std::vector<int> rows = timelineRows(before);
    const std::optional<int> anchor = rowOf(rows, layerIndex);
    if (!anchor) return false;
    Artwork after = before;
    Refusals refusals;
    std::set<TraceCoordinate> touched;
    int placed = 0;
    // With the anchor on row 1, a cel with layer offset 2 goes to row 3; in a timeline of three
    // rows (0 to 2) it is dropped. Frames are treated alike: pasting appends none.
    for (const CopiedCel& copied : clipboard.cels()) {
        // Offsets come from whatever filled the clipboard: added in 64 bits.
        const std::int64_t row = std::int64_t(*anchor) + copied.layerOffset;
        const std::int64_t target = std::int64_t(frameIndex) + copied.frameOffset;
        if (row < 0 || row >= std::int64_t(rows.size())) continue;
        if (target < 0 || target >= std::int64_t(before.frames.size())) continue;
        const int layer = rows[std::size_t(row)];
        if (!refusals.allows(before, layer, false)) continue;
        // A cel keeps its own size; one no document could hold is dropped.
        const PixelBuffer& image = copied.trace.image;
        if (image.width() < 1 || image.height() < 1 || image.width() > maxDocumentSide
            || image.height() > maxDocumentSide)
            continue;
        const TraceCoordinate cell {layer, int(target)};
        // Only a tilemap layer draws a grid; on any other it would be dead weight in the file.
        Trace pasted = freshCelCopy(copied.trace, before.layers[std::size_t(layer)].isTilemap);
        // The picture may come from another document, as the clipboard is shared by the process,
        // so it is conformed to this artwork before being stored.
        ColorModeConverter::conformIndexPlane(before, pasted.image);
        putCel(after, cell.layerIndex, cell.frameIndex, std::move(pasted));
        touched.insert(cell);
        ++placed;
    }
    refusals.show(session);
    if (touched.empty()) return false;
    commitCelEdit(session, {counted(placed, "Paste Cell", "Paste", "Cells"), "duplicate.layer"}, before,
        std::move(after), touched, {std::string(aspect::drawing), {}, false});
    return true;
}

bool shiftSelectedCells(EditorSession& session, int delta)
{
    if (delta == 0) return false;
    CommandFrame frame(session);
    const Artwork before = frame.artwork();
    const std::vector<TraceCoordinate> cells(
        before.selectedTraceCoordinates.begin(), before.selectedTraceCoordinates.end());
    if (cells.empty()) return false;
    const std::int64_t count = std::int64_t(before.frames.size());
    // Checked for the whole selection, refused layers included, before any cel moves: with 10
    // frames, cells in frames 7 and 8 shifted by 2 would reach 10, so nothing moves.
    for (const TraceCoordinate& cell : cells) {
        const std::int64_t to = std::int64_t(cell.frameIndex) + delta;
        if (to < 0 || to >= count) return false;
    }
    Refusals refusals;
    std::vector<TraceCoordinate> moving;
    for (const TraceCoordinate& cell : cells) {
        if (!isCellInRange(before, cell.layerIndex, cell.frameIndex)) continue;
        if (!refusals.allows(before, cell.layerIndex, false)) continue;
        moving.push_back(cell);
    }
    refusals.show(session);
    if (moving.empty()) return false;

    // Every source is emptied before any destination is written, so a run
    // shifted by less than its length arrives whole.
    Artwork after = before;
    std::set<TraceCoordinate> touched;
    for (const TraceCoordinate& cell : moving) {
        putCel(after, cell.layerIndex, cell.frameIndex, std::nullopt);
        touched.insert(cell);
        // The destination is touched as well, so undo can bring back the cel that was overwritten
        // there.
        touched.insert({cell.layerIndex, cell.frameIndex + delta});
    }
    // The cels are read from `before`, as `after` has just lost them. Shifting frames 2 and 3 by 1
    // empties both, then fills 3 and 4; an empty source writes nothing at its destination.
    for (const TraceCoordinate& cell : moving)
        if (const Trace* cel = celAt(before, cell.layerIndex, cell.frameIndex))
            putCel(after, cell.layerIndex, cell.frameIndex + delta, freshCelCopy(*cel));
    after.selectedTraceCoordinates.clear();
    for (const TraceCoordinate& cell : cells)
        after.selectedTraceCoordinates.insert({cell.layerIndex, cell.frameIndex + delta});
    // The step also keeps the selection, so undo and redo move it back and forth with the cels.
    commitCelEdit(session, {delta > 0 ? "Shift Cells \u2192" : "Shift Cells \u2190", "timer"}, before, std::move(after),
        touched, {std::string(aspect::drawing), {}, true});
    return true;
}

} // namespace ferno
