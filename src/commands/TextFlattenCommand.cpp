/*
 * Turns a text layer into a pixel layer by drawing its text into a cel of the active frame. The
 * layer before and after, the replaced cel and the picture are gathered in one record, which undo
 * and redo share; redo puts the stored picture back instead of drawing the text again. Each
 * direction edits a copy of the artwork and ends in the same finishing call. The editor's entry
 * point first commits a running text edit, then picks the layer.
 */
#include "commands/TextFlattenCommand.h"

#include "tools/ToolManager.h"

#include "commands/LayerCommandSupport.h"
#include "documents/CommandNames.h"
#include "editor/CommandFrame.h"
#include "editor/CommandRoutes.h"
#include "editor/EditorSession.h"
#include "render/TextRasterCache.h"
#include "text/FontManager.h"
#include "text/TextRasterizer.h"

#include <algorithm>

namespace ferno {

namespace {

const CommandStep flattenStep {"Flatten Text", "textformat", HistoryActionCategory::general};

int layerIndexOf(const Artwork& art, const Uuid& id)
{
    for (std::size_t i = 0; i < art.layers.size(); ++i)
        if (art.layers[i].id == id) return int(i);
    return -1;
}

// The frame at the index when it is still the frame the step was made in.
Frame* frameOf(Artwork& art, int index, const std::optional<Uuid>& id)
{
    // Index and id must both fit. If frame 2 was moved to position 3, the check fails and the
    // caller leaves the cels alone, though it still switches the layer itself.
    if (!id || index < 0 || std::size_t(index) >= art.frames.size()) return nullptr;
    Frame& frame = art.frames[std::size_t(index)];
    return frame.id == *id ? &frame : nullptr;
}

Trace flattenedCel(const PixelBuffer& picture)
{
    Trace cel; // a new id, at (0, 0), opaque, unshared
    cel.image = picture;
    return cel;
}

// Everything undo and redo need, held by value, so it does not depend on the artwork the step was
// made in.
struct FlattenRecord {
    Uuid layerId;
    ArtworkLayer before;
    ArtworkLayer after;
    int frameIndex = -1;
    std::optional<Uuid> frameId; // none when there was no frame to write
    // None when the layer had no cel in that frame; undo then erases the flattened cel instead of
    // replacing it.
    std::optional<Trace> celBefore;
    PixelBuffer picture;
    // The flattened cel's id: its redo gives back the cel the step made.
    Uuid celId;
};

// The cached raster is dropped after the write and before the announcement, so listeners do not
// meet the old text picture under this layer's id.
void finish(const CommandFrame& f, const Artwork& art, const Uuid& layerId)
{
    f.write(art);
    TextRasterCache::shared().invalidate(layerId);
    announceLayers(f);
}

void undoFlatten(EditorSession& session, const FlattenRecord& r)
{
    CommandFrame f(session);
    Artwork art = f.artwork();
    const int i = layerIndexOf(art, r.layerId);
    // With the layer gone there is nothing to restore, and the document is not written.
    if (i < 0) return;
    art.layers[std::size_t(i)] = r.before;
    if (Frame* frame = frameOf(art, r.frameIndex, r.frameId)) {
        if (r.celBefore)
            frame->traces.insert_or_assign(r.layerId, *r.celBefore);
        else
            frame->traces.erase(r.layerId);
    }
    finish(f, art, r.layerId);
}

void redoFlatten(EditorSession& session, const FlattenRecord& r)
{
    CommandFrame f(session);
    Artwork art = f.artwork();
    const int i = layerIndexOf(art, r.layerId);
    if (i < 0) return;
    art.layers[std::size_t(i)] = r.after;
    if (Frame* frame = frameOf(art, r.frameIndex, r.frameId)) {
        Trace cel = flattenedCel(r.picture);
        // Replaces the new id that the helper gave the cel, so that steps referring to the cel by
        // id still find it after a redo.
        cel.id = r.celId;
        frame->traces.insert_or_assign(r.layerId, std::move(cel));
        art.makeCelEffectsOverride(i, r.frameIndex);
    }
    finish(f, art, r.layerId);
}

} // namespace

bool flattenTextLayer(EditorSession& session, Uuid layerId, const FontManager& fonts)
{
    CommandFrame f(session);
    Artwork art = f.artwork();
    const int i = layerIndexOf(art, layerId);
    if (i < 0) return false;
    ArtworkLayer& layer = art.layers[std::size_t(i)];
    if (!layer.isText || !layer.text) return false;

    FlattenRecord record;
    record.layerId = layerId;
    // `layer` is a reference into `art`, so it is copied before the text is removed and again
    // afterwards.
    record.before = layer;
    // Drawn while the text is still there, at the size of the canvas, which is why the cel can sit
    // at (0, 0).
    record.picture = flattenedTextPicture(*layer.text, art.width, art.height, fonts);
    layer.isText = false;
    layer.text.reset();
    record.after = layer;
    record.frameIndex = art.activeFrameIndex;
    // Without a valid active frame the layer still stops being text, but no cel is written and the
    // record keeps no frame id, so undo and redo skip the cel too.
    if (art.activeFrameIndex >= 0 && std::size_t(art.activeFrameIndex) < art.frames.size()) {
        Frame& frame = art.frames[std::size_t(art.activeFrameIndex)];
        record.frameId = frame.id;
        if (const Trace* cel = frame.trace(layerId)) record.celBefore = *cel;
        Trace flattened = flattenedCel(record.picture);
        // Read before the cel is moved into the frame.
        record.celId = flattened.id;
        frame.traces.insert_or_assign(layerId, std::move(flattened));
        // The text's effects go on with its cel, as every cel of a layer
        // with effects holds them.
        art.makeCelEffectsOverride(i, art.activeFrameIndex);
    }
    finish(f, art, layerId);
    f.record(
        flattenStep, [record](EditorSession& s) { undoFlatten(s, record); },
        [record](EditorSession& s) { redoFlatten(s, record); });
    return true;
}

// Flattens whichever layer is active; the check for a text layer is left to the function it calls.
bool flattenActiveTextLayer(EditorSession& session, const FontManager& fonts)
{
    CommandFrame f(session);
    const Artwork& art = f.artwork();
    const int i = f.activeLayerIndex();
    if (i < 0 || std::size_t(i) >= art.layers.size()) return false;
    const Uuid id = art.layers[std::size_t(i)].id; // a copy: the command replaces the artwork
    return flattenTextLayer(session, id, fonts);
}

bool flattenTextFromEditor(EditorSession& session, const FontManager* fonts)
{
    const FontManager& library = fonts ? *fonts : FontManager::shared();
    // No edit session is left on a layer that is no longer text.
    ToolManager& tools = session.toolManager();
    // Read before the edit is committed, so the layer being edited is the one flattened, even when
    // another layer is active.
    const std::optional<Uuid> edited = tools.textTool.editingLayerId();
    // The commit comes before flattening, which takes its own copy of the artwork and so draws the
    // text as committed.
    if (tools.textTool.isEditing() && tools.makeToolContext)
        if (const auto context = tools.makeToolContext()) tools.textTool.commitEditing(*context);
    if (edited) return flattenTextLayer(session, *edited, library);
    return flattenActiveTextLayer(session, library);
}

void registerTextFlattenCommand(CommandRoutes& routes)
{
    // The route passes no font manager, so the shared one is used, and the result is ignored.
    routes.receive(
        command::flattenTextLayer, [](EditorSession& session, const Notification&) { flattenTextFromEditor(session); });
}

} // namespace ferno
