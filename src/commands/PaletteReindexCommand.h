#pragma once

// After the swatches of the active palette moved, went or were filled in,
// the palette-index planes of an indexed artwork name the wrong swatches:
// rebuilding every plane of every frame from the pixels puts them right,
// and the palette becomes the artwork's own. One undo step.

namespace ferno {

class CommandRoutes;
class EditorSession;

// False (nothing changes, nothing is recorded) for a document that is not
// in indexed mode or a window without an active palette.
bool reindexToActivePalette(EditorSession& session);

void registerPaletteReindexCommand(CommandRoutes& routes);

} // namespace ferno
