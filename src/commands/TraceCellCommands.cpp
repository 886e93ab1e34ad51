#include "commands/TraceCellCommands.h"

#include "commands/CelSteps.h"
#include "documents/DocumentNotifications.h"
#include "editor/CommandFrame.h"

#include <string>
#include <utility>

namespace ferno {

using namespace timelinecels;

bool deleteTrace(EditorSession& session, int layerIndex, int frameIndex)
{
    const Artwork before = CommandFrame(session).artwork();
    if (!celAt(before, layerIndex, frameIndex)) return false;
    Artwork after = before;
    putCel(after, layerIndex, frameIndex, std::nullopt);
    commitCelEdit(session, {"Delete Trace", "xmark.circle"}, before, std::move(after), {{layerIndex, frameIndex}},
        {std::string(aspect::layers), {}, false});
    return true;
}

bool unlinkSharedTrace(EditorSession& session, int layerIndex, int frameIndex)
{
    const Artwork before = CommandFrame(session).artwork();
    const Trace* cel = celAt(before, layerIndex, frameIndex);
    if (!cel || !cel->isShared || cel->traceContentID) return false;
    Artwork after = before;
    putCel(after, layerIndex, frameIndex, freshCelCopy(*cel));
    commitCelEdit(session, {"Unlink Trace", "scissors"}, before, std::move(after), {{layerIndex, frameIndex}},
        {std::string(aspect::layers), {}, false});
    return true;
}

} // namespace ferno
