// The selection and transform steps: the Select menu, the Edit menu's
// selection commands, and the Transform's handles.

#include "sequence/DriverPlayer.h"

namespace ferno::editsequence::detail {

// Where a person presses to move a pending Transform's piece, zoomed
// in: inside it, off its pivot and handles, nearest the point given (a
// press on the pivot would only move the pivot). A piece too small for
// that takes the press at the point.
std::pair<double, double> Player::pressInsideTransform(int x, int y) const
{
    const TransformTool& tool = editor_.session->toolManager().transformTool;
    const auto inside = [&](double px, double py) {
        return tool.handleUnderPointer(px, py, transformZoom) == BoundingHandle::interior;
    };
    if (inside(x + 0.5, y + 0.5)) return {x + 0.5, y + 0.5};
    const Rect box = tool.shownBox();
    const int left = int(std::floor(box.minX() + tool.tracePosition.x)),
              top = int(std::floor(box.minY() + tool.tracePosition.y));
    const int right = int(std::ceil(box.maxX() + tool.tracePosition.x)),
              bottom = int(std::ceil(box.maxY() + tool.tracePosition.y));
    std::optional<std::pair<int, int>> best;
    for (int py = top; py < bottom; ++py)
        for (int px = left; px < right; ++px) {
            if (!inside(px + 0.5, py + 0.5)) continue;
            const int d = std::abs(px - x) + std::abs(py - y);
            if (!best || d < std::abs(best->first - x) + std::abs(best->second - y)) best = {px, py};
        }
    if (best) return {best->first + 0.5, best->second + 0.5};
    return {x + 0.5, y + 0.5};
}

// The Select and Edit menus' commands, the selection tools' modes and
// the polygon and pencil selections.
void Player::performSelectionStep(const Step& s, const Reading& r)
{
    Editor& e = editor_;
    EditorSession& session = *e.session;
    ToolManager& t = e.tools();
    const auto& p = s.p;
    switch (s.kind) {
    case Kind::inverseSelection:
        session.run(command::inverseSelection);
        return;
    case Kind::selectWithMode: {
        // The tool options' mode chosen for one selection, then back.
        const auto mode = [&](SelectionOperation op) {
            session.run(command::setSelectionMode, {{std::string(infoKey::object), op}});
        };
        mode(selectionModes[p[3] % 3]);
        struct Back {
            std::function<void()> back;
            ~Back() { back(); }
        } back {[&] { mode(SelectionOperation::replace); }};
        Tool& tool = (p[3] & 4) ? static_cast<Tool&>(t.ellipticalSelectTool) : t.rectangleSelectTool;
        e.drag(tool, r.x(p[0]), r.y(p[1]), r.x(p[2]), r.y(std::uint8_t(p[3] >> 3)));
        return;
    }
    case Kind::polygonSelect: {
        const int x0 = r.x(p[0]), y0 = r.y(p[1]), x1 = r.x(p[2]), y1 = r.y(p[3]);
        e.drag(t.polygonalSelectTool, x0, y0, x0, y0);
        e.drag(t.polygonalSelectTool, x1, y0, x1, y0);
        e.drag(t.polygonalSelectTool, x1, y1, x1, y1);
        const auto press = [&](std::uint16_t code) {
            CanvasKeyEvent key;
            key.keyCode = code;
            e.input->keyDown(key);
            e.settle();
        };
        if (p[3] & 1)
            press(keyCode::returnKey);
        else
            e.drag(t.polygonalSelectTool, x0, y0, x0, y0);
        // Too few corners to close: given up with Escape, as a person
        // leaves it before going on.
        if (t.polygonalSelectTool.isActive) press(keyCode::escape);
        return e.switchTool();
    }
    case Kind::pencilSelect:
        return e.drag(t.pencilSelectTool, r.x(p[0]), r.y(p[1]), r.x(p[2]), r.y(p[3]));
    case Kind::modifySelection: {
        session.run(command::showModifySelectionDialog);
        DialogState& d = session.dialogs();
        d.modifySelectionMode.set((p[0] & 1) ? SelectionModifyMode::contract : SelectionModifyMode::expand);
        d.modifySelectionRadius.set(1 + p[1] % 3);
        d.modifySelectionApplyAtBounds.set((p[2] & 1) != 0);
        confirmModifySelection(session);
        return;
    }
    case Kind::strokeSelection: {
        session.run(command::showStrokeSelectionDialog);
        DialogState& d = session.dialogs();
        d.strokeRadius.set(1 + p[0] % 3);
        d.strokeLocation.set((p[1] & 1) ? StrokeLocation::inside : StrokeLocation::outside);
        confirmStrokeSelection(session);
        return;
    }
    case Kind::invertColors:
        session.run(command::invertColors);
        return;
    case Kind::trim:
        session.run(command::trimContent);
        return;
    case Kind::copyMergedPasted:
        session.run(command::copyMerged);
        e.settle();
        if (p[0] % 3 == 0)
            selection::paste(session);
        else if (p[0] % 3 == 1)
            session.run(command::pasteInPlace);
        else
            e.layers->pasteAsNewLayer();
        return;
    case Kind::deleteSelection:
        return selection::deleteSelected(session);
    case Kind::fillSelection:
        return selection::fill(session, colours[p[0] % colours.size()]);
    case Kind::cut:
        return selection::cut(session);
    case Kind::copy:
        return selection::copy(session);
    case Kind::paste:
        return selection::paste(session);
    case Kind::pasteInPlace:
        // An odd first value pastes into the active layer instead, the
        // pasted pixels selected.
        if (p[0] % 2) return selection::pasteIntoLayer(session);
        return selection::pasteInPlace(session);
    case Kind::selectAll:
        return selection::selectAll(session);
    case Kind::deselect:
        return selection::deselect(session);
    default:
        return;
    }
}

// Every opaque pixel of the active frame's cels, on the canvas, by layer.
std::map<std::tuple<std::string, std::int64_t, std::int64_t>, std::uint32_t> Player::framePixels() const
{
    std::map<std::tuple<std::string, std::int64_t, std::int64_t>, std::uint32_t> out;
    const Artwork& a = editor_.session->document().shownArtwork();
    if (a.activeFrameIndex < 0 || a.activeFrameIndex >= int(a.frames.size())) return out;
    for (const auto& [layer, cel] : a.frames[std::size_t(a.activeFrameIndex)].traces)
        for (int y = 0; y < cel.image.height(); ++y)
            for (int x = 0; x < cel.image.width(); ++x)
                if (const std::uint32_t v = cel.image.pixel(x, y); v >> 24)
                    out[{layer.toString(), std::int64_t(cel.position.x) + x, std::int64_t(cel.position.y) + y}] = v;
    return out;
}

// A scale handle of the Transform box taken by an amount (past the
// opposite edge as often as not), with the lock on or off, then Apply
// (Return) or Cancel. Applied, the piece lands on the canvas (some of
// its pixels are there) or the picture is the one before the transform;
// undo gives back the picture before the transform exactly, redo the
// applied one.
void Player::dragTransformEdge(const Step& s)
{
    Editor& e = editor_;
    ToolManager& t = e.tools();
    // A transform left pending lands first, as a tool switch lands it.
    if (t.transformTool.isActive()) e.switchTool();
    // Taking the Transform up cancels a polygon left open, a step of its
    // own: cancelled first with Escape, as the person sees it go, so that
    // what is held from here is the Transform's alone.
    if (t.polygonalSelectTool.isActive) {
        t.setCurrentTool(t.polygonalSelectTool);
        CanvasKeyEvent escape;
        escape.keyCode = keyCode::escape;
        e.input->keyDown(escape);
        e.settle();
    }
    const Mark from = mark();
    const Snapshot before = snapshotOf(art());
    const bool locked = t.transformProportionalScale();
    t.transformProportionalScale.set((s.p[2] & 1) != 0);
    struct Restore {
        ToolManager& tools;
        bool locked;
        ~Restore() { tools.transformProportionalScale.set(locked); }
    } restore {t, locked};
    // Its own key: choosing the tool again, or settling the history,
    // would land the piece before the drag.
    e.center.post(std::string(command::activateTransformTool));
    TransformTool& tool = t.transformTool;
    if (!tool.isActive()) return;
    const auto lifted = framePixels();
    const Rect box = tool.shownBox();
    const BoundingHandle handle = edgeHandles[s.p[0] % 8];
    const double x
        = handle == BoundingHandle::topLeft || handle == BoundingHandle::left || handle == BoundingHandle::bottomLeft
        ? box.minX()
        : handle == BoundingHandle::top || handle == BoundingHandle::bottom ? box.origin.x + box.size.width / 2
                                                                            : box.maxX();
    const double y
        = handle == BoundingHandle::topLeft || handle == BoundingHandle::top || handle == BoundingHandle::topRight
        ? box.minY()
        : handle == BoundingHandle::left || handle == BoundingHandle::right ? box.origin.y + box.size.height / 2
                                                                            : box.maxY();
    const double x0 = x + tool.tracePosition.x, y0 = y + tool.tracePosition.y;
    e.dragZoomed(tool, x0, y0, x0 + edgeDragX(s.p), y0 + edgeDragY(s.p), transformZoom);
    // Only Apply or Cancel ends it: nothing the drag let run (the
    // timeline following the cel the tool took) lands it.
    if (!tool.isActive()) return fail(6, "the transform landed during the drag, before Apply or Cancel");
    // The piece as the canvas shows it, on the canvas. A reference
    // layer's picture is resampled into a new one at a place between
    // pixels, as the canvas draws it: its pixels are not where a pixel
    // layer's land, and only its undo and redo are held below.
    const int transformed = t.activeLayerIndex();
    const bool reference = transformed >= 0 && std::size_t(transformed) < art().layers.size()
        && art().layers[std::size_t(transformed)].isReference;
    std::set<std::tuple<std::int64_t, std::int64_t, std::uint32_t>> shown;
    if (const auto piece = reference ? std::nullopt : tool.previewPiece())
        for (int py = 0; py < piece->image.height; ++py)
            for (int px = 0; px < piece->image.width; ++px)
                if (const auto c = piece->image.pixel(px, py); c[3])
                    shown.insert({std::int64_t(tool.tracePosition.x) + piece->left + px,
                        std::int64_t(tool.tracePosition.y) + piece->top + py,
                        PixelColor {c[0], c[1], c[2], c[3]}.packed()});
    // The piece's box on the canvas, where Apply lands it.
    const Rect pieceBox = tool.shownBox();
    const std::int64_t boxLeft = std::int64_t(std::floor(pieceBox.minX() + tool.tracePosition.x));
    const std::int64_t boxTop = std::int64_t(std::floor(pieceBox.minY() + tool.tracePosition.y));
    const std::int64_t boxRight = std::int64_t(std::ceil(pieceBox.maxX() + tool.tracePosition.x));
    const std::int64_t boxBottom = std::int64_t(std::ceil(pieceBox.maxY() + tool.tracePosition.y));
    const std::string transformedLayer = transformed >= 0 && std::size_t(transformed) < art().layers.size()
        ? art().layers[std::size_t(transformed)].id.toString()
        : std::string();
    if (!finishTransform(tool, s, (s.p[2] & 2) != 0)) return;
    // Nothing recorded: held to the picture before by the step's own check.
    if (appendedSince(from) == 0 || allTakenBack(from)) return;
    // Applied, the piece is where the canvas showed it (or, shown
    // nowhere on the canvas, somewhere off it): some of it is left.
    const auto applied = framePixels();
    std::set<std::tuple<std::int64_t, std::int64_t, std::uint32_t>> landed;
    for (const auto& [at, v] : applied) landed.insert({std::get<1>(at), std::get<2>(at), v});
    for (const auto& pixel : shown)
        if (!landed.count(pixel))
            return fail(6,
                "Apply left out a pixel of the piece the canvas showed, at "
                    + pt(int(std::get<0>(pixel)), int(std::get<1>(pixel))));
    const Snapshot after = snapshotOf(art());
    // Landed off the canvas over pixels of its own colours (a cel grown
    // to hold it, or one that already reached there), the piece leaves
    // the frame's pixels as they were lifted: what the layer holds in
    // its box off the canvas tells it landed.
    const auto heldOffTheCanvas = [&] {
        for (const auto& [at, v] : applied) {
            const auto& [layer, x, y] = at;
            if (layer != transformedLayer || (x >= 0 && y >= 0 && x < art().width && y < art().height)) continue;
            if (x >= boxLeft && x < boxRight && y >= boxTop && y < boxBottom) return true;
        }
        return false;
    };
    if (!reference && shown.empty() && applied == lifted && !heldOffTheCanvas())
        return fail(6, "Apply recorded a step that left nothing of the piece: the lifted pixels are gone");
    // The step's undo and redo are held with memory back, as every
    // step's are: a failing allocation of the step's own is spent, and
    // one left would only refuse the undo (the document kept as it is).
    allocationFaults::failFrom(0);
    allocationFaults::failNth(0);
    if (foldedIntoAnEarlierStep(from)) return;
    e.session->shell().undo();
    e.settle();
    if (const std::string d = differs(snapshotOf(art()), before, Held::acrossUndo); !d.empty())
        return fail(1, "undo of the transform: " + d);
    e.session->shell().redo();
    e.settle();
    if (const std::string d = differs(snapshotOf(art()), after, Held::acrossUndo); !d.empty())
        return fail(1, "redo of the transform: " + d);
}

// A Transform turned on the canvas as a person turns it: its pivot's mark
// dragged to a point of the box first, or left at the centre; then a
// rotate zone just outside a corner dragged round the pivot by an angle;
// then Return, or Cancel. The rotation the settings row chose resamples it.
void Player::turnTransform(const Step& s)
{
    Editor& e = editor_;
    ToolManager& t = e.tools();
    const auto& p = s.p;
    // A transform left pending lands first, as a tool switch lands it.
    if (t.transformTool.isActive()) e.switchTool();
    const RotationAlgorithm was = t.transformRotationAlgorithm();
    t.transformRotationAlgorithm.set(rotationAlgorithms[(p[2] >> 2) & 1]);
    struct Restore {
        ToolManager& tools;
        RotationAlgorithm was;
        ~Restore() { tools.transformRotationAlgorithm.set(was); }
    } restore {t, was};
    e.center.post(std::string(command::activateTransformTool));
    TransformTool& tool = t.transformTool;
    if (!tool.isActive()) return;
    const auto onCanvas = [&](double x, double y) {
        return std::pair {x + tool.tracePosition.x, y + tool.tracePosition.y};
    };
    if (p[2] & 1) {
        const Rect box = tool.shownBox();
        const auto [px, py] = onCanvas(tool.pivotPoint.x, tool.pivotPoint.y);
        const auto [tx, ty] = onCanvas(
            box.minX() + (p[1] % 5) / 4.0 * box.size.width, box.minY() + (p[1] / 5 % 5) / 4.0 * box.size.height);
        e.dragZoomed(tool, px, py, tx, ty, transformZoom);
        if (!tool.isActive()) return fail(6, "the transform landed while its pivot was dragged");
    }
    const Rect box = tool.shownBox();
    const auto [x0, y0] = onCanvas((p[0] & 1) ? box.maxX() + 1.2 : box.minX() - 1.2,
        (p[0] & 2) ? box.maxY() + 1.2 : box.minY() - 1.2);
    const auto [cx, cy] = onCanvas(tool.pivotPoint.x, tool.pivotPoint.y);
    const double a = turnAngles[(p[0] >> 2) % turnAngles.size()] * std::numbers::pi / 180;
    const double x1 = cx + (x0 - cx) * std::cos(a) - (y0 - cy) * std::sin(a);
    const double y1 = cy + (x0 - cx) * std::sin(a) + (y0 - cy) * std::cos(a);
    e.dragZoomed(tool, x0, y0, x1, y1, transformZoom);
    if (!tool.isActive()) return fail(6, "the transform landed during the turn, before Apply or Cancel");
    finishTransform(tool, s, (p[2] & 2) != 0);
}

// Cancel, or Return that applies: the Transform lands or goes. False when it
// stays pending (Return refused with memory running out, or a card on the
// canvas that takes the key: the piece stays for the steps after, or a
// person lands it by choosing another tool) or broke a rule.
bool Player::finishTransform(const TransformTool& tool, const Step& s, bool cancel)
{
    Editor& e = editor_;
    if (cancel) {
        e.center.post(std::string(command::cancelTransformIfActive));
    } else {
        CanvasKeyEvent key;
        key.keyCode = keyCode::returnKey;
        e.input->keyDown(key);
    }
    e.settle();
    if (tool.isActive() && s.allocationFault && options_.allocationFaults) return false;
    if (tool.isActive()) e.switchTool();
    if (tool.isActive()) {
        fail(6, "the transform is still pending after " + lines_.back());
        return false;
    }
    return true;
}

} // namespace ferno::editsequence::detail
