// The card host's choice of card: the order in which show flags win, the
// titles, what Cancel clears, and which cards block the canvas.

#include "editor/DialogCards.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ferno;

namespace {

// One row per card. The pointer to member lets the same table set, read and take the address of a
// flag in whichever DialogState a test has made.
struct ExpectedRow {
    DialogState::Field<bool> DialogState::*flag;
    std::string_view title;
};

// The host's order, written out independently of the implementation's table.
const std::vector<ExpectedRow> expectedOrder {
    {&DialogState::showCanvasSizeDialog, "Canvas Size"},
    {&DialogState::showCanvasScaleDialog, "Canvas Scale"},
    {&DialogState::showModifySelectionDialog, "Modify Selection"},
    {&DialogState::showFillSelectionDialog, "Fill Selection"},
    {&DialogState::showStrokeSelectionDialog, "Stroke Selection"},
    {&DialogState::showHueSatDialog, "Hue / Saturation"},
    {&DialogState::showLightnessContrastDialog, "Lightness / Contrast"},
    {&DialogState::showPasteWarning, "Image Too Large"},
    {&DialogState::showReplaceColorDialog, "Replace Color"},
    {&DialogState::showNewTilemapDialog, "New Tilemap Layer"},
    {&DialogState::showNewTilemapFromFileDialog, "Tilemap Layer from File"},
    {&DialogState::showImportSpriteSheet, "Import Sprite Sheet"},
    {&DialogState::showEditCyclesDialog, "Edit Labels & Cycles"},
    {&DialogState::showQuantizeDialog, "Quantize"},
    {&DialogState::showExportDialog, "Export"},
    {&DialogState::showTimelapseExportDialog, "Export Timelapse"},
    {&DialogState::showExportPaletteDialog, "Export Palette"},
    {&DialogState::showMenuEffectDialog, "Apply Effect"},
    {&DialogState::showNewPaletteDialog, "New Palette"},
    {&DialogState::showUnlockPaletteConfirm, "Unlock Palette"},
    {&DialogState::showTabletDetectedNotice, "Tablet Detected"},
    {&DialogState::showTextLayerToolBlocked, "Text Layer"},
    {&DialogState::showUpdateAvailableNotice, "Update Available"},
};

} // namespace

// Parameters that a card reads must not open one by themselves; only a show flag does.
TEST(DialogCards, NoFlagShowsNothing)
{
    DialogState dialogs;
    dialogs.tilemapConvertSourceIndex.set(1); // a parameter, not a flag
    EXPECT_EQ(firstShownCard(dialogs), std::nullopt);
    // The colour-mode sheet shows in the card host, after every card.
    dialogs.showColorModeSheet.set(true);
    EXPECT_EQ(firstShownCard(dialogs), DialogCard::colorMode);
    // The sheet's flag is still set here. The update notice is the last row of expectedOrder, so
    // its winning over the sheet places the sheet behind the whole table.
    dialogs.showUpdateAvailableNotice.set(true);
    EXPECT_EQ(firstShownCard(dialogs), DialogCard::updateAvailable);
}

TEST(DialogCards, CanvasSizeHidesQuantizeUntilItCloses)
{
    DialogState dialogs;
    // Quantize is set first on purpose: if the host went by the order in which flags were raised,
    // it would win here.
    dialogs.showQuantizeDialog.set(true);
    dialogs.showCanvasSizeDialog.set(true);
    // ASSERT, because the next line dereferences the optional.
    ASSERT_EQ(firstShownCard(dialogs), DialogCard::canvasSize);
    EXPECT_EQ(cardTitle(*firstShownCard(dialogs), dialogs), "Canvas Size");

    // Dismissing clears the front card's flag and leaves Quantize's set, so the waiting card comes
    // up without being asked for again.
    dismissCard(DialogCard::canvasSize, dialogs);
    EXPECT_FALSE(dialogs.showCanvasSizeDialog.get());
    ASSERT_EQ(firstShownCard(dialogs), DialogCard::quantize);
    EXPECT_EQ(cardTitle(DialogCard::quantize, dialogs), "Quantize");
}

TEST(DialogCards, WithEveryFlagSetTheCardsComeInTheHostsOrder)
{
    DialogState dialogs;
    for (const ExpectedRow& row : expectedOrder) (dialogs.*row.flag).set(true);

    // Each pass checks the front card and then dismisses it, so the next row can surface. A
    // dismissal that also cleared a later row's flag would show up as a wrong title when that
    // row's turn came.
    for (const ExpectedRow& row : expectedOrder) {
        const auto card = firstShownCard(dialogs);
        ASSERT_TRUE(card.has_value()) << row.title;
        EXPECT_EQ(cardTitle(*card, dialogs), row.title);
        // Addresses are compared, not values: the flags of all the remaining rows are true, so
        // equal values would not tell which flag the card is tied to.
        EXPECT_EQ(&cardFlag(*card, dialogs), &(dialogs.*row.flag)) << row.title;
        dismissCard(*card, dialogs);
        EXPECT_FALSE((dialogs.*row.flag).get()) << row.title;
    }
    EXPECT_EQ(firstShownCard(dialogs), std::nullopt);
}

TEST(DialogCards, BothTilemapFormsReadConvertWhileALayerIsConverted)
{
    DialogState dialogs;
    EXPECT_EQ(cardTitle(DialogCard::newTilemap, dialogs), "New Tilemap Layer");
    EXPECT_EQ(cardTitle(DialogCard::tilemapFromFile, dialogs), "Tilemap Layer from File");

    dialogs.tilemapConvertSourceIndex.set(0); // layer 0 is a real index, not "none"
    EXPECT_EQ(cardTitle(DialogCard::newTilemap, dialogs), "Convert to Tilemap Layer");
    EXPECT_EQ(cardTitle(DialogCard::tilemapFromFile, dialogs), "Convert to Tilemap Layer");
    // A card that is no tilemap form keeps its title while a conversion is set.
    EXPECT_EQ(cardTitle(DialogCard::canvasSize, dialogs), "Canvas Size");
}

TEST(DialogCards, CancellingTheTilemapCardsClearsWhatEachFormOwns)
{
    const std::vector<std::uint8_t> pixels {1, 2, 3, 4};
    struct Case {
        DialogCard card;
        // True when Cancel must drop both the imported pixels and the convert index; false when
        // both must survive.
        bool dropsImport;
    };
    for (const Case& c : {Case {DialogCard::tilemapFromFile, true}, Case {DialogCard::newTilemap, false}}) {
        // A fresh state for each case, so nothing kept by one card is seen by the next.
        DialogState dialogs;
        cardFlag(c.card, dialogs).set(true);
        dialogs.tilemapFromFilePixels.set(pixels);
        dialogs.tilemapConvertSourceIndex.set(3);

        dismissCard(c.card, dialogs);
        EXPECT_FALSE(cardFlag(c.card, dialogs).get());
        // For tilemapFromFile the pixels end up empty and the index unset; for newTilemap the four
        // bytes and index 3 are both still there.
        EXPECT_EQ(dialogs.tilemapFromFilePixels.get().empty(), c.dropsImport);
        EXPECT_EQ(dialogs.tilemapConvertSourceIndex.get().has_value(), !c.dropsImport);
        EXPECT_EQ(firstShownCard(dialogs), std::nullopt);
    }
}

TEST(DialogCards, DismissingAClosedCardTellsNobody)
{
    DialogState dialogs;
    int told = 0;
    dialogs.showHueSatDialog.changed.connect([&] { ++told; });
    // The flag is already false, so clearing it again must not reach listeners.
    dismissCard(DialogCard::hueSaturation, dialogs);
    EXPECT_EQ(told, 0);
    dialogs.showHueSatDialog.set(true);
    dismissCard(DialogCard::hueSaturation, dialogs);
    // One call for the set to true and one for the dismissal: 0 + 1 + 1 = 2.
    EXPECT_EQ(told, 2);
    EXPECT_FALSE(dialogs.showHueSatDialog.get());
}

TEST(DialogCards, BlockingAgreesWithThePresentedDialogTest)
{
    for (DialogCard card : allDialogCards()) {
        DialogState dialogs;
        // Only this card's flag is set, so isAnyDialogPresented answers for this card alone.
        cardFlag(card, dialogs).set(true);
        EXPECT_EQ(cardBlocksCanvas(card), dialogs.isAnyDialogPresented()) << cardTitle(card, dialogs);
    }
    // The loop above would also pass if both functions were wrong in the same way, so a few cards
    // are pinned by name on each side.
    for (DialogCard card :
        {DialogCard::editCycles, DialogCard::exportPalette, DialogCard::tabletDetected, DialogCard::updateAvailable})
        EXPECT_FALSE(cardBlocksCanvas(card));
    EXPECT_TRUE(cardBlocksCanvas(DialogCard::canvasSize));
    EXPECT_TRUE(cardBlocksCanvas(DialogCard::textLayerToolBlocked));
}
