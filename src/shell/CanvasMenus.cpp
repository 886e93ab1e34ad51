/*
 * Builds the canvas's pop-up menus and carries out the commands behind them. Menu items reach this
 * object through a weak handle. Cut, copy, delete and deselect are offered to runCommand first. If
 * it is unset or answers false, they work on a tool context obtained from the canvas input. Cut
 * and delete share one path that clears pixels and records an undo step. Brush creation reads the
 * selection too but writes to the brush library, not the artwork.
 */
#include "shell/CanvasMenus.h"

#include "canvas/input/CanvasInput.h"
#include "documents/SelectionClipboard.h"
#include "history/HistoryManager.h"
#include "shell/MenuItems.h"
#include "tools/PixelStepRecording.h"
#include "tools/SelectionPixels.h"
#include "tools/ToolManager.h"

#include <algorithm>

namespace ferno {

namespace {

// The RGBA pixels of a rectangle of a layer's active cel (0 outside it).
std::vector<std::uint8_t> rectPixels(
    const Artwork& artwork, const Uuid& layerId, std::int64_t x0, std::int64_t y0, std::int64_t w, std::int64_t h)
{
    // Four bytes per pixel, row after row from the top: a 2 by 3 rectangle takes 24 bytes. Width
    // and height must not be negative, as they are converted to unsigned sizes.
    std::vector<std::uint8_t> pixels(std::size_t(w) * std::size_t(h) * 4);
    std::uint8_t* p = pixels.data();
    for (std::int64_t y = y0; y < y0 + h; ++y)
        for (std::int64_t x = x0; x < x0 + w; ++x, p += 4) {
            const PixelColor c = artwork.pixel(layerId, int(x), int(y));
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    return pixels;
}

const ArtworkLayer* layerAt(const Artwork& artwork, int index)
{
    // The negative test comes first because the cast would turn -1 into a huge index. The pointer
    // returned leads into the artwork's own layer list and is good only while that list stays
    // unchanged.
    if (index < 0 || std::size_t(index) >= artwork.layers.size()) return nullptr;
    return &artwork.layers[std::size_t(index)];
}

} // namespace

// self_ is a shared cell holding this object's address. Items keep only weak references to it, so
// once this object and its cell are destroyed their lock fails and the action is skipped.
CanvasMenus::CanvasMenus(CanvasInput& input, CanvasInputHost& host, ToolManager* tools, SelectionClipboard* clipboard)
    : input_(input), host_(host), tools_(tools), clipboard_(clipboard),
      self_(std::make_shared<CanvasMenus*>(this))
{
}

CanvasMenus::~CanvasMenus() = default;

// Wraps a member command for a menu item. Capturing a plain this pointer instead would leave an
// item that is still open with a dangling pointer after the canvas has gone.
std::function<void()> CanvasMenus::weak(void (CanvasMenus::*command)()) const
{
    return [self = std::weak_ptr<CanvasMenus*>(self_), command] {
        if (auto menus = self.lock()) ((*menus)->*command)();
    };
}

// ---- Menus ---------------------------------------------------------------------------

bool CanvasMenus::isPencilOrBrushTool() const
{
    if (!tools_) return false;
    // Tools are told apart by address: the current tool is the pencil only if it is the manager's
    // own pencilTool object.
    const Tool* tool = &tools_->currentTool();
    return tool == &tools_->pencilTool || tool == &tools_->brushTool;
}

std::vector<MenuItem> CanvasMenus::toolQuickMenu() const
{
    using namespace menus;
    // This also covers a missing tool manager, so the code below can use tools_ without testing it
    // again.
    if (!isPencilOrBrushTool()) return {};
    const bool pencil = &tools_->currentTool() == &tools_->pencilTool;
    const int size = pencil ? tools_->pencilTool.size : tools_->brushTool.size;
    std::vector<MenuItem> items {label("canvas.tool.size", "Size: " + std::to_string(size))};
    // Ticks the row equal to the current size. A size outside the list, such as 7, leaves every
    // row unticked and shows only in the label at the top.
    auto addSize = [&](int n) {
        auto choose = [self = std::weak_ptr<CanvasMenus*>(self_), n] {
            if (auto menus = self.lock()) (*menus)->setToolSize(n);
        };
        items.push_back(toggle("canvas.tool.size." + std::to_string(n), std::to_string(n) + "px", n == size, choose));
    };
    if (pencil) {
        for (int n : pencilSizes) addSize(n);
        items.push_back(separator());
        items.push_back(toggle("canvas.tool.pixelPerfect", "Pixel Perfect", tools_->pencilTool.pixelPerfectMode,
            weak(&CanvasMenus::togglePixelPerfect)));
        items.push_back(toggle(
            "canvas.tool.antiJag", "Anti-Jag", tools_->pencilTool.antiJagMode, weak(&CanvasMenus::toggleAntiJag)));
    } else {
        for (int n : brushSizes) addSize(n);
    }
    return items;
}

std::vector<MenuItem> CanvasMenus::selectionContextMenu() const
{
    using namespace menus;
    auto row = [&](std::string id, std::string title, std::string icon, void (CanvasMenus::*command)(),
                   bool destructive = false) {
        MenuItem m = item(std::move(id), std::move(title), weak(command));
        m.icon = std::move(icon);
        m.isDestructive = destructive;
        return m;
    };
    return {
        row("canvas.selection.cut", "Cut", "scissors", &CanvasMenus::cutSelection),
        row("canvas.selection.copy", "Copy", "doc.on.doc", &CanvasMenus::copySelection),
        row("canvas.selection.delete", "Delete", "trash", &CanvasMenus::deleteSelection, true),
        separator(),
        row("canvas.selection.deselect", "Deselect", "rectangle.dashed", &CanvasMenus::deselectSelection),
        separator(),
        row("canvas.selection.createBrush", "Create Brush from Selection", "paintbrush",
            &CanvasMenus::createBrushFromSelection),
    };
}

std::vector<MenuItem> CanvasMenus::symmetryMenu(bool offersFlipDiagonal) const
{
    using namespace menus;
    // The input outlives its menus, so an item that finds the menus finds it.
    auto call = [this](void (CanvasInput::*action)()) {
        return [self = std::weak_ptr<CanvasMenus*>(self_), action] {
            if (auto menus = self.lock()) ((*menus)->input_.*action)();
        };
    };
    std::vector<MenuItem> items {
        item("canvas.symmetry.center", "Center Symmetry", call(&CanvasInput::centerSymmetry)),
        item("canvas.symmetry.reset", "Reset Symmetry", call(&CanvasInput::resetSymmetry)),
    };
    if (offersFlipDiagonal) {
        items.push_back(separator());
        items.push_back(item("canvas.symmetry.flipDiagonal", "Flip Diagonal", call(&CanvasInput::flipDiagonalSymmetry)));
    }
    return items;
}

// ---- Selection commands ------------------------------------------------------------

std::optional<ToolContext> CanvasMenus::context()
{
    // The local path of each selection command starts here and ends without any effect if the
    // input has no context to give.
    return input_.makeToolContext(ModifierFlags {}, false, nullptr, false);
}

bool CanvasMenus::layerTakesEdits(const ToolContext& context)
{
    const ArtworkLayer* layer = layerAt(context.artwork, context.activeLayerIndex);
    if (!layer) return true; // the pixel helpers refuse it themselves
    // Locked is tested before reference, so a layer that is both shows only the locked warning.
    if (layer->isLocked) {
        host_.showCanvasWarning(CanvasInput::lockedWarning);
        return false;
    }
    if (layer->isReference) {
        host_.showCanvasWarning(CanvasInput::referenceWarning);
        return false;
    }
    return true;
}

// Clears the selected pixels and records the change as one undo step holding only the affected
// rectangle, before and after. Both pixel copies have to be taken before the cleared artwork is
// moved into the update.
void CanvasMenus::clearWithStep(const ToolContext& context)
{
    const int index = context.activeLayerIndex;
    auto cleared = artworkWithSelectedPixelsCleared(context.artwork, index);
    // The code below dereferences the selection and the layer on the strength of this check.
    if (!cleared || !context.updateArtwork) return;
    const Artwork& before = context.artwork;
    const ArtworkLayer& layer = before.layers[std::size_t(index)];
    const Selection& selection = *before.selection;
    // Clips the selection's box to the layer. With left at -3 and a width of 10 on a layer 32
    // wide, x0 is 0 and x1 is 7, so seven columns are stored.
    const std::int64_t x0 = std::max<std::int64_t>(selection.left(), 0);
    const std::int64_t y0 = std::max<std::int64_t>(selection.top(), 0);
    const std::int64_t x1 = std::min<std::int64_t>(selection.left() + selection.integerWidth(), layer.width);
    const std::int64_t y1 = std::min<std::int64_t>(selection.top() + selection.integerHeight(), layer.height);
    const std::int64_t frame = before.activeFrameIndex;
    std::optional<std::pair<BoundingBoxDelta, BoundingBoxDelta>> step;
    // A box lying wholly outside the layer leaves no area, so no step is made.
    if (x1 > x0 && y1 > y0) {
        const std::int64_t w = x1 - x0, h = y1 - y0;
        BoundingBoxDelta undo {x0, y0, w, h, rectPixels(before, layer.id, x0, y0, w, h), index, frame};
        BoundingBoxDelta redo {x0, y0, w, h, rectPixels(*cleared, layer.id, x0, y0, w, h), index, frame};
        if (undo.pixels != redo.pixels) step.emplace(std::move(undo), std::move(redo));
    }
    // Captured from the artwork as it was before the update, for the layer index and frame that
    // the step refers to.
    const auto check = HistoryManager::PositionCheck::capture(before, index, frame);
    context.updateArtwork(std::move(*cleared));
    // Pixels already transparent: nothing changed, nothing to undo.
    if (step) recordBoundingBoxStep("Delete Selection", "trash", std::move(step->first), std::move(step->second), check, context);
}

void CanvasMenus::cutSelection()
{
    // True means the editor has done the cut, so only the redraw is left. Carrying on would clear
    // the pixels a second time.
    if (runCommand && runCommand("cutSelection")) {
        host_.redraw();
        return;
    }
    auto ctx = context();
    if (!ctx || !layerTakesEdits(*ctx)) return;
    // Copying has to come before clearing, because the clipboard takes its pixels from this same
    // context.
    if (ctx->artwork.selection)
        if (auto pixels = copySelectedPixels(*ctx)) {
            const Selection& selection = *ctx->artwork.selection;
            SelectionClipboard& clipboard = clipboard_ ? *clipboard_ : SelectionClipboard::shared();
            clipboard.set(std::move(*pixels), selection.integerWidth(), selection.integerHeight());
        }
    clearWithStep(*ctx);
    host_.redraw();
}

void CanvasMenus::copySelection()
{
    if (runCommand && runCommand("copySelection")) {
        host_.redraw();
        return;
    }
    // Copying changes no pixels, so the layer's lock and reference flags are not consulted and the
    // local path does not redraw.
    auto ctx = context();
    if (!ctx || !ctx->artwork.selection) return;
    auto pixels = copySelectedPixels(*ctx);
    if (!pixels) return;
    const Selection& selection = *ctx->artwork.selection;
    SelectionClipboard& clipboard = clipboard_ ? *clipboard_ : SelectionClipboard::shared();
    clipboard.set(std::move(*pixels), selection.integerWidth(), selection.integerHeight());
}

void CanvasMenus::deleteSelection()
{
    if (runCommand && runCommand("deleteSelection")) {
        host_.redraw();
        return;
    }
    auto ctx = context();
    // A locked or reference layer ends the command here, after its warning, with the artwork
    // untouched.
    if (!ctx || !layerTakesEdits(*ctx)) return;
    clearWithStep(*ctx);
    host_.redraw();
}

void CanvasMenus::deselectSelection()
{
    if (runCommand && runCommand("deselect")) {
        host_.redraw();
        return;
    }
    auto ctx = context();
    // Nothing selected: nothing changes and nothing is recorded.
    if (!ctx || !ctx->artwork.selection || !ctx->updateArtwork) return;
    // Kept as a separate copy so the history step still has the old selection after the artwork
    // has been replaced by one without it.
    const Selection old = *ctx->artwork.selection;
    Artwork artwork = ctx->artwork;
    artwork.selection.reset();
    ctx->updateArtwork(std::move(artwork));
    if (HistoryManager* history = ctx->historyManager) history->recordDeselect(old, ctx->getArtwork, ctx->updateArtwork);
    host_.redraw();
}

void CanvasMenus::createBrushFromSelection()
{
    if (!tools_) return;
    auto ctx = context();
    if (!ctx || !ctx->artwork.selection) return;
    const Artwork& artwork = ctx->artwork;
    const Selection& selection = *artwork.selection;
    // Each side is capped separately: a selection of 100 by 20 gives a brush of 64 by 20.
    const std::int64_t w = std::min<std::int64_t>(selection.integerWidth(), maxSelectionBrushSide);
    const std::int64_t h = std::min<std::int64_t>(selection.integerHeight(), maxSelectionBrushSide);
    if (w < 1 || h < 1) return;
    // The alpha of the active layer alone; the top-left part of a larger selection.
    const ArtworkLayer* layer = layerAt(artwork, ctx->activeLayerIndex);
    // One alpha byte per pixel, stored by row. It starts at zero, so places inside the box but
    // outside the selection, as in the corners of an ellipse, stay empty in the tip.
    std::vector<std::uint8_t> mask(std::size_t(w) * std::size_t(h), 0);
    for (std::int64_t y = 0; y < h; ++y)
        for (std::int64_t x = 0; x < w; ++x) {
            const std::int64_t px = selection.left() + x, py = selection.top() + y;
            if (layer && selection.contains(px, py))
                mask[std::size_t(y * w + x)] = artwork.pixel(layer->id, int(px), int(py)).a;
        }
    BrushManager& library = tools_->brushManager;
    // Numbers the brush after the custom ones already there: with 12 brushes, 10 of them built in,
    // the new one is "Custom 3". The name is just a label, as selection goes by the preset's id.
    const std::int64_t n = std::int64_t(library.brushes().size()) - std::int64_t(library.builtInCount()) + 1;
    BrushPreset preset;
    preset.name = "Custom " + std::to_string(n);
    preset.shape = std::string(rawValue(BrushShape::custom));
    preset.customPixels = std::move(mask);
    preset.width = int(w);
    preset.height = int(h);
    preset.flow = 1.0;
    preset.jitter = 0.0;
    preset.rotationMin = 0;
    preset.rotationMax = 0;
    preset.rotationAlgorithm = RotationAlgorithm::nearestNeighbor;
    preset.pressureEnabled = true;
    preset.pressureSensitivity = 0.1;
    library.addPreset(preset);
    // Set after the preset is added, so the selected id belongs to a brush the library already
    // has.
    library.selectedPresetId.set(preset.id);
    // The new tip is the one the pencil and brush draw with, as the browser shows.
    tools_->applyBrushPreset(preset);
}

// ---- Tool commands -----------------------------------------------------------------

void CanvasMenus::setToolSize(int size)
{
    // The size is passed on as given. Keeping it in range is left to the tool manager.
    if (tools_) tools_->setCurrentToolSize(size);
    host_.redraw();
}

void CanvasMenus::togglePixelPerfect()
{
    // The tool is tested again because it may have changed since the menu was built. The command
    // writes the manager's mode while the menu's tick reads the pencil's own field, so the two
    // must agree for the tick to be right.
    if (tools_ && &tools_->currentTool() == &tools_->pencilTool)
        tools_->pixelPerfectMode.set(!tools_->pixelPerfectMode());
}

void CanvasMenus::toggleAntiJag()
{
    if (tools_ && &tools_->currentTool() == &tools_->pencilTool) tools_->antiJagMode.set(!tools_->antiJagMode());
}

} // namespace ferno
