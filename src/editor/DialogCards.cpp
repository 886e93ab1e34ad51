/*
 * Keeps one constant row per dialog card, holding its show flag, title and whether it blocks the
 * canvas, and answers the card questions from that table. A card's enumerator value is its index
 * in the table, which a compile-time check enforces, so lookups need no search. The table holds no
 * state of its own: which card shows, and some titles, come from the DialogState passed in.
 */
#include "editor/DialogCards.h"

namespace ferno {

namespace {

using Flag = DialogState::Field<bool> DialogState::*;

// The flag is a pointer to member, not a reference, so one constant table serves the DialogState
// of any window.
struct CardRow {
    DialogCard card;
    Flag flag;
    std::string_view title;
    bool blocksCanvas;
};

// The host's table, in its order.
constexpr std::array<CardRow, dialogCardCount> rows {{
    {DialogCard::canvasSize, &DialogState::showCanvasSizeDialog, "Canvas Size", true},
    {DialogCard::canvasScale, &DialogState::showCanvasScaleDialog, "Canvas Scale", true},
    {DialogCard::modifySelection, &DialogState::showModifySelectionDialog, "Modify Selection", true},
    {DialogCard::fillSelection, &DialogState::showFillSelectionDialog, "Fill Selection", true},
    {DialogCard::strokeSelection, &DialogState::showStrokeSelectionDialog, "Stroke Selection", true},
    {DialogCard::hueSaturation, &DialogState::showHueSatDialog, "Hue / Saturation", true},
    {DialogCard::lightnessContrast, &DialogState::showLightnessContrastDialog, "Lightness / Contrast", true},
    {DialogCard::pasteWarning, &DialogState::showPasteWarning, "Image Too Large", true},
    {DialogCard::replaceColor, &DialogState::showReplaceColorDialog, "Replace Color", true},
    {DialogCard::newTilemap, &DialogState::showNewTilemapDialog, "New Tilemap Layer", true},
    {DialogCard::tilemapFromFile, &DialogState::showNewTilemapFromFileDialog, "Tilemap Layer from File", true},
    {DialogCard::importSpriteSheet, &DialogState::showImportSpriteSheet, "Import Sprite Sheet", true},
    {DialogCard::editCycles, &DialogState::showEditCyclesDialog, "Edit Labels & Cycles", false},
    {DialogCard::quantize, &DialogState::showQuantizeDialog, "Quantize", true},
    {DialogCard::exportDialog, &DialogState::showExportDialog, "Export", true},
    {DialogCard::timelapseExport, &DialogState::showTimelapseExportDialog, "Export Timelapse", true},
    {DialogCard::exportPalette, &DialogState::showExportPaletteDialog, "Export Palette", false},
    {DialogCard::menuEffect, &DialogState::showMenuEffectDialog, "Apply Effect", true},
    {DialogCard::newPalette, &DialogState::showNewPaletteDialog, "New Palette", true},
    {DialogCard::unlockPalette, &DialogState::showUnlockPaletteConfirm, "Unlock Palette", true},
    {DialogCard::tabletDetected, &DialogState::showTabletDetectedNotice, "Tablet Detected", false},
    {DialogCard::textLayerToolBlocked, &DialogState::showTextLayerToolBlocked, "Text Layer", true},
    {DialogCard::updateAvailable, &DialogState::showUpdateAvailableNotice, "Update Available", false},
    {DialogCard::colorMode, &DialogState::showColorModeSheet, "Color Mode", false},
}};

// Guards the indexing in `row`. It also catches a forgotten row: with 23 rows for 24 cards the
// last element is zero-filled, its card reads as canvasSize (0), and 0 != 23 fails the build.
constexpr bool rowsFollowTheEnumeration()
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (static_cast<std::size_t>(rows[i].card) != i) return false;
    return true;
}
static_assert(rowsFollowTheEnumeration());

// The index is not range-checked, so the value must be a real enumerator.
const CardRow& row(DialogCard card)
{
    return rows[static_cast<std::size_t>(card)];
}

} // namespace

const std::array<DialogCard, dialogCardCount>& allDialogCards()
{
    // Built once, on the first call, and shared by later ones, so the returned reference stays
    // valid.
    static const std::array<DialogCard, dialogCardCount> cards = [] {
        std::array<DialogCard, dialogCardCount> list {};
        for (std::size_t i = 0; i < rows.size(); ++i) list[i] = rows[i].card;
        return list;
    }();
    return cards;
}

DialogState::Field<bool>& cardFlag(DialogCard card, DialogState& dialogs)
{
    return dialogs.*row(card).flag;
}

const DialogState::Field<bool>& cardFlag(DialogCard card, const DialogState& dialogs)
{
    return dialogs.*row(card).flag;
}

std::optional<DialogCard> firstShownCard(const DialogState& dialogs)
{
    // Table order decides: with the flags of quantize and canvasScale both set, canvasScale is
    // returned. The inner parentheses are needed because `.get()` binds tighter than `.*`.
    for (const CardRow& r : rows)
        if ((dialogs.*r.flag).get()) return r.card;
    return std::nullopt;
}

// State-dependent titles are tested before the table's fixed one. Each result is a string literal,
// so the view outlives the call.
std::string_view cardTitle(DialogCard card, const DialogState& dialogs)
{
    const bool tilemap = card == DialogCard::newTilemap || card == DialogCard::tilemapFromFile;
    if (tilemap && dialogs.tilemapConvertSourceIndex.get().has_value()) return "Convert to Tilemap Layer";
    if (card == DialogCard::pasteWarning && dialogs.pasteWarningUnreadable.get()) return "Cannot Read Image";
    return row(card).title;
}

void dismissCard(DialogCard card, DialogState& dialogs)
{
    cardFlag(card, dialogs).set(false);
    // Only the from-file card clears this data; dismissing newTilemap leaves
    // tilemapConvertSourceIndex as it is.
    if (card == DialogCard::tilemapFromFile) {
        dialogs.tilemapFromFilePixels.set({});
        dialogs.tilemapConvertSourceIndex.set(std::nullopt);
    }
}

bool cardBlocksCanvas(DialogCard card)
{
    return row(card).blocksCanvas;
}

} // namespace ferno
