/*
 * Builds the lookup table from posted command names to their receivers and lets callers change its
 * entries afterwards. The constructor copies a fixed list of names into the routes, then registers
 * the session's own receivers through the same call that outside code uses. Every lookup is a
 * linear search by name over one vector: the registering calls throw on a name that is not there,
 * while the public query returns null. A registration overwrites its entry in place and leaves
 * name and order alone, so what a query reports depends on which registrations have run by then.
 */
#include "editor/CommandRoutes.h"

#include "documents/CommandNames.h"
#include "documents/DocumentNotifications.h"
#include "editor/EditorSession.h"
#include "settings/SettingsBaseline.h"
#include "shell/ShortcutManager.h"

#include <algorithm>
#include <stdexcept>

namespace ferno {

namespace {

// A compile-time form of CommandRoute without gate and receiver: a std::function cannot sit in a
// constexpr array, so both get their values when the constructor copies the row. The views point
// at constants with static lifetime, and the route makes its own strings from them.
struct Listed {
    std::string_view name;
    // Rows use pending or elsewhere, not session: a route becomes a session route only through
    // `receive`, which supplies the receiver together with the kind.
    CommandRoute::Kind kind;
    // Becomes the route's note. It is empty for the names the constructor registers itself,
    // because `receive` clears the note in any case.
    std::string_view note;
};

using Kind = CommandRoute::Kind;

// Two headers each define a constant for this one name, and the table lists only the command one.
// Should either spelling change alone, the build stops here instead of leaving the other name out
// of the table.
static_assert(command::fernoSettingsCommit == settingsCommitNotification);

// Every command name with what receives it, until its receiver is
// registered. "pending" names the work that registers it.
constexpr Listed listed[] {
    // Received by the editor session (registered below).
    {"FernoAppCommand", Kind::pending, ""},
    {documentMutatedNotification, Kind::pending, ""},
    {command::canvasFocused, Kind::pending, ""},
    {command::focusTilemapPanel, Kind::pending, ""},
    {command::pasteAsNewArtwork, Kind::pending, ""},
    // Layer and frame commands, with the Layer menu's bundle.
    {editorCommand::addLayer, Kind::pending, "layer and frame commands"},
    {editorCommand::addReferenceLayer, Kind::pending, "layer and frame commands"},
    {editorCommand::duplicateLayer, Kind::pending, "layer and frame commands"},
    {editorCommand::deleteLayer, Kind::pending, "layer and frame commands"},
    {editorCommand::mergeDown, Kind::pending, "layer and frame commands"},
    {editorCommand::mergeSelected, Kind::pending, "layer and frame commands"},
    {command::addFrame, Kind::pending, "layer and frame commands"},
    {command::duplicateFrame, Kind::pending, "layer and frame commands"},
    {command::deleteFrame, Kind::pending, "layer and frame commands"},
    {command::reverseFrames, Kind::pending, "layer and frame commands"},
    {command::flattenArtwork, Kind::pending, "layer and frame commands"},
    {command::mergeVisible, Kind::pending, "layer and frame commands"},
    {command::toggleLayerLock, Kind::pending, "layer and frame commands"},
    {command::isolateLayer, Kind::pending, "layer and frame commands"},
    {command::createLayerGroup, Kind::pending, "layer and frame commands"},
    {command::convertToReference, Kind::pending, "layer and frame commands"},
    {command::importReferenceImage, Kind::pending, "layer and frame commands"},
    // Selection, clipboard, crop and filter commands, with the Edit and
    // Select menus' bundle.
    {editorCommand::selectAll, Kind::pending, "selection commands"},
    {editorCommand::deselect, Kind::pending, "selection commands"},
    {editorCommand::deleteSelection, Kind::pending, "selection commands"},
    {editorCommand::copySelection, Kind::pending, "selection commands"},
    {editorCommand::cutSelection, Kind::pending, "selection commands"},
    {editorCommand::pasteSelection, Kind::pending, "selection commands"},
    {editorCommand::fillSelection, Kind::pending, "selection commands"},
    {command::selectAllPixels, Kind::pending, "selection commands"},
    {command::inverseSelection, Kind::pending, "selection commands"},
    {command::cropToSelection, Kind::pending, "selection commands"},
    {command::trimContent, Kind::pending, "selection commands"},
    {command::copyMerged, Kind::pending, "selection commands"},
    {command::pasteInPlace, Kind::pending, "selection commands"},
    {command::pasteIntoLayer, Kind::pending, "selection commands"},
    {command::saveCutout, Kind::pending, "selection commands"},
    {command::loadCutout, Kind::pending, "selection commands"},
    {command::invertColors, Kind::pending, "selection commands"},
    {command::applyNormalMap, Kind::pending, "selection commands"},
    {command::applySelectiveAA, Kind::pending, "selection commands"},
    // Whole-artwork commands.
    {command::rotateArtwork, Kind::pending, "whole-artwork commands"},
    {command::flipArtwork, Kind::pending, "whole-artwork commands"},
    {command::generatePaletteFromCanvas, Kind::pending, "whole-artwork commands"},
    // Receivers of tools, frame steps, dialog openers and panel focus.
    {command::activateTransformTool, Kind::pending, "session receivers"},
    {command::cancelTransformIfActive, Kind::pending, "session receivers"},
    {command::flattenTextLayer, Kind::pending, "text flattening"},
    {command::frameForward, Kind::pending, "session receivers"},
    {command::frameBackward, Kind::pending, "session receivers"},
    {command::setSelectionMode, Kind::pending, "session receivers"},
    {command::addLayerEffect, Kind::pending, "session receivers"},
    {command::paletteStructureChanged, Kind::pending, "session receivers"},
    {command::focusNextPanel, Kind::pending, "session receivers"},
    {command::focusPreviousPanel, Kind::pending, "session receivers"},
    {command::unfocusPanels, Kind::pending, "session receivers"},
    {command::changeColorMode, Kind::pending, "session receivers"},
    {command::applyQuantize, Kind::pending, "session receivers"},
    {command::showCanvasSizeDialog, Kind::pending, "session receivers"},
    {command::showCanvasScaleDialog, Kind::pending, "session receivers"},
    {command::showModifySelectionDialog, Kind::pending, "session receivers"},
    {command::showFillSelectionDialog, Kind::pending, "session receivers"},
    {command::showStrokeSelectionDialog, Kind::pending, "session receivers"},
    {command::showReplaceColorDialog, Kind::pending, "session receivers"},
    {command::showEditCyclesDialog, Kind::pending, "session receivers"},
    {command::showExportDialog, Kind::pending, "export commands"},
    {command::repeatLastExport, Kind::pending, "export commands"},
    {command::exportAllFrames, Kind::pending, "export commands"},
    {command::showExportPaletteDialog, Kind::pending, "session receivers"},
    {command::requestNewPaletteDialog, Kind::pending, "session receivers"},
    {command::requestUnlockPaletteConfirm, Kind::pending, "session receivers"},
    {command::requestTextLayerConvert, Kind::pending, "session receivers"},
    {command::tabletDetected, Kind::pending, "session receivers"},
    // The menu effect card.
    {command::applyOutline, Kind::pending, "operation cards"},
    {command::applyFill, Kind::pending, "operation cards"},
    {command::applyDropShadow, Kind::pending, "operation cards"},
    {command::applyBlur, Kind::pending, "operation cards"},
    {command::applyHueSaturation, Kind::pending, "operation cards"},
    {command::applyLightnessContrast, Kind::pending, "operation cards"},
    {command::applyColorCurves, Kind::pending, "operation cards"},
    {command::applyIndexShift, Kind::pending, "operation cards"},
    {command::applyDynamicLight, Kind::pending, "operation cards"},
    // Tilemap layers and sprite sheets.
    {command::showNewTilemapLayerDialog, Kind::pending, "tilemap layers"},
    {command::showNewTilemapFromFileDialog, Kind::pending, "tilemap layers"},
    {command::showConvertToTilemapDialog, Kind::pending, "tilemap layers"},
    {command::showImportSpriteSheetDialog, Kind::pending, "the sprite-sheet import engine"},
    // The timeline and its playback.
    {command::togglePlayback, Kind::pending, "playback"},
    {command::addTimelineLabel, Kind::pending, "timeline labels"},
    {command::addAudioTrack, Kind::pending, "audio tracks"},
    {command::playbackDidStart, Kind::pending, "playback"},
    {command::playbackDidStop, Kind::pending, "playback"},
    // Timelapse.
    {command::toggleTimelapse, Kind::pending, "timelapse"},
    {command::exportTimelapse, Kind::pending, "timelapse"},
    // Tabs.
    {command::createNewTab, Kind::pending, "document tabs"},
    {command::openDocumentInTab, Kind::pending, "document tabs"},
    {command::closeTabWithSaveCheck, Kind::pending, "document tabs"},
    // Notices other views read.
    {command::panelWarning, Kind::elsewhere, "the panels' warning pulse"},
    {command::canvasArtworkCommitted, Kind::elsewhere, "views that follow committed artwork"},
    {command::appThemeDidChange, Kind::elsewhere, "views that follow the theme"},
    {command::fernoSettingsCommit, Kind::elsewhere, "settings pages with a staged edit"},
};

} // namespace

// The order matters: the whole list is copied first, because `receive` throws for a name that has
// no entry yet. After the loop the table has its final set of names, and later calls only change
// what an entry says.
CommandRoutes::CommandRoutes()
{
    // This loop is the only place where the vector grows, so references from `entry` and pointers
    // from `find` stay valid for as long as the table lives.
    for (const Listed& l : listed) {
        // Searches the rows copied so far, so the second row with the same name throws. Without
        // this check the duplicate would sit unreachable behind the first, since both lookups stop
        // at the first match, and would stay pending in `routes()` after its twin was registered.
        if (find(l.name)) throw std::logic_error("command listed twice: " + std::string(l.name));
        routes_.push_back(CommandRoute {std::string(l.name), l.kind, CommandGate::focused, {}, std::string(l.note)});
    }
    // The session's own receivers.
    receive(ShortcutManager::commandNotification,
        [](EditorSession& s, const Notification& n) { s.receiveAppCommand(n); });
    // The gate has to be passed here. Left to its default it would be focused, and a change in a
    // document that is not the focused one would not concern that document's own session.
    receive(documentMutatedNotification, [](EditorSession& s, const Notification& n) { s.documentDidChange(n); },
        CommandGate::namedDocument);
    // Every session hears it; the one it names, in the window that holds it, acts.
    receive(command::canvasFocused, [](EditorSession& s, const Notification& n) { s.canvasFocused(n); },
        CommandGate::every);
    // The post's data is ignored: the name alone says what to do. This receiver and the next take
    // the default gate, so they concern the focused document only.
    receive(command::focusTilemapPanel, [](EditorSession& s, const Notification&) { s.revealTilemapPanel(); });
    receive(command::pasteAsNewArtwork, [](EditorSession& s, const Notification& n) { s.openPastedArtwork(n); });
}

// The lookup behind both registering calls. It hands out a mutable reference into the vector,
// which is why it is private: a caller that changed a route's name could break the
// one-entry-per-name rule.
CommandRoute& CommandRoutes::entry(std::string_view name)
{
    auto it = std::find_if(routes_.begin(), routes_.end(), [&](const CommandRoute& r) { return r.name == name; });
    // A misspelled or unlisted name fails at registration, before any field has been touched, so
    // the table is unchanged when this throws.
    if (it == routes_.end()) throw std::logic_error("command not in the table: " + std::string(name));
    return *it;
}

// Registering a name again replaces the earlier receiver and gate; receivers do not add up. The
// gate is overwritten even when the caller leaves it out, so a second registration without one
// turns a namedDocument route into a focused route.
void CommandRoutes::receive(std::string_view name, CommandReceiver receiver, CommandGate gate)
{
    CommandRoute& route = entry(name);
    route.kind = Kind::session;
    route.gate = gate;
    route.receiver = std::move(receiver);
    // The note describes a pending or elsewhere route and would be out of date once a session
    // receiver is in place.
    route.note.clear();
}

// Works from any earlier kind, so it can also take a name back from the session. The gate keeps
// its earlier value.
void CommandRoutes::receiveElsewhere(std::string_view name, std::string note)
{
    CommandRoute& route = entry(name);
    route.kind = Kind::elsewhere;
    // Drops a receiver registered before, together with whatever its function object captured, so
    // an elsewhere route does not carry one.
    route.receiver = {};
    route.note = std::move(note);
}

// Unlike `entry`, an unknown name is an ordinary answer here, since callers may ask about posts
// that are not commands. The returned pointer refers to the live entry, so a later registration
// shows through it.
const CommandRoute* CommandRoutes::find(std::string_view name) const
{
    auto it = std::find_if(routes_.begin(), routes_.end(), [&](const CommandRoute& r) { return r.name == name; });
    return it == routes_.end() ? nullptr : &*it;
}

// The answer can change while the program sets itself up: command::applyBlur starts as pending and
// gives false, then gives true once `receive` or `receiveElsewhere` has run for it.
bool CommandRoutes::isReceived(std::string_view name) const
{
    const CommandRoute* route = find(name);
    // The null test comes first, both to give true for unlisted names and to keep the kind from
    // being read through a null pointer.
    return !route || route->kind != Kind::pending;
}

} // namespace ferno
