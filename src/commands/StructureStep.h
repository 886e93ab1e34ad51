#pragma once

// The step of the commands that rebuild the layer structure (Flatten, the
// merges): its undo and redo swap the whole layer list and frames, each only
// while the document still has the structure the other left.

#include "commands/LayerRecords.h"
#include "editor/CommandFrame.h"

#include <functional>

namespace ferno {

// `settle` runs in each undo (false) and redo (true) before the artwork is
// written, for what the snapshots do not hold (a selection, the artwork's
// own active layer).
void recordStructureStep(const CommandFrame& frame, const CommandStep& step, StructureSnapshot before, int activeBefore,
    StructureSnapshot after, int activeAfter, std::function<void(EditorSession&, Artwork&, bool redo)> settle = {});

} // namespace ferno
