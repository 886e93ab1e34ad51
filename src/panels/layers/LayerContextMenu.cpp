/*
 * Builds a snapshot of menu rows from one read of the document and of the tool's selection.
 * Titles, icons and disabled flags are settled while building. The actions for the clicked layer
 * hold its index, not the layer, and go through LayersController::guarded, so a choice made after
 * the controller is gone does nothing. MenuBuilder gathers the rows in display order, and its list
 * is moved into the result at the end. Rows for the multi-selection appear only when the clicked
 * layer belongs to it.
 */
#include "panels/layers/LayerContextMenu.h"

#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "model/EffectClipboard.h"
#include "panels/layers/LayersController.h"
#include "tools/ToolManager.h"

#include <algorithm>
#include <memory>
#include <string>

namespace ferno {

namespace {

struct MenuBuilder {
    LayersController& controller;
    std::vector<StyledMenuRow> rows;

    // Wraps the action in the controller's guard before storing it, so callers pass a plain
    // function of the controller and need not allow for the menu outliving it.
    void item(std::string title, std::string icon, double size, std::function<void(LayersController&)> act,
        bool disabled = false, bool destructive = false)
    {
        StyledMenuRow row;
        row.title = std::move(title);
        row.icon = std::move(icon);
        row.iconSize = size;
        row.disabled = disabled;
        row.isDestructive = destructive;
        row.action = controller.guarded(std::move(act));
        rows.push_back(std::move(row));
    }
    void divider() { rows.push_back(styledMenuDivider()); }
};

} // namespace

LayerContextMenu layerContextMenu(LayersController& controller, int i)
{
    EditorSession& session = controller.session();
    const Artwork& art = CommandFrame::read(session);
    // An index that names no layer gives a menu whose isEmpty() is true. The check has to come
    // before the reference to the layer is taken.
    if (i < 0 || std::size_t(i) >= art.layers.size()) return {};
    const ArtworkLayer& layer = art.layers[std::size_t(i)];
    const std::vector<LayerEffect> effects = art.effectiveEffects(i, art.activeFrameIndex);
    const std::set<int>& selected = session.toolManager().selectedLayerIndices();
    // A layer outside the selection gets the single-layer rows even while others are selected:
    // with {2, 3} selected, a click on 5 offers Delete, not Delete 2 Layers.
    const bool multi = selected.size() >= 2 && selected.contains(i);
    const bool clipboardEmpty = controller.effectClipboard().isEmpty();
    // The selected indices come from the tool manager, not the document, so each is checked
    // against the layer list before use. One that names no layer counts as not matching.
    const auto anySelected = [&](auto&& test) {
        return std::any_of(selected.begin(), selected.end(),
            [&](int s) { return s >= 0 && std::size_t(s) < art.layers.size() && test(art.layers[std::size_t(s)]); });
    };

    LayerContextMenu menu;
    menu.head.push_back(styledMenuCaption("Background Color"));
    menu.swatches.push_back(std::nullopt);
    menu.swatches.insert(menu.swatches.end(), tagColorPresets.begin(), tagColorPresets.end());
    if (layer.userColor)
        menu.selectedColor = TagColor {layer.userColor->red, layer.userColor->green, layer.userColor->blue};
    // A guarded action takes no argument, so the colour travels through a shared slot: pickColor
    // writes it and then calls apply, which reads it. Both functions hold the same pointer, and
    // the slot must be written before the call.
    auto picked = std::make_shared<std::optional<TagColor>>();
    menu.pickColor
        = [picked, apply = controller.guarded([i, picked](LayersController& c) { c.setLayerColor(i, *picked); })](
              std::optional<TagColor> color) {
              *picked = color;
              apply();
          };

    MenuBuilder m {controller, {}};
    m.divider();
    m.item("Duplicate", "duplicate.layer", 14, [i](LayersController& c) { c.duplicateLayer(i); });
    if (layer.isGroup)
        m.item("Flatten Group", "square.stack.3d.down.right.fill", 11, [i](LayersController& c) { c.flattenGroup(i); });
    // The bottom layer has nothing below it to merge into.
    m.item(
        "Merge Down", "merge.down", 14, [i](LayersController& c) { c.mergeDownAt(i); }, i == 0);
    // A group or a mask that has no mask of its own gets neither row.
    if (layer.maskLayerID)
        m.item("Remove Mask", "circle.slash", 11, [i](LayersController& c) { c.removeMask(i); });
    else if (!layer.isGroup && !layer.isMask)
        m.item("Add Mask Layer", "circle.lefthalf.filled", 11, [i](LayersController& c) { c.addMask(i); });
    m.divider();
    // Empty modifiers keep this row to plain visibility; with Option the same call would solo the
    // layer.
    m.item("Toggle Visibility", layer.isVisible ? "eye.slash" : "eye", 11,
        [i](LayersController& c) { c.toggleVisibilityOrSolo(i, {}); });
    // The menu's way to solo: desktops often take Alt-click for themselves.
    const std::string solo = controller.soloTitle(i);
    // The icon is chosen by comparing the title, so this text must stay equal to the one soloTitle
    // returns.
    m.item(solo, solo == "Solo Layer" ? "eye.slash" : "eye", 11, [i](LayersController& c) { c.toggleSolo(i); });
    if (layer.isLocked)
        m.item("Unlock Layer", "lock.open", 11, [i](LayersController& c) { c.toggleLock(i); });
    else
        m.item("Lock Layer", "lock", 11, [i](LayersController& c) { c.toggleLock(i); });

    if (!layer.isGroup) {
        m.divider();
        m.item(
            "Remove from Group", "rectangle.portrait.and.arrow.right", 11,
            [i](LayersController& c) { c.removeFromGroup(i); }, !layer.parentGroupId);
        if (layer.isReference) {
            m.item("Set Reference Image\u2026", "photo.badge.arrow.down", 11,
                [i](LayersController& c) { c.setReferenceImage(i); });
            m.item("Convert to Normal Layer", "square.stack.3d.up", 11,
                [i](LayersController& c) { c.convertToNormalLayer(i); });
        } else {
            m.item("Convert to Reference Layer", "reference.convert", 14,
                [i](LayersController& c) { c.convertToReferenceLayer(i); });
        }
        if (layer.isTilemap)
            m.item("Set as Active Tilemap", "pin", 14, [i](LayersController& c) { c.setActiveTilemap(i); });
        else
            m.item(
                "Convert to Tilemap Layer", "tilemap.convert", 14, [i](LayersController& c) { c.convertToTilemap(i); });
    }

    if (!effects.empty()) {
        // One visible effect is enough to offer hiding: with one shown and two hidden the row
        // reads Hide All Effects.
        const bool anyVisible
            = std::any_of(effects.begin(), effects.end(), [](const LayerEffect& e) { return e.isVisible; });
        m.divider();
        m.item(anyVisible ? "Hide All Effects" : "Show All Effects", anyVisible ? "eye.slash" : "eye", 11,
            [i](LayersController& c) { c.toggleAllEffectsVisibility(i); });
        m.item("Copy Effects", "doc.on.doc", 11, [i](LayersController& c) { c.copyEffects(i); });
        m.item(
            "Rasterize Effects", "wand.and.rays", 11, [i](LayersController& c) { c.rasterizeEffects(i); },
            layer.isLocked);
        m.item(
            "Delete All Effects", "trash", 11, [i](LayersController& c) { c.deleteAllEffects(i); }, false, true);
    }
    const bool takesEffects = !layer.isGroup && !layer.isReference;
    // When the layer has effects, Paste Effects joins their rows and is greyed while the clipboard
    // is empty. Without effects it appears only if there is something to paste, and then needs a
    // divider of its own.
    if (takesEffects && effects.empty() && !clipboardEmpty) m.divider();
    if (takesEffects && (!effects.empty() || !clipboardEmpty))
        m.item(
            "Paste Effects", "doc.on.clipboard", 11, [i](LayersController& c) { c.pasteEffects(i); }, clipboardEmpty);

    // One reference or group layer in the selection disables the merge for all of it.
    if (multi)
        m.item(
            "Merge Selected", "square.stack.3d.down.forward", 11, [](LayersController& c) { c.mergeSelected(); },
            anySelected([](const ArtworkLayer& l) { return l.isReference || l.isGroup; }));
    m.divider();
    if (multi) {
        const std::size_t n = selected.size();
        // At least one layer has to remain, so with 3 selected the row needs a document of 4 or
        // more. A single locked layer blocks deleting the whole selection.
        m.item(
            "Delete " + std::to_string(n) + " Layers", "trash", 11,
            [](LayersController& c) { c.deleteSelectedLayers(); },
            art.layers.size() <= n || anySelected([](const ArtworkLayer& l) { return l.isLocked; }), true);
    } else {
        m.item(
            "Delete", "trash", 11, [i](LayersController& c) { c.deleteLayer(i); },
            art.layers.size() <= 1 || layer.isLocked, true);
    }
    menu.rows = std::move(m.rows);
    return menu;
}

} // namespace ferno
