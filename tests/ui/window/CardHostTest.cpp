// The card host: the first set flag's card shows over the window, its
// Cancel dismisses it and the next set flag's card follows; a flag cleared
// from elsewhere takes its card away; builders replace the placeholder.

#include "ui/window/CardHost.h"
#include "base/ManualScheduler.h"
#include "support/QtTestApp.h"
#include "ui/kit/DialogButton.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

using namespace ferno;

namespace {

struct Window {
    Window()
    {
        window.resize(800, 600);
        window.show();
        QApplication::processEvents();
    }
    QApplication& app = test::qtApp(); // before any widget
    ManualScheduler scheduler;
    DialogState dialogs;
    QWidget window;
};

QString titleOf(FernoDialog* dialog)
{
    if (!dialog) return {};
    auto* label = dialog->header()->findChild<QLabel*>(QStringLiteral("title"));
    return label ? label->text() : QString();
}

QString bodyTextOf(FernoDialog* dialog)
{
    for (QLabel* label : dialog->card()->findChildren<QLabel*>())
        if (label->objectName() != QStringLiteral("title")) return label->text();
    return {};
}

// Clicks a footer button and lets its press flash run out.
void press(ManualScheduler& scheduler, DialogButton* button)
{
    button->click();
    scheduler.advance(0.1);
}

// Deferred deletes of dialogs that went away.
void settle()
{
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(CardHost, NoFlagShowsNothingAndLetsThePointerThrough)
{
    Window w;
    CardHost host(w.dialogs, w.scheduler, &w.window);
    EXPECT_EQ(host.dialog(), nullptr);
    EXPECT_EQ(host.shownCard(), std::nullopt);
    EXPECT_TRUE(host.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(w.window.findChildren<FernoDialog*>().isEmpty());
}

TEST(CardHost, CancelShowsTheNextCardInOrder)
{
    Window w;
    w.dialogs.showQuantizeDialog.set(true);
    w.dialogs.showCanvasSizeDialog.set(true);
    CardHost host(w.dialogs, w.scheduler, &w.window);

    QPointer<FernoDialog> first = host.dialog();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(titleOf(first), QStringLiteral("Canvas Size"));
    EXPECT_EQ(bodyTextOf(first), CardHost::placeholderText());
    EXPECT_FALSE(first->isConfirmEnabled()); // a placeholder applies nothing
    EXPECT_EQ(first->parentWidget(), &w.window); // over the whole window

    press(w.scheduler, first->cancelButton());
    EXPECT_FALSE(w.dialogs.showCanvasSizeDialog.get());
    EXPECT_TRUE(w.dialogs.showQuantizeDialog.get());
    ASSERT_TRUE(host.dialog());
    EXPECT_NE(host.dialog(), first.data());
    EXPECT_EQ(host.shownCard(), DialogCard::quantize);
    EXPECT_EQ(titleOf(host.dialog()), QStringLiteral("Quantize"));

    host.dialog()->cancel();
    EXPECT_FALSE(w.dialogs.showQuantizeDialog.get());
    EXPECT_EQ(host.dialog(), nullptr);
    settle();
    EXPECT_TRUE(w.window.findChildren<FernoDialog*>().isEmpty());
}

TEST(CardHost, FlagsChangedElsewhereReplaceOrRemoveTheCard)
{
    Window w;
    CardHost host(w.dialogs, w.scheduler, &w.window);
    w.dialogs.showExportDialog.set(true);
    QPointer<FernoDialog> exportCard = host.dialog();
    ASSERT_TRUE(exportCard);
    EXPECT_FALSE(host.testAttribute(Qt::WA_TransparentForMouseEvents));

    // An earlier card takes the screen; the later one comes back after it.
    w.dialogs.showHueSatDialog.set(true);
    EXPECT_EQ(host.shownCard(), DialogCard::hueSaturation);
    settle();
    EXPECT_FALSE(exportCard);
    w.dialogs.showHueSatDialog.set(false);
    EXPECT_EQ(host.shownCard(), DialogCard::exportDialog);

    // A flag cleared by a handler closes the card without cancelling it.
    w.dialogs.showExportDialog.set(false);
    EXPECT_EQ(host.dialog(), nullptr);
    EXPECT_TRUE(host.testAttribute(Qt::WA_TransparentForMouseEvents));
    settle();
    EXPECT_TRUE(w.window.findChildren<FernoDialog*>().isEmpty());
}

TEST(CardHost, TilemapTitleFollowsTheConversionAndCancelDropsTheImport)
{
    Window w;
    w.dialogs.tilemapFromFilePixels.set({9, 9, 9, 9});
    w.dialogs.showNewTilemapFromFileDialog.set(true);
    CardHost host(w.dialogs, w.scheduler, &w.window);
    EXPECT_EQ(titleOf(host.dialog()), QStringLiteral("Tilemap Layer from File"));

    w.dialogs.tilemapConvertSourceIndex.set(2);
    EXPECT_EQ(titleOf(host.dialog()), QStringLiteral("Convert to Tilemap Layer"));

    press(w.scheduler, host.dialog()->cancelButton());
    EXPECT_EQ(host.dialog(), nullptr);
    EXPECT_TRUE(w.dialogs.tilemapFromFilePixels.get().empty());
    EXPECT_FALSE(w.dialogs.tilemapConvertSourceIndex.get().has_value());
}

TEST(CardHost, BuildersGiveTheCardItsBodyAndActions)
{
    Window w;
    CardHost host(w.dialogs, w.scheduler, &w.window);
    w.dialogs.showNewPaletteDialog.set(true);
    EXPECT_EQ(bodyTextOf(host.dialog()), CardHost::placeholderText());

    int applied = 0;
    bool keepOpen = true;
    // Registering replaces the placeholder that shows.
    host.setBuilder(DialogCard::newPalette, [&](DialogState& dialogs) {
        CardContent content;
        content.body = new QLabel(QStringLiteral("Name"));
        content.options.confirmLabel = QStringLiteral("Create");
        content.options.onConfirm = [&] {
            ++applied;
            if (!keepOpen) dialogs.showNewPaletteDialog.set(false);
        };
        return content;
    });
    ASSERT_TRUE(host.dialog());
    EXPECT_EQ(bodyTextOf(host.dialog()), QStringLiteral("Name"));
    EXPECT_EQ(titleOf(host.dialog()), QStringLiteral("New Palette"));

    // An apply that leaves the flag set keeps the card.
    host.dialog()->confirm();
    EXPECT_EQ(applied, 1);
    ASSERT_TRUE(host.dialog());
    EXPECT_FALSE(host.dialog()->isAnswered());
    EXPECT_EQ(host.shownCard(), DialogCard::newPalette);

    keepOpen = false;
    host.dialog()->confirm();
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(host.dialog(), nullptr);
    EXPECT_FALSE(w.dialogs.showNewPaletteDialog.get());
}

TEST(CardHost, GoingAwayTakesItsCardAlong)
{
    Window w;
    w.dialogs.showReplaceColorDialog.set(true);
    QPointer<FernoDialog> card;
    {
        CardHost host(w.dialogs, w.scheduler, &w.window);
        card = host.dialog();
        ASSERT_TRUE(card);
    }
    EXPECT_FALSE(card);
    EXPECT_EQ(w.dialogs.showReplaceColorDialog.changed.connectionCount(), 0u);
    EXPECT_TRUE(w.dialogs.showReplaceColorDialog.get()); // the flag is the session's, not the host's
}
