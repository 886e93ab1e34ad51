/*
 * Replaces the slice list inside a fresh copy of the document's artwork, so whatever else has
 * changed there is kept. An update writes first and records afterwards; undo and redo go through
 * the same write, each with its own captured list.
 */
#include "commands/SliceUpdateCommand.h"

#include "documents/DocumentNotifications.h"
#include "editor/CommandFrame.h"

namespace ferno {

void putSlices(EditorSession& session, const SliceList& slices)
{
    CommandFrame frame(session);
    Artwork artwork = frame.artwork();
    artwork.slices = slices;
    frame.write(std::move(artwork));
    frame.announce(aspect::slices);
}

void recordSlicesStep(EditorSession& session, SliceList before, SliceList after, std::string actionName)
{
    if (before == after) return;
    CommandFrame frame(session);
    frame.record(
        {std::move(actionName), "square.dashed", HistoryActionCategory::layerOperation},
        [before = std::move(before)](EditorSession& s) { putSlices(s, before); },
        [after = std::move(after)](EditorSession& s) { putSlices(s, after); });
}

void updateSlices(EditorSession& session, SliceList slices, std::string actionName)
{
    CommandFrame frame(session);
    SliceList before = frame.artwork().slices;
    if (before == slices) return;
    // Passes the list by reference and keeps it intact, because the record below still has to take
    // it over.
    putSlices(session, slices);
    recordSlicesStep(session, std::move(before), std::move(slices), std::move(actionName));
}

} // namespace ferno
