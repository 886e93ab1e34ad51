#pragma once

// The block commands of the timeline grid over the cel selection: copy and
// cut into the process-wide cel clipboard, clear, paste at a cell, and
// shift by frames. Blocks are laid out over the timeline's rows (displayed
// layers, top first), so layers inside collapsed groups take no place.
// Cels are placed as fresh cels (new ids, no links). Layers that cannot take
// such cels (locked, groups, text and tilemap layers) are skipped with a
// warning. Each edit is one undo step; a command with nothing to act on
// returns false and changes nothing.

#include "model/Artwork.h"
#include "model/TraceClipboard.h"

#include <set>
#include <vector>

namespace ferno {

class EditorSession;

struct CelBlock {
    std::vector<CopiedCel> cels;
    int width = 0; // frames spanned
    int height = 0; // rows spanned
    std::set<TraceCoordinate> copied; // the cells the cels came from
};

// The selected cels on displayed rows, with their offsets from the block's
// first row and frame (empty selected cells count for the extent).
CelBlock collectSelectedCels(const Artwork& artwork);

// Stores the block on the clipboard when it holds a cel; false otherwise.
bool copyCells(EditorSession& session, TraceClipboard& clipboard);
// Copies, then clears exactly the cells it copied.
bool cutCells(EditorSession& session, TraceClipboard& clipboard);
// Every selected cel becomes a blank cel of its size, keeping position,
// opacity and z-index. "Clear Cell" / "Clear N Cells" (N counts the
// selected cells, empty ones too).
bool clearSelectedCells(EditorSession& session);
bool clearCells(EditorSession& session, const std::vector<TraceCoordinate>& cells);
// Places the clipboard's block with its first cell at the cell; what falls
// outside the rows or frames is dropped. "Paste Cell" / "Paste N Cells".
bool pasteCells(EditorSession& session, const TraceClipboard& clipboard, int layerIndex, int frameIndex);
// Moves every selected cel by `delta` frames within its layer, and the
// selection with it; all or nothing at the ends. "Shift Cells →" / "←".
bool shiftSelectedCells(EditorSession& session, int delta);

} // namespace ferno
