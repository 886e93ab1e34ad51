/*
 * Fills the command table with the receivers of the layer commands. Those that need nothing but
 * the session go through one small adapter, which drops the notification and the command's bool
 * result. Deleting, adding a reference and importing a reference image have receivers of their
 * own, because they also need the confirm question, the file panel or the values sent with the
 * notification.
 */
#include "commands/LayerCommandRoutes.h"

#include "commands/FlattenCommands.h"
#include "commands/LayerCommands.h"
#include "commands/LayerStateCommands.h"
#include "commands/MergeCommands.h"
#include "commands/ReferenceLayerCommands.h"
#include "documents/CommandNames.h"
#include "editor/CommandRoutes.h"
#include "editor/EditorSession.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ferno {

namespace {

// "importReferenceImage": nothing unless every value is there with its type.
void receiveReferenceImage(EditorSession& session, const Notification& n)
{
    const auto pixels = n.info<std::vector<std::uint8_t>>("pixels");
    const auto width = n.info<int>("width");
    const auto height = n.info<int>("height");
    const auto name = n.info<std::string>("name");
    if (!pixels || !width || !height || !name) return;
    importReference(session, *pixels, *width, *height, *name);
}

} // namespace

void registerLayerCommands(CommandRoutes& routes, LayerCommandPorts ports)
{
    // The receiver keeps a copy of the function pointer; routes is used by reference only while
    // registering.
    const auto plain = [&routes](std::string_view name, bool (*command)(EditorSession&)) {
        routes.receive(name, [command](EditorSession& s, const Notification&) { command(s); });
    };
    plain(editorCommand::addLayer, addLayer);
    plain(editorCommand::duplicateLayer, duplicateLayer);
    plain(editorCommand::mergeDown, mergeDown);
    plain(editorCommand::mergeSelected, mergeSelectedLayers);
    plain(command::convertToReference, convertToReference);
    plain(command::toggleLayerLock, toggleLayerLock);
    plain(command::isolateLayer, isolateLayer);
    plain(command::createLayerGroup, createLayerGroup);
    plain(command::mergeVisible, mergeVisible);
    plain(command::flattenArtwork, flattenArtwork);
    // The question moves into the receiver, which owns it from then on. An empty one is passed on
    // too, and confirmDeleteLayer then returns without asking.
    routes.receive(
        editorCommand::deleteLayer, [confirm = std::move(ports.confirm)](EditorSession& s, const Notification&) {
            confirmDeleteLayer(s, confirm);
        });
    // The panel is looked up at each call, from the session that receives the command.
    routes.receive(editorCommand::addReferenceLayer, [](EditorSession& s, const Notification&) {
        if (FilePanel* panel = s.services().filePanel) addReferenceLayer(s, *panel);
    });
    routes.receive(command::importReferenceImage, receiveReferenceImage);
}

} // namespace ferno
