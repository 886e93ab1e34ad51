/*
 * Changes the alignment of the active text layer on a copy of the artwork and writes it back as
 * one step. Both setters pass a small change to the same template, which decides whether anything
 * differs, flushes pending typing, writes, announces and records. Undo and redo look the layer up
 * by id, so a reordered layer list does not mislead them.
 */
#include "commands/TextAlignCommand.h"

#include "documents/DocumentNotifications.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "tools/TextToolBridge.h"

namespace ferno {

namespace {

const CommandStep alignStep {"Align text", "textformat", HistoryActionCategory::general};

template <class Change> bool alignText(EditorSession& session, Change change)
{
    const CommandFrame frame(session);
    Artwork art = frame.artwork();
    const int i = frame.activeLayerIndex();
    if (i < 0 || std::size_t(i) >= art.layers.size()) return false;
    ArtworkLayer& layer = art.layers[std::size_t(i)];
    if (!layer.isText || !layer.text) return false;
    const TextContent before = *layer.text;
    TextContent after = before;
    change(after);
    // Compacted before comparing, so that runs which merely were not normalized count as a
    // difference, while choosing the current alignment on compacted text records nothing.
    after.normalizeRuns();
    if (after == before) return false;

    // Typing still gathering into a step becomes its own step first.
    ToolManager& tools = session.toolManager();
    const auto target = TextToolBridge::targetOf(&tools);
    if (target && target->tool->pendingBatch()) target->tool->flushPendingBatch(target->context);

    // Copied now: `layer` refers into `art`, which is moved away by the write below.
    const Uuid id = layer.id;
    layer.text = after;
    frame.write(std::move(art));
    frame.announce(aspect::text);
    frame.record(
        alignStep, [id, before](EditorSession& s) { restoreTextContent(s, id, before); },
        [id, after](EditorSession& s) { restoreTextContent(s, id, after); });
    // Needed only when the text tool has a target; its context then drops the raster that shows
    // the old alignment.
    if (target && target->context.invalidateTextRaster) target->context.invalidateTextRaster(id);
    return true;
}

} // namespace

bool setTextHorizontalAlignment(EditorSession& session, HAlign alignment)
{
    return alignText(session, [alignment](TextContent& text) { text.hAlign = alignment; });
}

bool setTextVerticalAlignment(EditorSession& session, VAlign alignment)
{
    return alignText(session, [alignment](TextContent& text) { text.vAlign = alignment; });
}

void restoreTextContent(EditorSession& session, const Uuid& layerId, const TextContent& text)
{
    const CommandFrame frame(session);
    Artwork art = frame.artwork();
    for (ArtworkLayer& layer : art.layers) {
        // A layer deleted since the step was made matches nothing, and the document is left
        // unwritten.
        if (layer.id != layerId) continue;
        layer.text = text;
        frame.write(std::move(art));
        frame.announce(aspect::text);
        return;
    }
}

} // namespace ferno
