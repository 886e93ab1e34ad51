#include "commands/PaletteReindexCommand.h"

#include "commands/ArtworkSnapshotStep.h"
#include "documents/CommandNames.h"
#include "documents/DocumentNotifications.h"
#include "editor/CommandFrame.h"
#include "editor/CommandRoutes.h"
#include "editor/EditorSession.h"
#include "formats/FernoFileDocument.h"
#include "model/ColorModeConverter.h"
#include "shell/PaletteLibrary.h"

namespace ferno {

bool reindexToActivePalette(EditorSession& session)
{
    CommandFrame frame(session);
    if (frame.artwork().colorMode != ColorMode::indexed) return false;
    const std::optional<Palette> palette = session.palettes().activePalette();
    if (!palette) return false;
    ArtworkSnapshot before = ArtworkSnapshot::of(session);
    ArtworkSnapshot after = before;
    // Every frame, not only the shown one: a plane left naming the old
    // swatch numbers repaints wrongly at the next palette change.
    ColorModeConverter::remapIndexedCels(after.artwork, *palette);
    setActivePalette(after.artwork, *palette);
    SnapshotRestore restore;
    restore.activeLayerOnUndo = false;
    recordArtworkSnapshotStep(session, {"Reindex Colors", "swatchpalette"}, std::move(before), std::move(after), restore);
    frame.announce(aspect::drawing);
    return true;
}

void registerPaletteReindexCommand(CommandRoutes& routes)
{
    routes.receive(command::paletteStructureChanged,
        [](EditorSession& session, const Notification&) { reindexToActivePalette(session); });
}

} // namespace ferno
