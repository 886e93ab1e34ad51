/*
 * Routes pointer, pen, key and scroll input on the canvas to the current tool, the view, the
 * symmetry axes or an effect's handles. During a press the tool's writes collect in a working
 * copy, document_, which is handed to the host in a posted call after the release; outside a press
 * they reach the document at once. Each tool call gets a freshly built context whose callbacks
 * lead back here. A snapshot of the press and the history's edit count let a gesture be taken back
 * when memory runs out or the tool is switched. Flags for the press and the pending hand-over
 * decide which path a write takes, so their order matters throughout.
 */
#include "canvas/input/CanvasInput.h"

#include "canvas/CanvasViewModel.h"
#include "canvas/input/CanvasCursorChoice.h"
#include "canvas/input/HoverProbe.h"
#include "canvas/overlays/SymmetryAxes.h"
#include "documents/CommandNames.h"
#include "documents/DocumentNotifications.h"
#include "documents/EditWithinMemory.h"
#include "history/HeldWorkingCopy.h"
#include "history/HistoryManager.h"
#include "libraries/PaletteManager.h"
#include "model/CelEffectEdits.h"
#include "model/PixelFilterTarget.h"
#include "model/Trace.h"
#include "settings/AppSettings.h"
#include "text/FontManager.h"
#include "text/TextCaretGeometry.h"
#include "text/TextLayout.h"
#include "tools/EyedropperTool.h"
#include "tools/KeyCode.h"
#include "tools/SliceTool.h"
#include "tools/TextTool.h"
#include "tools/Tool.h"
#include "tools/ToolManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <new>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace ferno {

namespace canvasTools {

namespace {
template <std::size_t N> bool among(const std::array<std::string_view, N>& names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Tools that pick a colour while Option is held. The list also decides which presses prepare a cel
// and refresh the brush tip, so adding a name changes more than the Option key.
constexpr std::array<std::string_view, 7> eyedropperAlt {
    "Pencil", "Brush", "Eraser", "Fill", "Line", "Rectangle", "Gradient"};
constexpr std::array<std::string_view, 6> selectionTools {
    "Rectangle Select", "Ellipse Select", "Polygon Select", "Lasso", "Pencil Select", "Magic Wand"};
// Tools that may be used on a locked, reference or text layer. The strings are compared with
// Tool::name(), so a renamed tool has to be renamed here too.
constexpr std::array<std::string_view, 11> lockExempt {"Hand", "Zoom", "Eyedropper", "Swatch", "Rectangle Select",
    "Ellipse Select", "Pencil Select", "Polygon Select", "Lasso", "Magic Wand", "Slice"};
} // namespace

bool isEyedropperAlt(std::string_view name)
{
    return among(eyedropperAlt, name);
}
bool expandsCel(std::string_view name)
{
    // Ellipse draws into the cel like the others but has no colour pick with Option, which is why
    // it is named here and not in the shared list.
    return isEyedropperAlt(name) || name == "Ellipse";
}
bool isLockExempt(std::string_view name)
{
    return among(lockExempt, name);
}
bool worksOnTextLayer(std::string_view name)
{
    return isLockExempt(name) || name == "Text" || name == "Move" || name == "Transform";
}
bool isSelectionTool(std::string_view name)
{
    return among(selectionTools, name);
}

} // namespace canvasTools

namespace {

bool isPencilOrBrush(const std::string& name)
{
    return name == "Pencil" || name == "Brush";
}
bool drawsOutline(const std::string& name)
{
    return name == "Pencil" || name == "Brush" || name == "Eraser";
}

// The digit keys as temporary brush slots, by key code.
std::optional<int> brushSlotForKey(std::uint16_t code)
{
    // The position in the array is the slot number, so digit 0 is slot 0. The codes are looked up
    // rather than computed, which needs no assumption about their order.
    static constexpr std::array<std::uint16_t, 10> keys {keyCode::digit0, keyCode::digit1, keyCode::digit2,
        keyCode::digit3, keyCode::digit4, keyCode::digit5, keyCode::digit6, keyCode::digit7, keyCode::digit8,
        keyCode::digit9};
    for (int slot = 0; slot < 10; ++slot)
        if (keys[static_cast<std::size_t>(slot)] == code) return slot;
    return std::nullopt;
}

// Whether a press lands on the open text's Done or cancel button, tested as
// the text tool tests it; the buttons may hang outside the canvas.
bool onTextButton(const TextTool& tool, Point p)
{
    // All four edges count as hit, unlike the canvas test, which leaves out the right and bottom
    // edges. An empty rectangle stands for a button that is not shown.
    const auto on = [p](const Rect& r) {
        return !r.isEmpty() && p.x >= r.minX() && p.x <= r.maxX() && p.y >= r.minY() && p.y <= r.maxY();
    };
    return tool.isEditing() && (on(tool.commitButtonScreenRect) || on(tool.cancelButtonScreenRect));
}

} // namespace

std::optional<Uuid>& CanvasInput::lastFocusedDocumentStateID()
{
    // One value shared by the canvases of the whole process. It tells a press whether the focus
    // last belonged to this document or to another one.
    static std::optional<Uuid> id;
    return id;
}

CanvasInput::CanvasInput(CanvasInputHost& host, CanvasViewModel& model, CanvasToolSource& tools,
    Environment environment, std::optional<Uuid> documentStateID)
    : host_(host)
    , model_(model)
    , tools_(tools)
    , env_(environment)
    , documentStateID_(documentStateID)
{
    // The scheduler has no shared fallback, unlike the notifications and settings below, and the
    // hand-over after a stroke depends on it.
    if (!env_.scheduler) throw std::invalid_argument("CanvasInput needs a scheduler");
    if (!env_.notifications) env_.notifications = &NotificationCenter::shared();
    if (!env_.settings) env_.settings = &AppSettings::shared();
    if (ToolManager* manager = tools_.toolManager()) {
        auto& changed = manager->currentToolProperty().changed;
        // The handler captures this without a lifetime check, so the disconnector has to be kept
        // and run in the destructor.
        disconnectToolSwitch_ = changed.disconnector(changed.connect([this] { toolSwitched(); }));
    }
    // A step a tool records while this holds the document changed the copy
    // held here, which reaches the document only after the gesture.
    if (HistoryManager* history = host_.historyManager())
        followWorkingCopy(*history, [this, alive = std::weak_ptr<bool>(alive_)]() -> const Artwork* {
            // Outside a gesture the answer is null, meaning that no copy is held here. The
            // returned pointer leads into document_ and is good only until that is next replaced
            // or dropped.
            if (!alive.lock() || !(isMousePressed_ || deferBindingFlush_) || !document_) return nullptr;
            return &*document_;
        });
}

// Ends the two things that could still call in: the tool-switch connection and the hover timer.
// Posted calls and tool callbacks hold a weak handle to alive_ and test it themselves.
CanvasInput::~CanvasInput()
{
    *alive_ = false;
    if (disconnectToolSwitch_) disconnectToolSwitch_();
    cancelSymmetryHoverTimer();
}

std::string CanvasInput::currentToolName()
{
    Tool* tool = currentTool();
    return tool ? tool->name() : std::string();
}

bool CanvasInput::canvasContains(Point p) const
{
    const Rect r = host_.canvasRect();
    // Half open: for a canvas from 10 to 74 the point 10 is inside and 74 is outside, so a point
    // inside always falls on an existing pixel.
    return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

bool CanvasInput::selectionContains(Point p) const
{
    if (!host_.hasDocument()) return false;
    // The working copy goes first: during a gesture it may hold a selection the document does not
    // have yet.
    const Artwork& art = document_ ? *document_ : host_.documentArtwork();
    if (!art.selection) return false;
    const IntPoint q = canvasPixelAtViewPoint(p);
    return art.selection->contains(q.x, q.y);
}

// Gives the working copy, made from the host's document on first use. The reference ends with the
// next reset, move or assignment of document_, so callers must not keep it across a tool call or a
// hand-over.
Artwork& CanvasInput::ensureDocument()
{
    if (!document_) {
        document_ = host_.documentArtwork();
        // The host shows the document: nothing of the copy is undrawn yet.
        setAsideDirtyRect(*document_);
    }
    return *document_;
}

// Moves the dirty rectangle of the active layer's cel into setAsideDirty_ and clears it on the
// cel, so the next change marks just its own area. Areas of one layer are united in one entry,
// keyed by layer id. restoreDirtyRects must put them back before the artwork is handed over, or
// the document would receive changed pixels that are not marked as dirty.
void CanvasInput::setAsideDirtyRect(Artwork& artwork)
{
    const int i = tools_.activeLayerIndex();
    if (i < 0 || i >= static_cast<int>(artwork.layers.size()) || artwork.activeFrameIndex < 0
        || static_cast<std::size_t>(artwork.activeFrameIndex) >= artwork.frames.size())
        return;
    const Uuid& id = artwork.layers[static_cast<std::size_t>(i)].id;
    Trace* cel = artwork.frames[static_cast<std::size_t>(artwork.activeFrameIndex)].trace(id);
    // A frame may hold no cel for the layer; then there is nothing to put aside.
    if (!cel) return;
    const PixelRect dirty = cel->image.dirtyRect();
    if (dirty.isEmpty()) return;
    auto held
        = std::find_if(setAsideDirty_.begin(), setAsideDirty_.end(), [&](const auto& h) { return h.first == id; });
    if (held == setAsideDirty_.end())
        setAsideDirty_.emplace_back(id, dirty);
    else
        held->second.unite(dirty);
    cel->image.clearDirtyState();
}

// Gives the collected areas back to the cels of the active frame, skipping layers that have no cel
// there. The list is emptied afterwards, so a second call adds nothing.
void CanvasInput::restoreDirtyRects(Artwork& artwork)
{
    if (setAsideDirty_.empty()) return;
    if (artwork.activeFrameIndex >= 0 && static_cast<std::size_t>(artwork.activeFrameIndex) < artwork.frames.size()) {
        Frame& frame = artwork.frames[static_cast<std::size_t>(artwork.activeFrameIndex)];
        for (const auto& [id, rect] : setAsideDirty_)
            if (Trace* cel = frame.trace(id)) cel->image.includeInDirtyRect(rect);
    }
    setAsideDirty_.clear();
}

// ---- Tool contexts ------------------------------------------------------------

std::function<Artwork()> CanvasInput::artworkGetter()
{
    // Steps and contexts can outlive the canvas: then they see nothing.
    return [this, alive = std::weak_ptr<bool>(alive_)]() -> Artwork {
        if (alive.lock()) return getArtwork();
        // A default Artwork stands in for the document once the canvas is gone.
        return {};
    };
}

std::function<void(Artwork)> CanvasInput::artworkUpdater(bool working)
{
    // The working flag is fixed when the callback is made. It matters only outside a gesture,
    // where it picks which of the host's two write calls is used.
    return [this, alive = std::weak_ptr<bool>(alive_), working](Artwork artwork) {
        if (alive.lock()) updateArtwork(std::move(artwork), working);
    };
}

// Collects everything a tool may read for one event. The artwork is taken from the working copy if
// there is one, so a drag sees what the previous drag wrote. It is not a pure read: with a group
// active it can move the active layer, so the layer index must be read afterwards. Without a
// document there is no context, and callers skip the tool.
std::optional<ToolContext> CanvasInput::makeToolContext(
    ModifierFlags modifiers, bool useBackgroundColor, const PointerEvent* event, bool reverseRamp)
{
    if (!host_.hasDocument()) return std::nullopt;
    ToolContext c;
    c.artwork = document_ ? *document_ : host_.documentArtwork();
    c.documentStateID = documentStateID_;

    // A group cannot be painted: work on its topmost drawable layer instead.
    const std::string name = currentToolName();
    // Hand and Zoom change only the view, so they must not move the active layer.
    if (name != "Hand" && name != "Zoom") {
        const int i = tools_.activeLayerIndex();
        const auto& layers = c.artwork.layers;
        if (i >= 0 && i < static_cast<int>(layers.size()) && layers[static_cast<std::size_t>(i)].isGroup) {
            const std::vector<int> inside = c.artwork.descendantIndices(layers[static_cast<std::size_t>(i)].id);
            // Finds the highest index among the group's descendants that the test accepts. Indices
            // outside the layer list are skipped.
            auto largest = [&](auto keep) {
                std::optional<int> best;
                for (int d : inside)
                    if (d >= 0 && d < static_cast<int>(layers.size()) && keep(layers[static_cast<std::size_t>(d)]))
                        best = std::max(best.value_or(d), d);
                return best;
            };
            // Tried in order of usefulness: first a layer that is neither group nor reference,
            // then a reference layer, then even a nested group. With descendants 1 (pixels), 2
            // (reference) and 3 (group) the first pass already answers 1, although 3 lies higher.
            std::optional<int> chosen = largest([](const ArtworkLayer& l) { return !l.isGroup && !l.isReference; });
            if (!chosen) chosen = largest([](const ArtworkLayer& l) { return !l.isGroup; });
            if (!chosen) chosen = largest([](const ArtworkLayer&) { return true; });
            // The switch stays after the event: the layer list shows the chosen layer as active
            // from now on.
            if (chosen && *chosen != i) tools_.setActiveLayerIndex(*chosen);
        }
    }
    // Read after the group rule, so the tool works on the layer chosen there.
    c.activeLayerIndex = tools_.activeLayerIndex();

    const CanvasToolSettings s = tools_.settings();
    // For a background stroke the two colours trade places, so tools paint with the foreground
    // colour without knowing which button was pressed.
    c.foregroundColor = useBackgroundColor ? s.backgroundColor : s.foregroundColor;
    c.backgroundColor = useBackgroundColor ? s.foregroundColor : s.backgroundColor;
    c.zoomLevel = model_.zoomLevel;
    const Rect rect = host_.canvasRect();
    c.canvasOffset = {rect.minX(), rect.minY()};
    c.tileMode = model_.tileMode();
    c.historyManager = host_.historyManager();
    c.modifierFlags = modifiers;
    c.snapToGrid = model_.snapToGrid();
    c.gridSize = model_.gridSize();
    c.selectionMode = s.selectionMode;
    c.inverseSelection = s.inverseSelection;

    // The callbacks act on this input while it lives and do nothing after.
    std::weak_ptr<bool> alive = alive_;
    c.updateArtwork = artworkUpdater();
    c.updateWorkingArtwork = artworkUpdater(true);
    c.getArtwork = artworkGetter();
    // Moves the working copy out instead of copying it. The tool has to give the artwork back
    // through an update callback, since until then this object holds no working copy.
    c.takeArtwork = [this, alive]() -> Artwork {
        if (alive.lock()) return takeArtwork();
        return {};
    };
    c.showCanvasWarning = [this, alive](const std::string& text) {
        if (alive.lock()) host_.showCanvasWarning(text);
    };
    c.invalidateTextRaster = [this, alive](const Uuid&) {
        if (alive.lock()) host_.syncRenderer();
    };
    c.setActiveLayerIndex = [this, alive](int index) {
        // Writing the index already set is skipped, so the tool source is not told of a change
        // that is none.
        if (alive.lock() && tools_.activeLayerIndex() != index) tools_.setActiveLayerIndex(index);
    };

    c.inkType = s.inkType;
    c.ramp = s.rampIndices;
    c.isOptionClick = modifiers.hasOption();
    // True for a reversed ramp too, although that stroke leaves the colours in their places.
    c.isRightClick = useBackgroundColor || reverseRamp;
    c.rampSmartMode = s.rampSmartMode;
    c.rampTolerance = s.rampShadingTolerance;
    c.brushSelectiveAAEnabled = s.brushSelectiveAAEnabled;
    c.brushSelectiveAAFactor = s.brushSelectiveAAFactor;
    // Without brush settings the defaults of the struct apply, so the fields below are always
    // filled.
    const CanvasBrushDynamics brush = s.brush.value_or(CanvasBrushDynamics {});
    c.brushFlow = brush.flow;
    c.brushJitter = brush.jitter;
    c.brushRotationMin = brush.rotationMin;
    c.brushRotationMax = brush.rotationMax;
    c.brushDitherPattern = brush.ditherPattern;
    c.brushAlgorithmicDitherPatterns = brush.algorithmicDitherPatterns;
    c.tipIsCanvasAligned = brush.tipIsCanvasAligned;
    c.brushPressureEnabled = brush.pressureEnabled;
    c.brushPressureSensitivity = brush.pressureSensitivity;
    c.cursorSpeed = cursorSpeed_;
    // Keys have no pointer event. They count as non-tablet input with zero pressure and tilt.
    if (event) {
        c.tabletPressure = event->pressure;
        c.tabletTiltX = event->tiltX;
        c.tabletTiltY = event->tiltY;
        c.isTabletInput = event->device != PointerDevice::mouse;
    } else {
        c.tabletPressure = 0;
        c.tabletTiltX = 0;
        c.tabletTiltY = 0;
        c.isTabletInput = false;
    }
    c.symmetryState = s.symmetryState;
    c.tilemapStampMode = s.tilemapStampMode;
    // Packs the tile into one word: the low 29 bits hold the id and the top three bits the X, Y
    // and diagonal flips. Tile 5 flipped in X gives 0x20000005; flipped in X and diagonally,
    // 0xA0000005. The mask keeps a large id from spilling into the flip bits.
    std::uint32_t word = s.selectedTileID & 0x1FFFFFFFu;
    if (s.stampFlipX) word |= 1u << 29;
    if (s.stampFlipY) word |= 1u << 30;
    if (s.stampFlipD) word |= 1u << 31;
    c.stampPackedTileID = word;
    c.stampSourceTilesetID = s.selectedTilesetID;
    return c;
}

// ---- Write-back ---------------------------------------------------------------

void CanvasInput::updateArtwork(Artwork artwork, bool working)
{
    // True from the press until the posted hand-over has run. In that time writes stay in the
    // working copy; otherwise they go to the document.
    const bool deferred = isMousePressed_ || deferBindingFlush_;
    if (!deferred) {
        // Outside a stroke the document takes it at once; no working copy stays.
        document_.reset();
        // The areas put aside during earlier drawing go back first, so the document receives its
        // cels with their full dirty areas.
        restoreDirtyRects(artwork);
        if (working)
            host_.writeWorkingArtwork(std::move(artwork));
        else
            host_.writeDocumentArtwork(std::move(artwork));
        host_.syncRenderer();
        host_.redraw();
        return;
    }
    document_ = std::move(artwork);
    const int i = tools_.activeLayerIndex();
    if (i >= 0 && i < static_cast<int>(document_->layers.size())) {
        // The host is told while the cel still carries the new dirty rectangle; only then is it
        // put aside. The other way round the host would get a cel that looks unchanged.
        host_.layerChanged(*document_, i);
        setAsideDirtyRect(*document_);
    } else {
        host_.redraw();
    }
}

Artwork CanvasInput::getArtwork()
{
    // The same condition as in updateArtwork, so a tool reads back what it has just written.
    if ((isMousePressed_ || deferBindingFlush_) && document_) return *document_;
    return host_.documentArtwork();
}

Artwork CanvasInput::takeArtwork()
{
    // Handing over the working copy itself leaves the document's pixels
    // with one holder, so a stroke writes into them without copying a cel.
    Artwork art = std::move(ensureDocument());
    // A moved-from optional still counts as filled. The reset makes the next reader fall back to
    // the host's document instead of an emptied artwork.
    document_.reset();
    return art;
}

// ---- Press --------------------------------------------------------------------

void CanvasInput::mouseDown(const PointerEvent& event)
{
    // A pen stroke arrives once: ignore the mouse events the toolkit makes
    // up from it, and any mouse press while the pen is down.
    if (event.synthesizedFromPen) return;
    if (penStroke_ && event.device == PointerDevice::mouse) return;
    // The kept readings share the pictures a stroke is about to write.
    hoverProbe_.forget();

    // Panels drop their focus whenever the canvas takes it back, even
    // from a field of the same document's panel.
    const bool alreadyFocused = host_.hasFocus() && lastFocusedDocumentStateID() == documentStateID_;
    // Asked before this call, since afterwards the canvas has the focus in any case and the test
    // above would lose its meaning.
    host_.focus();
    if (documentStateID_ && !alreadyFocused) {
        // Stored before the notifications go out, so a listener that asks already finds this
        // document.
        lastFocusedDocumentStateID() = documentStateID_;
        env_.notifications->post(std::string(command::unfocusPanels));
        env_.notifications->post(
            std::string(command::canvasFocused), nullptr, {{std::string(infoKey::object), *documentStateID_}});
    }
    // A blocked canvas still takes the focus, but the press goes no further and no press state is
    // set.
    if (model_.isModalBlocking()) return;

    // Has to run before isMousePressed_ is set: during a press the wrap returns the raw point.
    const Point p = wrapPointForTileMode(event);
    const std::string name = currentToolName();
    // Control with the press opens a menu: the selection's if the point is inside one, else the
    // quick menu for Pencil and Brush. Other tools carry on with a normal press.
    if (event.modifiers.hasControl()) {
        if (selectionContains(p)) {
            host_.showSelectionContextMenu(p);
            return;
        }
        if (isPencilOrBrush(name)) {
            host_.showToolQuickMenu(p);
            return;
        }
    }

    // From here on writes collect in the working copy. The returns above leave the flag false, so
    // they need no release to clean up.
    isMousePressed_ = true;
    // A gesture whose hand-over is still to come counts from its own start.
    if (!deferBindingFlush_ || !editsBeforeGesture_) {
        const HistoryManager* history = host_.historyManager();
        // The edit count at the start is compared at the hand-over to tell whether the document
        // was edited. If a second stroke starts before the first is handed over, the first count
        // stays, so the edits of both are seen.
        editsBeforeGesture_ = history ? std::optional(history->editCount()) : std::nullopt;
    }
    toolGesture_.reset();
    gestureEndedEarly_ = false;
    penStroke_ = event.device != PointerDevice::mouse;
    penStrokeEnded_ = false;
    mousePosition_ = p;
    lastMousePosition_ = p;
    isMouseInCanvas_ = canvasContains(p);
    lastMouseTime_ = event.timestamp;
    cursorSpeed_ = 0;
    lastDrawCompositeTime_ = 0;
    strokeJustEnded_ = false;

    if (name == "Hand") {
        handPanning_ = true;
        showCursor(CanvasCursor::closedHand);
        return;
    }
    if (name == "Zoom") {
        // The zoom row's Out mode zooms out; Option inverts either mode.
        zoomStep(p, tools_.settings().zoomModeOut == event.modifiers.hasOption());
        host_.redraw();
        return;
    }
    // The axes lie across the picture: only their handle, outside it, takes
    // a press, so every tool draws beside and on an axis.
    if (onSymmetry(p, SymmetryPart::handle)) {
        symmetryHandleDragging_ = true;
        // Negative means that no move has been made yet, so the first drag is applied without
        // waiting for the interval.
        lastSymmetryHandleUpdate_ = -1;
        pendingSymmetryHandlePoint_.reset();
        host_.redraw();
        return;
    }
    // While an effect is edited on the canvas only its handles take presses.
    if (grabEffectHandle(p)) {
        showCursor(CanvasCursor::closedHand);
        host_.redraw();
        return;
    }
    // The press stays registered without a gesture, so its release runs the usual clean-up.
    if (tools_.settings().editsEffectOnCanvas) return;

    // Beside the picture two tools have a meaning of their own: Fill and Eyedropper clear the
    // selection, and Text ends its editing. Other tools go on to the normal press, so a stroke may
    // start outside the canvas.
    if (!isMouseInCanvas_) {
        if (name == "Fill" || name == "Eyedropper") {
            if (host_.hasDocument()) {
                Artwork art = document_ ? *document_ : host_.documentArtwork();
                if (art.selection) {
                    // The selection is saved with the document: one step brings it back.
                    Selection old = std::move(*art.selection);
                    // Needed after the move above: the optional would otherwise still hold a
                    // moved-from selection and the document would keep one.
                    art.selection.reset();
                    // Dropped before the write, because the artwork written now already contains
                    // what the working copy held.
                    document_.reset();
                    restoreDirtyRects(art);
                    host_.writeDocumentArtwork(std::move(art));
                    if (HistoryManager* history = host_.historyManager())
                        history->recordDeselect(std::move(old), artworkGetter(), artworkUpdater());
                    host_.redraw();
                }
            }
            return;
        }
        // The text tool's buttons take their press wherever they are drawn;
        // any other press beside the canvas ends the open text.
        if (name == "Text") {
            TextTool* text = tools_.settings().textTool;
            if (!text) return;
            if (!onTextButton(*text, p)) {
                if (std::optional<ToolContext> context = makeToolContext(event.modifiers, false, &event, false))
                    text->pressedOutsideCanvas(*context);
                host_.redraw();
                return;
            }
        }
    }

    Tool* tool = currentTool();
    // Set before the refusals below, so the cursor is right for the pressed keys even if the press
    // is turned down.
    showCursor(cursorFor(tool, event.modifiers));
    std::optional<ToolContext> context = makeToolContext(event.modifiers, false, &event, false);
    if (!context || !tool) return;

    const bool paints = canvasTools::isEyedropperAlt(name);
    const bool option = event.modifiers.hasOption();
    // Taken from the context, which may just have replaced a group by a layer inside it.
    const int i = context->activeLayerIndex;
    const bool valid = i >= 0 && i < static_cast<int>(context->artwork.layers.size());
    // Runs before a cel is made or grown, so a refused press leaves the artwork as it was.
    if (refusesPress(*context, name, option && paints)) {
        host_.redraw();
        return;
    }

    if (option && paints) {
        pickColor(*context, p);
    } else {
        if (paints) tools_.refreshDynamicBrushTip();
        // The document as the press found it: a cel the press makes or grows
        // below is the gesture's, and goes again when the gesture is taken
        // back.
        const bool held = document_.has_value();
        // Taken before prepareCelForStroke on purpose. Taken after it, a gesture that is taken
        // back would leave the new or enlarged cel behind.
        Artwork before = getArtwork();
        if (canvasTools::expandsCel(name) && valid && !prepareCelForStroke(*context)) {
            // The press stays down but is dead: drags and the release skip the tool until the
            // button comes up.
            gestureEndedEarly_ = true;
            host_.redraw();
            return;
        }
        const std::int64_t steps = historySteps();
        // Kept while the press runs, so a press that finds no memory is taken back whole.
        toolGesture_ = ToolGesture {tool, before, steps, held};
        // On failure the gesture has already been taken back and the warning shown, so there is
        // nothing left to do here. The context is moved into the tool and must not be read
        // afterwards.
        if (!toolStepWithinMemory([&] { tool->pointerDown(std::move(*context), p.x, p.y); })) return;
        toolGesture_.reset();
        // The snapshot is set again only if the tool is still the current one. A switch during the
        // press has been dealt with in toolSwitched.
        beginToolGesture(tool, std::move(before), steps, held);
    }
    host_.redraw();
}

// Turns down presses the active layer cannot take and tells the user why. The tests run from the
// most specific answer on: a text layer asks for conversion even if it is also locked, then come
// the lock, the reference layer and the empty group. It needs a context from makeToolContext,
// since that has already replaced a group by a layer inside it where possible.
bool CanvasInput::refusesPress(const ToolContext& context, const std::string& name, bool picksColour)
{
    const int i = context.activeLayerIndex;
    const auto& layers = context.artwork.layers;
    const bool valid = i >= 0 && i < static_cast<int>(layers.size());
    const ArtworkLayer* layer = valid ? &layers[static_cast<std::size_t>(i)] : nullptr;
    if (layer && layer->isText && !canvasTools::worksOnTextLayer(name)) {
        env_.notifications->post(
            std::string(command::requestTextLayerConvert), nullptr, {{std::string(infoKey::object), name}});
        return true;
    }
    // Picking a colour reads the layer without changing it, so it is allowed wherever the exempt
    // tools are.
    const bool exempt = canvasTools::isLockExempt(name) || picksColour;
    // Without a valid active layer there is nothing to paint on, and the press gets the same
    // warning as a locked layer.
    if ((!valid || context.artwork.isLayerEffectivelyLocked(i)) && !exempt) {
        host_.showCanvasWarning(lockedWarning);
        return true;
    }
    if (layer && layer->isReference && !exempt && name != "Move" && name != "Transform") {
        host_.showCanvasWarning(referenceWarning);
        return true;
    }
    // A group with no layer to paint on inside it (the context would have
    // chosen one) takes no stroke: its own cel is no picture.
    if (layer && layer->isGroup && canvasTools::expandsCel(name) && !picksColour) {
        host_.showCanvasWarning(groupHasNoPixels);
        return true;
    }
    return false;
}

// Gets the active cel ready for drawing: a frame without a cel gets one, and a cel that sits off
// the origin on a canvas-sized layer is handled through the expansion. The result goes into the
// working copy and back into the context, because the tool reads the context. False means that
// memory ran out and the warning has been shown; a layer index out of range is no failure and
// returns true.
bool CanvasInput::prepareCelForStroke(ToolContext& context)
{
    const int i = context.activeLayerIndex;
    const auto& layers = context.artwork.layers;
    if (i < 0 || i >= static_cast<int>(layers.size())) return true;
    try {
        const ArtworkLayer& layer = layers[static_cast<std::size_t>(i)];
        const Point at = context.artwork.activeCelPosition(i);
        // Group, text and reference layers are left alone here; a tilemap takes part in the first
        // case but not in the expansion.
        const bool pixelLayer = !layer.isReference && !layer.isText && !layer.isTilemap && !layer.isGroup;
        if ((pixelLayer || layer.isTilemap) && !context.artwork.activeCelIfExists(layer.id)) {
            // The frame has no cel here: the stroke makes one (a tilemap's
            // with its empty grid), and its step says so, so that its undo
            // takes the cel away again (and a stroke that records nothing
            // leaves none).
            const CelGeometry none {0, 0, 0, 0, layer.width, layer.height};
            // The cel is made in the working copy, not in the document, so dropping the copy is
            // enough to lose it again.
            Artwork& art = ensureDocument();
            const int frame = art.activeFrameIndex;
            (void)art.activeCel(art.layers[static_cast<std::size_t>(i)].id);
            if (const std::optional<CelGeometry> made = HistoryManager::celGeometry(art, i, frame);
                made && !made->isMissing()) {
                host_.layerChanged(art, i);
                // Replaces the layers that the reference above points into; the layer variable
                // must not be used after this.
                context.artwork = art;
                if (HistoryManager* history = host_.historyManager()) {
                    CelGrowth growth {i, frame, none, *made};
                    if (const Trace* cel = art.frames[std::size_t(frame)].trace(art.layers[std::size_t(i)].id))
                        growth.madeCelID = cel->id;
                    // Held rather than recorded: the next step takes the growth along, and if no
                    // step comes, finishStrokeDeferred takes the cel back out.
                    history->holdCelGrowth(std::move(growth), context.getArtwork, context.updateArtwork);
                }
            }
        } else if (pixelLayer && layer.width >= context.artwork.width && layer.height >= context.artwork.height
            && !(at.x == 0 && at.y == 0)) {
            // The layer spans the canvas but its cel was moved. With a shift of (5, 0) the cel
            // leaves columns 0 to 4 uncovered, and a stroke there would have no pixels to write
            // to.
            Artwork& art = ensureDocument();
            const int frame = art.activeFrameIndex;
            const std::optional<CelGeometry> before = HistoryManager::celGeometry(art, i, frame);
            // Kept (shared) so that a stroke that records nothing gives the
            // cel back without taking memory.
            std::optional<PixelBuffer> pictureBefore = art.activeCelImage(i);
            if (!art.expandActiveCelToCanvas(i)) {
                host_.layerChanged(art, i);
                // The tool reads the cel it writes: the grown one, not the
                // one the context was made from.
                context.artwork = art;
                // The stroke's step says how the cel grew, so that its undo
                // gives the cel back its place and size.
                const std::optional<CelGeometry> after = HistoryManager::celGeometry(art, i, frame);
                if (HistoryManager* history = host_.historyManager(); history && before && after && *after != *before)
                    history->holdCelGrowth(CelGrowth {i, frame, *before, *after}, context.getArtwork,
                        context.updateArtwork, std::move(pictureBefore));
            }
        }
    } catch (const std::bad_alloc&) {
        // Growing the cel to the canvas takes a picture of the canvas's size:
        // without it the press draws nothing.
        host_.showCanvasWarning(std::string(editWithoutMemoryMessage));
        return false;
    }
    return true;
}

void CanvasInput::pickColor(ToolContext& context, Point p)
{
    // Without an eyedropper tool the pick does nothing, and the press counts as handled all the
    // same.
    if (EyedropperTool* eyedropper = tools_.eyedropperTool()) eyedropper->sampleColor(context, p.x, p.y);
}

// With tile mode on, brings a pointer beside the canvas to the matching point inside it and moves
// the system pointer along. It leaves the point alone during a press, while Option is held, and
// after Option until the pointer has been back inside the canvas. The last rule is kept in
// tileWrapBypassUntilReentry_.
Point CanvasInput::wrapPointForTileMode(const PointerEvent& event)
{
    const Point p = event.location;
    const Rect r = host_.canvasRect();
    const TileMode mode = model_.tileMode();
    if (mode == TileMode::off || !(r.size.width > 0) || !(r.size.height > 0)) {
        tileWrapBypassUntilReentry_ = false;
        return p;
    }
    // A stroke may run over the edge; moving the pointer in the middle of it would tear the line.
    // canvasPixelAtViewPoint wraps the pixel instead.
    if (isMousePressed_) return p;
    if (event.modifiers.hasOption()) {
        tileWrapBypassUntilReentry_ = true;
        return p;
    }
    if (tileWrapBypassUntilReentry_) {
        if (canvasContains(p)) tileWrapBypassUntilReentry_ = false;
        return p;
    }
    if (canvasContains(p)) return p;
    auto wrap = [](double v, double origin, double length) {
        // fmod keeps the sign of its first argument, so a negative rest is lifted by one length.
        // With origin 100 and length 64, 90 gives -10, then 54, and lands on 154; 170 gives 6 and
        // lands on 106.
        double offset = std::fmod(v - origin, length);
        if (offset < 0) offset += length;
        return origin + offset;
    };
    Point q = p;
    bool changed = false;
    if (mode == TileMode::horizontal || mode == TileMode::both) {
        const double x = wrap(p.x, r.minX(), r.size.width);
        // Shifts of half a view unit or less are dropped, so rounding does not move the pointer.
        if (std::fabs(x - p.x) > 0.5) {
            q.x = x;
            changed = true;
        }
    }
    if (mode == TileMode::vertical || mode == TileMode::both) {
        const double y = wrap(p.y, r.minY(), r.size.height);
        if (std::fabs(y - p.y) > 0.5) {
            q.y = y;
            changed = true;
        }
    }
    if (!changed) return p;
    // The pointer is moved to the point that is returned, so what the user sees and what the tool
    // gets agree.
    host_.warpPointer(q);
    return q;
}

// Goes to the next snap level above or below the current zoom and keeps the point under the
// pointer in place. Both anchors must be set before the animation starts.
void CanvasInput::zoomStep(Point q, bool zoomIn)
{
    // Measured from the centre of the view: in a view 800 wide, x = 600 gives 200. With a pan of
    // 40 and a zoom of 2 the canvas anchor below is (200 - 40) / 2 = 80.
    const Point anchor {q.x - 0.5 * model_.canvasViewSize.width, q.y - 0.5 * model_.canvasViewSize.height};
    const double z = model_.zoomLevel;
    model_.setZoomAnchorView(anchor);
    model_.setZoomAnchorCanvas(
        Point {(anchor.x - model_.panOffset.width) / z, (anchor.y - model_.panOffset.height) / z});
    const std::vector<double>& levels = model_.snapLevels();
    double target;
    if (zoomIn) {
        // The loops rely on levels in ascending order. With 1, 2 and 4 and a zoom of 2, a step in
        // gives 4 and a step out gives 1. The tolerance of 0.001 keeps a zoom that sits on a level
        // from finding that same level again.
        const double last = levels.empty() ? 128 : levels.back();
        // Stays the target if no level lies above, so a step in at the top remains at the top.
        target = last;
        for (double l : levels)
            if (l > z + 0.001) {
                target = l;
                break;
            }
        target = std::min(target, last);
    } else {
        const double first = levels.empty() ? 0.1 : levels.front();
        target = first;
        for (auto it = levels.rbegin(); it != levels.rend(); ++it)
            if (*it < z - 0.001) {
                target = *it;
                break;
            }
        target = std::max(target, first);
    }
    model_.animateZoom(target, scrollZoomDuration);
}

// ---- Drag ---------------------------------------------------------------------

void CanvasInput::mouseDragged(const std::vector<PointerEvent>& incoming)
{
    if (model_.isModalBlocking() || incoming.empty()) return;
    // Mouse events made up from the pen are taken out first; kept, they would draw the pen's path
    // a second time.
    std::vector<PointerEvent> events;
    events.reserve(incoming.size());
    for (const PointerEvent& e : incoming) {
        if (e.synthesizedFromPen) continue;
        if (penStroke_ && e.device == PointerDevice::mouse) continue;
        events.push_back(e);
    }
    if (events.empty()) return;
    const PointerEvent& latest = events.back();
    const std::string name = currentToolName();
    if (name == "Hand") {
        // The deltas of the whole batch are added up. Using the last event alone would lose part
        // of the way.
        for (const PointerEvent& e : events) {
            model_.panOffset.width += e.delta.width;
            model_.panOffset.height += e.delta.height;
        }
        model_.syncDisplayState();
        if (model_.onViewportChanged) model_.onViewportChanged();
        return;
    }
    if (name == "Zoom") return;

    const Point p = wrapPointForTileMode(latest);
    mousePosition_ = p;
    isMouseInCanvas_ = canvasContains(p);
    // Uses the hit-test interval, so the readout follows the drag without a probe for each event.
    reportHeldPointer(p, false);
    if (symmetryHandleDragging_) {
        // Only the newest point of a batch moves the axes.
        const double t = env_.scheduler->clock().now();
        if (lastSymmetryHandleUpdate_ >= 0 && t - lastSymmetryHandleUpdate_ < minDrawCompositeInterval) {
            // The interval has not passed yet. The point is kept, and mouseUp applies it if no
            // later drag does, so the axis ends where the pointer was let go.
            pendingSymmetryHandlePoint_ = p;
            pendingSymmetryModifiers_ = latest.modifiers;
            return;
        }
        lastSymmetryHandleUpdate_ = t;
        pendingSymmetryHandlePoint_.reset();
        moveSymmetryAxis(p, latest.modifiers);
        return;
    }
    if (gradientDragTarget_ || lightDragTarget_) {
        // Only the newest point of a batch moves the handle.
        dragEffectHandle(latest.location);
        return;
    }
    Tool* tool = currentTool();
    showCursor(cursorFor(tool, latest.modifiers));
    // The pointer position and cursor are still followed, but an ended gesture sends nothing more
    // to the tool.
    if (gestureEndedEarly_) return;

    for (const PointerEvent& e : events) {
        const Point q = wrapPointForTileMode(e);
        if (isMousePressed_ && lastMousePosition_) {
            // Speed is the distance divided by the time between two events: 30 units in 0.01 give
            // 3000. With equal timestamps the earlier speed stays, which avoids a division by
            // zero.
            const double dt = e.timestamp - lastMouseTime_;
            if (dt > 0) cursorSpeed_ = std::hypot(q.x - lastMousePosition_->x, q.y - lastMousePosition_->y) / dt;
            lastMousePosition_ = q;
            lastMouseTime_ = e.timestamp;
        }
        // Built anew for each event, since the tool consumes the context and the event before may
        // have changed the working copy.
        std::optional<ToolContext> context = makeToolContext(e.modifiers, false, &e, false);
        if (!context) continue;
        // Read again because an earlier event of the batch may have switched the tool.
        tool = currentTool();
        if (!tool) continue;
        if (e.modifiers.hasOption() && canvasTools::isEyedropperAlt(tool->name()))
            pickColor(*context, q);
        else if (!toolStepWithinMemory([&] { tool->pointerDragged(std::move(*context), q.x, q.y); }))
            return;
    }

    const double t = env_.scheduler->clock().now();
    // Only the redraw is limited. The events of the batch have already reached the tool, so no
    // point of the stroke is lost.
    if (t - lastDrawCompositeTime_ < minDrawCompositeInterval) return;
    lastDrawCompositeTime_ = t;
    host_.redraw();
}

// ---- Release ------------------------------------------------------------------

void CanvasInput::mouseUp(const PointerEvent& event)
{
    if (event.synthesizedFromPen) return;
    // A mouse release is ignored while the pen is down, and also after the pen stroke if no press
    // is open; then it has no press here to end.
    if (event.device == PointerDevice::mouse && (penStroke_ || (penStrokeEnded_ && !isMousePressed_))) return;
    if (model_.isModalBlocking()) {
        // A card raised while the button was down (a tool refused on a text
        // layer opens one) keeps the release from the tool, but the press
        // ends all the same: held, every later edit, an undo too, would go
        // to a working copy waiting for a release that never comes.
        if (std::exchange(isMousePressed_, false)) {
            // A gesture under way that recorded nothing is taken back whole.
            if (toolGesture_ && historySteps() == toolGesture_->steps) takeBackGesture();
            toolGesture_.reset();
            gestureEndedEarly_ = false;
            // Remembered so that a mouse release arriving after the pen's own can be recognised
            // above.
            penStrokeEnded_ = penStroke_ || event.device != PointerDevice::mouse;
            penStroke_ = false;
            lastMousePosition_.reset();
            cursorSpeed_ = 0;
            if (document_) {
                // The flag keeps later writes in the working copy until the posted hand-over takes
                // them.
                deferBindingFlush_ = true;
                scheduleFinishStroke();
            } else {
                // Without a working copy no hand-over follows, so the starting count is dropped
                // here.
                editsBeforeGesture_.reset();
            }
        }
        return;
    }

    // The last position is reported without waiting for the interval, so the readout does not stop
    // short of the release point.
    if (std::exchange(isMousePressed_, false)) reportHeldPointer(event.location, true);
    // Taken out of the member at once, so the branches that return early leave no gesture behind.
    // The normal branch puts it back around pointerUp.
    std::optional<ToolGesture> releasedGesture = std::exchange(toolGesture_, std::nullopt);
    const bool endedEarly = std::exchange(gestureEndedEarly_, false);
    penStrokeEnded_ = penStroke_ || event.device != PointerDevice::mouse;
    penStroke_ = false;
    lastMousePosition_.reset();
    cursorSpeed_ = 0;
    if (endedEarly) {
        // A gesture that recorded a step still hands its pixels over.
        if (document_) {
            deferBindingFlush_ = true;
            scheduleFinishStroke();
        }
        return;
    }

    const std::string name = currentToolName();
    if (name == "Hand") {
        if (handPanning_) showCursor(CanvasCursor::openHand);
        handPanning_ = false;
        return;
    }
    if (name == "Zoom") return;
    if (symmetryHandleDragging_) {
        // Makes up for a last drag that the interval held back.
        if (pendingSymmetryHandlePoint_) {
            moveSymmetryAxis(*pendingSymmetryHandlePoint_, pendingSymmetryModifiers_);
            pendingSymmetryHandlePoint_.reset();
        }
        symmetryHandleDragging_ = false;
        host_.redraw();
        return;
    }
    if (gradientDragTarget_ || lightDragTarget_) {
        releaseEffectHandle();
        return;
    }

    // Set before the tool sees the release. The press flag is already false, so without this the
    // tool's final writes would go straight to the document and bypass the hand-over.
    deferBindingFlush_ = true;
    if (std::optional<ToolContext> context = makeToolContext(event.modifiers, false, &event, false)) {
        const Point p = event.location;
        if (event.modifiers.hasOption() && canvasTools::isEyedropperAlt(name)) {
            pickColor(*context, p);
        } else if (Tool* tool = currentTool()) {
            // The release may still take the gesture back: it is kept till then.
            toolGesture_ = std::move(releasedGesture);
            const bool done = toolStepWithinMemory([&] { tool->pointerUp(std::move(*context), p.x, p.y); });
            toolGesture_.reset();
            if (!done) {
                // An earlier stroke still in the working copy is handed over.
                if (document_)
                    scheduleFinishStroke();
                else
                    deferBindingFlush_ = false;
                return;
            }
        }
        // Drawn now from the working copy; the document itself follows in the posted call.
        host_.redraw();
    }
    // Posted rather than run here, so the release returns before the document is written.
    scheduleFinishStroke();
}

// The same count that decides whether a gesture marks the document: a
// gesture that leaves it as it was has edited nothing.
std::int64_t CanvasInput::historySteps()
{
    const HistoryManager* history = host_.historyManager();
    // Without a history the count is a constant zero. Comparisons then come out equal, and a
    // gesture counts as one that recorded nothing.
    return history ? history->editCount() : 0;
}

void CanvasInput::beginToolGesture(Tool* tool, Artwork before, std::int64_t steps, bool heldEarlierStroke)
{
    // A press that switched the tool itself (a panel's colour pick) leaves no gesture.
    if (currentTool() == tool) toolGesture_ = ToolGesture {tool, std::move(before), steps, heldEarlierStroke};
}

// Runs one tool call and turns a lack of memory into an abandoned gesture. std::length_error is
// treated like std::bad_alloc, since a container can raise it for a size it cannot hold; other
// exceptions pass through. After false the caller must leave the tool alone for this event.
bool CanvasInput::toolStepWithinMemory(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    abandonGesture();
    return false;
}

// Takes the gesture back, then warns and redraws. The take-back has to come first, so that the
// host syncs and draws the restored state.
void CanvasInput::abandonGesture()
{
    takeBackGesture();
    // The rest of the press reaches no tool.
    gestureEndedEarly_ = isMousePressed_;
    // Without this count the hand-over treats an earlier stroke that is still waiting as an edit,
    // which keeps it from being passed over as unchanged.
    editsBeforeGesture_.reset();
    host_.showCanvasWarning(std::string(editWithoutMemoryMessage));
    host_.syncRenderer();
    host_.redraw();
}

// Puts the working state back to where the press found it. It needs toolGesture_ still set,
// because the tool and the snapshot are read from it; callers reset it only afterwards. No redraw
// happens here.
void CanvasInput::takeBackGesture()
{
    // A lifted piece stays with its tool (Move, Transform): only a stroke starts afresh.
    if (Tool* tool = toolGesture_ ? toolGesture_->tool : nullptr;
        tool && tool->name() != "Move" && tool->name() != "Transform")
        tool->reset();
    HistoryManager* history = host_.historyManager();
    // The held growth belongs to the gesture. Left in place, the next step would claim a cel
    // change that no longer exists.
    if (history) history->dropHeldCelGrowth();
    // The working copy goes back to the press: the document as it was, with
    // an earlier stroke still awaiting its hand-over; without one it is
    // dropped and the document shown is the one kept.
    if (toolGesture_ && toolGesture_->heldEarlierStroke) {
        document_ = std::move(toolGesture_->before);
    } else {
        document_.reset();
        // These areas describe the copy just dropped and must not be added to the next artwork
        // handed over.
        setAsideDirty_.clear();
    }
    toolGesture_.reset();
}

// Runs when the current tool changes and matters only while a gesture of another tool is open. It
// closes that gesture for the tool and restores the pixels of the press if nothing was recorded.
void CanvasInput::toolSwitched()
{
    if (!isMousePressed_ || !toolGesture_ || currentTool() == toolGesture_->tool) return;
    // Moved out first, so calls made further down find no open gesture.
    ToolGesture gesture = std::move(*toolGesture_);
    toolGesture_.reset();
    gestureEndedEarly_ = true;
    // A gesture that recorded a step keeps what it drew; any other is taken
    // back whole, so nothing it previewed stays without a step. The areas it
    // drew are drawn again from the press pixels.
    if (!document_ || historySteps() != gesture.steps) return;
    // A cel the press made or grew goes with it.
    if (HistoryManager* history = host_.historyManager()) history->dropHeldCelGrowth();
    // The areas drawn since the press go back onto the press pixels as dirty, which is what makes
    // the preview disappear from the screen.
    restoreDirtyRects(gesture.before);
    // The press is still open, so this goes into the working copy and not into the document.
    updateArtwork(std::move(gesture.before));
    // With nothing else in it the working copy now equals the document and
    // is dropped; an earlier stroke in it still goes over at the release.
    if (!gesture.heldEarlierStroke) {
        // Only now, after the host was told of the restored layer, can the copy go.
        document_.reset();
        setAsideDirty_.clear();
    }
    host_.redraw();
}

void CanvasInput::scheduleFinishStroke()
{
    std::weak_ptr<bool> alive = alive_;
    // The posted call may run after the canvas has ended; the weak handle makes it do nothing
    // then.
    env_.scheduler->post([this, alive] {
        if (alive.lock()) finishStrokeDeferred();
    });
}

// Hands the working copy to the host once the release has been dealt with. It clears the pending
// flag, waits for a newer press if one is open, decides whether anything was edited, and commits
// the artwork with that answer.
void CanvasInput::finishStrokeDeferred()
{
    deferBindingFlush_ = false;
    // A new stroke began in between: its release hands over both.
    if (isMousePressed_) return;
    // Only an edit marks the document: a press that painted nothing (beside
    // the canvas, say) hands its working copy back unmarked.
    HistoryManager* history = host_.historyManager();
    // Without a history or a starting count there is nothing to compare, and the stroke is taken
    // as an edit. Otherwise a changed count decides: 7 at the press and 8 now means edited.
    const bool edited = !history || !editsBeforeGesture_ || history->editCount() != *editsBeforeGesture_;
    editsBeforeGesture_.reset();
    if (document_) {
        Artwork art = std::move(*document_);
        // The member is emptied before the commit, so calls coming back from the host read the
        // document and not a moved-from copy.
        document_.reset();
        // No step took the growth: the cel goes back as it was.
        if (history) history->takeBackHeldCelGrowth(art);
        restoreDirtyRects(art);
        host_.commitStroke(std::move(art), edited);
    } else if (history) {
        // Nothing is handed over, so a growth still held must not reach a later step.
        history->dropHeldCelGrowth();
    }
    strokeJustEnded_ = true;
}

// ---- Symmetry axes ----------------------------------------------------------------

std::pair<int, int> CanvasInput::artworkSize() const
{
    // The working copy goes first here as well, so sizes match the artwork the gesture is drawing
    // on.
    if (document_) return {document_->width, document_->height};
    const Artwork& art = host_.documentArtwork();
    return {art.width, art.height};
}

// Tests the handle, the axis or both, depending on the part asked for. Without a document or an
// active symmetry the answer is false. The handle is tried first, and the axis test is skipped
// once it hits.
bool CanvasInput::onSymmetry(Point p, SymmetryPart part)
{
    if (!host_.hasDocument()) return false;
    const SymmetryState state = tools_.settings().symmetryState;
    if (!state.isActive()) return false;
    const auto [w, h] = artworkSize();
    const Rect r = host_.canvasRect();
    const double zoom = model_.zoomLevel;
    const bool handle = part != SymmetryPart::axis && hitSymmetryHandle(state, w, h, r, zoom, p);
    return handle || (part != SymmetryPart::handle && hitSymmetryAxis(state, w, h, r, zoom, p));
}

void CanvasInput::moveSymmetryAxis(Point p, ModifierFlags modifiers)
{
    if (!host_.hasDocument()) return;
    const auto [w, h] = artworkSize();
    const SymmetryState before = tools_.settings().symmetryState;
    const SymmetryState after
        = movedSymmetryAxis(before, w, h, host_.canvasRect(), model_.zoomLevel, p, modifiers.hasShift());
    // An unchanged state is not written, so small pointer moves do not tell the settings of a
    // change.
    if (after != before) tools_.setSymmetryState(after);
    host_.redraw();
}

void CanvasInput::centerSymmetry()
{
    tools_.setSymmetryState(ferno::centeredSymmetry(tools_.settings().symmetryState));
    host_.redraw();
}

void CanvasInput::resetSymmetry()
{
    tools_.setSymmetryState(ferno::resetSymmetry(tools_.settings().symmetryState));
    host_.redraw();
}

void CanvasInput::flipDiagonalSymmetry()
{
    tools_.setSymmetryState(flippedDiagonalSymmetry(tools_.settings().symmetryState));
    host_.redraw();
}

// ---- Right button ---------------------------------------------------------------

bool CanvasInput::rightMouseDown(const PointerEvent& event)
{
    // Reported as handled, so the caller does not treat the made-up event as a press of its own.
    if (event.synthesizedFromPen) return true;
    if (!host_.hasDocument() || model_.isModalBlocking()) return false;
    const Point p = event.location;
    const std::string name = currentToolName();
    const bool pencilOrBrush = isPencilOrBrush(name);
    const CanvasToolSettings s = tools_.settings();
    // The axes' handle, outside the picture, opens the symmetry menu before
    // every other rule; on and beside the axes inside the picture the right
    // button draws, as the left one does.
    if (onSymmetry(p, SymmetryPart::handle)) {
        // The menu is told whether a diagonal axis is on, since flipping applies to diagonals
        // alone.
        host_.showSymmetryMenu(p, symmetryHasDiagonal(s.symmetryState));
        return true;
    }
    if (event.modifiers.hasCommand()) {
        if (selectionContains(p)) {
            host_.showSelectionContextMenu(p);
            return true;
        }
        if (pencilOrBrush) {
            host_.showToolQuickMenu(p);
            return true;
        }
        // False leaves the press to the caller; nothing has been changed up to here.
        return false;
    }
    // With the ramp shading ink the right button runs the ramp backwards. This takes precedence
    // over the behaviour chosen in the settings, which is why the menu case below excludes it.
    const bool rampReverse = pencilOrBrush && s.inkType == InkType::rampShading;
    const PencilRightClickBehavior behavior = env_.settings->pencilRightClickBehavior();
    if (pencilOrBrush && !rampReverse && behavior == PencilRightClickBehavior::contextMenu) {
        if (selectionContains(p))
            host_.showSelectionContextMenu(p);
        else
            host_.showToolQuickMenu(p);
        return true;
    }
    if (pencilOrBrush && (behavior == PencilRightClickBehavior::paintBackground || rampReverse)) {
        startRightStroke(event, rampReverse);
        return true;
    }
    if (pencilOrBrush && behavior == PencilRightClickBehavior::pickColor) {
        if (std::optional<ToolContext> context = makeToolContext(event.modifiers, false, &event, false)) {
            pickColor(*context, p);
            host_.redraw();
        }
        return true;
    }
    if (pencilOrBrush && behavior == PencilRightClickBehavior::erase) {
        if (Tool* eraser = tools_.eraserTool()) {
            // The eraser is lent to this one stroke; the current tool is not switched.
            startRightStroke(event, false, eraser);
            return true;
        }
    }
    // Reached by tools other than Pencil and Brush, and by the erase setting when there is no
    // eraser.
    return false;
}

// Begins a stroke with the right button: with swapped colours, with the ramp reversed, or with a
// lent tool such as the eraser. The steps match those of the left press, from refusal over
// snapshot and cel to the tool call. Refusals come before the drawing flags are set, so the drag
// and release that follow are ignored.
void CanvasInput::startRightStroke(const PointerEvent& event, bool rampReverse, Tool* strokeTool)
{
    const Point p = event.location;
    // Erasing with the right button paints nothing, so it keeps the colours.
    const bool background = !rampReverse && !strokeTool;
    std::optional<ToolContext> context = makeToolContext(event.modifiers, background, &event, rampReverse);
    Tool* tool = strokeTool ? strokeTool : currentTool();
    // The right button paints like the left one, so it is refused on the
    // same layers, the card naming the tool the user picked.
    if (context && tool && refusesPress(*context, currentToolName(), false)) {
        host_.redraw();
        return;
    }
    // The document as the press found it, before a cel is made or grown.
    const bool held = document_.has_value();
    // As with the left button, the snapshot has to come before the cel is prepared.
    Artwork before = getArtwork();
    if (context && tool && !prepareCelForStroke(*context)) return;
    isRightClickDrawing_ = true;
    isRightClickRampReverse_ = rampReverse;
    // Kept for the drag and the release: they must reach the tool that got the press, which need
    // not be the current one.
    rightStrokeTool_ = tool;
    isMousePressed_ = true;
    toolGesture_.reset();
    gestureEndedEarly_ = false;
    mousePosition_ = p;
    isMouseInCanvas_ = canvasContains(p);
    strokeJustEnded_ = false;
    if (!context || !tool) return;
    const std::int64_t steps = historySteps();
    toolGesture_ = ToolGesture {tool, before, steps, held};
    if (!toolStepWithinMemory([&] { tool->pointerDown(std::move(*context), p.x, p.y); })) return;
    toolGesture_.reset();
    beginToolGesture(tool, std::move(before), steps, held);
    host_.redraw();
}

void CanvasInput::rightMouseDragged(const PointerEvent& event)
{
    if (!isRightClickDrawing_ || event.synthesizedFromPen) return;
    const Point p = event.location;
    mousePosition_ = p;
    isMouseInCanvas_ = canvasContains(p);
    // A lent tool differs from the current one, so the eraser keeps the colours in place as it did
    // at the press.
    const bool background = !isRightClickRampReverse_ && rightStrokeTool_ == currentTool();
    std::optional<ToolContext> context = makeToolContext(event.modifiers, background, &event, isRightClickRampReverse_);
    Tool* tool = rightStrokeTool_;
    if (!context || !tool || gestureEndedEarly_) return;
    if (!toolStepWithinMemory([&] { tool->pointerDragged(std::move(*context), p.x, p.y); })) return;
    host_.redraw();
}

void CanvasInput::rightMouseUp(const PointerEvent& event)
{
    if (!isRightClickDrawing_ || event.synthesizedFromPen) return;
    const bool reverse = isRightClickRampReverse_;
    // Taken out and cleared together, so no pointer to the tool stays behind after the stroke.
    Tool* tool = std::exchange(rightStrokeTool_, nullptr);
    const bool background = !reverse && tool == currentTool();
    isRightClickDrawing_ = false;
    isRightClickRampReverse_ = false;
    isMousePressed_ = false;
    std::optional<ToolGesture> releasedGesture = std::exchange(toolGesture_, std::nullopt);
    // Set before pointerUp, so the tool's last writes stay in the working copy for the hand-over.
    deferBindingFlush_ = true;
    const Point p = event.location;
    if (std::exchange(gestureEndedEarly_, false)) {
        if (document_) scheduleFinishStroke();
        return;
    }
    if (std::optional<ToolContext> context = makeToolContext(event.modifiers, background, &event, reverse)) {
        if (tool) {
            // Put back for the time of the call, since taking the gesture back needs the tool and
            // the snapshot.
            toolGesture_ = std::move(releasedGesture);
            const bool done = toolStepWithinMemory([&] { tool->pointerUp(std::move(*context), p.x, p.y); });
            toolGesture_.reset();
            if (!done) {
                gestureEndedEarly_ = false;
                // An empty working copy means nothing is waiting. If it still holds an earlier
                // stroke, the code goes on to the hand-over below.
                if (!document_) {
                    deferBindingFlush_ = false;
                    return;
                }
            }
        }
        host_.redraw();
    }
    scheduleFinishStroke();
}

// ---- Pen and hover ----------------------------------------------------------------

void CanvasInput::tabletPoint(const PointerEvent& event)
{
    // Pen samples count as a drag while the pen is pressed; without a press they are ignored here.
    if (isMousePressed_) mouseDragged(event);
}

// Follows the pointer without a drag: cursor, symmetry handle, pixel readout, highlighted tilemap
// cell and brush outline. Work is cut down in steps, with nothing further outside the canvas, just
// the outline within the same pixel, and the costly probe limited by an interval.
void CanvasInput::mouseMoved(const PointerEvent& event)
{
    const Point p = event.location;
    mousePosition_ = p;
    const bool wasIn = isMouseInCanvas_;
    // A view lying over the canvas takes the pointer, so the point counts as outside even if it is
    // within the rectangle.
    isMouseInCanvas_ = canvasContains(p) && !host_.isPointerCoveredByOtherView(p);
    Tool* tool = currentTool();
    if (isMouseInCanvas_ && tool) {
        showCursor(cursorFor(tool, event.modifiers));
    } else {
        // Beside the artwork the move tool still slides a reference layer.
        bool slidesReference = false;
        if (tool && tool == tools_.moveTool() && host_.hasDocument()) {
            const Artwork& art = document_ ? *document_ : host_.documentArtwork();
            const int i = tools_.activeLayerIndex();
            slidesReference = i >= 0 && i < static_cast<int>(art.layers.size())
                && art.layers[static_cast<std::size_t>(i)].isReference;
        }
        showCursor(slidesReference ? CanvasCursor::move : CanvasCursor::arrow);
    }
    // Called before the return for points outside, because the handle lies beside the picture.
    updateSymmetryHover(p);

    const auto [w, h] = artworkSize();
    if (!isMouseInCanvas_ || !host_.hasDocument() || w < 1 || h < 1) {
        // One redraw on leaving removes the outline; further moves outside cause none.
        if (wasIn) {
            lastCanvasPixel_.reset();
            previousCursorPoint_.reset();
            host_.redraw();
        }
        return;
    }
    const IntPoint here = nearestPixel(p, w, h);
    if (lastCanvasPixel_ && *lastCanvasPixel_ == here) {
        // Within the same pixel: an outline snapped to the grid does not move.
        if (model_.cursorSnapToGrid()) return;
        invalidateCursorArea(p);
        previousCursorPoint_ = p;
        return;
    }
    // Stored before the probe, so the next move within this pixel takes the short way above.
    lastCanvasPixel_ = here;
    const Artwork& art = document_ ? *document_ : host_.documentArtwork();
    const double now = env_.scheduler->clock().now();
    if (!isMousePressed_ && now - lastHitTestTime_ >= minHitTestInterval) {
        lastHitTestTime_ = now;
        // hoverProbe_ keeps readings between moves. They have to be forgotten before a stroke
        // writes, which mouseDown does.
        const HoveredPixel probe = hoverProbe_.probe(art, here.x, here.y, &model_.effectBufferCache());
        host_.cursorMoved(here, probe.color, probe.layerNames);
    }
    tools_.setTilemapHighlightedCell(tilemapCellAt(art, tools_.activeLayerIndex(), here.x, here.y));
    // The outline's area is renewed with the previous point still in place, and that point is
    // replaced only afterwards. Swapped, the old outline would stay on the screen.
    invalidateCursorArea(p);
    previousCursorPoint_ = p;
}

IntPoint CanvasInput::nearestPixel(Point p, int width, int height) const
{
    const Rect r = host_.canvasRect();
    const double zoom = model_.zoomLevel > 0 ? model_.zoomLevel : 1;
    auto pixel = [](double v, int size) {
        // Held within the picture: with a width of 64, 70.2 gives 63 and -3 gives 0. A value that
        // is not finite is read as 0 before the cast.
        return static_cast<int>(std::clamp(std::isfinite(v) ? std::floor(v) : 0.0, 0.0, double(size - 1)));
    };
    return {pixel((p.x - r.minX()) / zoom, width), pixel((p.y - r.minY()) / zoom, height)};
}

// Held, the pointer reads the stroke's own pictures, new at every move: a
// reading kept from them would make the next move copy them first.
void CanvasInput::reportHeldPointer(Point p, bool now)
{
    const auto [w, h] = artworkSize();
    if (!host_.hasDocument() || w < 1 || h < 1) return;
    const double time = env_.scheduler->clock().now();
    // The release passes now as true and so skips the interval.
    if (!now && time - lastHitTestTime_ < minHitTestInterval) return;
    lastHitTestTime_ = time;
    const IntPoint here = nearestPixel(p, w, h);
    const Artwork& art = document_ ? *document_ : host_.documentArtwork();
    const HoveredPixel probe = probeHoveredPixel(art, here.x, here.y, &model_.effectBufferCache());
    host_.cursorMoved(here, probe.color, probe.layerNames);
}

void CanvasInput::mouseEntered(const PointerEvent& event)
{
    mousePosition_ = event.location;
    isMouseInCanvas_ = canvasContains(event.location);
    host_.redraw();
}

void CanvasInput::mouseExited()
{
    isMouseInCanvas_ = false;
    // Kept readings are dropped with the pointer gone, so they do not hold on to the artwork's
    // pictures.
    hoverProbe_.forget();
    mousePosition_.reset();
    lastCanvasPixel_.reset();
    previousCursorPoint_.reset();
    showCursor(CanvasCursor::arrow);
    host_.redraw();
}

void CanvasInput::updateSymmetryHover(Point p)
{
    // Resting near an axis shows the handle that moves it.
    if (!onSymmetry(p, SymmetryPart::axisOrHandle)) {
        // Leaving the axis before the delay has passed means the handle does not appear.
        cancelSymmetryHoverTimer();
        if (symmetryHandleVisible_) {
            symmetryHandleVisible_ = false;
            host_.redraw();
        }
        return;
    }
    // A running timer is not started again, so moving along the axis counts as resting near it.
    if (symmetryHandleVisible_ || symmetryHoverTimer_) return;
    symmetryHoverTimer_ = env_.scheduler->after(symmetryHoverDelay, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.lock()) return;
        // The timer has fired, so its id is cleared first; a later cancel would otherwise name a
        // timer that is done.
        symmetryHoverTimer_.reset();
        symmetryHandleVisible_ = true;
        host_.redraw();
    });
}

void CanvasInput::cancelSymmetryHoverTimer()
{
    if (symmetryHoverTimer_) env_.scheduler->cancel(*symmetryHoverTimer_);
    symmetryHoverTimer_.reset();
}

void CanvasInput::invalidateCursorArea(Point p)
{
    const CanvasToolSettings s = tools_.settings();
    // The largest of the three sizes covers the outline whichever of these tools is current, at
    // the price of a somewhat larger area.
    const int size = std::max({s.pixelSize, s.brushSize, s.eraserSize});
    const double zoom = model_.zoomLevel > 0 ? model_.zoomLevel : 1;
    for (const Rect& area : cursorAreaRects(p, previousCursorPoint_, zoom, size)) host_.redrawArea(area);
}

void CanvasInput::showCursor(CanvasCursor cursor)
{
    // The flag and the host's cursor are set together. A cursor set on the host directly would
    // leave the flag out of step.
    isCursorHidden_ = cursor == CanvasCursor::hidden;
    host_.setCursor(cursor);
}

// Fills a query from the settings, the artwork and the pointer and lets chooseCanvasCursor decide.
// Slice and Text answers are then refined by what lies under the pointer. Nothing is changed here,
// so it can be called for each move and key.
CanvasCursor CanvasInput::cursorFor(const Tool* tool, ModifierFlags modifiers) const
{
    if (!tool) return CanvasCursor::arrow;
    const CanvasToolSettings s = tools_.settings();
    CanvasCursorQuery q;
    q.toolName = tool->name();
    q.modifiers = modifiers;
    q.modalBlocking = model_.isModalBlocking();
    q.editsEffectOnCanvas = s.editsEffectOnCanvas;
    q.effectHandleHeld = gradientDragTarget_.has_value() || lightDragTarget_.has_value();
    q.zoomModeOut = s.zoomModeOut;
    q.pointerKnown = mousePosition_.has_value();
    q.selectionDragging = s.selectionToolDragging;
    q.selectionMovingSelection = s.selectionToolMovingSelection;
    q.selectionOperation = s.selectionToolOperation;
    q.transformActive = s.transformActive;
    if (host_.hasDocument()) {
        const Artwork& art = document_ ? *document_ : host_.documentArtwork();
        const int i = tools_.activeLayerIndex();
        q.activeLayerIsReference
            = i >= 0 && i < static_cast<int>(art.layers.size()) && art.layers[static_cast<std::size_t>(i)].isReference;
        // Without a pointer position or a selection the query keeps its default of not being on
        // the selection.
        if (mousePosition_ && art.selection) {
            const IntPoint pixel = canvasPixelAtViewPoint(*mousePosition_);
            q.pointerOnSelection = art.selection->contains(pixel.x, pixel.y);
        }
    }
    if (s.transformActive && mousePosition_) {
        const Rect r = host_.canvasRect();
        const double zoom = model_.zoomLevel > 0 ? model_.zoomLevel : 1;
        // Turned into canvas units, with fractions kept: the handle test needs more than whole
        // pixels when zoomed in.
        const double x = (mousePosition_->x - r.minX()) / zoom, y = (mousePosition_->y - r.minY()) / zoom;
        // The tool's own test: the cursor names what a press there grabs.
        if (s.transform && s.transform->isActive())
            q.transformHandle = s.transform->handleUnderPointer(x, y, zoom);
        else if (s.transformBox)
            q.transformHandle = hitTestBoundingHandle(*s.transformBox, x, y, zoom);
    }
    const CanvasCursor chosen = chooseCanvasCursor(q);
    // The slice and text tools' cursors follow what lies under the pointer.
    if (chosen == CanvasCursor::slice && s.sliceToolCurrent) return sliceToolCursor(s);
    if (chosen == CanvasCursor::text && s.textTool) return textToolCursor(*s.textTool);
    return chosen;
}

// ---- Effect handles ------------------------------------------------------------

IntPoint CanvasInput::canvasPixelAtViewPoint(Point p) const
{
    // Gives the pixel under a view point, which may lie outside the picture. During a press in
    // tile mode it is wrapped back into the picture, so callers must not expect the same answer
    // for one point before and after a press.
    const Rect r = host_.canvasRect();
    const double z = model_.zoomLevel > 0 ? model_.zoomLevel : 1;
    // Far beyond any canvas the pixel is held where it can no longer reach it.
    auto floored = [](double v) {
        if (!std::isfinite(v)) return 0;
        // Casting a double that does not fit into an int is undefined, so the value is limited
        // before the cast; 1e9 fits into 32 bits.
        return static_cast<int>(std::floor(std::clamp(v, -1e9, 1e9)));
    };
    int x = floored((p.x - r.minX()) / z), y = floored((p.y - r.minY()) / z);
    // Hovering never wraps.
    if (!isMousePressed_ || !host_.hasDocument()) return {x, y};
    const TileMode mode = model_.tileMode();
    if (mode == TileMode::off) return {x, y};
    const auto [w, h] = artworkSize();
    // A width or height of zero would make the remainder below undefined.
    if (w < 1 || h < 1) return {x, y};
    // The remainder of a negative number is negative in C++, hence the second one: for a width of
    // 64, -1 gives 63 and 64 gives 0.
    auto wrap = [](int v, int n) { return ((v % n) + n) % n; };
    if (mode == TileMode::horizontal || mode == TileMode::both) x = wrap(x, w);
    if (mode == TileMode::vertical || mode == TileMode::both) y = wrap(y, h);
    return {x, y};
}

// Tests the press against the handles of the edited gradient first and the light second. A hit
// stores the target and the effect as it is now; that copy later decides whether anything changed
// and serves the undo. False leaves the press to the rules after it.
bool CanvasInput::grabEffectHandle(Point p)
{
    const CanvasToolSettings s = tools_.settings();
    if ((!s.gradientEffect && !s.dynamicLightEffect) || !host_.hasDocument()) return false;
    const Artwork& art = document_ ? *document_ : host_.documentArtwork();
    const Rect r = host_.canvasRect();
    const double z = model_.zoomLevel > 0 ? model_.zoomLevel : 1;
    auto begin = [&](const CanvasEffectHandle& h) {
        const std::optional<LayerEffect> e = effectOnCanvas(art, h.layerIndex, h.effectID);
        // Without the effect no drag data is stored, and dragEffectHandle then does nothing.
        if (!e) return;
        // Layer and frame are kept by id as well as by index, so the effect can be found again
        // after either list has been reordered.
        effectDrag_ = EffectHandleDrag {h.layerIndex, art.layers[std::size_t(h.layerIndex)].id,
            art.frames[std::size_t(art.activeFrameIndex)].id, *e};
    };
    if (s.gradientEffect)
        if (auto t = hitGradientHandle(art, s.gradientEffect->layerIndex, s.gradientEffect->effectID, r, z, p)) {
            gradientDragTarget_ = t;
            begin(*s.gradientEffect);
            return true;
        }
    if (s.dynamicLightEffect) {
        const CanvasEffectHandle& h = *s.dynamicLightEffect;
        if (const std::optional<LayerEffect> e = effectOnCanvas(art, h.layerIndex, h.effectID))
            if (auto t = hitDynamicLightHandle(dynamicLightHandleGeometry(*e, art, h.layerIndex), r, z, p)) {
                lightDragTarget_ = t;
                begin(h);
                return true;
            }
    }
    return false;
}

// Moves the held handle by changing the effect in the working copy and showing a preview. The
// document itself is written only at the release, so a drag leaves no trail of steps.
void CanvasInput::dragEffectHandle(Point p)
{
    if (!effectDrag_ || !host_.hasDocument()) return;
    Artwork& art = ensureDocument();
    const int li = effectDrag_->layerIndex;
    const int fi = art.activeFrameIndex;
    // The index is trusted only if it still names the layer of the press; otherwise the drag is
    // ignored.
    if (li < 0 || li >= int(art.layers.size()) || art.layers[std::size_t(li)].id != effectDrag_->layerID) return;
    if (fi < 0 || fi >= int(art.frames.size())) return;
    // The edit goes into the cel's own list; the layer's list and the other
    // frames keep theirs. A frame without a cel of the layer shows the
    // layer's own list: the edit lands there, as the effect panel's do.
    std::vector<LayerEffect>* list = &art.layers[std::size_t(li)].effects;
    if (art.frames[std::size_t(fi)].trace(effectDrag_->layerID)) {
        art.makeCelEffectsOverride(li, fi);
        // Looked up after the override has been made, so the check below sees the list it created.
        Trace* cel = art.frames[std::size_t(fi)].trace(effectDrag_->layerID);
        if (!cel || !cel->effects) return;
        list = &cel->effects->mutableList();
    }
    const Uuid& id = effectDrag_->before.id;
    LayerEffect* effect = nullptr;
    for (LayerEffect& e : *list)
        if (e.id == id) {
            effect = &e;
            break;
        }
    if (!effect) return;
    const Rect r = host_.canvasRect();
    const double z = model_.zoomLevel > 0 ? model_.zoomLevel : 1;
    // Canvas coordinates with fractions. The gradient rounds them to pixels below, while the light
    // takes them as they are.
    const double cx = (p.x - r.minX()) / z, cy = (p.y - r.minY()) / z;
    if (gradientDragTarget_) {
        auto pixel = [](double v, int n) {
            if (!std::isfinite(v)) return std::int64_t(0);
            // The limit to 0 and n - 1 keeps the gradient handle on the picture: with a width of
            // 64, 80.5 becomes 63.
            return std::int64_t(std::max(std::min(std::floor(v), double(n) - 1), 0.0));
        };
        dragGradientHandle(
            *effect, *gradientDragTarget_, pixel(cx, art.width), pixel(cy, art.height), art.width, art.height);
    } else if (lightDragTarget_) {
        // The geometry is computed from the effect before this change, because the call after it
        // alters the effect in place.
        const DynamicLightHandleGeometry before = dynamicLightHandleGeometry(*effect, art, li);
        dragDynamicLightHandle(*effect, before, *lightDragTarget_, cx, cy, art.width, art.height);
    }
    host_.previewLayerEffects(art, li);
    host_.redraw();
}

// Ends a handle drag. The effect found in the working copy is compared with the copy from the
// press: if they differ, the document is written, listeners are told and one step is recorded; if
// not, the working copy is simply dropped.
void CanvasInput::releaseEffectHandle()
{
    // Read before the targets are cleared, since it chooses the step's name and icon further down.
    const bool gradient = gradientDragTarget_.has_value();
    gradientDragTarget_.reset();
    lightDragTarget_.reset();
    std::optional<EffectHandleDrag> drag = std::move(effectDrag_);
    effectDrag_.reset();
    if (!document_) {
        host_.redraw();
        return;
    }
    Artwork art = std::move(*document_);
    document_.reset();
    restoreDirtyRects(art);
    const std::optional<LayerEffect> after
        = drag ? effectInCel(art, drag->layerID, drag->frameID, drag->before.id) : std::nullopt;
    // A missing effect counts like an unchanged one: there is no new value that could be recorded.
    if (!after || *after == drag->before) {
        // Back where it began: the document stays as it was, and so does the picture.
        host_.syncRenderer();
        host_.redraw();
        return;
    }
    // Written before the notification, so listeners that read the document find the new effect.
    host_.writeDocumentArtwork(std::move(art));
    postDocumentMutated(*env_.notifications, aspect::effects, documentStateID_);
    if (HistoryManager* history = host_.historyManager()) {
        // Undo and redo find the cel by the ids of the drag, in whatever frame is shown then.
        auto apply = [this, alive = std::weak_ptr<bool>(alive_), layerID = drag->layerID, frameID = drag->frameID](
                         const LayerEffect& effect) {
            if (!alive.lock() || !host_.hasDocument()) return;
            // Starts from the document as it is at that time and replaces one effect. A stored
            // artwork would wipe out changes made since.
            Artwork now = host_.documentArtwork();
            if (!putEffectInCel(now, layerID, frameID, effect)) return;
            document_.reset();
            host_.writeDocumentArtwork(std::move(now));
            postDocumentMutated(*env_.notifications, aspect::effects, documentStateID_);
            host_.syncRenderer();
            host_.redraw();
        };
        // Undo comes first and carries the effect from the press; redo carries the one from the
        // release.
        history->record(
            gradient ? adjustGradientAction : adjustDynamicLightAction,
            std::string(iconName(gradient ? LayerEffectType::gradient : LayerEffectType::dynamicLight)),
            HistoryActionCategory::general, std::nullopt, std::nullopt,
            [apply, before = drag->before] { apply(before); }, [apply, after = *after] { apply(after); });
    }
    host_.syncRenderer();
    host_.redraw();
}

CanvasCursor CanvasInput::sliceToolCursor(const CanvasToolSettings& s) const
{
    if (!mousePosition_ || !host_.hasDocument()) return CanvasCursor::slice;
    const Artwork& art = document_ ? *document_ : host_.documentArtwork();
    const Rect r = host_.canvasRect();
    const double z = model_.zoomLevel > 0 ? model_.zoomLevel : 1;
    const Point p {(mousePosition_->x - r.minX()) / z, (mousePosition_->y - r.minY()) / z};
    // The selected slice's handles go first, so they can be grabbed even where another slice lies
    // over them.
    if (s.selectedSliceID)
        for (const Slice& slice : art.slices)
            if (slice.id == *s.selectedSliceID) {
                if (const auto handle = SliceTool::handleAt(p, z, slice)) {
                    using H = SliceTool::Handle;
                    if (*handle == H::top || *handle == H::bottom) return CanvasCursor::resizeUpDown;
                    if (*handle == H::left || *handle == H::right) return CanvasCursor::resizeLeftRight;
                    return CanvasCursor::slice; // corners have no cursor of their own
                }
                break;
            }
    // The right and bottom edges lie outside a slice.
    for (auto it = art.slices.rbegin(); it != art.slices.rend(); ++it) {
        const Rect b = it->bounds;
        // Slices are walked from last to first, and the first hit answers.
        if (p.x >= b.minX() && p.x < b.maxX() && p.y >= b.minY() && p.y < b.maxY()) return CanvasCursor::move;
    }
    return CanvasCursor::slice;
}

// Picks the cursor for the text tool in order of what is going on: its buttons, then a running
// drag, then the box and glyphs of the open text. Without an open text it stays the plain text
// cursor.
CanvasCursor CanvasInput::textToolCursor(const TextTool& tool) const
{
    auto inside
        = [](const Rect& b, Point q) { return q.x >= b.minX() && q.x < b.maxX() && q.y >= b.minY() && q.y < b.maxY(); };
    if (mousePosition_
        && (inside(tool.commitButtonScreenRect, *mousePosition_)
            || inside(tool.cancelButtonScreenRect, *mousePosition_)))
        return CanvasCursor::arrow;
    const TextTool::State& state = tool.state();
    if (std::holds_alternative<TextTool::DraggingNewBox>(state)) return CanvasCursor::crosshair;
    if (std::holds_alternative<TextTool::MovingBox>(state)) return CanvasCursor::move;
    if (const auto* resizing = std::get_if<TextTool::ResizingBox>(&state))
        return cursorForBoundingHandle(resizing->handle);
    if (std::holds_alternative<TextTool::Rotating>(state)) return CanvasCursor::rotate;
    const auto* editing = std::get_if<TextTool::Editing>(&state);
    if (!editing) return CanvasCursor::text;
    if (!mousePosition_ || !host_.hasDocument()) return CanvasCursor::iBeam;
    const Artwork& art = document_ ? *document_ : host_.documentArtwork();
    const ArtworkLayer* layer = nullptr;
    for (const ArtworkLayer& l : art.layers)
        if (l.id == editing->layerId) {
            layer = &l;
            break;
        }
    if (!layer || !layer->text) return CanvasCursor::iBeam;
    const IntPoint q = canvasPixelAtViewPoint(*mousePosition_);
    // The layout is computed afresh for the hit test, so the box follows the text as it stands
    // now.
    const TextLayout layout = TextLayout::compute(*layer->text, FontManager::shared());
    TransformBoxGeometry box;
    box.rect = TextCaretGeometry::textBoxRect(*layer->text, layout);
    // The integer division gives whole quarter turns, which are then turned into radians: 90 gives
    // 1 and so pi / 2, 270 gives 3 and so 3 pi / 2.
    box.rotation = double(int(layer->text->rotation) / 90) * std::numbers::pi / 2;
    const std::optional<BoundingHandle> handle
        = hitTestBoundingHandle(box, double(q.x), double(q.y), model_.zoomLevel > 0 ? model_.zoomLevel : 1.0);
    if (!handle) return CanvasCursor::text;
    // Inside the box the glyphs offer text editing and the empty area offers moving.
    if (*handle == BoundingHandle::interior)
        return TextCaretGeometry::hitsGlyph(*layer->text, layout, q) ? CanvasCursor::text : CanvasCursor::move;
    return cursorForBoundingHandle(*handle);
}

// ---- Keys ---------------------------------------------------------------------------

bool CanvasInput::keyDown(const CanvasKeyEvent& event)
{
    // Keys are swallowed while the canvas is blocked, so they cannot act behind the open card.
    if (model_.isModalBlocking()) return true;
    const std::uint16_t code = event.keyCode;
    const ModifierFlags mods = event.modifiers;

    if (std::optional<ToolContext> context = makeToolContext(mods, false, nullptr, false)) {
        context->keyText = ToolContext::KeyText {event.characters, event.charactersIgnoringModifiers};
        Tool* tool = currentTool();
        Tool* move = tools_.moveTool();
        // Option with an arrow moves the selected pixels: it switches to the move tool first, and
        // that tool then gets the key. Without a selection, or with Move already current, no
        // switch takes place.
        if (mods.hasOption() && keyCode::isArrow(code) && tool && tool != move && move && context->artwork.selection) {
            tools_.selectTool(*move);
            tool = currentTool();
        }
        bool handled = false;
        // A key (a nudge of a lifted piece, Return over a transform) edits as a press does.
        try {
            // The tool is asked before the shortcuts below, so a text being typed receives digits,
            // Tab and arrows itself.
            if (tool) handled = tool->handleKeyDown(code, mods, std::move(*context));
        } catch (const std::bad_alloc&) {
            // The tool keeps what it holds (a lifted piece stays lifted).
            host_.showCanvasWarning(std::string(editWithoutMemoryMessage));
            // Reported as handled, so the failed key does not go on to trigger a shortcut.
            return true;
        }
        if (handled) {
            host_.redraw();
            return true;
        }
    }

    const std::string name = currentToolName();
    if (std::optional<int> slot = brushSlotForKey(code);
        slot && drawsOutline(name) && !mods.hasCommand() && !mods.hasControl()) {
        // With a digit, Shift stores the brush in the slot, Shift with Option clears the slot, and
        // the digit alone applies it. Option alone matches none of the three and goes on to the
        // later rules.
        if (mods.hasShift() && !mods.hasOption()) {
            tools_.storeTempBrushSlot(*slot);
            return true;
        }
        if (mods.hasShift() && mods.hasOption()) {
            tools_.clearTempBrushSlot(*slot);
            return true;
        }
        if (!mods.hasShift() && !mods.hasOption()) {
            tools_.applyTempBrushSlot(*slot);
            return true;
        }
    }
    if (code == keyCode::backslash && mods.hasOption()) {
        SymmetryState state = tools_.settings().symmetryState;
        // Without a diagonal axis there is nothing to flip, but the key still counts as handled.
        if (state.mode.rawValue & (SymmetryMode::diagonal | SymmetryMode::antiDiagonal)) {
            state.diagonalFlipped = !state.diagonalFlipped;
            tools_.setSymmetryState(state);
            host_.redraw();
        }
        return true;
    }
    // Shift+R steps the shade ramp forward, with Alt backward; the key is
    // taken even without palettes.
    if (code == keyCode::r && mods.hasShift() && !mods.hasCommand()) {
        if (paletteManager_) paletteManager_->cycleShadeRamp(!mods.hasOption());
        return true;
    }
    if (code == keyCode::tab) {
        env_.notifications->post(std::string(mods.hasOption() ? command::focusPreviousPanel : command::focusNextPanel));
        return true;
    }
    // Has to stand before the frame keys: with a selection tool and a selection, left and right
    // move the selection; otherwise they change the frame.
    if (keyCode::isArrow(code) && nudgeSelection(event)) return true;
    if (code == keyCode::rightArrow) {
        env_.notifications->post(std::string(command::frameForward));
        return true;
    }
    if (code == keyCode::leftArrow) {
        env_.notifications->post(std::string(command::frameBackward));
        return true;
    }
    return false;
}

// Moves the outline of the selection by an arrow key and records one step for it; pixels stay
// where they are. False means there was nothing to move, and the key goes on to the frame
// shortcuts.
bool CanvasInput::nudgeSelection(const CanvasKeyEvent& event)
{
    Tool* tool = currentTool();
    if (!host_.hasDocument() || !tool || !canvasTools::isSelectionTool(tool->name())) return false;
    Artwork art = document_ ? *document_ : host_.documentArtwork();
    if (!art.selection) return false;
    // One pixel per key, or eight with Shift.
    const double step = event.modifiers.hasShift() ? 8 : 1;
    double dx = 0, dy = 0;
    switch (event.keyCode) {
    case keyCode::leftArrow:
        dx = -step;
        break;
    case keyCode::rightArrow:
        dx = step;
        break;
    case keyCode::downArrow:
        dy = step;
        break;
    // The caller lets only arrow keys through, so what remains here is the up arrow.
    default:
        dy = -step;
        break;
    }
    // Both states are kept whole, so undo sets the earlier selection exactly instead of moving
    // back by the step.
    const Selection before = *art.selection;
    Selection after = before;
    after.bounds.origin.x += dx;
    after.bounds.origin.y += dy;
    // The working copy is dropped between strokes, so the move reaches the
    // document at once (and with it every view and the next save).
    auto apply = [this, alive = std::weak_ptr<bool>(alive_)](const Selection& selection) {
        if (!alive.lock() || !host_.hasDocument()) return;
        // Read when the action runs, so undo and redo replace the selection alone and leave later
        // pixels untouched.
        Artwork current = document_ ? *document_ : host_.documentArtwork();
        current.selection = selection;
        // During a stroke the move joins the working copy; written to the document, it would be
        // overwritten at the hand-over.
        if (isMousePressed_ || deferBindingFlush_) {
            document_ = std::move(current);
        } else {
            document_.reset();
            restoreDirtyRects(current);
            host_.writeDocumentArtwork(std::move(current));
        }
        host_.redraw();
    };
    // The same function does the move and serves undo and redo, so the three cannot drift apart.
    apply(after);
    if (HistoryManager* history = host_.historyManager())
        history->record(
            "Move Selection", tool->iconName(), HistoryActionCategory::general, std::nullopt,
            HistoryPayload(HistoryPayload::SelectionChange {before, after}), [apply, before] { apply(before); },
            [apply, after] { apply(after); });
    return true;
}

void CanvasInput::flagsChanged(ModifierFlags modifiers)
{
    // The keys are passed on even with the pointer outside, so the tools know them when it comes
    // back.
    tools_.setCurrentModifierFlags(modifiers);
    if (!isMouseInCanvas_) return;
    showCursor(cursorFor(currentTool(), modifiers));
    // For these tools Option switches between drawing and picking a colour, so the picture is
    // drawn again along with the cursor.
    if (canvasTools::isEyedropperAlt(currentToolName())) host_.redraw();
}

// ---- Scroll and pinch ----------------------------------------------------------------

void CanvasInput::scrollWheel(const ScrollEvent& event)
{
    // The Scroll Wheel setting says what the plain wheel does; Ctrl swaps it.
    const bool zooms = event.modifiers.hasCommand() != env_.settings->zoomWithScrollWheel();
    // The two flags are compared for being different: with the setting on, the plain wheel zooms
    // and the key makes it pan; with the setting off it is the other way round.
    if (!zooms) {
        model_.panOffset.width += event.deltaX;
        model_.panOffset.height += event.deltaY;
        model_.syncDisplayState();
        if (model_.onViewportChanged) model_.onViewportChanged();
        return;
    }
    // Only the direction of the vertical delta counts; one event moves one snap level however
    // large it is. A purely sideways scroll does not zoom.
    if (event.deltaY != 0) zoomStep(event.location, event.deltaY > 0);
    host_.scheduleViewportIdleRender();
}

void CanvasInput::magnify(const MagnifyEvent& event)
{
    host_.focus();
    switch (event.phase) {
    case GesturePhase::began:
    case GesturePhase::changed:
    case GesturePhase::none:
        // While the fingers move, the zoom follows freely and may rest between two snap levels.
        model_.zoomAtPoint(event.magnification, event.location);
        break;
    case GesturePhase::ended:
    case GesturePhase::cancelled: {
        const double z = model_.zoomLevel;
        const double s = model_.nearestSnapLevel(z);
        // The time grows with the relative distance to the snap level, between 0.1 and 0.35. From
        // 1.8 to 2 it is 0.2 / 1.8 * 1.5, about 0.17; from 1.6 to 2 it would be 0.375 and is cut
        // to 0.35. A zoom of zero skips the division.
        double d = z > 0 ? std::min(std::fabs(s - z) / z * 1.5, 0.35) : 0;
        d = std::max(d, 0.1);
        model_.animateZoom(s, d);
        host_.scheduleViewportIdleRender();
        break;
    }
    default:
        break;
    }
}

} // namespace ferno
