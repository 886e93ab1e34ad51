/*
 * Maps the state of tool, keys and pointer to a cursor value, and such a value to an image from
 * the cursor library. The choice is a chain of early returns, so the order of the tests is the
 * priority: blocking states first, then the Option colour pick, the reference layer, the painting
 * tools and at last the tool by name. Selection tools pick a badge from the held keys, or from the
 * running operation during a press. Image lookup is a separate step and depends on nothing but the
 * cursor value and the library.
 */
#include "canvas/input/CanvasCursorChoice.h"

#include "canvas/input/CanvasInput.h"

namespace ferno {

namespace {

enum class Badge { none, add, subtract, intersect };

// Shift adds, Option subtracts, both intersect.
Badge badgeFromModifiers(ModifierFlags m)
{
    // The pair is tested first; after the single keys it could not be reached, since Shift alone
    // would already have answered.
    if (m.hasShift() && m.hasOption()) return Badge::intersect;
    if (m.hasShift()) return Badge::add;
    if (m.hasOption()) return Badge::subtract;
    return Badge::none;
}

Badge badgeFromOperation(SelectionOperation op)
{
    switch (op) {
    case SelectionOperation::add:
        return Badge::add;
    case SelectionOperation::subtract:
        return Badge::subtract;
    case SelectionOperation::intersect:
        return Badge::intersect;
    case SelectionOperation::replace:
        // Replacing is the plain case and shows no badge.
        break;
    }
    return Badge::none;
}

CanvasCursor withBadge(CanvasCursor plain, CanvasCursor add, CanvasCursor subtract, CanvasCursor intersect, Badge b)
{
    switch (b) {
    case Badge::add:
        return add;
    case Badge::subtract:
        return subtract;
    case Badge::intersect:
        return intersect;
    case Badge::none:
        break;
    }
    return plain;
}

CanvasCursor cross(Badge b)
{
    return withBadge(
        CanvasCursor::crosshair, CanvasCursor::crossAdd, CanvasCursor::crossSubtract, CanvasCursor::crossIntersect, b);
}

} // namespace

CanvasCursor chooseCanvasCursor(const CanvasCursorQuery& q)
{
    const std::string& name = q.toolName;
    if (q.modalBlocking) return CanvasCursor::arrow;
    if (q.editsEffectOnCanvas) return q.effectHandleHeld ? CanvasCursor::closedHand : CanvasCursor::openHand;
    // Stands before the reference-layer rule because picking a colour does not paint: Brush with
    // Option over a reference layer shows the eyedropper, Brush alone the not-allowed sign.
    if (canvasTools::isEyedropperAlt(name) && q.modifiers.hasOption()) return CanvasCursor::eyedropper;
    // Move and Transform may act on a reference layer, and the lock-exempt tools do not change its
    // pixels, so these keep their own cursors. An empty name passes as well and ends at the
    // crosshair below.
    if (q.activeLayerIsReference && !name.empty() && !canvasTools::isLockExempt(name) && name != "Transform"
        && name != "Move")
        return CanvasCursor::notAllowed;
    if (name == "Pencil" || name == "Brush" || name == "Eraser" || name == "Swatch") return CanvasCursor::hidden;

    if (name == "Transform") {
        // The handle counts only with an active transform and a known pointer; otherwise Transform
        // shows the crosshair.
        if (q.transformActive && q.pointerKnown && q.transformHandle)
            return cursorForBoundingHandle(*q.transformHandle);
        return CanvasCursor::crosshair;
    }
    if (name == "Text") return CanvasCursor::text;
    if (name == "Rectangle Select" || name == "Ellipse Select") {
        // While a new selection is dragged out, the pointer can lie inside the selection just
        // drawn. The move cursor is therefore held back unless the press is moving the selection.
        if (q.pointerOnSelection && q.pointerKnown && (!q.selectionDragging || q.selectionMovingSelection))
            return CanvasCursor::moveSelection;
        // During a press the badge follows the operation the press is carrying out, so pressing or
        // letting go of Shift halfway does not change it.
        if (q.selectionDragging || q.selectionMovingSelection) return cross(badgeFromOperation(q.selectionOperation));
        return cross(badgeFromModifiers(q.modifiers));
    }
    if (name == "Move") return CanvasCursor::move;
    if (name == "Slice") return CanvasCursor::slice;
    if (name == "Lasso") {
        if (q.pointerOnSelection && q.pointerKnown) return CanvasCursor::moveSelection;
        return withBadge(CanvasCursor::lasso, CanvasCursor::lassoAdd, CanvasCursor::lassoSubtract,
            CanvasCursor::lassoIntersect, badgeFromModifiers(q.modifiers));
    }
    if (name == "Pencil Select" || name == "Polygon Select") {
        if (q.pointerOnSelection && q.pointerKnown) return CanvasCursor::moveSelection;
        return cross(badgeFromModifiers(q.modifiers));
    }
    if (name == "Hand") return CanvasCursor::openHand;
    if (name == "Zoom") return q.modifiers.hasOption() || q.zoomModeOut ? CanvasCursor::zoomOut : CanvasCursor::zoomIn;
    if (name == "Magic Wand")
        return withBadge(CanvasCursor::magicWand, CanvasCursor::magicWandAdd, CanvasCursor::magicWandSubtract,
            CanvasCursor::magicWandIntersect, badgeFromModifiers(q.modifiers));
    if (name == "Fill") return CanvasCursor::fill;
    if (name == "Eyedropper") return CanvasCursor::eyedropper;
    // Tools without a rule of their own, such as Line, Rectangle and Gradient, end here, and so
    // does an empty tool name.
    return CanvasCursor::crosshair;
}

CanvasCursor cursorForBoundingHandle(BoundingHandle handle)
{
    switch (handle) {
    case BoundingHandle::topLeft:
    case BoundingHandle::topRight:
    case BoundingHandle::bottomLeft:
    case BoundingHandle::bottomRight:
        // Corners share one cursor, since no diagonal resize cursor is used here.
        return CanvasCursor::systemCrosshair;
    case BoundingHandle::top:
    case BoundingHandle::bottom:
        return CanvasCursor::resizeUpDown;
    case BoundingHandle::left:
    case BoundingHandle::right:
        return CanvasCursor::resizeLeftRight;
    case BoundingHandle::interior:
        return CanvasCursor::move;
    case BoundingHandle::rotateTopLeft:
    case BoundingHandle::rotateTopRight:
    case BoundingHandle::rotateBottomLeft:
    case BoundingHandle::rotateBottomRight:
        return CanvasCursor::rotate;
    // The pivot has no cursor of its own and takes the arrow below.
    case BoundingHandle::pivot:
        break;
    }
    return CanvasCursor::arrow;
}

std::shared_ptr<const CursorShape> canvasCursorImage(CanvasCursor cursor, CursorLibrary& library)
{
    // The wand and lasso badges share this size and centre, so a change here moves the badge on
    // both. The cross places its badge through another library call with its own numbers.
    constexpr double badgeInside = 11, centreX = 0.74, centreY = 0.28;
    auto wand = [&](const char* badge) {
        // The hot spot numbers repeat those of the plain wand below. They must stay equal, or the
        // active point would jump when a modifier key brings up the badge. The same holds for the
        // lasso and the cross.
        return library.composedInsideCursor("magic.wand.cursor", badge, 0.15, 0.2, badgeInside, centreX, centreY);
    };
    auto lasso = [&](const char* badge) {
        return library.composedInsideCursor("lasso.cursor", badge, 0.2, 0.85, badgeInside, centreX, centreY);
    };
    auto cross = [&](const char* badge) { return library.composedCursor("cross.cursor", badge, 0.5, 0.5, 14, 6); };
    switch (cursor) {
    case CanvasCursor::crosshair:
        return library.cachedCursor("cross.cursor", 0.5, 0.5, 0.75);
    case CanvasCursor::move:
        return library.cachedCursor("move.cursor", 0.0, 0.0, 1.0);
    case CanvasCursor::moveSelection:
        return library.cachedCursor("move.selection.cursor", 0.1, 0.1, 1.0);
    case CanvasCursor::magicWand:
        return library.cachedCursor("magic.wand.cursor", 0.15, 0.2, 1.0);
    case CanvasCursor::lasso:
        return library.cachedCursor("lasso.cursor", 0.2, 0.85, 1.0);
    case CanvasCursor::fill:
        return library.cachedCursor("fill.cursor", 0.0, 0.0, 1.0);
    case CanvasCursor::eyedropper:
        return library.cachedCursor("eyedropper.cursor", 0.0, 1.0, 1.0);
    case CanvasCursor::text:
        return library.cachedCursor("text.cursor", 0.5, 0.5, 1.0);
    case CanvasCursor::rotate:
        return library.cachedCursor("rotate.cursor", 0.2, 0.4, 1.0);
    case CanvasCursor::slice:
        return library.cachedCursor("slice.cursor", 0.0, 1.0, 1.0);
    case CanvasCursor::crossAdd:
        return cross("add");
    case CanvasCursor::crossSubtract:
        return cross("subtract");
    case CanvasCursor::crossIntersect:
        return cross("intersect");
    case CanvasCursor::magicWandAdd:
        return wand("add");
    case CanvasCursor::magicWandSubtract:
        return wand("subtract");
    case CanvasCursor::magicWandIntersect:
        return wand("intersect");
    case CanvasCursor::lassoAdd:
        return lasso("add");
    case CanvasCursor::lassoSubtract:
        return lasso("subtract");
    case CanvasCursor::lassoIntersect:
        return lasso("intersect");
    case CanvasCursor::zoomIn:
        return library.keptSymbolCursor("plus.magnifyingglass", 16, 0.5, 0.5);
    case CanvasCursor::zoomOut:
        return library.keptSymbolCursor("minus.magnifyingglass", 16, 0.5, 0.5);
    // Hidden, arrow, hand, resize and not-allowed cursors all come here, so a null result does not
    // by itself tell a hidden cursor from a system one.
    default:
        return nullptr;
    }
}

} // namespace ferno
