#pragma once

// What pointer, pen, key, scroll and magnify events on a canvas do: the
// press with its checks and refusals, the drag that feeds every point to the
// current tool, the release that commits the stroke one main-loop turn
// later, right-button painting, key handling, scrolling and pinch zoom.
// It builds a fresh tool context for every tool call and reaches the view
// only through its host. Main thread only.
//
// During a stroke the tools edit the input's own working copy of the
// document; the deferred release hands it to the host, which makes it the
// document's shown artwork. Outside a stroke the working copy is dropped, so
// the next stroke starts from the document as it then is (after an undo).
// The active cel's dirty rectangle in the working copy holds what the host
// has not drawn yet, so each event redraws only what it changed; the rest
// is set aside and goes back into the cel when the working copy leaves for
// the document, whose dirty rectangles keep counting every change.

#include "base/Geometry.h"
#include "base/NotificationCenter.h"
#include "base/Scheduler.h"
#include "base/Uuid.h"
#include "canvas/input/CanvasInputEvents.h"
#include "canvas/input/CanvasInputHost.h"
#include "canvas/input/CanvasToolSource.h"
#include "canvas/input/HoverProbe.h"
#include "canvas/overlays/DynamicLightHandles.h"
#include "canvas/overlays/GradientHandles.h"
#include "tools/ToolContext.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class AppSettings;
class CanvasViewModel;
class PaletteManager;
class Tool;

namespace canvasTools {
// Option with one of these picks a colour instead of drawing.
bool isEyedropperAlt(std::string_view name);
// The active cel grows to the canvas before these press.
bool expandsCel(std::string_view name);
// May press on a locked or reference layer.
bool isLockExempt(std::string_view name);
// May press on a text layer.
bool worksOnTextLayer(std::string_view name);
bool isSelectionTool(std::string_view name);
} // namespace canvasTools

class CanvasInput {
public:
    static constexpr double minDrawCompositeInterval = 1.0 / 60.0;
    static constexpr double scrollZoomDuration = 0.2;
    // Least time between two probes of the hovered pixel.
    static constexpr double minHitTestInterval = 1.0 / 30.0;
    // How long the pointer rests near a symmetry axis before its handle shows.
    static constexpr double symmetryHoverDelay = 0.6;
    static inline const std::string lockedWarning = "Layer is locked.";
    static inline const std::string referenceWarning
        = "Reference layer is read-only \xE2\x80\x94 pick the Move tool to slide it.";

    struct Environment {
        Scheduler* scheduler = nullptr; // required
        NotificationCenter* notifications = nullptr; // NotificationCenter::shared()
        AppSettings* settings = nullptr; // AppSettings::shared()
    };

    CanvasInput(CanvasInputHost& host, CanvasViewModel& model, CanvasToolSource& tools, Environment environment,
        std::optional<Uuid> documentStateID);
    ~CanvasInput();
    CanvasInput(const CanvasInput&) = delete;
    CanvasInput& operator=(const CanvasInput&) = delete;

    // A fresh context for one tool call, or none without a document.
    // useBackgroundColor swaps the colours; either flag marks a right click.
    std::optional<ToolContext> makeToolContext(
        ModifierFlags modifiers, bool useBackgroundColor, const PointerEvent* event, bool reverseRamp);

    // ---- Left button -------------------------------------------------------
    void mouseDown(const PointerEvent& event);
    // Every drag event that arrived since the last call, oldest first.
    void mouseDragged(const std::vector<PointerEvent>& events);
    void mouseDragged(const PointerEvent& event) { mouseDragged(std::vector<PointerEvent> {event}); }
    void mouseUp(const PointerEvent& event);
    // ---- Right button: true when the canvas took the press -----------------
    bool rightMouseDown(const PointerEvent& event);
    void rightMouseDragged(const PointerEvent& event);
    void rightMouseUp(const PointerEvent& event);
    // ---- Pen: points arrive as drags while a press is held -----------------
    void tabletPoint(const PointerEvent& event);
    // ---- Hover ---------------------------------------------------------------
    // Follows the pointer while no button is held: cursor, symmetry handle
    // reveal, the hovered pixel's report, tilemap cell, outline redraw.
    void mouseMoved(const PointerEvent& event);
    void mouseEntered(const PointerEvent& event);
    void mouseExited();
    // ---- Keys, scroll, pinch: false when the event goes on to the window ----
    bool keyDown(const CanvasKeyEvent& event);
    void flagsChanged(ModifierFlags modifiers);
    void scrollWheel(const ScrollEvent& event);
    void magnify(const MagnifyEvent& event);

    // In tile mode a press on a repeated copy lands on the matching point of
    // the artwork, and the pointer moves there; Option turns it off until
    // the pointer is back inside. Drag points pass unchanged.
    Point wrapPointForTileMode(const PointerEvent& event);

    // ---- Symmetry menu actions (no undo step; the mode stays) ----------------
    void centerSymmetry();
    void resetSymmetry();
    void flipDiagonalSymmetry();

    // The cursor for a tool under the held modifiers.
    CanvasCursor cursorFor(const Tool* tool, ModifierFlags modifiers) const;

    // The canvas pixel under a view point, floored (just left of the
    // artwork is -1). While the button is down the tile mode wraps it.
    IntPoint canvasPixelAtViewPoint(Point p) const;

    // ---- Effect handles --------------------------------------------------------
    // The gradient or light handle a press grabbed, until the release.
    const std::optional<GradientHandleDragTarget>& gradientHandleDragTarget() const { return gradientDragTarget_; }
    const std::optional<DynamicLightHandleDragTarget>& dynamicLightHandleDragTarget() const { return lightDragTarget_; }
    static inline const std::string adjustGradientAction = "Adjust Gradient";
    static inline const std::string adjustDynamicLightAction = "Adjust Dynamic Light";

    // ---- State -----------------------------------------------------------------
    bool isMousePressed() const { return isMousePressed_; }
    bool isRightClickDrawing() const { return isRightClickDrawing_; }
    bool symmetryHandleDragging() const { return symmetryHandleDragging_; }
    bool deferBindingFlush() const { return deferBindingFlush_; }
    bool strokeJustEnded() const { return strokeJustEnded_; }
    // A finished stroke still in the working copy, handed to the document
    // once the release has settled (or a stroke under way).
    bool holdsUncommittedStroke() const { return document_.has_value(); }
    // A finished stroke still held goes to the document now, not on the
    // turn its release posted; a gesture still under way stays.
    void handOverStroke()
    {
        if (document_ && !isMousePressed_) finishStrokeDeferred();
    }
    void clearStrokeJustEnded() { strokeJustEnded_ = false; }
    double cursorSpeed() const { return cursorSpeed_; }
    const std::optional<Point>& mousePosition() const { return mousePosition_; }
    bool isMouseInCanvas() const { return isMouseInCanvas_; }
    // The system pointer is hidden (a painting tool's outline stands in).
    bool isCursorHidden() const { return isCursorHidden_; }
    bool symmetryHandleVisible() const { return symmetryHandleVisible_; }
    const std::optional<IntPoint>& lastCanvasPixel() const { return lastCanvasPixel_; }
    // The working copy of the document during a stroke.
    const std::optional<Artwork>& workingArtwork() const { return document_; }
    // What reads the pixel under the pointer for the host's cursorMoved.
    const HoverProbe& hoverProbe() const { return hoverProbe_; }
    // The document the canvas last gave focus to (per process).
    static std::optional<Uuid>& lastFocusedDocumentStateID();
    // The document's palettes, whose shade ramps Shift+R cycles; none by default.
    void setPaletteManager(PaletteManager* manager) { paletteManager_ = manager; }

private:
    Tool* currentTool() { return tools_.currentTool(); }
    std::string currentToolName();
    bool canvasContains(Point p) const;
    bool selectionContains(Point p) const;
    Artwork& ensureDocument();
    // Working state (working true) leaves the document as clean or dirty as
    // it was.
    void updateArtwork(Artwork artwork, bool working = false);
    // Moves the active cel's dirty rectangle aside (the host has drawn it).
    void setAsideDirtyRect(Artwork& artwork);
    // Puts what was set aside back into the artwork's cels.
    void restoreDirtyRects(Artwork& artwork);
    Artwork getArtwork();
    Artwork takeArtwork();
    // The two callbacks steps and tool contexts use to read and write the document.
    std::function<Artwork()> artworkGetter();
    std::function<void(Artwork)> artworkUpdater(bool working = false);
    void zoomStep(Point viewPoint, bool zoomIn);
    void scheduleFinishStroke();
    // The tool changed: a gesture under way is taken back (see toolGesture_).
    void toolSwitched();
    void beginToolGesture(Tool* tool, Artwork before, std::int64_t steps, bool heldEarlierStroke);
    // Runs a tool's part of a gesture (press, drag, release, key). When
    // memory runs out in it, the gesture is dropped whole (see
    // abandonGesture) and false is returned.
    bool toolStepWithinMemory(const std::function<void()>& step);
    // Makes the active cel of a painting press where the frame has none, or
    // grows it to the canvas, each held for the stroke's step; false (with
    // the warning) when there is no memory for it.
    bool prepareCelForStroke(ToolContext& context);
    // Whether the active layer refuses a press of the tool `name` (a text
    // layer offers its conversion, the others say why). Every button that
    // presses a tool asks it. `picksColour`: the press only reads a colour.
    bool refusesPress(const ToolContext& context, const std::string& name, bool picksColour);
    // The document goes back to what it was before the press, the tool
    // starts afresh and the rest of the press reaches no tool; the canvas
    // says why.
    void abandonGesture();
    // abandonGesture without the warning and with the press left as it is:
    // the tool afresh, the working copy back to the press.
    void takeBackGesture();
    // Steps recorded and being prepared: a gesture that changed it recorded one.
    std::int64_t historySteps();
    void finishStrokeDeferred();
    void pickColor(ToolContext& context, Point p);
    // A stroke of the right button: the current tool with the background
    // colour (or the ramp walked back), or the given tool (the eraser).
    void startRightStroke(const PointerEvent& event, bool rampReverse, Tool* strokeTool = nullptr);
    bool nudgeSelection(const CanvasKeyEvent& event);
    std::pair<int, int> artworkSize() const;
    // The artwork pixel nearest a view point.
    IntPoint nearestPixel(Point p, int width, int height) const;
    // While a button is held the pointer's readout follows it too, at the
    // hover's pace unless `now`; off the artwork it reads the edge pixel
    // nearest the pointer, so a drag ending there leaves no stale place.
    void reportHeldPointer(Point p, bool now);
    enum class SymmetryPart { handle, axis, axisOrHandle };
    bool onSymmetry(Point p, SymmetryPart part);
    void moveSymmetryAxis(Point p, ModifierFlags modifiers);
    // Sets the cursor, keeping isCursorHidden_ in step.
    void showCursor(CanvasCursor cursor);
    void updateSymmetryHover(Point p);
    void cancelSymmetryHoverTimer();
    void invalidateCursorArea(Point p);
    // The press on a handle of the effect edited on the canvas; false when it misses.
    bool grabEffectHandle(Point p);
    void dragEffectHandle(Point p);
    // Hands the working copy over with one step, or drops it when the effect ends as it began.
    void releaseEffectHandle();
    CanvasCursor sliceToolCursor(const CanvasToolSettings& settings) const;
    CanvasCursor textToolCursor(const TextTool& tool) const;

    CanvasInputHost& host_;
    CanvasViewModel& model_;
    CanvasToolSource& tools_;
    Environment env_;
    std::optional<Uuid> documentStateID_;
    PaletteManager* paletteManager_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    std::optional<Artwork> document_;
    // Per layer id: the dirty rectangle set aside from the working copy.
    std::vector<std::pair<Uuid, PixelRect>> setAsideDirty_;
    bool isMousePressed_ = false;
    // The tool that took the press of the gesture under way, the document
    // as it was before the press and the history's count of steps then.
    struct ToolGesture {
        Tool* tool = nullptr;
        Artwork before;
        std::int64_t steps = 0;
        // The working copy already held an earlier stroke awaiting its hand-over.
        bool heldEarlierStroke = false;
    };
    std::optional<ToolGesture> toolGesture_;
    // Another tool became current during the gesture: its pixels went back
    // and the rest of the press reaches no tool.
    bool gestureEndedEarly_ = false;
    std::function<void()> disconnectToolSwitch_;
    bool isRightClickDrawing_ = false;
    bool isRightClickRampReverse_ = false;
    Tool* rightStrokeTool_ = nullptr; // the tool of the right-button stroke under way
    bool deferBindingFlush_ = false;
    bool strokeJustEnded_ = false;
    // The history's edit count when the gestures now being handed over
    // began: a hand-over that finds it unchanged edited nothing.
    std::optional<std::int64_t> editsBeforeGesture_;
    bool handPanning_ = false;
    // A pen stroke is under way / the last stroke was a pen's (a stray
    // mouse release after it belongs to that stroke).
    bool penStroke_ = false;
    bool penStrokeEnded_ = false;
    std::optional<Point> mousePosition_;
    std::optional<Point> lastMousePosition_;
    double lastMouseTime_ = 0;
    double cursorSpeed_ = 0;
    double lastDrawCompositeTime_ = 0;
    bool isMouseInCanvas_ = false;
    bool tileWrapBypassUntilReentry_ = false;
    // A press grabbed the symmetry handle or an axis; the drag moves the
    // axes at most every 1/60 s and the release applies the point held back.
    bool symmetryHandleDragging_ = false;
    double lastSymmetryHandleUpdate_ = -1;
    std::optional<Point> pendingSymmetryHandlePoint_;
    ModifierFlags pendingSymmetryModifiers_;
    // Hover.
    bool isCursorHidden_ = false;
    bool symmetryHandleVisible_ = false;
    std::optional<Scheduler::TaskId> symmetryHoverTimer_;
    std::optional<IntPoint> lastCanvasPixel_;
    std::optional<Point> previousCursorPoint_;
    double lastHitTestTime_ = -1e300;
    HoverProbe hoverProbe_;
    // An effect handle drag: what it edits and the effect as it was.
    struct EffectHandleDrag {
        int layerIndex = 0;
        Uuid layerID;
        Uuid frameID;
        LayerEffect before;
    };
    std::optional<GradientHandleDragTarget> gradientDragTarget_;
    std::optional<DynamicLightHandleDragTarget> lightDragTarget_;
    std::optional<EffectHandleDrag> effectDrag_;
};

} // namespace ferno
