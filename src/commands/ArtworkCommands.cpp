/*
 * Connects three command names to the functions that carry them out. The rotate and flip receivers
 * take their argument from the notification through the payload helpers, while the palette
 * receiver ignores the notification and works from the session alone.
 */
#include "commands/ArtworkCommands.h"

#include "commands/CanvasCommands.h"
#include "commands/QuantizeCommands.h"
#include "documents/CommandNames.h"
#include "editor/CommandPayloads.h"
#include "editor/CommandRoutes.h"

namespace ferno {

void registerArtworkCommands(CommandRoutes& routes)
{
    routes.receive(command::rotateArtwork,
        [](EditorSession& s, const Notification& n) { rotateArtwork(s, payload::rotationAngle(n)); });
    routes.receive(command::flipArtwork,
        [](EditorSession& s, const Notification& n) { flipArtwork(s, payload::flipsHorizontally(n)); });
    routes.receive(command::generatePaletteFromCanvas,
        [](EditorSession& s, const Notification&) { generatePaletteFromCanvas(s); });
}

} // namespace ferno
