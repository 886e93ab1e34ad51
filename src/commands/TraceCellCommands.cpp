/*
 * Both edits look the cel up first, then share one helper that frees it from its group, puts a
 * fresh copy or nothing in its place, and commits the whole change as one step.
 */
#include "commands/TraceCellCommands.h"

#include "commands/CelSteps.h"
#include "documents/DocumentNotifications.h"
#include "editor/CommandFrame.h"
#include "model/CelLinks.h"

#include <set>
#include <string>
#include <utility>

namespace ferno {

using namespace timelinecels;

namespace {

// Puts the cel (or none) in place of one that leaves its group of shared
// copies, the copies made from it kept with the group, in one step.
void replaceLeavingCel(EditorSession& session, const CommandStep& step, const Artwork& before, int layerIndex,
    int frameIndex, std::optional<Trace> cel)
{
    Artwork after = before;
    std::set<TraceCoordinate> touched {{layerIndex, frameIndex}};
    // The layer index is used unchecked, so callers must have found the cel with celAt first.
    const Uuid layerId = before.layers[std::size_t(layerIndex)].id;
    // The group is released while the old cel is still in place, before putCel replaces it. The
    // frames changed by this join the touched set, so the step covers them too.
    for (const std::size_t f : releaseSharedCopies(after, layerId, {std::size_t(frameIndex)}))
        touched.insert({layerIndex, int(f)});
    putCel(after, layerIndex, frameIndex, std::move(cel));
    commitCelEdit(session, step, before, std::move(after), touched, {std::string(aspect::layers), {}, false});
}

} // namespace

bool deleteTrace(EditorSession& session, int layerIndex, int frameIndex)
{
    const Artwork before = CommandFrame(session).artwork();
    if (!celAt(before, layerIndex, frameIndex)) return false;
    replaceLeavingCel(session, {"Delete Trace", "xmark.circle"}, before, layerIndex, frameIndex, std::nullopt);
    return true;
}

bool unlinkSharedTrace(EditorSession& session, int layerIndex, int frameIndex)
{
    const Artwork before = CommandFrame(session).artwork();
    const Trace* cel = celAt(before, layerIndex, frameIndex);
    // A cel with a content id is refused even when it is marked shared.
    if (!cel || !cel->isShared || cel->traceContentID) return false;
    replaceLeavingCel(session, {"Unlink Trace", "scissors"}, before, layerIndex, frameIndex, freshCelCopy(*cel));
    return true;
}

} // namespace ferno
