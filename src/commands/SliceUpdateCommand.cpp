#include "commands/SliceUpdateCommand.h"

#include "documents/DocumentNotifications.h"
#include "editor/CommandFrame.h"

namespace ferno {

namespace {

void putSlices(EditorSession& session, const std::vector<Slice>& slices)
{
    CommandFrame frame(session);
    Artwork artwork = frame.artwork();
    artwork.slices = slices;
    frame.write(std::move(artwork));
    frame.announce(aspect::slices);
}

} // namespace

void updateSlices(EditorSession& session, std::vector<Slice> slices, std::string actionName)
{
    CommandFrame frame(session);
    std::vector<Slice> before = frame.artwork().slices;
    if (before == slices) return;
    putSlices(session, slices);
    frame.record({std::move(actionName), "square.dashed", HistoryActionCategory::layerOperation},
        [before = std::move(before)](EditorSession& s) { putSlices(s, before); },
        [after = std::move(slices)](EditorSession& s) { putSlices(s, after); });
}

} // namespace ferno
