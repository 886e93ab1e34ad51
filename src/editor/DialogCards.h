#pragma once

// The inline cards of an editor window and the order in which its card host
// picks one: the first card whose show flag is set wins, the later ones wait
// until it closes.

#include "documents/DialogState.h"

#include <array>
#include <optional>
#include <string_view>

namespace ferno {

// In the host's order: an earlier card hides every later one.
enum class DialogCard {
    canvasSize,
    canvasScale,
    modifySelection,
    fillSelection,
    strokeSelection,
    hueSaturation,
    lightnessContrast,
    pasteWarning,
    replaceColor,
    newTilemap,
    tilemapFromFile,
    importSpriteSheet,
    editCycles,
    quantize,
    exportDialog, // "export" is a keyword
    timelapseExport,
    exportPalette,
    menuEffect,
    newPalette,
    unlockPalette,
    tabletDetected,
    textLayerToolBlocked,
    updateAvailable,
    // The colour-mode sheet, hosted like a card; like the notices it is not
    // a presented dialog.
    colorMode,
};
inline constexpr std::size_t dialogCardCount = 24;

// Every card, in the host's order.
const std::array<DialogCard, dialogCardCount>& allDialogCards();

// The show flag of a card.
DialogState::Field<bool>& cardFlag(DialogCard card, DialogState& dialogs);
const DialogState::Field<bool>& cardFlag(DialogCard card, const DialogState& dialogs);

// The card the host shows: the first one whose flag is set.
std::optional<DialogCard> firstShownCard(const DialogState& dialogs);

// The title the card shows. Both tilemap cards read "Convert to Tilemap
// Layer" while a layer is being converted; the paste card "Cannot Read
// Image" for an image that did not decode.
std::string_view cardTitle(DialogCard card, const DialogState& dialogs);

// What the card's Cancel does: clears its flag (watchers are told only when
// it was set). Cancelling the tilemap card's from-file form also drops the
// imported pixels and the layer being converted, so it reopens empty.
void dismissCard(DialogCard card, DialogState& dialogs);

// Whether the card keeps the canvas from taking input while it shows. The
// labels dialog, the palette export and the tablet and update notices do
// not; this agrees with DialogState::isAnyDialogPresented.
bool cardBlocksCanvas(DialogCard card);

} // namespace ferno
