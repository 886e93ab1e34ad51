#include "commands/PaletteReindexCommand.h"

#include "commands/ArtworkSnapshotStep.h"

#include "editor/FileBound.h"
#include "documents/CommandNames.h"
#include "documents/DocumentNotifications.h"
#include "editor/CommandFrame.h"
#include "editor/CommandRoutes.h"
#include "editor/EditorSession.h"
#include "formats/FernoFileDocument.h"
#include "model/ColorModeConverter.h"
#include "libraries/PaletteManager.h"
#include "shell/PaletteLibrary.h"

#include <memory>
#include <utility>

namespace ferno {

namespace {

// A palette edit under way (a swatch removed, moved or filled in, on the
// palette or on the copy the edit made of a locked one) takes the
// renumbering into its own step: one undo gives back the pixels and then
// the palette the document had.
bool joinPaletteEdit(
    EditorSession& session, const ArtworkSnapshot& before, const ArtworkSnapshot& after, const SnapshotRestore& restore)
{
    CommandFrame frame(session);
    if (!admitsInFile(frame, after.artwork)) return false;
    auto held = std::make_shared<const std::pair<ArtworkSnapshot, ArtworkSnapshot>>(before, after);
    std::weak_ptr<EditorSession> weak = session.weak_from_this();
    const auto restoring = [weak, held, restore](bool isUndo) {
        return [weak, held, restore, isUndo] {
            if (auto s = weak.lock()) restoreArtworkSnapshot(*s, isUndo ? held->first : held->second, restore, isUndo);
        };
    };
    if (!session.palettes().manager().joinEditStep(restoring(true), restoring(false))) return false;
    restoreArtworkSnapshot(session, after, restore, false);
    return true;
}

} // namespace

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
    if (joinPaletteEdit(session, before, after, restore)) {
        frame.announce(aspect::drawing);
        return true;
    }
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
