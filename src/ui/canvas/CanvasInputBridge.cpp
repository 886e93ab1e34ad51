/*
 * Carries Qt input from the canvas view to the canvas input, and the input's requests back to the
 * view and its document. An event filter on the view and its drawing surface translates events,
 * undoes mirroring and passes them on. After mouse and pen events, and when the pointer leaves, it
 * updates the view's pressed flag and refills the overlay's inputs. In the other direction, the
 * host methods write artwork, refresh layers, set cursors and open menus. The view holds callbacks
 * into this object, which the destructor clears.
 */
#include "ui/canvas/CanvasInputBridge.h"

#include "canvas/CanvasViewModel.h"
#include "canvas/overlays/MeasurementLabels.h"
#include "documents/DocumentState.h"
#include "settings/AppSettings.h"
#include "tools/KeyCode.h"
#include "tools/ToolManager.h"
#include "ui/canvas/CanvasCursors.h"
#include "ui/canvas/CanvasMenuPopup.h"
#include "ui/canvas/CanvasOverlayPainter.h"
#include "ui/canvas/CanvasScene.h"
#include "ui/canvas/CanvasView.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/ThemeService.h"
#include "ui/kit/QtKeys.h"
#include "ui/kit/StyledContextMenu.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QWheelEvent>

#include <unordered_map>

namespace ferno {

// ---- Translation ------------------------------------------------------------------

ModifierFlags modifierFlagsFromQt(Qt::KeyboardModifiers modifiers)
{
    // Starts empty and adds one bit per held modifier, so Ctrl+Shift gives command and shift
    // together. Qt modifiers not tested here are dropped. On macOS Qt by default reports the
    // Command key as ControlModifier, so the same mapping fits there.
    std::uint64_t bits = 0;
    if (modifiers & Qt::ShiftModifier) bits |= ModifierFlags::shift;
    if (modifiers & Qt::ControlModifier) bits |= ModifierFlags::command;
    if (modifiers & Qt::AltModifier) bits |= ModifierFlags::option;
    if (modifiers & Qt::MetaModifier) bits |= ModifierFlags::control;
    if (modifiers & Qt::KeypadModifier) bits |= ModifierFlags::numericPad;
    return {bits};
}

std::optional<std::uint16_t> canvasKeyCodeFromQt(int key)
{
    namespace k = keyCode;
    // Built on the first call and shared afterwards. Qt names a key by the character it produces,
    // so one physical key can arrive under two values: Key_Equal and Key_Plus both lead to
    // k::equal. Without the second entry a shortcut would stop matching while Shift is held.
    static const std::unordered_map<int, std::uint16_t> table {
        {Qt::Key_A, k::a}, {Qt::Key_B, k::b}, {Qt::Key_C, k::c}, {Qt::Key_D, k::d}, {Qt::Key_E, k::e},
        {Qt::Key_F, k::f}, {Qt::Key_G, k::g}, {Qt::Key_H, k::h}, {Qt::Key_I, k::i}, {Qt::Key_J, k::j},
        {Qt::Key_K, k::k}, {Qt::Key_L, k::l}, {Qt::Key_M, k::m}, {Qt::Key_N, k::n}, {Qt::Key_O, k::o},
        {Qt::Key_P, k::p}, {Qt::Key_Q, k::q}, {Qt::Key_R, k::r}, {Qt::Key_S, k::s}, {Qt::Key_T, k::t},
        {Qt::Key_U, k::u}, {Qt::Key_V, k::v}, {Qt::Key_W, k::w}, {Qt::Key_X, k::x}, {Qt::Key_Y, k::y},
        {Qt::Key_Z, k::z},
        // Digits, and what Shift makes of them on a US layout.
        {Qt::Key_0, k::digit0}, {Qt::Key_ParenRight, k::digit0}, {Qt::Key_1, k::digit1},
        {Qt::Key_Exclam, k::digit1}, {Qt::Key_2, k::digit2}, {Qt::Key_At, k::digit2}, {Qt::Key_3, k::digit3},
        {Qt::Key_NumberSign, k::digit3}, {Qt::Key_4, k::digit4}, {Qt::Key_Dollar, k::digit4},
        {Qt::Key_5, k::digit5}, {Qt::Key_Percent, k::digit5}, {Qt::Key_6, k::digit6},
        {Qt::Key_AsciiCircum, k::digit6}, {Qt::Key_7, k::digit7}, {Qt::Key_Ampersand, k::digit7},
        {Qt::Key_8, k::digit8}, {Qt::Key_Asterisk, k::digit8}, {Qt::Key_9, k::digit9},
        {Qt::Key_ParenLeft, k::digit9},
        {Qt::Key_Equal, k::equal}, {Qt::Key_Plus, k::equal}, {Qt::Key_Minus, k::minus},
        {Qt::Key_Underscore, k::minus}, {Qt::Key_BracketRight, k::rightBracket},
        {Qt::Key_BraceRight, k::rightBracket}, {Qt::Key_BracketLeft, k::leftBracket},
        {Qt::Key_BraceLeft, k::leftBracket}, {Qt::Key_Apostrophe, k::quote}, {Qt::Key_QuoteDbl, k::quote},
        {Qt::Key_Semicolon, k::semicolon}, {Qt::Key_Colon, k::semicolon}, {Qt::Key_Backslash, k::backslash},
        {Qt::Key_Bar, k::backslash}, {Qt::Key_Comma, k::comma}, {Qt::Key_Less, k::comma},
        {Qt::Key_Slash, k::slash}, {Qt::Key_Question, k::slash}, {Qt::Key_Period, k::period},
        {Qt::Key_Greater, k::period}, {Qt::Key_QuoteLeft, k::grave}, {Qt::Key_AsciiTilde, k::grave},
        {Qt::Key_Tab, k::tab}, {Qt::Key_Backtab, k::tab}, {Qt::Key_Space, k::space},
        {Qt::Key_Backspace, k::deleteBackward}, {Qt::Key_Escape, k::escape}, {Qt::Key_Return, k::returnKey},
        {Qt::Key_Enter, k::keypadEnter}, {Qt::Key_Home, k::home}, {Qt::Key_PageUp, k::pageUp},
        {Qt::Key_Delete, k::deleteForward}, {Qt::Key_End, k::end}, {Qt::Key_PageDown, k::pageDown},
        {Qt::Key_Left, k::leftArrow}, {Qt::Key_Right, k::rightArrow}, {Qt::Key_Down, k::downArrow},
        {Qt::Key_Up, k::upArrow},
    };
    const auto it = table.find(key);
    // No entry is not yet a refusal: handleKey still passes the key on as unknown if it types
    // characters.
    if (it == table.end()) return std::nullopt;
    return it->second;
}

namespace {

bool fromStylus(const QPointerEvent& event)
{
    // The device may be null, which counts as not a pen.
    const QPointingDevice* device = event.pointingDevice();
    return device
        && (device->type() == QInputDevice::DeviceType::Stylus
            || device->type() == QInputDevice::DeviceType::Airbrush);
}

} // namespace

PointerEvent pointerEventFromQt(const QMouseEvent& event)
{
    PointerEvent e;
    e.location = {event.position().x(), event.position().y()};
    e.modifiers = modifierFlagsFromQt(event.modifiers());
    // Qt counts milliseconds and the input gets seconds: 2500 becomes 2.5.
    e.timestamp = double(event.timestamp()) / 1000.0;
    // A mouse reports no pressure, so it counts as pressing fully.
    e.pressure = 1;
    // A mouse event that comes from a pen repeats a pen event already delivered.
    e.synthesizedFromPen = fromStylus(event);
    return e;
}

PointerEvent pointerEventFromQt(const QTabletEvent& event)
{
    PointerEvent e;
    e.location = {event.position().x(), event.position().y()};
    e.modifiers = modifierFlagsFromQt(event.modifiers());
    e.timestamp = double(event.timestamp()) / 1000.0;
    e.pressure = float(event.pressure());
    // Qt gives degrees (-60...60); the tools expect -1...1.
    e.tiltX = float(std::clamp(event.xTilt() / 60.0, -1.0, 1.0));
    // A tilt of 30 degrees becomes 0.5. A pen that reports more than 60 is held at 1.
    e.tiltY = float(std::clamp(event.yTilt() / 60.0, -1.0, 1.0));
    // Only entering and leaving proximity are set apart; press, move and release all count as
    // tablet points.
    e.device = event.type() == QEvent::TabletEnterProximity || event.type() == QEvent::TabletLeaveProximity
        ? PointerDevice::tabletProximity
        : PointerDevice::tabletPoint;
    return e;
}

ScrollEvent scrollEventFromQt(const QWheelEvent& event)
{
    ScrollEvent e;
    e.location = {event.position().x(), event.position().y()};
    e.modifiers = modifierFlagsFromQt(event.modifiers());
    // Trackpads report pixels; a wheel notch (120) pans 15 points.
    const QPoint pixels = event.pixelDelta();
    const QPoint angle = event.angleDelta();
    // isNull is true only when both axes are zero, so a purely sideways trackpad scroll still uses
    // its pixels. Otherwise the angle is used, and both deltas are 0 if that is empty too.
    if (!pixels.isNull()) {
        e.deltaX = pixels.x();
        e.deltaY = pixels.y();
    } else {
        e.deltaX = angle.x() / 8.0;
        e.deltaY = angle.y() / 8.0;
    }
    return e;
}

// ---- The bridge ------------------------------------------------------------------------

CanvasInputBridge::CanvasInputBridge(CanvasView& view, DocumentState& state, CanvasViewModel& model,
    CanvasToolSource& tools, CanvasInput::Environment environment)
    : view_(view)
    , state_(state)
    , model_(model)
    , tools_(tools)
    , settings_(environment.settings ? *environment.settings : AppSettings::shared())
    , scheduler_(*environment.scheduler)
{
    // The environment must carry a scheduler, because the initializer list dereferences it.
    // Settings and notifications may be null and then fall back to the shared ones. The input is
    // made before the menus, which are built on it.
    input_ = std::make_unique<CanvasInput>(*this, model, tools, environment, state.id());
    menus_ = std::make_unique<CanvasMenus>(*input_, *this, tools.toolManager());
    // The view gets a pointer into the input's own optional, or null while there is no working
    // copy. The lambda holds the input as a raw pointer, so it must not be called once the input
    // is gone.
    view_.workingArtworkSource = [input = input_.get()]() -> const Artwork* {
        const std::optional<Artwork>& working = input->workingArtwork();
        return working ? &*working : nullptr;
    };
    // Lets the view ask for fresh overlay inputs itself, besides the refreshes that follow events
    // and redraws.
    view_.refreshOverlayInputs = [this] { syncOverlay(); };
    // Hands out the transform tool only while it is active; null tells the view there is no
    // transform to show.
    view_.transformSource = [this]() -> const TransformTool* {
        const ToolManager* m = tools_.toolManager();
        return m && m->transformTool.isActive() ? &m->transformTool : nullptr;
    };
    // A tool source may have no tool manager. The effect, caret and application state connections
    // are then left out.
    if (ToolManager* m = tools.toolManager()) {
        // Choosing an effect for the canvas, or none, shows or hides its handles at once.
        for (auto* choice : {&m->selectedGradientEffect, &m->selectedDynamicLightEffect})
            effectChoice_.emplace_back(choice->changed, choice->changed.connect([this] { redraw(); }));
        NotificationCenter& center = environment.notifications ? *environment.notifications : NotificationCenter::shared();
        // Each blink of the text caret needs a repaint, since no input event comes with it.
        caretBlink_ = center.observe(textToolCaretBlinkNotification, [this](const Notification&) { redraw(); });
        // The caret stands still while the program has no active window.
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [m](Qt::ApplicationState s) {
            if (s == Qt::ApplicationActive)
                m->textTool.resumeCaretBlink();
            else
                m->textTool.pauseCaretBlink();
        });
    }
    // Strong focus lets the view take the keyboard by click as well as by Tab. Key events are
    // handled only when they reach the view itself.
    view_.setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends moves only while a button is held, and hovering would not update
    // the cursor or the overlay.
    view_.setMouseTracking(true);
    view_.setAttribute(Qt::WA_AcceptTouchEvents, false);
    view_.installEventFilter(this);
    // The presenter may draw into a widget of its own, which then receives the pointer events in
    // place of the view. It needs the same tracking and the same filter.
    if (QWidget* surface = view_.presenter().widget()) {
        surface->setMouseTracking(true);
        surface->installEventFilter(this);
    }
}

CanvasInputBridge::~CanvasInputBridge()
{
    // An open menu's items must not outlive the menus they call.
    if (popup_) popup_->close();
    if (dropdown_) dropdown_->dismiss();
    // The menus refer to the input, so they go first. Their place after input_ in the class gives
    // the same order.
    menus_.reset();
    // These callbacks capture this object or its input. The view lives longer, so leaving them set
    // would let a later repaint call into destroyed objects.
    view_.workingArtworkSource = nullptr;
    view_.refreshOverlayInputs = nullptr;
    view_.transformSource = nullptr;
}

Rect CanvasInputBridge::canvasRect() const
{
    const Artwork& art = state_.shownArtwork();
    // Worked out anew on each call from the view model, the settings, the artwork's size and the
    // view's size; no result is kept that could go stale.
    const CanvasSceneState scene = sceneStateFrom(model_, settings_, art.width, art.height);
    const QRectF r = canvasRectInView(scene, view_.size());
    return {{r.x(), r.y()}, {r.width(), r.height()}};
}

const Artwork& CanvasInputBridge::documentArtwork() const
{
    return state_.shownArtwork();
}

void CanvasInputBridge::writeDocumentArtwork(Artwork artwork)
{
    // Copies the whole file document and replaces only its artwork, so that everything else stored
    // beside it survives the write.
    FernoFileDocument document = state_.artwork();
    document.artwork = std::move(artwork);
    state_.clearSilentArtwork(std::move(document));
}

void CanvasInputBridge::writeWorkingArtwork(Artwork artwork)
{
    // The earlier value is put back, not plain false. A caller that already suppresses the dirty
    // mark therefore still does so after this returns.
    const bool suppressed = state_.suppressDirty();
    state_.setSuppressDirty(true);
    writeDocumentArtwork(std::move(artwork));
    state_.setSuppressDirty(suppressed);
}

void CanvasInputBridge::commitStroke(Artwork artwork, bool edited)
{
    state_.commitArtworkSilently(std::move(artwork), edited);
    // The view hears of an edit only when the stroke changed something; a stroke without effect is
    // still committed, with edited false.
    if (edited) view_.markDocumentEdited();
}

HistoryManager* CanvasInputBridge::historyManager()
{
    return &state_.historyManager();
}

void CanvasInputBridge::layerChanged(const Artwork& artwork, int layerIndex)
{
    // The index is not checked here, so the caller must pass a layer that exists in this artwork.
    const ArtworkLayer& layer = artwork.layers[static_cast<std::size_t>(layerIndex)];
    std::optional<PixelBuffer> image = artwork.activeCelImage(layerIndex);
    if (!image) {
        // A text layer has no cel: a box moved by a drag shows from its text.
        if (layer.isText && layer.text) view_.syncRendererWith(artwork);
        return;
    }
    // A cel new to the picture (the first stroke into an empty layer) needs the stack rebuilt.
    if (!view_.showsLayer(layer.id)) {
        view_.syncRendererWith(artwork);
        return;
    }
    // The short path for a layer already on show: only its pixels and position are sent, and the
    // stack stays as it is.
    view_.updateLayerPixels(layer.id, *image, artwork.activeCelPosition(layerIndex));
}

void CanvasInputBridge::previewLayerEffects(const Artwork& artwork, int layerIndex)
{
    view_.previewLayerEffects(artwork, layerIndex);
}

void CanvasInputBridge::syncRenderer()
{
    view_.syncRenderer();
}

void CanvasInputBridge::redraw()
{
    // The overlay's inputs are refilled before the repaint is asked for, so that the repaint finds
    // the current state.
    syncOverlay();
    // A transform's drag moves its piece without writing the document.
    view_.redrawCanvas();
}

void CanvasInputBridge::redrawArea(const Rect&)
{
    // The presenters draw the whole view in one pass; the outline squares
    // only say that something changed.
    redraw();
}

void CanvasInputBridge::cursorMoved(IntPoint pixel, PixelColor color, const std::vector<std::string>& layerNames)
{
    if (onCursorMove) onCursorMove(pixel, color, layerNames);
}

bool CanvasInputBridge::isPointerCoveredByOtherView(Point viewPoint) const
{
    // While a button is held the drag belongs to the canvas, even when the pointer passes over
    // another widget. A view without a window has nothing to be covered by.
    if (view_.isMousePressed || !view_.window()) return false;
    // The point comes in unmirrored, so it is flipped back to where it appears on the screen
    // before the lookup.
    if (model_.mirrorView()) viewPoint.x = view_.width() - viewPoint.x;
    const QWidget* hit = QApplication::widgetAt(view_.mapToGlobal(QPointF(viewPoint.x, viewPoint.y)).toPoint());
    // The view and its children, such as the drawing surface, do not count as covering it. A null
    // hit means none of the program's widgets is at that point.
    return hit && hit != &view_ && !view_.isAncestorOf(hit);
}

void CanvasInputBridge::syncOverlay()
{
    // The inputs are changed in place and live on between calls. Optional values must therefore be
    // reset when their condition ends, or the overlay would go on drawing them.
    CanvasOverlayInputs& o = view_.overlay().inputs();
    const CanvasToolSettings settings = tools_.settings();
    o.mousePosition = input_->mousePosition();
    // The input keeps the position unmirrored, while the overlay needs it where the pointer really
    // is.
    if (o.mousePosition && model_.mirrorView()) o.mousePosition->x = view_.width() - o.mousePosition->x;
    o.isMouseInCanvas = input_->isMouseInCanvas();
    o.isMousePressed = input_->isMousePressed();
    o.outlineTool = settings.outlineTool;
    o.editingEffectOnCanvas = settings.editsEffectOnCanvas;
    o.symmetry = settings.symmetryState;
    o.symmetryHandleVisible = input_->symmetryHandleVisible();
    o.symmetryHandleDragging = input_->symmetryHandleDragging();
    o.marqueeRect = settings.selectionPreviewRect;
    o.marqueeIsEllipse = settings.selectionPreviewIsEllipse;
    o.polygonVertices = settings.polygonVertices;
    o.polygonSelectedVertex = settings.polygonSelectedVertex;
    o.lassoPoints = settings.lassoPath;
    o.slicePreview = settings.slicePreview;
    o.transformActive = settings.transformActive;
    o.transform = settings.transform;
    o.textTool = settings.textTool;
    // Buttons not drawn cannot be pressed.
    if (ToolManager* m = tools_.toolManager(); m && !settings.textTool)
        m->textTool.commitButtonScreenRect = m->textTool.cancelButtonScreenRect = Rect {};
    // Beside the pointer: the move's offset while a move drags, else the
    // rubber band's size while it is dragged.
    if (settings.moveOffset)
        o.pointerLabel = moveOffsetLabel(settings.moveOffset->x, settings.moveOffset->y);
    else if (settings.selectionPreviewRect && settings.selectionToolDragging)
        o.pointerLabel = selectionSizeLabel(*settings.selectionPreviewRect);
    else
        o.pointerLabel.clear();
    // The move tool's distances to the canvas edges, while its setting asks
    // for them and it moves one layer (not all of them together).
    const ToolManager* manager = tools_.toolManager();
    // Tools are compared by address: the current tool is a reference to one of the manager's own
    // tool members, so equal addresses mean the same tool.
    o.showMoveEdgeDistances = manager && &manager->currentTool() == &manager->moveTool
        && manager->moveShowEdgeDistances() && !manager->moveAllLayers();
    // The drag moves the stroke's working copy; the document learns of it at release.
    if (o.showMoveEdgeDistances) {
        const std::optional<Artwork>& working = input_->workingArtwork();
        o.moveLayerFrame = moveLayerFrame(working ? *working : state_.shownArtwork(), tools_.activeLayerIndex());
    } else {
        o.moveLayerFrame.reset();
    }
    // Both are emptied first, so an effect that is no longer chosen loses its handles.
    o.gradientEffect.reset();
    o.dynamicLightEffect.reset();
    if (settings.gradientEffect) o.gradientEffect = {settings.gradientEffect->layerIndex, settings.gradientEffect->effectID};
    if (settings.dynamicLightEffect)
        o.dynamicLightEffect = {settings.dynamicLightEffect->layerIndex, settings.dynamicLightEffect->effectID};
    o.dynamicLightHeld = input_->dynamicLightHandleDragTarget();
    o.sliceToolCurrent = settings.sliceToolCurrent;
    o.selectedSliceID = settings.selectedSliceID;
    o.slicePreviewColor = SliceTool::previewColor;
    o.tilemapStampMode = settings.tilemapStampMode;
    o.activeLayerIndex = tools_.activeLayerIndex();
    o.selectedTileID = settings.selectedTileID;
    o.stampFlipX = settings.stampFlipX;
    o.stampFlipY = settings.stampFlipY;
    o.stampFlipD = settings.stampFlipD;
    // Read from the theme at every refresh, so a changed accent shows from the next one on.
    o.accent = kitColor(&view_, ThemeService::instance().theme().accent);
    o.gradientToolLine.reset();
    o.brushSource.reset();
    if (ToolManager* m = tools_.toolManager()) {
        const Tool* tool = &m->currentTool();
        const GradientTool& g = m->gradientTool;
        // The live preview of a destructive gradient is its own line.
        if (tool == &g && g.startPoint() && g.currentEndPoint()
            && (g.previewMode() == GradientTool::PreviewMode::line
                || g.applicationMode() == GradientTool::ApplicationMode::effect)) {
            // The line is coloured by the first and last stops. An empty list falls back to the
            // foreground colour at the start and the background colour at the end.
            const std::vector<PixelColor>& stops = g.gradientColors();
            auto at = [](const PixelPoint& p) {
                // The tool's points may lie beyond the range of int. Holding them within a billion
                // either way makes the cast exact and leaves room to add two of them:
                // 2,000,000,000 still fits in 32 bits.
                auto held = [](std::int64_t v) { return int(std::clamp<std::int64_t>(v, -1'000'000'000, 1'000'000'000)); };
                return IntPoint {held(p.x), held(p.y)};
            };
            o.gradientToolLine = CanvasOverlayInputs::GradientToolLine {at(*g.startPoint()), at(*g.currentEndPoint()),
                stops.empty() ? m->foregroundColor() : stops.front(), stops.empty() ? m->backgroundColor() : stops.back()};
        }
        // Only these three tools fill in a brush source. For the others it stays empty from the
        // reset above.
        if (tool == &m->pencilTool || tool == &m->brushTool || tool == &m->eraserTool)
            if (const std::optional<BrushPreset> preset = m->brushManager.selectedPreset()) {
                if (preset->source) o.brushSource = *preset->source;
                o.brushSourceIsDynamic = preset->dynamicSource;
            }
    }
    o.selectionAsColorOverlay = settings_.selectionDisplayStyle() == SelectionDisplayStyle::overlay;
    // A colour text that cannot be read gives no tint, and the overlay falls back to a red of 255,
    // 32, 32. Channels are scaled to 0...1, so 255 becomes 1.0.
    const std::optional<PixelColor> tint = PixelColor::fromHex(settings_.selectionOverlayColorHex());
    o.overlayRed = tint ? tint->r / 255.0 : 1.0;
    o.overlayGreen = tint ? tint->g / 255.0 : 32.0 / 255;
    o.overlayBlue = tint ? tint->b / 255.0 : 32.0 / 255;
    o.overlayOpacity = settings_.selectionOverlayOpacity();
}

void CanvasInputBridge::scheduleViewportIdleRender()
{
    view_.scheduleViewportIdleRender();
}

void CanvasInputBridge::showCanvasWarning(const std::string& text)
{
    view_.showCanvasWarning(text);
}

void CanvasInputBridge::setCursor(CanvasCursor cursor)
{
    // The view's current pixel ratio is passed each time, so the cursor image matches the screen
    // the view is on.
    const QCursor shape = qCursorFor(cursor, view_.devicePixelRatioF());
    view_.setCursor(shape);
    // The surface gets the same cursor, so the pointer looks alike over either widget.
    if (QWidget* surface = view_.presenter().widget()) surface->setCursor(shape);
}

void CanvasInputBridge::warpPointer(Point viewPoint)
{
    // Qt places the pointer in screen coordinates, so the point is unflipped if mirrored and then
    // mapped from the view.
    QCursor::setPos(toGlobal(viewPoint));
}

void CanvasInputBridge::focus()
{
    view_.setFocus(Qt::MouseFocusReason);
}

bool CanvasInputBridge::hasFocus() const
{
    return view_.hasFocus();
}

// ---- Menus ----------------------------------------------------------------------------

QPoint CanvasInputBridge::toGlobal(Point p) const
{
    // toCanvasView's flip is its own inverse.
    p = toCanvasView(p);
    return view_.mapToGlobal(QPointF(p.x, p.y)).toPoint();
}

void CanvasInputBridge::popUp(const std::vector<MenuItem>& items, Point where)
{
    // An empty list changes nothing: a menu that is already open stays open.
    if (items.empty()) return;
    if (popup_) popup_->close();
    // The menu takes the button's release: the press that opened it ends here.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, true);
    // popup_ is a QPointer and turns null when the menu is deleted, so the check above never meets
    // a dangling pointer.
    popup_ = makePopupMenu(items, &view_);
    // Returns at once without waiting for a choice. The menu therefore has to live on after this
    // call.
    popup_->popup(toGlobal(where));
}

void CanvasInputBridge::showToolQuickMenu(Point where)
{
    popUp(menus_->toolQuickMenu(), where);
}

void CanvasInputBridge::showSymmetryMenu(Point where, bool offersFlipDiagonal)
{
    popUp(menus_->symmetryMenu(offersFlipDiagonal), where);
}

QMenu* CanvasInputBridge::openPopupMenu() const
{
    return popup_.data();
}

DropdownPresenter& CanvasInputBridge::selectionMenuPresenter()
{
    // Made on first use and then reused for every later selection menu.
    if (!dropdown_) dropdown_ = new DropdownPresenter(scheduler_, this);
    return *dropdown_;
}

void CanvasInputBridge::showSelectionContextMenu(Point where)
{
    static constexpr double iconSize = 11;
    DropdownPresenter& presenter = selectionMenuPresenter();
    // As in popUp, the menu may take the release that would otherwise turn compression back on.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, true);
    auto* frame = new StyledMenuFrame(presenter.thenDismiss({}));
    addStyledMenuRows(*frame, menus_->selectionContextMenu(), iconSize);
    presenter.showAtPointer(toGlobal(where), frame, &view_);
}

// ---- Events -------------------------------------------------------------------------------

Point CanvasInputBridge::toCanvasView(Point p) const
{
    // The presenter draws a mirrored view flipped left to right.
    if (model_.mirrorView()) p.x = view_.width() - p.x;
    // In a mirrored view 800 wide, x = 100 becomes 700, and a second pass gives 100 again. That is
    // why this one method serves both directions.
    return p;
}

bool CanvasInputBridge::eventFilter(QObject* watched, QEvent* event)
{
    // Asked for on every event rather than kept, so the comparisons below use the presenter's
    // present widget.
    QWidget* surface = view_.presenter().widget();
    // Names a single widget for enter and leave: the surface if there is one, else the view.
    // Otherwise passing between the two would count as entering or leaving the canvas.
    const bool pointerTarget = watched == surface || (watched == &view_ && !surface);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (watched != surface && watched != &view_) return false;
        handleMouse(static_cast<QMouseEvent&>(*event));
        afterEvent();
        // Returning true ends delivery here, so the widget's own mouse handlers do not run for the
        // same event.
        return true;
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        if (watched != surface && watched != &view_) return false;
        handleTablet(static_cast<QTabletEvent&>(*event));
        afterEvent();
        return true;
    case QEvent::Enter:
        if (pointerTarget) {
            // Only the position is filled in for an enter; modifiers and time keep their defaults.
            // The event then goes on to the widget as well.
            const QPointF p = static_cast<QEnterEvent&>(*event).position();
            PointerEvent e;
            e.location = toCanvasView({p.x(), p.y()});
            input_->mouseEntered(e);
        }
        return false;
    case QEvent::Leave:
        if (pointerTarget) {
            input_->mouseExited();
            afterEvent();
        }
        return false;
    case QEvent::Wheel: {
        auto& wheel = static_cast<QWheelEvent&>(*event);
        ScrollEvent e = scrollEventFromQt(wheel);
        e.location = toCanvasView(e.location);
        input_->scrollWheel(e);
        // Accepted, so that a scroll area around the canvas does not scroll along.
        wheel.accept();
        return true;
    }
    case QEvent::NativeGesture: {
        auto& gesture = static_cast<QNativeGestureEvent&>(*event);
        MagnifyEvent e;
        e.location = toCanvasView({gesture.position().x(), gesture.position().y()});
        // A pinch arrives as begin, a row of zoom steps and end. Each zoom value is a change since
        // the step before, not a total. Other native gestures are left to Qt.
        switch (gesture.gestureType()) {
        case Qt::BeginNativeGesture: e.phase = GesturePhase::began; break;
        case Qt::ZoomNativeGesture:
            e.phase = GesturePhase::changed;
            e.magnification = gesture.value();
            break;
        case Qt::EndNativeGesture: e.phase = GesturePhase::ended; break;
        default: return false;
        }
        input_->magnify(e);
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Keys are taken at the view only, so a key passed up from the surface is not handled
        // twice.
        if (watched != &view_) return false;
        auto& key = static_cast<QKeyEvent&>(*event);
        // A changed modifier is reported before the key itself, so the input already knows the new
        // state when the key arrives. Holding a key down does not repeat the report.
        if (key.modifiers() != lastModifiers_) {
            lastModifiers_ = key.modifiers();
            input_->flagsChanged(modifierFlagsFromQt(key.modifiers()));
        }
        // Releases serve only to notice modifier changes; the key itself acts on its press.
        if (event->type() == QEvent::KeyRelease) return false;
        return handleKey(key);
    }
    default:
        return false;
    }
}

void CanvasInputBridge::handleMouse(QMouseEvent& qt)
{
    PointerEvent e = pointerEventFromQt(qt);
    e.location = toCanvasView(e.location);
    const QPointF here = qt.position();
    // The first event has no earlier position to measure from, so its delta keeps the default.
    if (lastPointerPosition_) e.delta = {here.x() - lastPointerPosition_->x(), here.y() - lastPointerPosition_->y()};
    lastPointerPosition_ = here;
    // Accepted up front, so a declined right press below can still take it back.
    qt.accept();
    switch (qt.type()) {
    // Qt sends a double click in place of the second press. It has to start a stroke too, or every
    // second quick click would be lost.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (qt.button() == Qt::LeftButton) {
            // Every intermediate position of a stroke should arrive.
            QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
            input_->mouseDown(e);
        } else if (qt.button() == Qt::RightButton) {
            // Ignoring the event lets Qt offer the declined press to a parent widget.
            if (!input_->rightMouseDown(e)) qt.ignore();
        }
        break;
    // Right-button drawing is tested first, so it keeps the drag even if the left button is held
    // as well. With neither, the move is a hover.
    case QEvent::MouseMove:
        if (input_->isRightClickDrawing())
            input_->rightMouseDragged(e);
        else if (qt.buttons() & Qt::LeftButton)
            input_->mouseDragged(e);
        else
            input_->mouseMoved(e);
        break;
    case QEvent::MouseButtonRelease:
        if (qt.button() == Qt::LeftButton) {
            // The stroke is finished before compression comes back, after which Qt may merge moves
            // again.
            input_->mouseUp(e);
            QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, true);
        } else if (qt.button() == Qt::RightButton) {
            input_->rightMouseUp(e);
        }
        break;
    default:
        break;
    }
}

void CanvasInputBridge::handleTablet(QTabletEvent& qt)
{
    // Accepted, so Qt makes no mouse stroke out of it.
    qt.accept();
    PointerEvent e = pointerEventFromQt(qt);
    e.location = toCanvasView(e.location);
    // Pens follow the mouse's pattern, but a move goes by what the input says is in progress, not
    // by the event's buttons.
    switch (qt.type()) {
    case QEvent::TabletPress:
        // The pen's side button, when Qt reports it as the right button, begins a right-button
        // stroke.
        if (qt.button() == Qt::RightButton)
            input_->rightMouseDown(e);
        else
            input_->mouseDown(e);
        break;
    case QEvent::TabletMove:
        if (input_->isRightClickDrawing())
            input_->rightMouseDragged(e);
        else if (input_->isMousePressed())
            input_->tabletPoint(e);
        else
            input_->mouseMoved(e);
        break;
    // The release ends whichever kind of stroke is running. The mode is read from the input and
    // not from the released button, so it matches the moves before it.
    case QEvent::TabletRelease:
        if (input_->isRightClickDrawing())
            input_->rightMouseUp(e);
        else
            input_->mouseUp(e);
        break;
    default:
        break;
    }
}

bool CanvasInputBridge::handleKey(QKeyEvent& qt)
{
    // Supplies the typed characters, while the key code is looked up separately from Qt's key
    // value.
    const KeyEvent typed = keyEventFromQt(qt);
    std::optional<std::uint16_t> code = canvasKeyCodeFromQt(qt.key());
    // A key of another layout still types its characters into a text.
    if (!code && !typed.characters.empty()) code = keyCode::unknown;
    // A key with neither a code nor characters cannot be expressed to the input, so it is left to
    // others.
    if (!code) return false;
    CanvasKeyEvent e;
    e.keyCode = *code;
    e.modifiers = modifierFlagsFromQt(qt.modifiers());
    e.characters = typed.characters;
    e.charactersIgnoringModifiers = typed.charactersIgnoringModifiers;
    // A key the input does not use returns false and goes on to the view's own handling.
    if (!input_->keyDown(e)) return false;
    qt.accept();
    return true;
}

void CanvasInputBridge::afterEvent()
{
    // The view holds back document resyncs while a stroke is pressed.
    const bool wasPressed = view_.isMousePressed;
    // The flag is updated before pointerReleased is called, so the view already sees itself as
    // released there. The call is made only on the change from pressed to released, not after
    // every event.
    view_.isMousePressed = input_->isMousePressed();
    if (wasPressed && !view_.isMousePressed) view_.pointerReleased();
    // Comes last, so the overlay shows the state the event left behind.
    syncOverlay();
}

} // namespace ferno
