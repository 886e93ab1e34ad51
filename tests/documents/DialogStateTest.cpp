// Dialog state: which flags count as a presented dialog, change-only
// notification, and the starting values the dialogs rely on.

#include "documents/DialogState.h"

#include <gtest/gtest.h>

using namespace ferno;

TEST(DialogState, OnlyTheModalDialogsCountAsPresented)
{
    DialogState fresh;
    EXPECT_FALSE(fresh.isAnyDialogPresented());

    // Flags that do not cover the editor, and the optional-driven card.
    DialogState notCounted;
    // All of these stay set together, so the single check at the end fails if even one of them
    // enters the count.
    notCounted.showColorModeSheet.set(true);
    notCounted.showUpdateAvailableNotice.set(true);
    notCounted.showExportPaletteDialog.set(true);
    notCounted.showEditCyclesDialog.set(true);
    notCounted.showTabletDetectedNotice.set(true);
    notCounted.tilemapConvertSourceIndex.set(2);
    EXPECT_FALSE(notCounted.isAnyDialogPresented());

    // Each counted flag alone makes it true.
    DialogState probe;
    // The pointers lead to the fields inside probe itself, which is why writing through one
    // changes probe's own answer. The fixed size makes the test fail when a flag joins or leaves
    // the list.
    const auto flags = probe.presentedDialogFlags();
    EXPECT_EQ(flags.size(), 19u);
    for (const auto* flag : flags) {
        // The list hands out const pointers. Casting const away is well defined here because probe
        // itself is not const.
        const_cast<DialogState::Field<bool>*>(flag)->set(true);
        EXPECT_TRUE(probe.isAnyDialogPresented());
        // Without this reset, the first flag would keep the answer true and hide a later one that
        // does not count.
        const_cast<DialogState::Field<bool>*>(flag)->set(false);
    }
    probe.showPasteWarning.set(true);
    EXPECT_TRUE(probe.isAnyDialogPresented());
}

TEST(DialogState, WritingTheCurrentValueTellsNobody)
{
    DialogState dialogs;
    int algorithm = 0, history = 0;
    dialogs.scaleSizeAlgorithm.changed.connect([&] { ++algorithm; });
    dialogs.updateAvailableHistory.changed.connect([&] { ++history; });
    // This equals the starting value, so the count stays at 0.
    dialogs.scaleSizeAlgorithm.set(ScalingAlgorithm::nearestNeighbor);
    EXPECT_EQ(algorithm, 0);
    dialogs.scaleSizeAlgorithm.set(ScalingAlgorithm::scale2x);
    EXPECT_EQ(algorithm, 1);
    // The update history tells on every write.
    dialogs.updateAvailableHistory.set({});
    dialogs.updateAvailableHistory.set({});
    EXPECT_EQ(history, 2);

    int target = 0;
    dialogs.replaceLayerTarget.changed.connect([&] { ++target; });
    dialogs.replaceLayerTarget.set(ReplaceColorLayerTarget::specific(3));
    // Targets compare by content: the writes 3, 3, 4 notify twice, once on leaving the starting
    // target and once for 4.
    dialogs.replaceLayerTarget.set(ReplaceColorLayerTarget::specific(3));
    dialogs.replaceLayerTarget.set(ReplaceColorLayerTarget::specific(4));
    EXPECT_EQ(target, 2);
}

TEST(DialogState, StartingValues)
{
    DialogState dialogs;
    EXPECT_EQ(dialogs.strokeEnabledEdges.get().size(), 8u);
    EXPECT_FALSE(dialogs.strokeEnabledEdges.get().contains(4));
    EXPECT_EQ(dialogs.replaceLayerTarget.get().kind, ReplaceColorLayerTarget::Kind::activeLayer);
    EXPECT_EQ(dialogs.canvasSizeAnchor.get(), AnchorPoint::center);
    EXPECT_EQ(dialogs.menuEffectDraft.get().type, LayerEffectType::blur);
    EXPECT_EQ(dialogs.tilemapLayerName.get(), "Tilemap 1");
    // The outer parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(dialogs.fillCustomColor.get(), (PixelColor {255, 255, 255, 255}));
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the prefix is there.
    EXPECT_EQ(dialogs.updateAvailableURL.get().rfind("https://", 0), 0u);
    EXPECT_TRUE(dialogs.updateAvailableURL.get().ends_with("/download.php"));
    // The argument is a bare host; the scheme and the path are put around it.
    EXPECT_EQ(DialogState("updates.example.org").updateAvailableURL.get(), "https://updates.example.org/download.php");
    EXPECT_EQ(rawValue(SpriteSheetReadOrder::leftToRight), "Left → Right");
    EXPECT_EQ(rawValue(StrokePixelStyle::pixelPerfect), "Pixel Perfect");
}
