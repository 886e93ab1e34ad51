#include "canvas/input/CanvasCursorChoice.h"

#include <gtest/gtest.h>

namespace ferno::testing {
namespace {

constexpr std::uint64_t shift = ModifierFlags::shift, option = ModifierFlags::option;

CanvasCursorQuery query(std::string tool, std::uint64_t mods = 0)
{
    CanvasCursorQuery q;
    q.toolName = std::move(tool);
    q.modifiers = {mods};
    q.pointerKnown = true;
    return q;
}

TEST(CanvasCursorChoice, EachToolShowsItsOwnCursorUnderTheModifiers)
{
    const struct Case {
        const char* tool;
        std::uint64_t mods;
        CanvasCursor expected;
    } cases[] {
        // Painting tools hide the pointer (the outline stands in) unless Option picks a colour.
        {"Pencil", 0, CanvasCursor::hidden},
        {"Brush", 0, CanvasCursor::hidden},
        {"Eraser", 0, CanvasCursor::hidden},
        {"Swatch", 0, CanvasCursor::hidden},
        {"Brush", option, CanvasCursor::eyedropper},
        {"Eraser", option, CanvasCursor::eyedropper},
        // Line, rectangle, gradient pick with Option; the ellipse keeps its cross.
        {"Line", 0, CanvasCursor::crosshair},
        {"Line", option, CanvasCursor::eyedropper},
        {"Rectangle", option, CanvasCursor::eyedropper},
        {"Gradient", option, CanvasCursor::eyedropper},
        {"Ellipse", 0, CanvasCursor::crosshair},
        {"Ellipse", option, CanvasCursor::crosshair},
        {"Fill", 0, CanvasCursor::fill},
        {"Fill", option, CanvasCursor::eyedropper},
        {"Eyedropper", 0, CanvasCursor::eyedropper},
        {"Move", 0, CanvasCursor::move},
        {"Text", 0, CanvasCursor::text},
        {"Slice", 0, CanvasCursor::slice},
        {"Hand", 0, CanvasCursor::openHand},
        {"Zoom", 0, CanvasCursor::zoomIn},
        {"Zoom", option, CanvasCursor::zoomOut},
        {"Transform", 0, CanvasCursor::crosshair},
        // Selection badges: Shift adds, Option subtracts, both intersect.
        {"Rectangle Select", 0, CanvasCursor::crosshair},
        {"Rectangle Select", shift, CanvasCursor::crossAdd},
        {"Ellipse Select", option, CanvasCursor::crossSubtract},
        {"Pencil Select", shift | option, CanvasCursor::crossIntersect},
        {"Polygon Select", shift, CanvasCursor::crossAdd},
        {"Lasso", 0, CanvasCursor::lasso},
        {"Lasso", shift, CanvasCursor::lassoAdd},
        {"Lasso", option, CanvasCursor::lassoSubtract},
        {"Lasso", shift | option, CanvasCursor::lassoIntersect},
        {"Magic Wand", 0, CanvasCursor::magicWand},
        {"Magic Wand", shift, CanvasCursor::magicWandAdd},
        {"Magic Wand", option, CanvasCursor::magicWandSubtract},
        {"Magic Wand", shift | option, CanvasCursor::magicWandIntersect},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseCanvasCursor(query(c.tool, c.mods)), c.expected) << c.tool << " mods " << c.mods;
}

TEST(CanvasCursorChoice, EarlierRulesWin)
{
    // Modal: the arrow for any tool.
    CanvasCursorQuery modal = query("Pencil", option);
    modal.modalBlocking = true;
    modal.editsEffectOnCanvas = true;
    EXPECT_EQ(chooseCanvasCursor(modal), CanvasCursor::arrow);
    // An edited effect: open hand, closed while its handle is held.
    CanvasCursorQuery effect = query("Brush", option);
    effect.editsEffectOnCanvas = true;
    EXPECT_EQ(chooseCanvasCursor(effect), CanvasCursor::openHand);
    effect.effectHandleHeld = true;
    EXPECT_EQ(chooseCanvasCursor(effect), CanvasCursor::closedHand);
    // A reference layer: not allowed, before the painting tools hide the pointer;
    // Option still picks; exempt tools, move and transform keep theirs.
    const struct Case {
        const char* tool;
        std::uint64_t mods;
        CanvasCursor expected;
    } reference[] {{"Pencil", 0, CanvasCursor::notAllowed}, {"Ellipse", 0, CanvasCursor::notAllowed},
        {"Pencil", option, CanvasCursor::eyedropper}, {"Move", 0, CanvasCursor::move},
        {"Transform", 0, CanvasCursor::crosshair}, {"Lasso", 0, CanvasCursor::lasso},
        {"Hand", 0, CanvasCursor::openHand}};
    for (const Case& c : reference) {
        CanvasCursorQuery q = query(c.tool, c.mods);
        q.activeLayerIsReference = true;
        EXPECT_EQ(chooseCanvasCursor(q), c.expected) << c.tool;
    }
    // The zoom tool zooms out with Option or when its mode says so.
    EXPECT_EQ(chooseCanvasCursor(query("Zoom")), CanvasCursor::zoomIn);
    CanvasCursorQuery zoomOut = query("Zoom");
    zoomOut.zoomModeOut = true;
    EXPECT_EQ(chooseCanvasCursor(zoomOut), CanvasCursor::zoomOut);
}

TEST(CanvasCursorChoice, SelectionToolsOverTheSelectionAndWhileDragging)
{
    // Over the selection: the move-selection cursor whatever the modifiers.
    for (const char* tool : {"Rectangle Select", "Ellipse Select", "Lasso", "Pencil Select", "Polygon Select"}) {
        CanvasCursorQuery q = query(tool, shift);
        q.pointerOnSelection = true;
        EXPECT_EQ(chooseCanvasCursor(q), CanvasCursor::moveSelection) << tool;
        q.pointerKnown = false;
        EXPECT_NE(chooseCanvasCursor(q), CanvasCursor::moveSelection) << tool;
    }
    // Dragging a new rectangle: its operation decides, not the keys held now.
    CanvasCursorQuery dragging = query("Rectangle Select", shift);
    dragging.selectionDragging = true;
    dragging.selectionOperation = SelectionOperation::subtract;
    EXPECT_EQ(chooseCanvasCursor(dragging), CanvasCursor::crossSubtract);
    dragging.pointerOnSelection = true; // over the selection but making a new one
    EXPECT_EQ(chooseCanvasCursor(dragging), CanvasCursor::crossSubtract);
    // Moving the selection: the move-selection cursor over it.
    dragging.selectionMovingSelection = true;
    EXPECT_EQ(chooseCanvasCursor(dragging), CanvasCursor::moveSelection);
    dragging.pointerOnSelection = false;
    EXPECT_EQ(chooseCanvasCursor(dragging), CanvasCursor::crossSubtract);
}

TEST(CanvasCursorChoice, TransformHandlesHaveTheirOwnCursors)
{
    const std::pair<BoundingHandle, CanvasCursor> cases[] {{BoundingHandle::topLeft, CanvasCursor::systemCrosshair},
        {BoundingHandle::top, CanvasCursor::resizeUpDown}, {BoundingHandle::right, CanvasCursor::resizeLeftRight},
        {BoundingHandle::interior, CanvasCursor::move}, {BoundingHandle::rotateBottomLeft, CanvasCursor::rotate},
        {BoundingHandle::pivot, CanvasCursor::arrow}};
    for (const auto& [handle, cursor] : cases) {
        CanvasCursorQuery q = query("Transform");
        q.transformActive = true;
        q.transformHandle = handle;
        EXPECT_EQ(chooseCanvasCursor(q), cursor) << int(handle);
        q.transformActive = false; // no transform held: the cross
        EXPECT_EQ(chooseCanvasCursor(q), CanvasCursor::crosshair);
    }
}

} // namespace
} // namespace ferno::testing
