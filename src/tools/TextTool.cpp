/*
 * Runs the text tool as a state machine: a press opens a text layer or leaves a pending placement,
 * the first typed character turns that placement into a layer, and a commit or cancel ends the
 * session. Edits copy the artwork, change the text, write it back and then report to noteEdit,
 * which gathers them into a pending batch that becomes one history step. Code that moves the
 * caret, changes styles or runs undo flushes that batch first. The session's snapshot, history
 * mark and count of recorded steps decide what a cancel may drop.
 */
#include "tools/TextTool.h"

#include "base/Clock.h"
#include "base/NotificationCenter.h"
#include "base/Scheduler.h"
#include "formats/FileLimits.h"
#include "model/NewLayerGroup.h"
#include "platform/text/Graphemes.h"
#include "text/FontManager.h"
#include "text/TextCaretGeometry.h"
#include "text/TextLayout.h"
#include "text/TextRasterizer.h"
#include "tools/KeyCode.h"
#include "tools/TextPasteboard.h"

#include <algorithm>

namespace ferno {

namespace {

// What a text stops taking at: a paste from another program may be of any
// length, and a file holds no longer text.
const std::string textFullWarning
    = "A text can hold at most " + fileLimits::pixelCountText(fileLimits::maxTextCharacters) + " characters.";

// The pointer leads into the layer vector of `art`, so it is good only until that vector changes
// or the artwork is moved away.
ArtworkLayer* findLayer(Artwork& art, const Uuid& id)
{
    for (ArtworkLayer& layer : art.layers)
        if (layer.id == id) return &layer;
    return nullptr;
}

const ArtworkLayer* findLayer(const Artwork& art, const Uuid& id)
{
    for (const ArtworkLayer& layer : art.layers)
        if (layer.id == id) return &layer;
    return nullptr;
}

int indexOfLayer(const Artwork& art, const Uuid& id)
{
    for (std::size_t i = 0; i < art.layers.size(); ++i)
        if (art.layers[i].id == id) return int(i);
    return -1;
}

// Takes the layer out; the active layer stays the same layer, or becomes
// the one below when it was the one taken (the layer a new text was made
// from). The only layer always stays. True when it went.
bool eraseLayer(Artwork& art, const Uuid& id)
{
    const int i = indexOfLayer(art, id);
    if (i < 0 || art.layers.size() < 2) return false;
    art.layers.erase(art.layers.begin() + i);
    // With the active layer at 3, erasing layer 1 gives 2, which is the same layer as before.
    // Erasing the active layer 2 gives 1, the one below, and erasing an active layer 0 is held at
    // 0.
    if (art.activeLayerIndex && *art.activeLayerIndex >= i)
        art.activeLayerIndex = std::clamp(*art.activeLayerIndex - 1, 0, int(art.layers.size()) - 1);
    return true;
}

// All four edges count as inside. The empty check keeps a button rectangle that has no area from
// taking a press that lands exactly on its corner.
bool contains(const Rect& r, double x, double y)
{
    return !r.isEmpty() && x >= r.minX() && x <= r.maxX() && y >= r.minY() && y <= r.maxY();
}

// Coordinates are limited before the cast, so a point far off the canvas stays far off on the same
// side instead of wrapping round to some other pixel.
IntPoint toIntPoint(PixelPoint p)
{
    const auto narrow = [](std::int64_t v) { return int(std::clamp<std::int64_t>(v, -(1LL << 30), 1LL << 30)); };
    return {narrow(p.x), narrow(p.y)};
}

// A text layer still under its default name takes the first line that
// holds something, without its surrounding blanks (a row shows a name on
// one line), as a commit names it.
void nameAfterFirstLine(ArtworkLayer& layer)
{
    if (layer.name != "Text" || !layer.text || layer.text->content.empty()) return;
    const TextContent& text = *layer.text;
    std::vector<const std::string*> line;
    const auto blank = [](const std::string* c) { return *c == " " || *c == "\t"; };
    // The loop goes one past the last character, so that a final line without a line feed is
    // looked at too. For an empty line followed by "  Hi there ", the first round finds nothing
    // and the second gives the name "Hi there".
    for (std::size_t i = 0; i <= text.content.size(); ++i) {
        const bool ends = i == text.content.size() || text.content[i].character == "\n";
        if (!ends) {
            line.push_back(&text.content[i].character);
            continue;
        }
        // The blanks are trimmed from both ends. On a line of blanks alone the forward search
        // stops at the end and the backward one at the beginning, so first < last fails and the
        // next line is tried.
        auto first = std::find_if_not(line.begin(), line.end(), blank);
        auto last = std::find_if_not(line.rbegin(), line.rend(), blank).base();
        if (first < last) {
            std::string name;
            for (auto c = first; c != last && std::size_t(c - first) < TextTool::layerNameLength; ++c) name += **c;
            layer.name = name;
            return;
        }
        line.clear();
    }
}

// A text and the name its layer had with it.
struct NamedText {
    TextContent text;
    std::string name;
    // The name shown with the text: a commit that names the layer after a
    // step was recorded does so with no step of its own, so a layer under
    // the default name is named again, as the commit named it.
    std::string shownName() const
    {
        ArtworkLayer layer;
        layer.name = name;
        layer.text = text;
        nameAfterFirstLine(layer);
        return layer.name;
    }
};

// The layer with that id taken from `from` to `to`, the artwork written back
// in any case: the body of every undo and redo of the tool's text steps. The
// name follows only from the one the step left: a name the person chose
// since stays.
void restoreTextSnapshot(const ToolContext& context, const Uuid& layerId, const NamedText& from, const NamedText& to)
{
    Artwork art = context.getArtwork();
    if (ArtworkLayer* layer = findLayer(art, layerId)) {
        // If a commit named the layer "Hello" after its first line, undo finds that name and puts
        // back the earlier one. A layer renamed "Title" in the meantime matches neither and keeps
        // its name.
        if (layer->name == from.shownName()) layer->name = to.shownName();
        layer->text = to.text;
    }
    context.updateArtwork(std::move(art));
    if (context.invalidateTextRaster) context.invalidateTextRaster(layerId);
}

// The callbacks an undo step keeps (never the tool, never the artwork).
ToolContext stepCallbacks(const ToolContext& context)
{
    // The functions stored in the history may run long after the event that made them. They may
    // use just these three callbacks; any other member of the kept context is left at its default.
    ToolContext kept;
    kept.getArtwork = context.getArtwork;
    kept.updateArtwork = context.updateArtwork;
    kept.invalidateTextRaster = context.invalidateTextRaster;
    return kept;
}

// Takes a whole grapheme, so a letter with a combining accent comes back as one character although
// it is several code points.
std::string firstCharacter(const std::string& text)
{
    if (text.empty()) return {};
    const auto graphemes = splitGraphemes(text);
    return graphemes.empty() ? std::string() : graphemes.front();
}

HistoryManager::HistoryMark markOf(const HistoryManager& history)
{
    return {history.currentIndex()};
}

// One step of the tool that gives the layer's text `before` on undo and
// `after` on redo, each with the layer's name as it was with that text: the
// name it has now after, `nameBefore` (when a commit has just named it) or
// the same before.
void recordTextStep(const ToolContext& context, TextTool::TextEditBatch::Kind kind, const Uuid& layerId,
    const TextContent& before, const TextContent& after, const std::optional<std::string>& nameBefore = std::nullopt)
{
    // Without a history there is nothing to record, and the text has already been changed by the
    // caller. The artwork must be written back before this call, because the layer's present name
    // is read from it.
    if (!context.historyManager) return;
    const Artwork art = context.getArtwork();
    const ArtworkLayer* layer = findLayer(art, layerId);
    const std::string nameAfter = layer ? layer->name : std::string("Text");
    const ToolContext kept = stepCallbacks(context);
    const NamedText was {before, nameBefore.value_or(nameAfter)}, is {after, nameAfter};
    context.historyManager->record(
        TextTool::actionName(kind), "textformat", HistoryActionCategory::general, std::nullopt, std::nullopt,
        [kept, layerId, was, is] { restoreTextSnapshot(kept, layerId, is, was); },
        [kept, layerId, was, is] { restoreTextSnapshot(kept, layerId, was, is); });
}

// A frame that moved is one step of its own, like any other edit of the
// document, so undo takes the frame back and the document counts as changed.
void recordFrameMove(const ToolContext& context, const TextTool::MovingBox& move)
{
    const Artwork art = context.getArtwork();
    const ArtworkLayer* layer = findLayer(art, move.layerId);
    // A press and release on the frame without any movement ends here and leaves no step.
    if (!layer || !layer->text || layer->text->boxMode.origin == move.origOrigin) return;
    // The text before the move is rebuilt from the present one with the old origin, as the drag
    // itself has been writing the artwork all along.
    TextContent before = *layer->text;
    before.boxMode.origin = move.origOrigin;
    recordTextStep(context, TextTool::TextEditBatch::Kind::move, move.layerId, before, *layer->text);
}

// The index of the layer when it holds no characters and is not the only
// layer, so that a commit takes it out.
std::optional<int> emptiedLayerIndex(const Artwork& art, const Uuid& id)
{
    // A layer that has no text content at all counts as emptied too; just one with at least one
    // character is kept.
    const int i = indexOfLayer(art, id);
    if (i < 0 || art.layers.size() < 2) return std::nullopt;
    const ArtworkLayer& layer = art.layers[std::size_t(i)];
    if (layer.text && !layer.text->content.empty()) return std::nullopt;
    return i;
}

// Takes the layer out as one step whose undo puts `removed` back at its
// place as the active layer.
void removeLayerInOneStep(
    const ToolContext& context, ArtworkLayer removed, int index, const std::string& name, const char* icon)
{
    // Works on a fresh copy of the artwork and reads the active layer before that copy is moved
    // away. `removed` is the caller's own copy of the layer, which may hold a different text from
    // the one in the artwork; undo inserts that copy.
    Artwork art = context.getArtwork();
    eraseLayer(art, removed.id);
    const std::optional<int> active = art.activeLayerIndex;
    context.updateArtwork(std::move(art));
    if (active && context.setActiveLayerIndex) context.setActiveLayerIndex(*active);
    if (!context.historyManager) return;
    const ToolContext kept = stepCallbacks(context);
    context.historyManager->record(
        name, icon, HistoryActionCategory::general, std::nullopt, std::nullopt,
        [kept, removed, index] {
            Artwork a = kept.getArtwork();
            // The layer is put back only when no layer has its id, so the document can't end up
            // with it twice.
            if (indexOfLayer(a, removed.id) < 0) {
                // Other layers may have gone since the step was recorded: an index of 4 in a
                // document that now has 2 layers is brought to 2, the top.
                const int at = std::clamp(index, 0, int(a.layers.size()));
                a.layers.insert(a.layers.begin() + at, removed);
                a.activeLayerIndex = at;
            }
            kept.updateArtwork(std::move(a));
            if (kept.invalidateTextRaster) kept.invalidateTextRaster(removed.id);
        },
        [kept, id = removed.id] {
            Artwork a = kept.getArtwork();
            eraseLayer(a, id);
            kept.updateArtwork(std::move(a));
        });
}

} // namespace

std::string TextTool::actionName(TextEditBatch::Kind kind)
{
    switch (kind) {
    case TextEditBatch::Kind::insertChars:
        return "Type text";
    case TextEditBatch::Kind::deleteChars:
        return "Delete text";
    case TextEditBatch::Kind::paste:
        return "Paste text";
    case TextEditBatch::Kind::style:
        return "Style text";
    case TextEditBatch::Kind::move:
        return "Move text";
    case TextEditBatch::Kind::resize:
        return "Resize text";
    case TextEditBatch::Kind::rotate:
        return "Rotate text";
    }
    return "Type text";
}

TextTool::TextTool()
    : TextTool(Services {})
{
}

// self_ is a shared cell holding the tool's address. Scheduled work keeps a weak reference to the
// cell and can so find out that the tool is gone.
TextTool::TextTool(Services services)
    : services_(services)
    , self_(std::make_shared<TextTool*>(this))
{
}

// The cell is emptied before the blink task is cancelled, so a callback that has already locked it
// reads null and returns. The scheduler, if there is one, must still exist here, since
// stopCaretBlink calls it.
TextTool::~TextTool()
{
    *self_ = nullptr;
    stopCaretBlink();
}

// The blink is stopped while the old services are still in place, because the task number belongs
// to the old scheduler and means nothing to a new one.
void TextTool::setServices(Services services)
{
    stopCaretBlink();
    services_ = services;
}

const FontManager& TextTool::fonts() const
{
    return services_.fonts ? *services_.fonts : FontManager::shared();
}

// Batches, repeated clicks and the double Return are all timed with this one clock, so their
// stored times can be compared. It is the scheduler's clock when there is one.
double TextTool::now() const
{
    return services_.scheduler ? services_.scheduler->clock().now() : SteadyClock::shared().now();
}

std::optional<Uuid> TextTool::editingLayerId() const
{
    if (const auto* e = std::get_if<Editing>(&state_)) return e->layerId;
    return std::nullopt;
}

// Gives the selection as [first, second), whichever way it was dragged: anchor 7 and extent 3 in a
// text of 5 give 3 to 5. Just the lower end is held at 0 and the upper one at the count, so anchor
// 9 and extent 12 in that text give 9 to 5. Callers must treat first >= second as nothing to take.
std::optional<std::pair<int, int>> TextTool::selectionRange(int count) const
{
    if (!selectionAnchor || !selectionExtent || *selectionAnchor == *selectionExtent) return std::nullopt;
    const int lo = std::max(0, std::min(*selectionAnchor, *selectionExtent));
    const int hi = std::min(count, std::max(*selectionAnchor, *selectionExtent));
    return std::pair {lo, hi};
}

TextLayout TextTool::layoutOf(const TextContent& text) const
{
    return TextLayout::compute(text, fonts());
}

// state_ is changed through here and pendingPlacement_ through setPendingPlacement, since whether
// tool shortcuts are suppressed follows from both.
void TextTool::setState(State state)
{
    state_ = std::move(state);
    updateShortcutSuppression();
}

void TextTool::setPendingPlacement(std::optional<PendingPlacement> placement)
{
    pendingPlacement_ = placement;
    updateShortcutSuppression();
}

// Letters must type instead of choosing tools while a text is open or a placement waits for its
// first character. Listeners are told just when the answer changes, so going from a placement to
// its text, where the state is set before the placement is cleared, sends nothing.
void TextTool::updateShortcutSuppression()
{
    const bool suppress = isEditing() || pendingPlacement_.has_value();
    if (suppress == suppressToolShortcuts_) return;
    suppressToolShortcuts_ = suppress;
    suppressToolShortcutsChanged();
}

// ---- Caret blink -------------------------------------------------------------------

void TextTool::postCaretBlink()
{
    NotificationCenter& center = services_.notifications ? *services_.notifications : NotificationCenter::shared();
    center.post(textToolCaretBlinkNotification);
}

// Stopping first keeps at most one blink task alive. The caret starts shown, and without a
// scheduler it simply stays so.
void TextTool::startCaretBlink()
{
    stopCaretBlink();
    caretBlinkOn = true;
    if (!services_.scheduler) return;
    const std::weak_ptr<TextTool*> weak = self_;
    // The task holds a weak reference instead of `this`, so a blink that comes after the tool's
    // end does nothing.
    blinkTask_ = services_.scheduler->every(caretBlinkInterval, [weak] {
        const auto strong = weak.lock();
        TextTool* tool = strong ? *strong : nullptr;
        if (!tool) return;
        tool->caretBlinkOn = !tool->caretBlinkOn;
        tool->postCaretBlink();
    });
}

void TextTool::stopCaretBlink()
{
    // A task number of 0 stands for no task, which makes a second stop harmless.
    if (blinkTask_ != 0 && services_.scheduler) services_.scheduler->cancel(blinkTask_);
    blinkTask_ = 0;
}

void TextTool::pauseCaretBlink()
{
    stopCaretBlink();
    caretBlinkOn = true;
    postCaretBlink();
}

void TextTool::resumeCaretBlink()
{
    if (isEditing()) startCaretBlink();
}

// ---- Sessions ------------------------------------------------------------------------

void TextTool::beginEditing(const Uuid& layerId, const ToolContext& context)
{
    // Opens an existing layer's text. The snapshot taken here is what a cancel writes back, and it
    // is also the first batch's starting text when an edit brings none of its own.
    const int index = indexOfLayer(context.artwork, layerId);
    const ArtworkLayer* layer = index >= 0 ? &context.artwork.layers[std::size_t(index)] : nullptr;
    editSessionSnapshot = layer ? layer->text : std::nullopt;
    isBrandNewLayer = false;
    // The history position before any step of this session; a cancel discards the entries after
    // it.
    sessionHistoryMark = context.historyManager ? std::optional(markOf(*context.historyManager)) : std::nullopt;
    sessionHasOtherSteps_ = false;
    // Sets the baseline of recorded steps, so steps made before the session are not taken for
    // someone else's work inside it.
    afterOwnStep(context);
    if (index >= 0 && index != context.activeLayerIndex && context.setActiveLayerIndex)
        context.setActiveLayerIndex(index);
    setState(Editing {layerId});
    // The caret goes behind the last character. pointerDown moves it to the pressed character
    // afterwards, so it has to call this first.
    caretIndex = editSessionSnapshot ? int(editSessionSnapshot->content.size()) : 0;
    selectionAnchor.reset();
    selectionExtent.reset();
    forwardStyle.reset();
    preferredCaretX.reset();
    pendingBatch_.reset();
    beforeEdit_.reset();
    startCaretBlink();
}

// Gives the style a new text would get, which is also what the text row shows. An active text
// layer lends its first run's font, its size and its spacings; otherwise the font chosen last is
// used with the defaults for the rest. The font can stay empty, and the caller then supplies the
// default font.
TextTool::NewTextStyle TextTool::newTextStyle(const Artwork& artwork, int activeLayerIndex) const
{
    NewTextStyle style;
    const ArtworkLayer* active = activeLayerIndex >= 0 && std::size_t(activeLayerIndex) < artwork.layers.size()
        ? &artwork.layers[std::size_t(activeLayerIndex)]
        : nullptr;
    const TextContent* shown = active && active->isText && active->text ? &*active->text : nullptr;
    if (shown) {
        if (!shown->runs.empty()) style.font = shown->runs.front().fontRef;
        style.fontSize = shown->fontSize;
        style.letterSpacing = shown->letterSpacing;
        style.lineSpacing = shown->lineSpacing;
    } else {
        style.font = chosenFont;
    }
    // A font picked for the coming text beats the active layer's font while a placement waits, or
    // when the active layer is no text. With a text layer active and no placement, the layer's own
    // font is shown.
    if (forwardStyle && (pendingPlacement_ || !shown)) style.font = forwardStyle->fontRef;
    return style;
}

// Such a press commits an open text. With no text open it gives up the waiting placement and its
// caret, and the document stays as it is.
void TextTool::pressedOutsideCanvas(const ToolContext& context)
{
    if (isEditing()) {
        commitEditing(context);
        return;
    }
    setPendingPlacement(std::nullopt);
    pendingDragStart.reset();
    stopCaretBlink();
}

// Turns the waiting placement into an empty text layer directly above the active one and opens a
// session on it. It returns nothing when no placement waits. The first typed character calls it,
// so clicking about on the canvas makes no layers.
std::optional<Uuid> TextTool::createLayerFromPlacement(const ToolContext& context)
{
    if (!pendingPlacement_) return std::nullopt;
    const PendingPlacement placement = *pendingPlacement_;
    Artwork art = context.getArtwork();

    ArtworkLayer layer;
    layer.id = Uuid::random();
    layer.name = "Text";
    layer.width = art.width;
    layer.height = art.height;
    layer.isText = true;
    // Made beside a layer of a group, the text belongs to that group.
    const int index = std::clamp(context.activeLayerIndex + 1, 0, int(art.layers.size()));
    layer.parentGroupId = groupForLayerAt(art, index);
    TextContent text;
    // The font, size and spacing the text row shows are the new text's.
    const NewTextStyle style = newTextStyle(art, context.activeLayerIndex);
    text.runs.push_back(TextRun {style.font.value_or(fonts().defaultFontRef()), context.foregroundColor});
    text.fontSize = style.fontSize;
    text.letterSpacing = style.letterSpacing;
    text.lineSpacing = style.lineSpacing;
    text.boxMode = placement.kind == PendingPlacement::Kind::box
        ? BoxMode::box(placement.origin, placement.width, placement.height)
        : BoxMode::point(placement.origin);
    layer.text = text;

    // Taken before the layer's own step is recorded, so that discarding back to this mark drops
    // "Add Text Layer" along with the typing.
    const HistoryManager::HistoryMark mark {context.historyManager ? markOf(*context.historyManager).index : 0};
    // The artwork without the new layer, kept for the case that its step can't be stored.
    const Artwork found = art;
    art.layers.insert(art.layers.begin() + index, layer);
    art.activeLayerIndex = index;
    context.updateArtwork(art);
    if (context.setActiveLayerIndex) context.setActiveLayerIndex(index);
    // The new layer is a step of its own, so undoing the typing and then
    // this step leaves no empty layer behind; a cancel or an empty commit
    // drops it with the session's other steps.
    if (context.historyManager) {
        try {
            const ToolContext kept = stepCallbacks(context);
            context.historyManager->record(
                "Add Text Layer", "textformat", HistoryActionCategory::general, std::nullopt, std::nullopt,
                [kept, id = layer.id] {
                    Artwork a = kept.getArtwork();
                    eraseLayer(a, id);
                    kept.updateArtwork(std::move(a));
                },
                [kept, layer, index] {
                    Artwork a = kept.getArtwork();
                    // Redo inserts the layer just when its id is missing, at the old index or,
                    // with fewer layers now, at the top.
                    if (indexOfLayer(a, layer.id) < 0)
                        a.layers.insert(a.layers.begin() + std::clamp(index, 0, int(a.layers.size())), layer);
                    kept.updateArtwork(std::move(a));
                    if (kept.invalidateTextRaster) kept.invalidateTextRaster(layer.id);
                });
        } catch (...) {
            // A step that cannot be stored (memory ran out) takes the layer
            // back, the active layer with it, before the failure goes on:
            // no text is being edited and the key typed nothing, where the
            // layer would otherwise stay with no step to undo it.
            context.historyManager->takeBackUnrecorded([&] {
                context.updateArtwork(found);
                if (context.setActiveLayerIndex) context.setActiveLayerIndex(context.activeLayerIndex);
            });
            throw;
        }
    }

    // Marks the layer as the session's own work, so a cancel or an empty commit takes the whole
    // layer out instead of putting an earlier text back.
    isBrandNewLayer = true;
    sessionHistoryMark = context.historyManager ? std::optional(mark) : std::nullopt;
    sessionHasOtherSteps_ = false;
    // Counts the step just recorded as seen. Without this the session would take its own "Add Text
    // Layer" for a step of another edit, and a cancel would turn into a commit.
    afterOwnStep(context);
    editSessionSnapshot = text;
    setState(Editing {layer.id});
    caretIndex = 0;
    selectionAnchor.reset();
    selectionExtent.reset();
    // The first characters take the font chosen before; the empty text's
    // own default would not.
    if (forwardStyle) forwardStyle = TextRun {forwardStyle->fontRef, context.foregroundColor};
    preferredCaretX.reset();
    pendingBatch_.reset();
    beforeEdit_.reset();
    setPendingPlacement(std::nullopt);
    startCaretBlink();
    return layer.id;
}

// Reports an edit that has already been written to the artwork. Typing "cat " quickly opens a
// batch at "c", extends it with "a" and "t", and the space extends it once more and then flushes
// it, so a single undo removes all four characters.
void TextTool::noteEdit(
    TextEditBatch::Kind kind, const std::optional<std::string>& character, const ToolContext& context)
{
    const auto id = editingLayerId();
    // Moving out of an optional leaves it holding a moved-from value, hence the reset. The
    // remembered state serves this one edit and must not reach the next.
    const std::optional<EditFound> found = std::move(beforeEdit_);
    beforeEdit_.reset();
    if (!id) return;
    Artwork art = context.getArtwork();
    ArtworkLayer* layer = findLayer(art, *id);
    if (!layer || !layer->text) return;
    const TextContent& current = *layer->text;
    const double t = now();
    // The text just before this edit: what the edit found, else the
    // pending batch's end, else the session's start.
    const TextContent before = found ? found->text
        : pendingBatch_              ? pendingBatch_->after
                                     : editSessionSnapshot.value_or(current);
    // A copy of the batch and the number of recorded steps, so that the handler below can tell
    // whether a step was stored and what was still pending before this edit.
    const std::optional<TextEditBatch> batchFound = pendingBatch_;
    const std::int64_t recorded = context.historyManager ? context.historyManager->actionsRecordedTotal() : 0;
    try {
        // The time is measured from the batch's last edit, not from its first, so steady typing
        // goes on extending it. A different kind of edit, another layer or a longer pause starts a
        // new one.
        if (pendingBatch_ && pendingBatch_->kind == kind && pendingBatch_->layerId == *id
            && t - pendingBatch_->lastEditTime <= batchInterval) {
            pendingBatch_->after = current;
            pendingBatch_->lastEditTime = t;
        } else {
            // The old batch is recorded before the new one opens, so the steps lie in the history
            // in the order of the edits. `before` was worked out above because this call empties
            // pendingBatch_.
            flushPendingBatch(context);
            TextEditBatch batch;
            batch.layerId = *id;
            batch.kind = kind;
            batch.before = before;
            batch.after = current;
            batch.lastEditTime = t;
            if (context.historyManager) batch.batchStartMark = markOf(*context.historyManager);
            pendingBatch_ = std::move(batch);
        }
        // A paste is a batch of its own, as a space or a mark ends one.
        if (kind == TextEditBatch::Kind::paste
            || (character && (textchars::isWhitespace(*character) || textchars::isPunctuation(*character))))
            flushPendingBatch(context);
    } catch (...) {
        // A step of the typing that finds no memory takes the edit back
        // whole before the failure goes on (the canvas refuses the key with
        // its warning): the text, the caret and the typing still to be
        // recorded are as the edit found them, and the next key types on.
        // Without this the typing went with no step. A batch recorded
        // before the failure stays recorded.
        const bool nothingRecorded
            = !context.historyManager || context.historyManager->actionsRecordedTotal() == recorded;
        // `layer` points into `art`, so this turns that copy into the artwork as it was before the
        // edit, which takeBackEdit then writes.
        layer->text = before;
        takeBackEdit(context, *id, art, nothingRecorded ? batchFound : std::nullopt);
        if (found) {
            caretIndex = found->caret;
            selectionAnchor = found->anchor;
            selectionExtent = found->extent;
            forwardStyle = found->forwardStyle;
        }
        throw;
    }
}

// Records the pending edits as one step, or does nothing when there are none. It runs before
// anything that ends a run of typing, such as a caret move, a paste, a style change or an undo, so
// later typing can't join the earlier step.
void TextTool::flushPendingBatch(const ToolContext& context)
{
    if (!pendingBatch_) return;
    // Pending until its step is stored: a step that finds no memory leaves
    // the typing for a later one to record.
    const TextEditBatch batch = *pendingBatch_;
    beforeOwnStep(context);
    recordTextStep(context, batch.kind, batch.layerId, batch.before, batch.after);
    pendingBatch_.reset();
    afterOwnStep(context);
    if (context.invalidateTextRaster) context.invalidateTextRaster(batch.layerId);
}

// Puts back the artwork and the pending batch together. They have to agree: the batch's end text
// is the text the artwork holds, and the next step would otherwise record a change that isn't in
// the document.
void TextTool::takeBackEdit(
    const ToolContext& context, const Uuid& layerId, const Artwork& found, const std::optional<TextEditBatch>& batch)
{
    context.updateArtwork(found);
    pendingBatch_ = batch;
    if (context.invalidateTextRaster) context.invalidateTextRaster(layerId);
}

// Compares the history's running total with the total seen after the tool's last step. After its
// own step the tool has seen 13; a total of 14 at the next call means another edit recorded one in
// between, and the flag then stays set for the session. The call must come before the tool
// records, as its own step would raise the total too.
void TextTool::beforeOwnStep(const ToolContext& context)
{
    if (context.historyManager && context.historyManager->actionsRecordedTotal() != sessionRecordsSeen_)
        sessionHasOtherSteps_ = true;
}

// The partner of beforeOwnStep, called once the tool's step is stored, so that the new total
// becomes the baseline.
void TextTool::afterOwnStep(const ToolContext& context)
{
    if (context.historyManager) sessionRecordsSeen_ = context.historyManager->actionsRecordedTotal();
}

// Checks once more before answering, because another edit may have recorded a step after the
// tool's last one.
bool TextTool::onlyOwnStepsSinceMark(const ToolContext& context)
{
    beforeOwnStep(context);
    return !sessionHasOtherSteps_;
}

// Takes the layer out whatever its text holds; the callers have decided that it should go, and a
// cancel drops a new layer with its typing. No step is recorded here. eraseLayer refuses to take
// the only layer, and the active layer is then left as it is.
void TextTool::removeLayerIfEmpty(const ToolContext& context, const Uuid& layerId)
{
    Artwork art = context.getArtwork();
    const bool erased = eraseLayer(art, layerId);
    const std::optional<int> active = art.activeLayerIndex;
    context.updateArtwork(std::move(art));
    if (erased && active && context.setActiveLayerIndex) context.setActiveLayerIndex(*active);
}

// Forgets the session without touching the document or the history, so whatever is to be kept must
// be recorded before. The caret and the selection keep their values, and the next session sets
// them anew.
void TextTool::endSession()
{
    forwardStyle.reset();
    setState(Idle {});
    stopCaretBlink();
    editSessionSnapshot.reset();
    isBrandNewLayer = false;
    sessionHistoryMark.reset();
    pendingBatch_.reset();
    beforeEdit_.reset();
    setPendingPlacement(std::nullopt);
}

void TextTool::commitEditing(const ToolContext& context)
{
    const auto id = editingLayerId();
    if (!id) return;
    // All or nothing: a commit whose step finds no memory leaves the text as
    // typed and still being edited, its typing still to be recorded, so the
    // switch that asked for it is refused with the document as it was, and a
    // later commit records the typing. Without this the layer kept the
    // commit's name and text with no step to undo them.
    const Artwork found = context.getArtwork();
    const std::optional<TextEditBatch> batch = pendingBatch_;
    const std::int64_t recorded = context.historyManager ? context.historyManager->actionsRecordedTotal() : 0;
    try {
        commitEditingOf(*id, context);
    } catch (...) {
        // An unchanged total means that no step was stored, so the artwork and the batch can go
        // back together. If a step was stored, or the session has already ended, going back would
        // leave a history that doesn't match the document.
        const bool nothingRecorded
            = !context.historyManager || context.historyManager->actionsRecordedTotal() == recorded;
        if (nothingRecorded && editingLayerId() == id) takeBackEdit(context, *id, found, batch);
        throw;
    }
}

// Ends the session in one of three ways. An existing layer left empty goes out as one undoable
// step, a text with characters is tidied, named and recorded, and a new layer left empty
// disappears, together with its steps where that is possible.
void TextTool::commitEditingOf(const Uuid& editedId, const ToolContext& context)
{
    const std::optional<Uuid> id = editedId;
    if (!isBrandNewLayer) {
        const Artwork now = context.getArtwork();
        if (const auto index = emptiedLayerIndex(now, *id)) {
            // The pending batch ends with the text empty: it and the
            // removal are one step, whose undo gives the text back.
            const std::optional<TextEditBatch> last = std::move(pendingBatch_);
            // The moved-from optional still counts as filled, so it is reset before the removal is
            // recorded.
            pendingBatch_.reset();
            ArtworkLayer removed = now.layers[std::size_t(*index)];
            // The stored layer gets the text from before the last batch. If "Hi" was deleted with
            // two quick backspaces, one undo brings back the layer with "Hi". With no batch
            // pending the layer comes back empty, and the earlier steps return its text.
            if (last) removed.text = last->before;
            removeLayerInOneStep(context, std::move(removed), *index, last ? actionName(last->kind) : "Delete Layer",
                last ? "textformat" : "trash");
            endSession();
            return;
        }
    }
    Artwork art = context.getArtwork();
    ArtworkLayer* layer = findLayer(art, *id);
    if (layer && layer->text && !layer->text->content.empty()) {
        // Named and tidied before the typing's step is recorded, so the
        // step holds the layer as the commit leaves it, and its undo the
        // name before.
        layer->text->normalizeRuns();
        // Read before the layer is named, so undoing the typing gives back the name as well.
        const std::string nameBefore = layer->name;
        nameAfterFirstLine(*layer);
        // Tidying may have renumbered the runs, so the batch takes the tidied text as its end;
        // redo then restores exactly what the commit wrote.
        if (pendingBatch_ && pendingBatch_->layerId == *id) pendingBatch_->after = *layer->text;
        // Written before the step is recorded, because recordTextStep looks up the new name in the
        // artwork.
        context.updateArtwork(std::move(art));
        if (context.invalidateTextRaster) context.invalidateTextRaster(*id);
        if (pendingBatch_) {
            // Recorded here and not by flushPendingBatch, which has no way to pass on the earlier
            // name. The batch leaves pendingBatch_ first; should the recording fail, commitEditing
            // puts its own copy back.
            const TextEditBatch batch = std::move(*pendingBatch_);
            pendingBatch_.reset();
            beforeOwnStep(context);
            recordTextStep(context, batch.kind, batch.layerId, batch.before, batch.after,
                batch.layerId == *id ? std::optional(nameBefore) : std::nullopt);
            afterOwnStep(context);
            if (context.invalidateTextRaster) context.invalidateTextRaster(batch.layerId);
        }
    } else {
        flushPendingBatch(context);
        // An existing layer comes here just when it is missing or the only one in the document,
        // and the removal then changes nothing. A new layer can go without a trace as long as no
        // other edit recorded a step during the session.
        if (!isBrandNewLayer || onlyOwnStepsSinceMark(context)) {
            removeLayerIfEmpty(context, *id);
            if (isBrandNewLayer && sessionHistoryMark && context.historyManager)
                context.historyManager->discardEntries(sessionHistoryMark->index);
        } else if (const auto index = emptiedLayerIndex(context.getArtwork(), *id)) {
            // Other steps followed the new layer's: they stay, and the
            // empty layer goes as a step of its own.
            removeLayerInOneStep(context, context.getArtwork().layers[std::size_t(*index)], *index, "Delete Layer",
                "trash");
        }
    }
    endSession();
}

// Gives the document back as the session found it and drops the session's steps. With no text open
// it clears the waiting placement and any drag instead.
void TextTool::cancelEditing(const ToolContext& context)
{
    const auto id = editingLayerId();
    if (!id) {
        setPendingPlacement(std::nullopt);
        setState(Idle {});
        stopCaretBlink();
        pendingDragStart.reset();
        return;
    }
    // Steps of other edits made while the text was open lie among the
    // session's: dropped, they would leave their changes in the document
    // with no step. The typing stays, as steps undo takes back.
    if (!onlyOwnStepsSinceMark(context)) return commitEditing(context);
    if (isBrandNewLayer) {
        removeLayerIfEmpty(context, *id);
    } else if (editSessionSnapshot) {
        Artwork art = context.getArtwork();
        ArtworkLayer* layer = findLayer(art, *id);
        if (layer && layer->text) {
            // The snapshot holds the whole text content, the frame's origin and the styles
            // included, so moves and style changes made in the session are taken back too.
            TextContent restored = *editSessionSnapshot;
            restored.normalizeRuns();
            layer->text = std::move(restored);
            context.updateArtwork(std::move(art));
            if (context.invalidateTextRaster) context.invalidateTextRaster(*id);
        }
    }
    pendingBatch_.reset();
    // The entries are discarded, not undone: the document already has its earlier state, and
    // running their undo functions would change it a second time.
    if (sessionHistoryMark && context.historyManager) context.historyManager->discardEntries(sessionHistoryMark->index);
    endSession();
}

void TextTool::deactivate(ToolContext context)
{
    if (std::holds_alternative<Idle>(state_)) return;
    if (isEditing()) {
        commitEditing(context);
    } else {
        setState(Idle {});
        setPendingPlacement(std::nullopt);
        pendingDragStart.reset();
    }
    stopCaretBlink();
}

// Returns each part of the tool's working state to its start without writing the artwork or
// recording anything. To keep typing that is still pending, commit before calling this. The font
// chosen last is not cleared.
void TextTool::resetState()
{
    setState(Idle {});
    caretIndex = 0;
    selectionAnchor.reset();
    selectionExtent.reset();
    forwardStyle.reset();
    editSessionSnapshot.reset();
    isBrandNewLayer = false;
    sessionHistoryMark.reset();
    setPendingPlacement(std::nullopt);
    pendingDragStart.reset();
    preferredCaretX.reset();
    pendingBatch_.reset();
    beforeEdit_.reset();
    stopCaretBlink();
    caretBlinkOn = true;
    mouseSelectAnchor.reset();
    lastClickTime = 0;
    lastClickCharIndex = 0;
    clickCount = 0;
    lastReturnTime.reset();
}

// ---- Writing text --------------------------------------------------------------------

void TextTool::writeText(const Uuid& layerId, TextContent text, const ToolContext& context) const
{
    // Replaces just this layer's text in a fresh copy of the artwork. It records no step, so an
    // editing caller follows it with noteEdit. A layer that is gone or has no text is left alone.
    Artwork art = context.getArtwork();
    ArtworkLayer* layer = findLayer(art, layerId);
    if (!layer || !layer->text) return;
    layer->text = std::move(text);
    context.updateArtwork(std::move(art));
    if (context.invalidateTextRaster) context.invalidateTextRaster(layerId);
}

// Fills the caller's `artwork` and returns a pointer into it, so the text is valid as long as that
// object lives unchanged. Later writes go to other copies and don't show through the pointer. Null
// means that no text is open, or that its layer is gone.
const TextContent* TextTool::editedText(const ToolContext& context, Artwork& artwork) const
{
    const auto id = editingLayerId();
    if (!id) return nullptr;
    artwork = context.getArtwork();
    const ArtworkLayer* layer = findLayer(artwork, *id);
    return layer && layer->text ? &*layer->text : nullptr;
}

// Erases the selected characters and puts the caret where they began: in "abcdef" with anchor 4
// and extent 1, "bcd" goes, "aef" stays and the caret is at 1. The selection is cleared even when
// nothing was removed.
bool TextTool::deleteSelection(const Uuid& layerId, const ToolContext& context)
{
    Artwork art = context.getArtwork();
    const ArtworkLayer* layer = findLayer(art, layerId);
    bool removed = false;
    if (layer && layer->text) {
        TextContent text = *layer->text;
        // The extra comparison matters when the text has become shorter than the selection: a
        // range such as 9 to 5 would be invalid for erase.
        if (const auto range = selectionRange(int(text.content.size())); range && range->first < range->second) {
            text.content.erase(text.content.begin() + range->first, text.content.begin() + range->second);
            caretIndex = range->first;
            text.normalizeRuns();
            writeText(layerId, std::move(text), context);
            removed = true;
        }
    }
    selectionAnchor.reset();
    selectionExtent.reset();
    return removed;
}

bool TextTool::replaceSelection(const ToolContext& context)
{
    const auto id = editingLayerId();
    if (!id || !selectionAnchor || !selectionExtent || *selectionAnchor == *selectionExtent) return false;
    return deleteSelection(*id, context);
}

// ---- Insertion -------------------------------------------------------------------------

TextRun TextTool::insertionStyle(const Uuid& layerId, const ToolContext& context) const
{
    // A style picked at the caret comes first. After it come the style of the character before the
    // caret, the first run of an empty text, and the style of the first character.
    if (forwardStyle) return *forwardStyle;
    const TextRun fallback {fonts().defaultFontRef(), context.foregroundColor};
    const Artwork art = context.getArtwork();
    const ArtworkLayer* layer = findLayer(art, layerId);
    if (!layer || !layer->text) return fallback;
    const TextContent& text = *layer->text;
    const int n = int(text.content.size());
    const auto runOf = [&](int i) -> std::optional<TextRun> {
        const int r = text.content[std::size_t(i)].runId;
        if (r >= 0 && std::size_t(r) < text.runs.size()) return text.runs[std::size_t(r)];
        return std::nullopt;
    };
    // The caret lies between characters, so a caret at 3 continues the style of the character at
    // index 2.
    if (caretIndex >= 1 && caretIndex <= n)
        if (auto run = runOf(caretIndex - 1)) return *run;
    // An empty text that still has its style (a new one) types in it.
    if (n == 0) return text.runs.empty() ? fallback : text.runs.front();
    // Reached with the caret at the very start, where the text takes the style of its first
    // character, and also when the character before the caret names no valid run.
    return runOf(0).value_or(fallback);
}

// Call this before the selection is erased. noteEdit uses what is kept here as the start of a new
// batch, and to put the text, caret and selection back when recording fails.
void TextTool::rememberTextBeforeEdit(const ToolContext& context)
{
    Artwork art;
    if (const TextContent* text = editedText(context, art))
        beforeEdit_ = EditFound {*text, caretIndex, selectionAnchor, selectionExtent, forwardStyle};
}

// Types one character at the caret, over the selection if there is one. With a placement waiting
// it first makes the layer, which is why the id is looked up after that.
void TextTool::insertCharacter(const std::string& character, const ToolContext& context)
{
    if (std::holds_alternative<Idle>(state_) && pendingPlacement_) createLayerFromPlacement(context);
    const auto id = editingLayerId();
    if (!id) return;
    {
        // A full text takes no more; a selection typed over still makes room.
        Artwork art;
        const TextContent* current = editedText(context, art);
        if (current && current->content.size() >= fileLimits::maxTextCharacters
            && !selectionRange(int(current->content.size()))) {
            context.warn(textFullWarning);
            return;
        }
    }
    rememberTextBeforeEdit(context);
    // Erased before the style is looked up, because that depends on the caret: the new character
    // then takes the style of what stands before the gap, not of the erased text.
    replaceSelection(context);
    const TextRun style = insertionStyle(*id, context);
    Artwork art;
    if (const TextContent* current = editedText(context, art)) {
        TextContent text = *current;
        const int runId = text.runIndex(style);
        // The caret may lie past the end if the text was shortened by something else since; it is
        // then brought to the end.
        const int at = std::clamp(caretIndex, 0, int(text.content.size()));
        text.content.insert(text.content.begin() + at, AttributedChar {character, runId});
        caretIndex = at + 1;
        text.normalizeRuns();
        writeText(*id, std::move(text), context);
    }
    // The picked style is used up. The next character still gets it, because insertionStyle now
    // finds it on the character just typed.
    forwardStyle.reset();
    preferredCaretX.reset();
    noteEdit(TextEditBatch::Kind::insertChars, character, context);
}

// Inserts the clipboard's text at the caret as a step of its own, over any selection. The result
// says whether the key was dealt with, so it is true even when there was nothing to paste.
bool TextTool::pasteText(const ToolContext& context)
{
    const auto id = editingLayerId();
    if (!id) return false;
    TextPasteboard& pasteboard = services_.pasteboard ? *services_.pasteboard : TextPasteboard::shared();
    const std::optional<std::string> pasted = pasteboard.readText();
    if (!pasted) {
        context.warn("Text paste only supports plain text.");
        return true;
    }
    // Typing that is still pending becomes its own step first, so undoing the paste leaves that
    // typing in place.
    flushPendingBatch(context);
    rememberTextBeforeEdit(context);
    replaceSelection(context);
    const TextRun style = insertionStyle(*id, context);
    Artwork art;
    if (const TextContent* current = editedText(context, art)) {
        TextContent text = *current;
        const int runId = text.runIndex(style);
        int at = std::clamp(caretIndex, 0, int(text.content.size()));
        std::vector<AttributedChar> inserted;
        for (std::string& g : splitGraphemes(*pasted)) {
            // Counts the text as it stands after the selection was erased. With room for two more
            // characters, pasting "abcde" inserts "ab", warns and stops, and what fitted is kept.
            if (text.content.size() + inserted.size() >= fileLimits::maxTextCharacters) {
                context.warn(textFullWarning);
                break;
            }
            // Carriage returns are dropped; a CR LF pair arrives as one line feed.
            if (g == "\r") continue;
            if (g == "\r\n") g = "\n";
            inserted.push_back(AttributedChar {std::move(g), runId});
        }
        text.content.insert(text.content.begin() + at, inserted.begin(), inserted.end());
        caretIndex = at + int(inserted.size());
        text.normalizeRuns();
        writeText(*id, std::move(text), context);
    }
    forwardStyle.reset();
    preferredCaretX.reset();
    noteEdit(TextEditBatch::Kind::paste, std::nullopt, context);
    return true;
}

// Pending typing is recorded first, so that the undo takes back that typing and not an older step.
// The history's own functions write the artwork; here just the caret and the typing style are
// brought into line.
bool TextTool::undoRedoWhileEditing(bool redo, const ToolContext& context)
{
    flushPendingBatch(context);
    if (context.historyManager) {
        if (redo)
            context.historyManager->redo();
        else
            context.historyManager->undo();
    }
    Artwork art;
    // An undo may have shortened the text: a caret at 8 in a text that now has 5 characters goes
    // to 5.
    if (const TextContent* text = editedText(context, art))
        caretIndex = std::clamp(caretIndex, 0, int(text->content.size()));
    forwardStyle.reset();
    preferredCaretX.reset();
    return true;
}

// ---- Pointer ----------------------------------------------------------------------------

Rect TextTool::layerFrameRect(const Uuid& layerId, const ToolContext& context) const
{
    // The pointer lookups read context.artwork, unlike the edits, which fetch a fresh artwork. A
    // caller that has just changed the document must renew context.artwork first, as pointerDown
    // does after a commit.
    const ArtworkLayer* layer = findLayer(context.artwork, layerId);
    if (!layer || !layer->text) return {};
    return TextCaretGeometry::textBoxRect(*layer->text, fonts());
}

bool TextTool::isOnGlyphCell(IntPoint pixel, const Uuid& layerId, const ToolContext& context) const
{
    const ArtworkLayer* layer = findLayer(context.artwork, layerId);
    if (!layer || !layer->text) return false;
    return TextCaretGeometry::hitsGlyph(*layer->text, layoutOf(*layer->text), pixel);
}

// Gives the caret position nearest in meaning to the pixel as the layout sees it, and 0 for a
// layer without text.
int TextTool::charIndexAt(IntPoint pixel, const Uuid& layerId, const ToolContext& context) const
{
    const ArtworkLayer* layer = findLayer(context.artwork, layerId);
    if (!layer || !layer->text) return 0;
    return TextCaretGeometry::caretIndexAt(*layer->text, layoutOf(*layer->text), pixel);
}

std::pair<int, int> TextTool::wordRange(int index, const Uuid& layerId, const ToolContext& context) const
{
    const ArtworkLayer* layer = findLayer(context.artwork, layerId);
    if (!layer || !layer->text) return {index, index};
    return TextCaretGeometry::wordRange(*layer->text, index);
}

std::pair<int, int> TextTool::paragraphRange(int index, const Uuid& layerId, const ToolContext& context) const
{
    const ArtworkLayer* layer = findLayer(context.artwork, layerId);
    if (!layer || !layer->text) return {index, index};
    return TextCaretGeometry::lineRange(*layer->text, index);
}

// Searches from the last layer to the first, so the uppermost visible text under the pixel wins.
// The right and lower edges lie outside: a box from x = 10 with width 5 is hit at 10 to 14.
std::optional<Uuid> TextTool::textLayerHit(IntPoint pixel, const ToolContext& context) const
{
    for (auto it = context.artwork.layers.rbegin(); it != context.artwork.layers.rend(); ++it) {
        if (!it->isText || !it->isVisible || !it->text) continue;
        const Rect r = TextCaretGeometry::textBoxRect(*it->text, fonts());
        if (pixel.x >= r.minX() && pixel.x < r.maxX() && pixel.y >= r.minY() && pixel.y < r.maxY()) return it->id;
    }
    return std::nullopt;
}

// Decides what a press means, in a fixed order: the commit and cancel buttons, layers that can't
// take text, a press in or beside the open text, and at last opening another text or placing a new
// one.
void TextTool::pointerDown(ToolContext context, double x, double y)
{
    // The buttons are tested with the unconverted coordinates and before the layer checks, so an
    // open text can be committed or cancelled even when its layer has been locked meanwhile.
    if (isEditing()) {
        if (contains(commitButtonScreenRect, x, y)) {
            commitEditing(context);
            return;
        }
        if (contains(cancelButtonScreenRect, x, y)) {
            cancelEditing(context);
            return;
        }
    }
    // The range check has to come before the lock check and the indexing below. A missing active
    // layer is answered with the same warning as a locked one.
    const int active = context.activeLayerIndex;
    if (active < 0 || std::size_t(active) >= context.artwork.layers.size()
        || context.artwork.isLayerEffectivelyLocked(active)) {
        context.warn("Layer is locked.");
        return;
    }
    const ArtworkLayer& activeLayer = context.artwork.layers[std::size_t(active)];
    if (activeLayer.isTilemap) {
        context.warn("Text isn't supported on tilemap layers.");
        return;
    }
    if (activeLayer.isGroup) {
        context.warn("Can't create text on a group layer.");
        return;
    }
    if (activeLayer.isReference) {
        context.warn("Reference layers are read-only.");
        return;
    }
    const IntPoint p = toIntPoint(context.pixelPoint(x, y));

    if (const auto id = editingLayerId()) {
        const Rect frame = layerFrameRect(*id, context);
        // A press outside the frame ends this text and is then handled again as a first press, so
        // a single click moves from one text to another.
        if (!(p.x >= frame.minX() && p.x < frame.maxX() && p.y >= frame.minY() && p.y < frame.maxY())) {
            commitEditing(context);
            // The state must be idle before the press is repeated. The repeated call then skips
            // this branch, so it happens just once.
            setState(Idle {});
            // The press again, now idle: it may open another text or place a new one.
            context.artwork = context.getArtwork();
            // The commit may have taken out an empty layer, which shifts the indices of the layers
            // above it and can change the active one.
            if (context.artwork.activeLayerIndex) context.activeLayerIndex = *context.artwork.activeLayerIndex;
            pointerDown(std::move(context), x, y);
            return;
        }
        const bool onGlyph = isOnGlyphCell(p, *id, context);
        // The click is about to move the caret, and typing at the new place must not join the step
        // of the typing before it.
        flushPendingBatch(context);
        if (onGlyph) {
            const int i = charIndexAt(p, *id, context);
            const double t = now();
            // A click counts as a repeat when it follows the previous one soon enough and lands at
            // most one character away, so a slight slip still makes a double click. Otherwise the
            // count starts again at 1, the selection goes and this place becomes the anchor for a
            // drag.
            if (t - lastClickTime >= multiClickInterval || std::abs(i - lastClickCharIndex) > 1 || clickCount < 1) {
                clickCount = 1;
                lastClickTime = t;
                lastClickCharIndex = i;
                caretIndex = i;
                selectionAnchor.reset();
                selectionExtent.reset();
                mouseSelectAnchor = i;
            } else {
                // The second click selects the word and the third the paragraph; further quick
                // clicks stay at 3 and select the paragraph again. The time is compared with the
                // last click, not with the first.
                clickCount = std::min(clickCount + 1, 3);
                lastClickTime = t;
                lastClickCharIndex = i;
                const auto range = clickCount == 2 ? wordRange(i, *id, context) : paragraphRange(i, *id, context);
                caretIndex = range.second;
                selectionAnchor = range.first;
                selectionExtent = range.second;
                mouseSelectAnchor = range.first;
            }
            forwardStyle.reset();
            preferredCaretX.reset();
        } else {
            const ArtworkLayer* layer = findLayer(context.artwork, *id);
            // A press inside the frame but beside the characters takes hold of the frame. Where it
            // stood is kept as the base for the drag and for the undo step.
            const IntPoint origin = layer && layer->text ? layer->text->boxMode.origin : IntPoint {};
            setState(MovingBox {*id, p, origin});
        }
        return;
    }
    if (std::holds_alternative<Idle>(state_)) {
        if (const auto hit = textLayerHit(p, context)) {
            // Opening the text puts the caret at its end, so the pressed position is set
            // afterwards. An anchor equal to the extent selects nothing, but Shift with an arrow
            // key extends from it.
            beginEditing(*hit, context);
            const int i = charIndexAt(p, *hit, context);
            caretIndex = i;
            selectionAnchor = i;
            selectionExtent = i;
            forwardStyle.reset();
            preferredCaretX.reset();
        } else {
            // An empty place gets a point placement at once, which a long enough drag replaces by
            // a box. The layer itself is made when something is typed.
            setPendingPlacement(PendingPlacement::point(p));
            pendingDragStart = p;
        }
    }
}

void TextTool::pointerDragged(ToolContext context, double x, double y)
{
    const IntPoint p = toIntPoint(context.pixelPoint(x, y));
    if (const auto id = editingLayerId()) {
        // Set by a press on a character of an open text and cleared on release, so other movement
        // selects nothing.
        if (!mouseSelectAnchor) return;
        const int i = charIndexAt(p, *id, context);
        caretIndex = i;
        // Back at its starting place the drag has nothing selected, so the selection is cleared,
        // not kept as an empty range.
        if (i == *mouseSelectAnchor) {
            selectionAnchor.reset();
            selectionExtent.reset();
        } else {
            selectionAnchor = *mouseSelectAnchor;
            selectionExtent = i;
        }
        return;
    }
    // The artwork is written at each movement but no step is recorded until the release. With the
    // press at (10, 10) and the old origin at (4, 6), a pointer at (13, 8) puts the origin at (7,
    // 4).
    if (const auto* move = std::get_if<MovingBox>(&state_)) {
        Artwork art = context.getArtwork();
        ArtworkLayer* layer = findLayer(art, move->layerId);
        if (!layer || !layer->text) return;
        // Relative to the press, so repeated drags never add up errors.
        layer->text->boxMode.origin
            = {move->origOrigin.x + (p.x - move->startMouse.x), move->origOrigin.y + (p.y - move->startMouse.y)};
        layer->text->normalizeRuns();
        const Uuid id = move->layerId;
        context.updateArtwork(std::move(art));
        if (context.invalidateTextRaster) context.invalidateTextRaster(id);
        return;
    }
    if (std::holds_alternative<Idle>(state_) && pendingDragStart) {
        const IntPoint s = *pendingDragStart;
        // Movement in one direction is enough to begin a box here. The placement is cleared for
        // the time of the drag, and the release sets a new one.
        if (std::abs(p.x - s.x) >= newBoxDragThreshold || std::abs(p.y - s.y) >= newBoxDragThreshold) {
            setState(DraggingNewBox {s});
            setPendingPlacement(std::nullopt);
        }
    }
}

void TextTool::pointerUp(ToolContext context, double x, double y)
{
    const IntPoint p = toIntPoint(context.pixelPoint(x, y));
    // `drag` points into state_, so the start is copied out before the state is replaced.
    if (const auto* drag = std::get_if<DraggingNewBox>(&state_)) {
        const IntPoint s = drag->start;
        const int dx = std::abs(p.x - s.x), dy = std::abs(p.y - s.y);
        // A box needs enough size in both directions; a long but flat drag ends as a point at the
        // press. Otherwise the smaller coordinates become the origin, so a drag from (20, 20) up
        // to (5, 8), when both sides are long enough, gives a 15 by 12 box at (5, 8).
        if (dx < newBoxDragThreshold || dy < newBoxDragThreshold)
            setPendingPlacement(PendingPlacement::point(s));
        else
            setPendingPlacement(PendingPlacement::box({std::min(s.x, p.x), std::min(s.y, p.y)}, dx, dy));
        pendingDragStart.reset();
        setState(Idle {});
        startCaretBlink();
        return;
    }
    if (isEditing()) {
        // The selection itself stays; just the drag that made it ends.
        mouseSelectAnchor.reset();
        return;
    }
    std::optional<Uuid> back;
    if (const auto* m = std::get_if<MovingBox>(&state_)) {
        back = m->layerId;
        // The check for other steps comes before the move is recorded and the new baseline after
        // it, as with any step of the tool. The order keeps the move from being counted as foreign
        // to the session.
        beforeOwnStep(context);
        recordFrameMove(context, *m);
        afterOwnStep(context);
    }
    if (const auto* r = std::get_if<ResizingBox>(&state_)) back = r->layerId;
    if (const auto* r = std::get_if<Rotating>(&state_)) back = r->layerId;
    if (back) {
        // Moving, resizing and rotating are episodes within a session, so the text is open again
        // afterwards with its snapshot, its history mark and its caret as they were.
        setState(Editing {*back});
        return;
    }
    // A click without a real drag. The point is set once more at the press, and from now on its
    // caret blinks to show where typing will start.
    if (pendingDragStart && pendingPlacement_) {
        setPendingPlacement(PendingPlacement::point(*pendingDragStart));
        pendingDragStart.reset();
        startCaretBlink();
    }
}

// ---- Keys ---------------------------------------------------------------------------------

bool TextTool::handleKeyDown(std::uint16_t keyCode, ModifierFlags modifiers, ToolContext context)
{
    return keyDown(keyCode, modifiers, context);
}

// Escape is taken in each state. Other keys are looked at just while a text is open or a placement
// waits; false tells the caller that the key was not used.
bool TextTool::keyDown(std::uint16_t code, ModifierFlags modifiers, const ToolContext& context)
{
    if (code == keyCode::escape) {
        cancelEditing(context);
        return true;
    }
    if (isEditing() || (std::holds_alternative<Idle>(state_) && pendingPlacement_))
        return handleEditingKey(code, modifiers, context);
    return false;
}

// The key's text without modifiers must be typable before the shifted one is considered. Shift
// with "a" types "A", while Option alone types the plain character and not its variant. Nothing
// comes back for keys that carry no text.
std::optional<std::string> TextTool::typedCharacter(ModifierFlags modifiers, const ToolContext& context)
{
    if (!context.keyText) return std::nullopt;
    const std::string plain = firstCharacter(context.keyText->charactersIgnoringModifiers);
    if (plain.empty() || !textchars::isTypable(plain)) return std::nullopt;
    if (modifiers.hasShift()) {
        const std::string shifted = firstCharacter(context.keyText->characters);
        if (!shifted.empty() && textchars::isTypable(shifted)) return shifted;
    }
    return plain;
}

bool TextTool::handleEditingKey(std::uint16_t code, ModifierFlags modifiers, const ToolContext& context)
{
    const bool shift = modifiers.hasShift();
    // Keys with Command are settled completely in this block, so an unknown combination returns
    // false and doesn't type its letter.
    if (modifiers.hasCommand()) {
        switch (code) {
        case keyCode::a:
            return selectAll(context);
        case keyCode::z:
            return undoRedoWhileEditing(shift, context);
        case keyCode::x:
            cutSelection(context);
            return true;
        case keyCode::c:
            return copySelection(context);
        case keyCode::v:
            return pasteText(context);
        case keyCode::returnKey:
        case keyCode::keypadEnter:
            commitEditing(context);
            return true;
        default:
            return false;
        }
    }
    const bool option = modifiers.hasOption();
    // The keys with a fixed meaning come before the typed text, since some of them may carry a
    // character of their own.
    switch (code) {
    case keyCode::deleteBackward:
        return deleteBackward(context);
    case keyCode::deleteForward:
        return deleteForward(context);
    case keyCode::leftArrow:
        return moveCaret(CaretMove::left, shift, option, context);
    case keyCode::rightArrow:
        return moveCaret(CaretMove::right, shift, option, context);
    case keyCode::downArrow:
        return moveCaret(CaretMove::down, shift, option, context);
    case keyCode::upArrow:
        return moveCaret(CaretMove::up, shift, option, context);
    case keyCode::home:
        return moveCaret(CaretMove::lineStart, shift, option, context);
    case keyCode::end:
        return moveCaret(CaretMove::lineEnd, shift, option, context);
    case keyCode::returnKey:
    case keyCode::keypadEnter:
        return handleReturn(context);
    case keyCode::tab:
        insertCharacter("\t", context);
        return true;
    default:
        break;
    }
    if (const auto character = typedCharacter(modifiers, context)) {
        insertCharacter(*character, context);
        return true;
    }
    return false;
}

// Works out the new position in `next`, limits it to the text and then updates the selection from
// the old position. With the caret at 4 and no selection, Shift and right gives anchor 4 and
// extent 5; once more gives 4 and 6.
bool TextTool::moveCaret(CaretMove direction, bool shift, bool option, const ToolContext& context)
{
    Artwork art;
    const TextContent* found = editedText(context, art);
    if (!found) return false;
    const TextContent text = *found;
    flushPendingBatch(context);
    const TextLayout layout = layoutOf(text);
    const int c = caretIndex, n = int(text.content.size());
    int next = c;
    switch (direction) {
    case CaretMove::left:
        next = option ? TextCaretGeometry::previousWordBoundary(c, text) : std::max(c - 1, 0);
        break;
    case CaretMove::right:
        next = option ? TextCaretGeometry::nextWordBoundary(c, text) : std::min(c + 1, n);
        break;
    case CaretMove::up:
    case CaretMove::down: {
        // The column is remembered at the first vertical move and used for those that follow, so
        // passing through a short line doesn't pull the caret to the left for good.
        const int x = preferredCaretX.value_or(TextCaretGeometry::caretX(c, layout.lines));
        preferredCaretX = x;
        next = TextCaretGeometry::caretIndexForVerticalMove(direction == CaretMove::up ? -1 : 1, layout.lines, c, x);
        break;
    }
    case CaretMove::lineStart:
    case CaretMove::lineEnd: {
        const auto [line, column] = TextCaretGeometry::lineAndColumn(c, layout.lines);
        (void)column;
        // These are the characters of the line as laid out, so in a wrapped paragraph Home and End
        // stop at the visible line. A line without characters leaves the caret where it is.
        const auto& chars = layout.lines[std::size_t(line)].chars;
        if (!chars.empty())
            next = direction == CaretMove::lineStart ? chars.front().charIndex : chars.back().charIndex + 1;
        break;
    }
    }
    next = std::clamp(next, 0, n);
    if (shift) {
        selectionAnchor = selectionAnchor.value_or(c);
        selectionExtent = next;
    } else {
        // Without Shift the selection is dropped, and the caret moves on from its own place, not
        // from the selection's edge.
        selectionAnchor.reset();
        selectionExtent.reset();
    }
    caretIndex = next;
    forwardStyle.reset();
    // A horizontal move makes a new column, so the remembered one goes; the next vertical move
    // takes it from the caret.
    if (direction != CaretMove::up && direction != CaretMove::down) preferredCaretX.reset();
    return true;
}

// Removes the selection if there is one, else one character. In "abc" with the caret at 2,
// backward removes "b" and moves the caret to 1, while forward removes "c" and leaves it at 2.
bool TextTool::deleteCharacter(bool backward, const ToolContext& context)
{
    const auto id = editingLayerId();
    if (!id) return false;
    rememberTextBeforeEdit(context);
    Artwork art;
    if (selectionAnchor && selectionExtent && *selectionAnchor != *selectionExtent) {
        deleteSelection(*id, context);
    } else if (const TextContent* current = editedText(context, art)) {
        // Backward removes the character before the caret, forward the one at it.
        const int at = backward ? std::min(caretIndex, int(current->content.size())) - 1 : caretIndex;
        // Backspace at the start gives -1, and forward at the end gives the size itself; both
        // leave the text as it is.
        if (at >= 0 && at < int(current->content.size())) {
            TextContent text = *current;
            text.content.erase(text.content.begin() + at);
            if (backward) caretIndex = at;
            text.normalizeRuns();
            writeText(*id, std::move(text), context);
        }
    }
    forwardStyle.reset();
    preferredCaretX.reset();
    noteEdit(TextEditBatch::Kind::deleteChars, std::nullopt, context);
    return true;
}

bool TextTool::deleteBackward(const ToolContext& context)
{
    return deleteCharacter(true, context);
}

bool TextTool::deleteForward(const ToolContext& context)
{
    return deleteCharacter(false, context);
}

// The first Return types a line feed, and a second one soon after commits. "Hi" becomes "Hi" with
// a line feed, the second Return removes that line feed again, and "Hi" is what gets committed.
bool TextTool::handleReturn(const ToolContext& context)
{
    const double t = now();
    const bool secondOfPair = lastReturnTime && t - *lastReturnTime < doubleReturnThreshold;
    lastReturnTime = t;
    if (secondOfPair && isEditing()) {
        deleteBackward(context);
        commitEditing(context);
        // Forgotten, so that a third quick Return doesn't count as the second of a new pair.
        lastReturnTime.reset();
        return true;
    }
    insertCharacter("\n", context);
    return true;
}

bool TextTool::selectAll(const ToolContext& context)
{
    Artwork art;
    const TextContent* text = editedText(context, art);
    if (!text) return false;
    const int n = int(text->content.size());
    flushPendingBatch(context);
    // In an empty text both ends are 0, which the other methods treat as no selection.
    selectionAnchor = 0;
    selectionExtent = n;
    caretIndex = n;
    return true;
}

// Without a selection the whole text is copied. Neither the document nor the selection changes.
bool TextTool::copySelection(const ToolContext& context)
{
    Artwork art;
    const TextContent* text = editedText(context, art);
    if (!text) return false;
    std::string copied;
    if (const auto range = selectionRange(int(text->content.size()))) {
        for (int i = range->first; i < range->second; ++i) copied += text->content[std::size_t(i)].character;
    } else {
        copied = text->plainText();
    }
    TextPasteboard& pasteboard = services_.pasteboard ? *services_.pasteboard : TextPasteboard::shared();
    pasteboard.writeText(copied);
    return true;
}

// Copies first and then removes the selection as one deletion. Without a selection the whole text
// still goes to the clipboard but nothing is removed.
bool TextTool::cutSelection(const ToolContext& context)
{
    copySelection(context);
    const auto id = editingLayerId();
    if (!id || !selectionAnchor || !selectionExtent || *selectionAnchor == *selectionExtent) return true;
    rememberTextBeforeEdit(context);
    deleteSelection(*id, context);
    forwardStyle.reset();
    preferredCaretX.reset();
    noteEdit(TextEditBatch::Kind::deleteChars, std::nullopt, context);
    return true;
}

// ---- Styles ----------------------------------------------------------------------------------

std::optional<Uuid> TextTool::targetTextLayerId(const ToolContext& context) const
{
    // The open text comes first, even when another layer is active. Without one the active layer
    // counts if it is a text layer; otherwise there is nothing to style.
    if (const auto id = editingLayerId()) return id;
    const int i = context.activeLayerIndex;
    if (i < 0 || std::size_t(i) >= context.artwork.layers.size()) return std::nullopt;
    const ArtworkLayer& layer = context.artwork.layers[std::size_t(i)];
    if (!layer.isText) return std::nullopt;
    return layer.id;
}

// Applies `change` to the run of each character in [start, end) and records the result as one
// style step. Pending typing is recorded first, so that undoing the style leaves it alone.
// `change` gets a copy of the run and returns the wanted one.
template <class Change>
void TextTool::changeRange(const Uuid& layerId, int start, int end, const ToolContext& context, Change change)
{
    flushPendingBatch(context);
    Artwork art = context.getArtwork();
    ArtworkLayer* layer = findLayer(art, layerId);
    if (!layer || !layer->text) return;
    const TextContent before = *layer->text;
    TextContent text = before;
    const int hi = std::min(end, int(text.content.size()));
    // The range is cut to the text, so a selection kept from a longer text is harmless: 3 to 9 in
    // a text of 5 changes characters 3 and 4.
    for (int i = std::max(start, 0); i < hi; ++i) {
        AttributedChar& c = text.content[std::size_t(i)];
        // A character whose run number is out of range keeps it. The size is read afresh each time
        // because runIndex may have added a run.
        if (c.runId < 0 || std::size_t(c.runId) >= text.runs.size()) continue;
        c.runId = text.runIndex(change(text.runs[std::size_t(c.runId)]));
    }
    text.normalizeRuns();
    // Compared after tidying, so choosing the style a text already has makes no step and writes
    // nothing.
    if (text == before) return;
    layer->text = text;
    context.updateArtwork(std::move(art));
    beforeOwnStep(context);
    recordTextStep(context, TextEditBatch::Kind::style, layerId, before, text);
    afterOwnStep(context);
    if (context.invalidateTextRaster) context.invalidateTextRaster(layerId);
}

void TextTool::applyColorToRange(const Uuid& layerId, int start, int end, PixelColor color, const ToolContext& context)
{
    changeRange(layerId, start, end, context, [&](TextRun run) {
        run.color = color;
        return run;
    });
}

void TextTool::applyFontToRange(
    const Uuid& layerId, int start, int end, const FontRef& font, const ToolContext& context)
{
    changeRange(layerId, start, end, context, [&](TextRun run) {
        run.fontRef = font;
        return run;
    });
}

void TextTool::applyColorToWholeText(const Uuid& layerId, const ToolContext& context, PixelColor color)
{
    const Artwork art = context.getArtwork();
    const ArtworkLayer* layer = findLayer(art, layerId);
    if (layer && layer->text) applyColorToRange(layerId, 0, int(layer->text->content.size()), color, context);
}

void TextTool::applyFontToWholeText(const Uuid& layerId, const FontRef& font, const ToolContext& context)
{
    const Artwork art = context.getArtwork();
    const ArtworkLayer* layer = findLayer(art, layerId);
    if (layer && layer->text) applyFontToRange(layerId, 0, int(layer->text->content.size()), font, context);
}

// The font goes to one of three places: the style kept for the next typed text, the open text, or
// the whole of an active text layer. It is also remembered as the chosen font in each case.
void TextTool::applyFont(const FontRef& font, const ToolContext& context)
{
    chosenFont = font;
    // No text open, and a placement waiting or no text to restyle: the font
    // is for the text the next typed character makes.
    if (!isEditing() && (pendingPlacement_ || !targetTextLayerId(context))) {
        forwardStyle = TextRun {font, context.foregroundColor};
        return;
    }
    const auto target = targetTextLayerId(context);
    if (!target) return;
    if (isEditing()) {
        // A selection is restyled at once and recorded. With just a caret the document stays as it
        // is and the font waits in forwardStyle for the next character, which keeps the colour it
        // would have had.
        if (selectionAnchor && selectionExtent && *selectionAnchor != *selectionExtent) {
            applyFontToRange(*target, std::min(*selectionAnchor, *selectionExtent),
                std::max(*selectionAnchor, *selectionExtent), font, context);
        } else {
            const TextRun base = forwardStyle.value_or(insertionStyle(*target, context));
            forwardStyle = TextRun {font, base.color};
        }
        return;
    }
    applyFontToWholeText(*target, font, context);
}

void TextTool::applyColor(PixelColor color, const ToolContext& context)
{
    // A call that comes in while a colour is being applied is dropped, so a colour change reported
    // back as a result of this one can't start it again.
    if (applyingColorInternally) return;
    applyingColorInternally = true;
    if (const auto target = targetTextLayerId(context)) {
        if (isEditing()) {
            if (selectionAnchor && selectionExtent && *selectionAnchor != *selectionExtent) {
                applyColorToRange(*target, std::min(*selectionAnchor, *selectionExtent),
                    std::max(*selectionAnchor, *selectionExtent), color, context);
            } else {
                // The font is taken from a style already picked at the caret, so choosing a font
                // and then a colour keeps both.
                const TextRun base = forwardStyle.value_or(insertionStyle(*target, context));
                forwardStyle = TextRun {base.fontRef, color};
            }
        } else {
            applyColorToWholeText(*target, context, color);
        }
    }
    applyingColorInternally = false;
}

// The counterpart of changeRange for values that belong to the text as a whole. `change` edits a
// copy in place; an unchanged result is dropped, otherwise the copy is written and recorded as one
// style step. It works on an open text and on an active text layer alike.
template <class Change> void TextTool::changeWholeText(const ToolContext& context, Change change)
{
    const auto target = targetTextLayerId(context);
    if (!target) return;
    flushPendingBatch(context);
    Artwork art = context.getArtwork();
    ArtworkLayer* layer = findLayer(art, *target);
    if (!layer || !layer->text) return;
    const TextContent before = *layer->text;
    TextContent text = before;
    change(text);
    text.normalizeRuns();
    if (text == before) return;
    layer->text = text;
    context.updateArtwork(std::move(art));
    beforeOwnStep(context);
    recordTextStep(context, TextEditBatch::Kind::style, *target, before, text);
    afterOwnStep(context);
    if (context.invalidateTextRaster) context.invalidateTextRaster(*target);
}

void TextTool::setFontSize(int size, const ToolContext& context)
{
    // Limited before the comparison with the present text, so asking for more than the largest
    // size on a text that already has it makes no step.
    size = std::clamp(size, textstyle::minFontSize, textstyle::maxFontSize);
    changeWholeText(context, [size](TextContent& t) { t.fontSize = size; });
}

void TextTool::setLetterSpacing(int spacing, const ToolContext& context)
{
    spacing = std::clamp(spacing, textstyle::minLetterSpacing, textstyle::maxLetterSpacing);
    changeWholeText(context, [spacing](TextContent& t) { t.letterSpacing = spacing; });
}

void TextTool::setLineSpacing(int spacing, const ToolContext& context)
{
    spacing = std::clamp(spacing, textstyle::minLineSpacing, textstyle::maxLineSpacing);
    changeWholeText(context, [spacing](TextContent& t) { t.lineSpacing = spacing; });
}

// Adds to the present rotation, so two calls with 90 give 180. Negative degrees turn the other
// way.
void TextTool::rotateText(int degrees, const ToolContext& context)
{
    changeWholeText(context, [&](TextContent& t) {
        const int q = int(t.rotation) / 90;
        // Adding 360 after the first remainder brings negative sums into 0 to 359: 0 with -90
        // gives 270, and 270 with 180 gives 450 and so 90. The sum is formed in 64 bits so a large
        // argument can't overflow it. A result that is not 90, 180 or 270, such as 45, sets no
        // rotation.
        const int a = int(((long long)q * 90 + degrees) % 360 + 360) % 360;
        t.rotation = a == 90 ? Rotation90::r90
            : a == 180       ? Rotation90::r180
            : a == 270       ? Rotation90::r270
                             : Rotation90::r0;
    });
}

} // namespace ferno
