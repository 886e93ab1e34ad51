/*
 * Carries out the edits of the selection, of the active layer's pixels and of layers made from the
 * clipboard or an image file. A command checks what it needs, changes a copy of the artwork,
 * writes it through a CommandFrame and records closures for undo and redo. Pixel edits run through
 * runCelEdit, crops through runCrop and pasted layers through runPasteLayer. The closures find
 * layers and frames by id, since positions may have shifted by then. Copying fills the clipboard
 * that pasting reads, after a sync with the system's. At the end the command names are tied to
 * these functions.
 */
#include "commands/SelectionCommands.h"

#include "base/AtomicFile.h"
#include "commands/ArtworkSnapshotStep.h"
#include "commands/CanvasCommands.h"
#include "commands/ClipboardImages.h"
#include "commands/EffectSteps.h"
#include "commands/SelectionEdits.h"
#include "documents/CommandNames.h"
#include "documents/DialogState.h"
#include "documents/DocumentNotifications.h"
#include "documents/DocumentState.h"
#include "documents/SelectionClipboard.h"
#include "editor/CommandFrame.h"
#include "editor/CommandRoutes.h"
#include "editor/EditorSession.h"
#include "editor/FileBound.h"
#include "effects/ColorKernels.h"
#include "effects/EffectsPipeline.h"
#include "effects/PixelFilters.h"
#include "formats/PictureFiles.h"
#include "history/StepRule.h"
#include "kit/ToastCenter.h"
#include "model/NewLayerGroup.h"
#include "model/PaletteIndexPlanes.h"
#include "model/PixelFilterTarget.h"
#include "platform/image/ImageCodec.h"
#include "render/FlattenFrame.h"
#include "shell/FilePorts.h"
#include "shell/FileTransfers.h"
#include "text/FontManager.h"
#include "tools/ToolManager.h"

#include <algorithm>
#include <cstring>

#include <memory>
#include <new>

namespace ferno {

namespace selection {

namespace {

constexpr const char* selectionIcon = "rectangle.dashed";
constexpr const char* pasteIcon = "doc.on.clipboard";
// The number is written out here while layerCapReached compares with Artwork::maxLayerCount, so
// the two have to change together.
constexpr const char* layerCapWarning = "The artwork already has 50 layers.";

// Not owned. While it is null, clipboard() gives the shared one.
SelectionClipboard* testClipboard = nullptr;

// Writes without recording, so that the undo and redo closures can call it without adding a step
// of their own.
void setSelection(EditorSession& session, const std::optional<Selection>& value)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    art.selection = value;
    frame.write(std::move(art));
}

// One step that replaces the selection; undo and redo put a held value back.
void recordSelection(EditorSession& session, std::string name, std::optional<Selection> after)
{
    CommandFrame frame(session);
    // Copied before setSelection overwrites it; undo puts this value back.
    std::optional<Selection> before = frame.artwork().selection;
    setSelection(session, after);
    frame.record(
        {std::move(name), selectionIcon, HistoryActionCategory::general,
            HistoryPayload(HistoryPayload::SelectionChange {before, after})},
        [before](EditorSession& s) { setSelection(s, before); }, [after](EditorSession& s) { setSelection(s, after); });
}

// A cel addressed by its layer's and its frame's ids, so that undo and redo
// never land on another layer or frame than the one edited.
struct CelAddress {
    Uuid layer;
    Uuid frame;
};

// Looked up anew at each undo and redo, because an index held in a step would go stale once frames
// are added, removed or moved.
std::optional<int> frameIndexOf(const Artwork& art, const Uuid& id)
{
    for (std::size_t i = 0; i < art.frames.size(); ++i)
        if (art.frames[i].id == id) return int(i);
    return std::nullopt;
}

// None has two causes, a frame that has gone and a frame without a cel for the layer. A step that
// holds none makes putCel remove the cel.
std::optional<Trace> celAt(const Artwork& art, const CelAddress& at)
{
    const auto f = frameIndexOf(art, at.frame);
    if (!f) return std::nullopt;
    const Trace* cel = art.frames[std::size_t(*f)].trace(at.layer);
    return cel ? std::optional<Trace>(*cel) : std::nullopt;
}

// Puts a held cel (tiles shared with the step) back, and its picture into
// the cels linked to it. Nothing when the layer or frame has gone.
void putCel(EditorSession& session, const CelAddress& at, const std::optional<Trace>& cel,
    const std::optional<std::optional<Selection>>& selection = std::nullopt)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    // The outer optional says whether the step touches the selection at all, the inner one whether
    // there is a selection: none outside leaves it alone, none inside clears it.
    if (selection) art.selection = *selection;
    const auto f = frameIndexOf(art, at.frame);
    if (f && art.layerIndex(at.layer)) {
        auto& traces = art.frames[std::size_t(*f)].traces;
        if (cel) {
            Trace restored = *cel;
            // The held cel still carries the dirty marks and the generation of the moment it was
            // kept. Marking the tiles and advancing the generation presents the restored picture
            // as a change.
            restored.image.markAllTilesDirty();
            restored.image.advanceGeneration();
            traces[at.layer] = std::move(restored);
            // propagateLinkedCel is given a layer but no frame, so the edited frame is made the
            // active one for the call. The user's active frame is put back afterwards, as undo
            // must not move it.
            const int active = art.activeFrameIndex;
            art.activeFrameIndex = *f;
            art.propagateLinkedCel(at.layer);
            art.activeFrameIndex = active;
        } else {
            // The layer had no cel at the time the step holds, so the one made since is removed
            // instead of being left empty.
            traces.erase(at.layer);
        }
    }
    // Written even when the layer or the frame was not found, since the selection may have changed
    // above.
    frame.write(std::move(art));
    frame.announce(aspect::canvas);
}

// Null when the index is negative or past the frames. The pointer leads into the artwork passed in
// and is good only as long as that stays unchanged.
const Frame* activeFrameOf(const Artwork& art)
{
    if (art.activeFrameIndex < 0 || std::size_t(art.activeFrameIndex) >= art.frames.size()) return nullptr;
    return &art.frames[std::size_t(art.activeFrameIndex)];
}

// A pixel edit of the active layer's cel in the active frame as one step;
// with carriesSelection the edit's selection change is part of the step.
// With skipUnchanged an edit that left every pixel as it was records
// nothing (a Delete over nothing, a Fill with what is there); the filters
// and strokes record their step either way.
bool runCelEdit(EditorSession& session, CommandStep step, const std::function<bool(Artwork&, int)>& edit,
    bool carriesSelection = false, bool skipUnchanged = false)
{
    CommandFrame frame(session);
    const Artwork& art = frame.artwork();
    const int index = frame.activeLayerIndex();
    const Frame* active = activeFrameOf(art);
    // An edit needs both a layer and a frame to work in; without either it ends quietly and
    // nothing is recorded.
    if (index < 0 || std::size_t(index) >= art.layers.size() || !active) return false;
    // A group's own cel is no picture: what an edit wrote there no flatten
    // or merge of the group would keep.
    if (art.layers[std::size_t(index)].isGroup) {
        frame.warn(groupHasNoPixels);
        return false;
    }
    // Taken from the artwork before the edit, and used for both the old and the new cel, so that
    // undo and redo meet in the same place.
    const CelAddress at {art.layers[std::size_t(index)].id, active->id};
    // The edit works on this copy. When it returns false, or a later check refuses the result, the
    // document has not been touched.
    Artwork after = art;
    if (!edit(after, index)) return false;
    if (skipUnchanged && judgeStep(art, after).change == StepJudgement::Change::nothing) return false;
    // Has to come before the write: a refused result must leave neither a changed document nor a
    // step.
    if (!admitsInFile(frame, after)) return false;
    // Both cels are copied out here because the write below replaces the artwork that art refers
    // to and moves the edited one away. A layer without a cel gives none, and undo then removes
    // the cel the edit made.
    std::optional<Trace> before = celAt(art, at);
    std::optional<Trace> written = celAt(after, at);
    std::optional<std::optional<Selection>> selectionBefore, selectionAfter;
    // Without carriesSelection both values stay none, and undo and redo leave whatever selection
    // there is by then.
    if (carriesSelection) {
        selectionBefore = art.selection;
        selectionAfter = after.selection;
    }
    frame.write(std::move(after));
    frame.announce(aspect::canvas);
    // The closures hold whole cels instead of the edit itself, so redo restores the written pixels
    // and does not run the edit again on an artwork that may differ.
    frame.record(
        step, [at, before, selectionBefore](EditorSession& s) { putCel(s, at, before, selectionBefore); },
        [at, written, selectionAfter](EditorSession& s) { putCel(s, at, written, selectionAfter); });
    return true;
}

// A crop of the whole artwork as one canvas change, one step that swaps
// whole documents. Refused, with the reason, when it would take tile cells
// off their grid.
void runCrop(EditorSession& session, const char* name, const Rect& rect, bool dropSelection)
{
    if (isDocumentBusy(session)) return;
    const auto change = cropChange(rect);
    if (!change) return;
    // A transform still in progress is settled before the checks and the snapshot, so that the
    // crop and its undo both start from the finished pixels.
    session.toolManager().commitActiveTransform();
    if (const auto refusal = canvasChangeRefusal(CommandFrame(session).artwork(), *change, name)) {
        CommandFrame(session).warn(*refusal);
        return;
    }
    // Both snapshots come from the same state, and only the second is changed. The guides are
    // passed along because they lie beside the artwork in the snapshot and have to move with the
    // canvas.
    ArtworkSnapshot before = ArtworkSnapshot::of(session);
    ArtworkSnapshot after = before;
    changeCanvas(after.artwork, *change, {.guides = &after.guides});
    // Dropped in the snapshot that redo restores, so undo brings the selection back together with
    // the old canvas.
    if (dropSelection) after.artwork.selection.reset();
    recordArtworkSnapshotStep(session, CommandStep {name, "crop"}, std::move(before), std::move(after),
        SnapshotRestore {.activeLayerOnUndo = true, .announce = true});
}

bool layerCapReached(const Artwork& art)
{
    // Not a test for equality, so an artwork that already holds more layers than the cap is
    // refused as well.
    return art.layers.size() >= Artwork::maxLayerCount;
}

// The new layer of the paste commands with its one cel in the active frame.
struct PastedLayer {
    std::string name; // empty: "Layer " and the next layer number
    int width = 0;
    int height = 0;
    Point position;
    // RGBA, four bytes a pixel, for width times height pixels. It has to be set before
    // addPastedLayer, which reads through it without a test.
    std::shared_ptr<const std::vector<std::uint8_t>> pixels;
};

// Appends the layer; its index, or none without an active frame.
std::optional<int> addPastedLayer(Artwork& art, const PastedLayer& paste)
{
    // Refuses without a word. runPasteLayer tests the cap beforehand, because that is where the
    // user is warned.
    if (!activeFrameOf(art) || layerCapReached(art)) return std::nullopt;
    std::string name = paste.name;
    // Only an unnamed paste uses up a number: with nextLayerNumber at 4 the layer becomes "Layer
    // 4" and the next one is 5. A named paste leaves the counter alone.
    if (name.empty()) name = "Layer " + std::to_string(art.nextLayerNumber++);
    ArtworkLayer layer = ArtworkLayer::make(std::move(name), paste.width, paste.height);
    Trace cel;
    cel.image = PixelBuffer(paste.width, paste.height, std::span<const std::uint8_t>(*paste.pixels));
    // The layer may be smaller or larger than the canvas; the cel's position is what places it
    // there.
    cel.position = paste.position;
    // Only the active frame gets a cel, under the id the new layer was just given. This has to
    // happen before the layer is moved into the list in the next line.
    art.frames[std::size_t(art.activeFrameIndex)].traces.emplace(layer.id, std::move(cel));
    art.layers.push_back(std::move(layer));
    const int index = int(art.layers.size()) - 1;
    art.activeLayerIndex = index;
    return index;
}

// How undo of a pasted layer picks the active layer: the layer below the
// removed one, or the one that was active before the command.
enum class UndoActiveLayer { below, previous };

// Adds the layer as one step: undo removes that layer (by id) and gives the
// layer numbering back; redo puts back the very layer (its id, which the
// steps after it name, and its name) with its cel in the frame it was made in.
void runPasteLayer(EditorSession& session, const char* actionName, PastedLayer paste, const char* icon = pasteIcon,
    UndoActiveLayer undoActive = UndoActiveLayer::below)
{
    CommandFrame frame(session);
    if (layerCapReached(frame.artwork())) {
        frame.warn(layerCapWarning);
        return;
    }
    // Read before the paste makes its own layer the active one. Undo with
    // UndoActiveLayer::previous returns to it.
    const int previous = frame.activeLayerIndex();
    Artwork art = frame.artwork();
    const int numberBefore = art.nextLayerNumber;
    const auto index = addPastedLayer(art, paste);
    if (!index) return;
    // A reference into art, which is moved into the document further down. The id, the layer and
    // the cel are therefore copied out first, for the closures to hold.
    const Frame& madeIn = art.frames[std::size_t(art.activeFrameIndex)];
    const Uuid frameId = madeIn.id;
    const ArtworkLayer layer = art.layers[std::size_t(*index)];
    const Trace cel = *madeIn.trace(layer.id);
    const int numberAfter = art.nextLayerNumber;
    // Asked before anything is written, so a refused paste leaves no layer and no step behind.
    if (!admitsInFile(frame, art)) return;
    frame.write(std::move(art));
    // Comes after the write, because the index names a layer that the document has only since
    // then.
    frame.setActiveLayerIndex(*index);
    frame.record(
        {actionName, icon, HistoryActionCategory::general},
        [id = layer.id, numberBefore, previous, undoActive](EditorSession& s) {
            CommandFrame f(s);
            Artwork art = f.artwork();
            const auto index = art.layerIndex(id);
            if (!index) return;
            // The layer is found again by its id, as it may have been moved since the paste. Its
            // cels go with it and the other layers keep theirs.
            art.deleteLayer(int(*index));
            art.nextLayerNumber = numberBefore;
            const int count = int(art.layers.size());
            f.write(std::move(art));
            const int below = int(*index) - 1;
            // Say the paste was layer 4 while layer 1 was active: below gives 3 and previous gives
            // 1. The minimum keeps the index inside the list when fewer layers are left than there
            // were.
            f.setActiveLayerIndex(std::min(count - 1, undoActive == UndoActiveLayer::previous ? previous : below));
        },
        [layer, cel, frameId, numberAfter](EditorSession& s) {
            CommandFrame f(s);
            Artwork art = f.artwork();
            const auto at
                = std::find_if(art.frames.begin(), art.frames.end(), [&](const Frame& fr) { return fr.id == frameId; });
            // Redo does nothing when the layer is already there, when its frame has gone or when
            // the cap is reached, so an id can never stand in the list twice.
            if (art.layerIndex(layer.id) || at == art.frames.end() || layerCapReached(art)) return;
            at->traces.insert_or_assign(layer.id, cel);
            art.layers.push_back(layer);
            // Set to the count as the paste left it, so the next unnamed layer does not take the
            // same number again.
            art.nextLayerNumber = numberAfter;
            const int index = int(art.layers.size()) - 1;
            art.activeLayerIndex = index;
            f.write(std::move(art));
            f.setActiveLayerIndex(index);
        });
}

void showPasteWarning(
    EditorSession& session, std::int64_t width, std::int64_t height, std::string reason = {}, bool unreadable = false)
{
    DialogState& dialogs = session.dialogs();
    dialogs.pasteWarningWidth.set(width);
    dialogs.pasteWarningHeight.set(height);
    dialogs.pasteWarningReason.set(std::move(reason));
    dialogs.pasteWarningUnreadable.set(unreadable);
    // Set last, so that the card finds its size and reason filled in when it opens.
    dialogs.showPasteWarning.set(true);
}

// The clipboard's block after a look at the system clipboard; none when
// there is nothing to paste or the block is too large (capped: the card
// says so). An image the system clipboard holds that was too large to take
// is the newest copy: no older block is pasted in its place.
std::optional<RgbaImage> takeClipboardImage(EditorSession& session, bool capped)
{
    // The system clipboard is looked at first, so that a picture copied in another program comes
    // before an older block of our own.
    SelectionClipboard& clip = clipboard();
    if (SystemPasteboard* pasteboard = session.services().pasteboard) {
        const PasteboardSync sync = clip.syncFromPasteboard(*pasteboard);
        if (sync.refusedSize) {
            // Only the size is known here, as the pixels were never taken. An uncapped caller gets
            // none without a card.
            if (capped) showPasteWarning(session, sync.refusedSize->first, sync.refusedSize->second);
            return std::nullopt;
        }
    }
    const auto& pixels = clip.pixels.get();
    if (!pixels) return std::nullopt;
    const std::int64_t w = clip.width.get(), h = clip.height.get();
    if (w < 1 || h < 1) return std::nullopt;
    // Either side alone is enough to refuse, so a long thin strip past the limit is turned away
    // too.
    if (capped && (w > maxPasteSide || h > maxPasteSide)) {
        showPasteWarning(session, w, h);
        return std::nullopt;
    }
    // An uncapped block may reach four times the usual limit on each side. Past that none comes
    // back and no card opens.
    if (w > maxPasteSide * 4 || h > maxPasteSide * 4) return std::nullopt;
    // The pixels are copied, so the clipboard keeps its block and can be pasted from again.
    return RgbaImage(int(w), int(h), *pixels);
}

// The block on a canvas-sized transparent buffer with its top-left corner at (ox, oy).
std::vector<std::uint8_t> placedOnCanvas(const RgbaImage& image, int W, int H, std::int64_t ox, std::int64_t oy)
{
    // Zero bytes are transparent pixels, so whatever the block does not cover stays empty.
    std::vector<std::uint8_t> out(std::size_t(W) * std::size_t(H) * 4, 0);
    for (int y = 0; y < image.height; ++y) {
        // With oy at -3 the first three rows fall above the canvas and row 3 lands on canvas row
        // 0. The sum is made in 64 bits, as offsets can be large for a large image.
        const std::int64_t cy = y + oy;
        if (cy < 0 || cy >= H) continue;
        for (int x = 0; x < image.width; ++x) {
            const std::int64_t cx = x + ox;
            if (cx < 0 || cx >= W) continue;
            // Copies the four bytes as they are, without blending, so half-transparent pixels keep
            // their colour and alpha.
            std::memcpy(out.data() + (std::size_t(cy) * std::size_t(W) + std::size_t(cx)) * 4, image.pixel(x, y), 4);
        }
    }
    return out;
}

// Puts a block on both clipboards; our own write counts as read.
void publish(EditorSession& session, RgbaImage image)
{
    SelectionClipboard& clip = clipboard();
    // A block under one pixel puts nothing anywhere.
    if (image.width < 1 || image.height < 1) return;
    // Our own clipboard comes first and keeps the block even when there is no system clipboard or
    // the encoding fails below.
    clip.set(image.pixels, image.width, image.height);
    SystemPasteboard* pasteboard = session.services().pasteboard;
    if (!pasteboard) return;
    auto png = encodeClipboardPng(image);
    if (!png) return;
    // The PNG is required and the TIFF is an extra: when it cannot be made, empty bytes are passed
    // and the PNG is still offered.
    auto tiff = encodeClipboardTiff(image);
    if (pasteboard->writeImage(std::move(*png), tiff.value_or(std::vector<std::uint8_t> {})))
        clip.noteOwnPasteboardWrite(*pasteboard);
}

} // namespace

SelectionClipboard& clipboard()
{
    return testClipboard ? *testClipboard : SelectionClipboard::shared();
}
// The pointer is kept and not owned. A test passes null before its clipboard goes, which brings
// the shared one back.
void setClipboardForTesting(SelectionClipboard* clip)
{
    testClipboard = clip;
}

void selectAll(EditorSession& session)
{
    const Artwork& art = CommandFrame(session).artwork();
    recordSelection(session, "Select All", wholeCanvasSelection(art.width, art.height));
}

void deselect(EditorSession& session)
{
    if (!CommandFrame(session).artwork().selection) return;
    ToolManager& tools = session.toolManager();
    // Pixels still floating from a move are committed while their selection is there.
    // recordSelection reads the artwork afresh afterwards, so undo restores the selection as the
    // commit left it.
    tools.moveTool.commitFloatingMove(&session.history(), tools.activeLayerIndex(), false, {}, {});
    recordSelection(session, "Deselect", std::nullopt);
}

void inverse(EditorSession& session)
{
    CommandFrame frame(session);
    const Artwork& art = frame.artwork();
    if (!art.selection) return;
    auto inverted = invertedSelection(*art.selection, art.width, art.height);
    // No result means that nothing would be left selected, as when the whole canvas was. The old
    // selection then stays and no step is made.
    if (!inverted) {
        frame.warn("No pixels selected.");
        return;
    }
    recordSelection(session, "Inverse Selection", std::move(inverted));
}

void loadFromLayer(EditorSession& session, int layerIndex)
{
    CommandFrame frame(session);
    const Artwork& art = frame.artwork();
    if (layerIndex < 0 || std::size_t(layerIndex) >= art.layers.size() || art.layers[std::size_t(layerIndex)].isGroup)
        return;
    // Reads the layer given, which need not be the active one. The result takes the place of any
    // present selection and is not added to it.
    auto loaded = selectionFromLayerAlpha(art, layerIndex);
    if (!loaded) {
        frame.warn("No pixels selected.");
        return;
    }
    recordSelection(session, "Load Selection", std::move(loaded));
}

void selectByColor(EditorSession& session, PixelColor color)
{
    CommandFrame frame(session);
    const Artwork& art = frame.artwork();
    // Uses the index stored in the artwork, which can be none, where other commands ask the frame
    // for the active layer.
    if (!art.activeLayerIndex || *art.activeLayerIndex < 0 || std::size_t(*art.activeLayerIndex) >= art.layers.size())
        return;
    auto matched = selectionOfColor(art, *art.activeLayerIndex, color);
    if (!matched) {
        frame.warn("No pixels of this color on the current layer.");
        return;
    }
    recordSelection(session, "Select by Color", std::move(matched));
}

void selectTileInstances(EditorSession& session, const Uuid& layerId, const std::set<std::int64_t>& tiles)
{
    CommandFrame frame(session);
    const Artwork& art = frame.artwork();
    const auto layer
        = std::find_if(art.layers.begin(), art.layers.end(), [&](const ArtworkLayer& l) { return l.id == layerId; });
    // The layer is named by id and may have been deleted since the caller picked it; the command
    // then ends quietly.
    if (layer == art.layers.end()) return;
    // The distance from the start of the list turns the iterator into the layer index that the
    // search takes.
    auto cells = selectionOfTileCells(art, int(layer - art.layers.begin()), tiles);
    if (!cells) {
        frame.warn(
            tiles.size() == 1 ? "No cell of this layer shows the tile." : "No cell of this layer shows these tiles.");
        return;
    }
    recordSelection(session, "Select All Instances", std::move(cells));
}

void modify(EditorSession& session, Modify mode, int radius, bool applyAtBounds)
{
    const Artwork& art = CommandFrame(session).artwork();
    if (!art.selection || radius < 1) return;
    // The selection is spread into a mask of the whole canvas, so growing and shrinking work on
    // single pixels and not on its bounds. The mask is changed in place and then turned back into
    // a selection.
    auto mask = canvasMask(*art.selection, art.width, art.height);
    if (mode == Modify::expand)
        expandMask(mask, art.width, art.height, radius);
    else
        contractMask(mask, art.width, art.height, radius, applyAtBounds);
    recordSelection(session, mode == Modify::expand ? "Expand Selection" : "Contract Selection",
        selectionFromMask(mask, art.width, art.height));
}

void deleteSelected(EditorSession& session)
{
    CommandFrame frame(session);
    const Artwork& art = frame.artwork();
    const int index = frame.activeLayerIndex();
    if (index < 0 || std::size_t(index) >= art.layers.size()) return;
    // runCelEdit turns groups away but does not look at locks, so the lock is tested here, with
    // its own warning.
    if (isLockedForEdits(art, index)) {
        frame.warn("Layer is locked.");
        return;
    }
    // Without a selection the whole cel is cleared, and the history entry says so.
    const char* name = art.selection ? "Delete Selection" : "Clear Trace Content";
    // The selection itself stays, so the step does not carry it. The last argument keeps a Delete
    // over empty pixels out of the history.
    runCelEdit(
        session, {name, "trash", HistoryActionCategory::pixelChange},
        [](Artwork& a, int i) { return clearSelectedCelPixels(a, i); }, false, true);
}

void fill(EditorSession& session, PixelColor color)
{
    CommandFrame frame(session);
    const Artwork& art = frame.artwork();
    const int index = frame.activeLayerIndex();
    // A reference layer ends quietly here, while a locked one gets a warning below.
    if (index < 0 || std::size_t(index) >= art.layers.size() || art.layers[std::size_t(index)].isReference) return;
    if (isLockedForEdits(art, index)) {
        frame.warn("Layer is locked.");
        return;
    }
    // As with Delete, the selection is not part of the step, and a fill that changes no pixel
    // leaves no step.
    runCelEdit(
        session, {"Fill", "fill.tool", HistoryActionCategory::pixelChange},
        [color](Artwork& a, int i) { return fillSelectedCelPixels(a, i, color); }, false, true);
}

void cropToSelection(EditorSession& session)
{
    const Artwork& art = CommandFrame(session).artwork();
    // A selection can exist and still be under one pixel wide or high; a crop to it would leave no
    // canvas.
    if (!art.selection || art.selection->integerWidth() < 1 || art.selection->integerHeight() < 1) return;
    // The selection goes with this crop, as its bounds become the new canvas.
    runCrop(session, "Crop to Selection", art.selection->bounds, true);
}

void trimContent(EditorSession& session)
{
    const auto rect = trimRect(CommandFrame(session).artwork());
    // No rectangle means no crop and no step. A selection is kept here, unlike in Crop to
    // Selection.
    if (rect) runCrop(session, "Trim Content", *rect, false);
}

void copy(EditorSession& session)
{
    CommandFrame frame(session);
    auto block = copySelectedCelPixels(frame.artwork(), frame.activeLayerIndex());
    if (block) publish(session, std::move(*block));
}

void cut(EditorSession& session)
{
    // The copy has to come first, while the pixels are still there. On a locked layer the copy
    // goes ahead, and deleteSelected then warns and removes nothing.
    copy(session);
    deleteSelected(session);
}

void copyMerged(EditorSession& session)
{
    if (auto image = mergedImageOfActiveFrame(CommandFrame(session).artwork())) publish(session, std::move(*image));
}

void paste(EditorSession& session)
{
    auto image = takeClipboardImage(session, true);
    if (!image) return;
    const Artwork& art = CommandFrame(session).artwork();
    // The centre of the canvas, used when nothing is selected; with a selection the block is
    // centred on its bounds.
    std::int64_t cx = art.width / 2, cy = art.height / 2;
    if (art.selection) {
        const Rect& b = art.selection->bounds;
        // Rounds down to a whole pixel: bounds from 10 to 21 have their middle at 15.5 and give
        // 15.
        cx = std::int64_t((b.minX() + b.maxX()) / 2);
        cy = std::int64_t((b.minY() + b.maxY()) / 2);
    }
    PastedLayer layer;
    layer.width = image->width;
    layer.height = image->height;
    // The halves are taken in whole numbers, so the block always lies on the pixel grid. On a 64 x
    // 48 canvas a 5 x 10 block goes to (32 - 2, 24 - 5) = (30, 19). The layer has the block's own
    // size, so what hangs over the canvas edge is kept.
    layer.position = Point {double(cx - image->width / 2), double(cy - image->height / 2)};
    layer.pixels = std::make_shared<const std::vector<std::uint8_t>>(std::move(image->pixels));
    runPasteLayer(session, "Paste", std::move(layer));
}

void pasteInPlace(EditorSession& session)
{
    auto image = takeClipboardImage(session, true);
    if (!image) return;
    const Artwork& art = CommandFrame(session).artwork();
    PastedLayer layer;
    // Here the layer has the size of the canvas, with the block in its top-left corner. What
    // reaches past the right or bottom edge is dropped.
    layer.width = art.width;
    layer.height = art.height;
    layer.pixels
        = std::make_shared<const std::vector<std::uint8_t>>(placedOnCanvas(*image, art.width, art.height, 0, 0));
    runPasteLayer(session, "Paste in Place", std::move(layer));
}

void pasteAsNewLayer(EditorSession& session)
{
    const Artwork& art = CommandFrame(session).artwork();
    const int W = art.width, H = art.height;
    // Centred on the canvas; what falls outside is dropped.
    const auto offset = [](std::int64_t canvas, std::int64_t image) { return (canvas - image) / 2; };
    std::vector<std::uint8_t> canvas;
    SystemPasteboard* pasteboard = session.services().pasteboard;
    // Synced here before takeClipboardImage does so itself, because that would only return none
    // for a refused image, and this command can still read a part of it.
    const auto refused = pasteboard ? clipboard().syncFromPasteboard(*pasteboard).refusedSize : std::nullopt;
    if (refused) {
        const auto [w, h] = *refused;
        // Past what even a part is read of: told, as a paste tells its limit.
        if (w > maxPastePartSide || h > maxPastePartSide) {
            showPasteWarning(session, w, h,
                "The image you're trying to paste is " + std::to_string(w) + " \u00d7 " + std::to_string(h)
                    + " px, which exceeds the largest image a layer is pasted from, " + std::to_string(maxPastePartSide)
                    + " \u00d7 " + std::to_string(maxPastePartSide) + " px.");
            return;
        }
        // An image of any size up to that: only its part on the canvas is read.
        std::optional<RgbaImagePart> part;
        try {
            part = pasteboard->readImagePart([&](int iw, int ih) {
                // With a canvas 100 wide and an image 300 wide, ox is -100 and the columns 100 to
                // 199 are read. An image 40 wide has ox = 30 and is read whole, 0 to 39. The
                // rectangle is inclusive, hence the -1.
                const std::int64_t ox = offset(W, iw), oy = offset(H, ih);
                return PixelRect {int(std::max<std::int64_t>(0, -ox)), int(std::max<std::int64_t>(0, -oy)),
                    int(std::min<std::int64_t>(iw, W - ox) - 1), int(std::min<std::int64_t>(ih, H - oy) - 1)};
            });
        } catch (const ImageCodingError& e) {
            // Tells an image that is too large from one that cannot be read. The text and the
            // card's unreadable flag both follow from it.
            const bool large = e.kind() == ImageCodingError::Kind::tooLarge;
            showPasteWarning(session, w, h,
                std::string(large ? "The image on the clipboard is too large to paste. "
                                  : "The image on the clipboard couldn't be read. ")
                    + e.what() + ".",
                !large);
            return;
        } catch (const std::bad_alloc&) {
            // A shortage of memory while reading ends in the card and does not leave the command
            // as an exception. The document has not been changed at this point.
            showPasteWarning(session, w, h, "There is not enough memory to paste the image on the clipboard.");
            return;
        }
        if (!part) {
            showPasteWarning(session, w, h, "The image on the clipboard couldn't be read.", true);
            return;
        }
        // The part knows where it lay in the full image, so its place is the offset of that image
        // plus its own corner: -100 + 100 puts the part of a 300 wide image at column 0 of a
        // canvas 100 wide.
        canvas = placedOnCanvas(
            part->image, W, H, offset(W, part->imageWidth) + part->x, offset(H, part->imageHeight) + part->y);
    } else {
        // Uncapped, because only what fits on the canvas is kept, however large the block is.
        const auto image = takeClipboardImage(session, false);
        if (!image) return;
        canvas = placedOnCanvas(*image, W, H, offset(W, image->width), offset(H, image->height));
    }
    PastedLayer layer;
    layer.name = "Pasted Layer";
    layer.width = W;
    layer.height = H;
    layer.pixels = std::make_shared<const std::vector<std::uint8_t>>(std::move(canvas));
    runPasteLayer(session, "Paste as New Layer", std::move(layer));
}

void pasteIntoLayer(EditorSession& session)
{
    auto image = takeClipboardImage(session, true);
    if (!image) return;
    CommandFrame frame(session);
    const Artwork& art = frame.artwork();
    const int index = frame.activeLayerIndex();
    if (index < 0 || std::size_t(index) >= art.layers.size()) return;
    const std::int64_t W = art.width, H = art.height;
    // Centred on the canvas, whatever is selected. The offsets are negative for a block larger
    // than the canvas.
    const std::int64_t ox = (W - image->width) / 2, oy = (H - image->height) / 2;
    // Written canvas pixels, as a canvas mask for the new selection.
    std::vector<std::uint8_t> written(std::size_t(W * H), 0);
    // Stays false when every pixel of the block was transparent or fell outside, and the selection
    // is then left as it was.
    bool any = false;
    // The trailing true makes the selection part of the step, so undo puts back the old cel and
    // the old selection together.
    runCelEdit(
        session, {"Paste into Layer", pasteIcon, HistoryActionCategory::general},
        [&](Artwork& a, int i) {
            const Uuid id = a.layers[std::size_t(i)].id;
            Trace cel = a.activeCel(id);
            const std::int64_t px = std::int64_t(cel.position.x), py = std::int64_t(cel.position.y);
            for (int y = 0; y < image->height; ++y)
                for (int x = 0; x < image->width; ++x) {
                    const std::uint8_t* p = image->pixel(x, y);
                    const std::int64_t cx = x + ox, cy = y + oy;
                    // Transparent pixels of the block are skipped and the layer's own stay under
                    // them. The others replace what was there and are not blended with it.
                    if (p[3] == 0 || cx < 0 || cy < 0 || cx >= W || cy >= H) continue;
                    // Canvas pixels map into the cel through its position.
                    if (cel.image.writePixel(int(cx - px), int(cy - py), PixelColor {p[0], p[1], p[2], p[3]})) {
                        // Marked in canvas pixels, and only where the cel took the pixel, so the
                        // new selection covers what was really pasted. With the cel at x = 5,
                        // canvas column 12 is column 7 of the cel.
                        written[std::size_t(cy * W + cx)] = 1;
                        any = true;
                    }
                }
            cel.image.advanceGeneration();
            a.setActiveCel(std::move(cel), id);
            // The new selection is the shape of the pasted pixels and not the rectangle of the
            // block.
            if (any) a.selection = selectionFromMask(written, int(W), int(H));
            return true;
        },
        true);
}

bool applyPixelFilter(
    EditorSession& session, const std::string& title, const std::string& icon, const PixelFilter& filter)
{
    CommandFrame frame(session);
    const Artwork& art = frame.artwork();
    const int index = frame.activeLayerIndex();
    if (index < 0 || std::size_t(index) >= art.layers.size()) return false;
    if (isLockedForEdits(art, index)) {
        frame.warn("Layer is locked.");
        return false;
    }
    // The layer may have pixels and still not take a filter; the reason comes back as text and is
    // shown as it is.
    if (const auto refusal = pixelFilterRefusal(art, index)) {
        frame.warn(*refusal);
        return false;
    }
    return runCelEdit(session, {title, icon, HistoryActionCategory::general}, [&](Artwork& a, int i) {
        const Uuid id = a.layers[std::size_t(i)].id;
        Trace cel = a.activeCel(id);
        const Point position = cel.position;
        // Selections are in canvas pixels; the filter sees the cel's own.
        const KernelSelection selection(
            a.selection ? &*a.selection : nullptr, std::int64_t(position.x), std::int64_t(position.y));
        PixelBuffer filtered = filter(cel.image, selection);
        // A filter has to keep the size of the cel. When it does not, returning false drops the
        // copy and no step is recorded.
        if (filtered.width() != cel.image.width() || filtered.height() != cel.image.height()) return false;
        // The filtered buffer brings its own generation, so the old one is kept and raised by one.
        // The count of this cel then goes on without falling back to a value it had before.
        const std::uint64_t generation = cel.image.generation();
        // Needs both the old and the new image, so it has to run before the filtered one is moved
        // into the cel.
        keepPaletteIndexPlanes(cel.image, filtered);
        cel.image = std::move(filtered);
        cel.image.markAllTilesDirty();
        cel.image.setGeneration(generation + 1);
        a.setActiveCel(std::move(cel), id);
        return true;
    });
}

PixelBuffer invertedColors(const PixelBuffer& source, const KernelSelection& selection)
{
    // Works on a copy, so the source can still be compared or restored by the caller.
    PixelBuffer image = source;
    // Opens a bracket around all the writes below that endMutationTracking closes. A return from
    // inside the loops would leave it open.
    image.beginMutationTracking();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (!selection.passes(x, y)) continue;
            const PixelColor c = image.pixelColor(x, y);
            // Wholly transparent pixels keep their bytes, as the change could not be seen.
            if (c.a == 0) continue;
            // Alpha stays as it is: (200, 100, 0, 128) becomes (55, 155, 255, 128). Inverting a
            // second time gives the first colour back.
            image.writePixel(
                x, y, PixelColor {std::uint8_t(255 - c.r), std::uint8_t(255 - c.g), std::uint8_t(255 - c.b), c.a});
        }
    image.endMutationTracking();
    return image;
}

void invertColors(EditorSession& session)
{
    applyPixelFilter(session, "Invert Colors", "arrow.triangle.swap", invertedColors);
}

void applyNormalMap(EditorSession& session)
{
    applyPixelFilter(session, "Normal Map", "cube", [](const PixelBuffer& image, const KernelSelection& selection) {
        return makeNormalMap(image, selection, 2.0);
    });
}

void applySelectiveAA(EditorSession& session)
{
    // Read once when the command starts, so every pixel is worked on with the same factor.
    const double factor = session.toolManager().brushSelectiveAAFactor();
    applyPixelFilter(session, "Selective AA", "wand.and.stars",
        [factor](const PixelBuffer& image, const KernelSelection& selection) {
            return selectiveAntiAlias(image, selection, factor);
        });
}

// The values are held by copy, so the filter can be kept and run after the caller has returned, as
// can the two that follow.
PixelFilter hueSaturationFilter(double hue, double saturation)
{
    return [hue, saturation](const PixelBuffer& image, const KernelSelection& selection) {
        return adjustHueSaturation(image, selection, hue, saturation);
    };
}

PixelFilter lightnessContrastFilter(double lightness, double contrast)
{
    return [lightness, contrast](const PixelBuffer& image, const KernelSelection& selection) {
        return applyLightnessContrast(image, selection, lightness, contrast);
    };
}

// The effect and the palette are moved into the filter, which therefore does not depend on the
// artwork they came from.
PixelFilter bakeEffectFilter(LayerEffect effect, std::optional<std::vector<PixelColor>> palette)
{
    // Of the selection only the cel's position is passed on. Without a palette a null pointer is
    // passed.
    return [effect = std::move(effect), palette = std::move(palette)](
               const PixelBuffer& image, const KernelSelection& selection) {
        // Effect parameters in canvas pixels are moved into the cel's own.
        return applyLayerEffects(
            {effect}, image, palette ? &*palette : nullptr, double(selection.celX), double(selection.celY));
    };
}

bool bakeEffect(EditorSession& session, const LayerEffect& effect)
{
    const Artwork& art = CommandFrame(session).artwork();
    std::optional<std::vector<PixelColor>> palette;
    // The palette is copied out of the artwork, since the pointer leads into storage that the edit
    // is about to replace.
    if (const auto* colors = effectPaletteColors(art)) palette = *colors;
    return applyPixelFilter(session, std::string(displayName(effect.type)), std::string(iconName(effect.type)),
        bakeEffectFilter(effect, palette));
}

bool addEffectToActiveLayer(EditorSession& session, const LayerEffect& pending)
{
    CommandFrame frame(session);
    const Artwork& art = frame.artwork();
    const int index = frame.activeLayerIndex();
    if (index < 0 || std::size_t(index) >= art.layers.size()) return false;
    const Uuid layerId = art.layers[std::size_t(index)].id;
    LayerEffect effect = pending;
    effect.id = Uuid::random(); // adding the same pending effect twice gives two effects
    // The id is drawn once, outside the closures, so redo brings back the effect under the id it
    // had at first.
    const std::vector<PlacedEffect> placed {{layerId, effect}};
    // Has to be taken before the effect is added; undo works from these lists.
    const EffectListsBefore before = keepEffectLists(art, placed);
    addEffectsToLayers(session, placed);
    frame.record(
        {"Add " + std::string(displayName(effect.type)) + " Effect", std::string(iconName(effect.type)),
            HistoryActionCategory::layerOperation},
        [placed, before](EditorSession& s) { takeBackAddedEffects(s, placed, before); },
        [placed](EditorSession& s) { addEffectsToLayers(s, placed); });
    return true;
}

namespace {

// 256 MiB. It holds for every image file read into a layer here, not only for cutouts.
constexpr std::uintmax_t maxCutoutFileBytes = std::uintmax_t(256) << 20;

// Uses the session's own toast centre when it has one and the general one otherwise, so a message
// is shown in both cases.
void toast(EditorSession& session, std::string text)
{
    if (ToastCenter* toasts = session.services().toasts)
        toasts->showMessage(std::move(text));
    else
        ToastCenter::show(std::move(text));
}

std::optional<RgbaImage> cutoutImage(const Artwork& art, int layerIndex)
{
    // Without a selection the cutout is the whole flattened frame with all its visible layers.
    // With one it is the selected pixels of the given layer alone.
    if (!art.selection) {
        if (art.width < 1 || art.height < 1) return std::nullopt;
        return RgbaImage(art.width, art.height, flattenFrame(art.activeFrameIndex, art));
    }
    return copySelectedCelPixels(art, layerIndex);
}

} // namespace

bool saveCutoutTo(EditorSession& session, const std::filesystem::path& file)
{
    CommandFrame frame(session);
    const Artwork& art = frame.artwork();
    // A selection over a layer with no cel in the frame ends quietly.
    if (art.selection && !art.activeCelImage(frame.activeLayerIndex())) return false;
    const auto image = cutoutImage(art, frame.activeLayerIndex());
    // No image and a failed encoding both leave png empty and end in the same message.
    const auto png = image ? encodeClipboardPng(*image) : std::nullopt;
    if (!png) {
        toast(session, "The cutout could not be made.");
        return false;
    }
    try {
        // A failed write arrives as an exception and is turned into a toast and false, so the
        // caller has nothing to catch.
        writeFileAtomically(file, *png);
    } catch (const std::exception&) {
        toast(session, "The cutout could not be saved.");
        return false;
    }
    return true;
}

void saveCutout(EditorSession& session)
{
    FilePanel* panel = session.services().filePanel;
    if (!panel) return;
    CommandFrame frame(session);
    const Artwork& art = frame.artwork();
    // These checks stand before the panel, so the user is not asked for a file name when there is
    // nothing to save.
    if (art.selection && (art.selection->integerWidth() < 1 || art.selection->integerHeight() < 1)) return;
    if (art.selection && !art.activeCelImage(frame.activeLayerIndex())) return;
    FilePanelRequest request;
    request.kind = FilePanelRequest::Kind::save;
    request.title = "Save as Cutout";
    request.proposedName = "cutout.png";
    request.extensions = {"png"};
    request.filterName = "PNG Image";
    // The panel is modal: the document cannot change while it is open.
    if (const auto file = panel->run(request)) saveCutoutTo(session, *file);
}

namespace {

// An image file for a new layer: the declared size is checked by each
// decoder before it allocates; none when unreadable.
std::optional<RgbaImage> readLayerImage(const std::filesystem::path& file)
{
    std::optional<RgbaImage> image;
    try {
        std::error_code error;
        // The form with an error code does not throw for a missing file. The size is asked before
        // the read, so an oversized file is never loaded into memory.
        const auto size = std::filesystem::file_size(file, error);
        // Leaves by way of the catch below, which drops the reason; the caller learns only that
        // there is no image.
        if (error || size > maxCutoutFileBytes) throw ImageCodingError(ImageCodingError::Kind::tooLarge, "too large");
        const std::string text = readFile(file);
        // A view of the bytes in text without a copy, so text has to live until the decoder is
        // done.
        const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        // Every decoder checks the declared size before it allocates.
        image = decodeImage(bytes);
    } catch (const std::exception&) {
        image.reset();
    }
    // A decoded image without a single pixel counts as unreadable, so callers may rely on both
    // sides being at least 1.
    if (image && (image->width < 1 || image->height < 1)) image.reset();
    return image;
}

// The image of a new layer from a file, once the layer cap allows one: none
// (after the cap's warning or the failure's toast) when no layer can be made.
std::optional<RgbaImage> imageForNewLayer(
    EditorSession& session, const std::filesystem::path& file, std::string failure)
{
    CommandFrame frame(session);
    // Tested before the file is opened, as decoding a picture that no layer can hold would be
    // wasted work.
    if (layerCapReached(frame.artwork())) {
        frame.warn(layerCapWarning);
        return std::nullopt;
    }
    auto image = readLayerImage(file);
    if (!image) toast(session, std::move(failure));
    return image;
}

} // namespace

bool loadCutoutFrom(EditorSession& session, const std::filesystem::path& file)
{
    auto image = imageForNewLayer(session, file, "The image could not be loaded as a cutout.");
    if (!image) return false;
    CommandFrame frame(session);
    const Artwork& art = frame.artwork();
    PastedLayer layer;
    // The name without its last extension: "hero.png" gives "hero".
    layer.name = file.stem().string();
    if (layer.name.empty()) layer.name = "Cutout";
    layer.width = image->width;
    layer.height = image->height;
    // An image larger than the canvas gets a negative position and keeps all its pixels: 100 on a
    // canvas of 64 starts at -18.
    layer.position = Point {double((art.width - image->width) / 2), double((art.height - image->height) / 2)};
    layer.pixels = std::make_shared<const std::vector<std::uint8_t>>(std::move(image->pixels));
    // Undo returns to the layer that was active before, which need not be the one below the
    // cutout.
    runPasteLayer(session, "Load Cutout", std::move(layer), "square.and.arrow.down", UndoActiveLayer::previous);
    return true;
}

bool layerFromImageFile(EditorSession& session, const std::filesystem::path& file)
{
    auto image = imageForNewLayer(session, file, "The image could not be loaded as a layer.");
    if (!image) return false;
    CommandFrame frame(session);
    const Artwork& art = frame.artwork();
    const int W = art.width, H = art.height;
    if (W < 1 || H < 1) return false;
    ArtworkLayer layer = ArtworkLayer::make(file.stem().string(), W, H);
    if (layer.name.empty()) layer.name = "Layer";
    Trace cel;
    // The image starts in the canvas corner and is cut to the canvas, unlike a cutout, which is
    // centred and kept whole.
    cel.image = PixelBuffer(W, H, std::span<const std::uint8_t>(placedOnCanvas(*image, W, H, 0, 0)));
    // With layer 2 of 5 active the new one goes to index 3; with none active, -1, it goes to 0.
    const int above = std::clamp(frame.activeLayerIndex() + 1, 0, int(art.layers.size()));
    // The group is worked out from the list before the insertion, so the layer joins the group
    // that its place belongs to.
    layer.parentGroupId = groupForLayerAt(art, above);
    // Directly above the active layer, the same picture in every frame.
    const auto insertIn = [layer, cel, above](const CommandFrame& f) {
        Artwork a = f.artwork();
        // The same code serves the command and its redo. Redo must not add the layer a second time
        // or go over the cap.
        if (layerCapReached(a) || a.layerIndex(layer.id)) return;
        // The list may be shorter at redo than at first; inserting past its end would not be
        // valid.
        const int at = std::min(above, int(a.layers.size()));
        a.layers.insert(a.layers.begin() + at, layer);
        // Each frame gets its own entry under the layer's id. On redo the frames are those of that
        // moment, so one added in between is filled as well.
        for (Frame& fr : a.frames) fr.traces[layer.id] = cel;
        f.write(std::move(a));
        f.setActiveLayerIndex(at);
    };
    const auto insert = [insertIn](EditorSession& s) { insertIn(CommandFrame(s)); };
    // Read before insertIn, which makes the new layer the active one.
    const int previous = frame.activeLayerIndex();
    insertIn(frame);
    return frame.record(
        {"Layer from Image", "photo.on.rectangle", HistoryActionCategory::general},
        [id = layer.id, previous](EditorSession& s) {
            CommandFrame f(s);
            Artwork a = f.artwork();
            const auto index = a.layerIndex(id);
            if (!index) return;
            // Removes the layer and its cels from every frame. The name came from the file and
            // used up no layer number, so none is given back.
            a.deleteLayer(int(*index));
            const int count = int(a.layers.size());
            f.write(std::move(a));
            // The layer active before may no longer exist under that index, so it is held inside
            // the shorter list.
            f.setActiveLayerIndex(std::min(count - 1, previous));
        },
        insert);
}

void layerFromImage(EditorSession& session)
{
    FilePanel* panel = session.services().filePanel;
    if (!panel) return;
    FilePanelRequest request;
    request.kind = FilePanelRequest::Kind::open;
    request.title = "Layer from Image";
    request.extensions = pictureFileExtensions();
    request.filterName = pictureFilterName;
    // Cancelling the panel gives no file, and nothing happens.
    if (const auto file = panel->run(request)) layerFromImageFile(session, *file);
}

void loadCutout(EditorSession& session)
{
    FilePanel* panel = session.services().filePanel;
    if (!panel) return;
    FilePanelRequest request;
    request.kind = FilePanelRequest::Kind::open;
    request.title = "Load Cutout";
    request.extensions = pictureFileExtensions();
    request.filterName = pictureFilterName;
    if (const auto file = panel->run(request)) loadCutoutFrom(session, *file);
}

} // namespace selection

void registerSelectionCommands(CommandRoutes& routes)
{
    using namespace selection;
    // Wraps a command that needs nothing but the session and ignores the notification. The
    // function pointer is copied into the route, so the wrapper itself need not outlive this
    // function.
    const auto plain = [&routes](std::string_view name, void (*command)(EditorSession&)) {
        routes.receive(name, [command](EditorSession& s, const Notification&) { command(s); });
    };
    plain(editorCommand::selectAll, selectAll);
    // The second name for the same command; both lead to one function and record the same step.
    plain(command::selectAllPixels, selectAll);
    plain(editorCommand::deselect, deselect);
    plain(command::inverseSelection, inverse);
    plain(editorCommand::copySelection, copy);
    plain(editorCommand::cutSelection, cut);
    plain(editorCommand::deleteSelection, deleteSelected);
    plain(command::copyMerged, copyMerged);
    plain(editorCommand::pasteSelection, paste);
    plain(command::pasteInPlace, pasteInPlace);
    plain(command::pasteIntoLayer, pasteIntoLayer);
    plain(command::cropToSelection, cropToSelection);
    plain(command::trimContent, trimContent);
    plain(command::invertColors, invertColors);
    plain(command::applyNormalMap, applyNormalMap);
    plain(command::applySelectiveAA, applySelectiveAA);
    plain(command::saveCutout, saveCutout);
    plain(command::loadCutout, loadCutout);
    routes.receive(editorCommand::fillSelection, [](EditorSession& s, const Notification& n) {
        // Fill is the one command here that needs a value from its notification. Without a colour
        // in it nothing is filled.
        if (auto color = n.info<PixelColor>("color")) fill(s, *color);
    });
}

} // namespace ferno
