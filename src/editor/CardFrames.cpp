/*
 * Answers two questions about a card by switching on its kind: how its frame looks and whether it
 * can be confirmed now. The frame starts from the defaults in CardFrame, and a case overrides just
 * what differs. Both functions read the dialog state at the moment of the call and keep nothing,
 * so a caller has to ask again once that state changes.
 */
#include "editor/CardFrames.h"

#include "kit/DialogCardSize.h"

#include <string>

namespace ferno {

CardFrame cardFrame(DialogCard card, const DialogState& dialogs)
{
    // What a case leaves alone keeps its default: Stroke Selection sets an icon and so still gets
    // "Apply", a width of 480, no height limit and a scrolling body.
    CardFrame f;
    switch (card) {
    case DialogCard::canvasSize:
        f.icon = "crop";
        f.maxWidth = 360;
        f.maxHeight = DialogCardSize::contentHeight;
        break;
    case DialogCard::canvasScale:
        f.icon = "arrow.up.left.and.down.right.and.arrow.up.right.and.down.left";
        f.maxWidth = 360;
        f.maxHeight = DialogCardSize::contentHeight;
        break;
    case DialogCard::modifySelection:
        f.icon = "rectangle.dashed";
        f.maxHeight = DialogCardSize::contentHeight;
        break;
    case DialogCard::fillSelection:
        f.icon = "paintbucket.fill";
        f.confirmLabel = "Fill";
        f.maxHeight = DialogCardSize::contentHeight;
        break;
    case DialogCard::strokeSelection:
        f.icon = "selection.pin.in.out";
        break;
    case DialogCard::hueSaturation:
        f.icon = "slider.horizontal.3";
        break;
    case DialogCard::lightnessContrast:
        f.icon = "sun.max";
        break;
    case DialogCard::pasteWarning:
        f.icon = "exclamationmark.triangle";
        f.confirmLabel = "Dismiss";
        break;
    case DialogCard::replaceColor:
        f.icon = "arrow.left.arrow.right";
        f.confirmLabel = "Replace";
        f.maxWidth = 600;
        f.idealWidth = 600;
        f.maxHeight = 720;
        f.scrollableBody = false;
        break;
    case DialogCard::importSpriteSheet:
        f.icon = "square.grid.3x3";
        f.confirmLabel = "Import";
        f.maxWidth = 1040;
        f.idealWidth = 1040;
        f.idealHeight = 880;
        f.maxHeight = 880;
        f.scrollableBody = false;
        break;
    case DialogCard::quantize:
        f.icon = "square.grid.3x3";
        f.maxHeight = DialogCardSize::contentHeight;
        break;
    // The braces give the local its own scope; without them the later case labels would jump over
    // its initialisation, which does not compile.
    case DialogCard::menuEffect: {
        const LayerEffectType type = dialogs.menuEffectDraft().type;
        f.icon = std::string(iconName(type));
        f.helpTopic = std::string(displayName(type));
        f.maxWidth = 460;
        f.idealWidth = 460;
        f.maxHeight = 760;
        // A body taller than the room (the colour picker, the light's
        // fields and ramp) scrolls rather than being squeezed.
        break;
    }
    case DialogCard::newPalette:
        f.icon = "paintpalette";
        f.confirmLabel = "Create";
        break;
    case DialogCard::unlockPalette:
        f.icon = "lock.open";
        f.confirmLabel = "Unlock & Copy";
        break;
    case DialogCard::tabletDetected:
        f.icon = "applepencil";
        f.confirmLabel = "Got It";
        break;
    case DialogCard::textLayerToolBlocked:
        f.icon = "textformat";
        f.confirmLabel = "Yes";
        f.secondaryLabel = "No";
        break;
    case DialogCard::updateAvailable:
        f.icon = "arrow.down.circle";
        f.confirmLabel = "Download";
        f.secondaryLabel = "Skip This Version";
        break;
    // Views of their own that bring their frames.
    case DialogCard::newTilemap:
    case DialogCard::tilemapFromFile:
    case DialogCard::editCycles:
    case DialogCard::exportDialog:
    case DialogCard::timelapseExport:
    case DialogCard::exportPalette:
    case DialogCard::colorMode:
        // These cards get the untouched defaults, so the "Apply" label and the 480 width returned
        // here do not describe them.
        break;
    }
    return f;
}

bool cardConfirmEnabled(DialogCard card, const DialogState& dialogs)
{
    switch (card) {
    case DialogCard::strokeSelection:
        return !dialogs.strokeEnabledEdges().empty();
    case DialogCard::newPalette: {
        const std::string& name = dialogs.newPaletteName();
        // Blank means empty or made of spaces and tabs alone: both give npos and disable the
        // button, while " a" enables it.
        return name.find_first_not_of(" \t") != std::string::npos;
    }
    case DialogCard::importSpriteSheet:
        return dialogs.spriteFrameWidth() >= 1 && dialogs.spriteFrameHeight() >= 1;
    // A card without a case of its own lands here and can be confirmed at once, so a new card that
    // depends on input needs a case above.
    default:
        return true;
    }
}

} // namespace ferno
