#pragma once

// What the layer commands share: the change notice they post after an edit
// and after each undo and redo (the canvases rebuild their layer stacks from
// it), and the question the delete command asks.

#include "documents/DocumentNotifications.h"
#include "editor/CommandFrame.h"
#include "model/Artwork.h"

#include <functional>
#include <optional>
#include <string>

namespace ferno {

class EditorSession;
class ToolManager;

// Asks the user a yes-or-no question over the session's window and runs
// `confirmed` on "Yes" (never on "No"). The program shows the window's
// confirmation card; tests answer at once.
using ConfirmQuestion
    = std::function<void(EditorSession& session, std::string question, std::function<void()> confirmed)>;

// Writes the artwork with the index as its active layer and makes the tool
// manager's active layer the same.
void setBothActive(const CommandFrame& frame, Artwork& artwork, int index);
// The multi-selection follows its layers by id across an edit that moved
// them; layers that are gone leave it.
void keepSelectionOnLayers(ToolManager& tools, const Artwork& before, const Artwork& after);
// The index of the layer with the id, else the fallback kept in range.
int activeIndexFor(const Artwork& artwork, const std::optional<Uuid>& layerId, int fallback);
// An undo or redo of a layer step: the edit runs on a copy of the artwork;
// when it succeeds the selection follows its layers, the copy is written
// with active(copy) as the active layer and the change is announced. When
// it fails nothing changes.
void applyLayerEdit(EditorSession& session, const std::function<bool(Artwork&)>& edit,
    const std::function<int(const Artwork&)>& active);
// The id of the layer at the index, if any.
std::optional<Uuid> layerIdAt(const Artwork& artwork, int index);

inline void announceLayers(const CommandFrame& frame)
{
    frame.announce(aspect::layers);
}

} // namespace ferno
