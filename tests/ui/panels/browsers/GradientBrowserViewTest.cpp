/*
 * Drives the gradient browser through real mouse events and checks what reaches the gradient tool,
 * the gradient library, the active palette and the undo history. The fixture builds one small
 * session on a manual clock, so saves, popups and timed labels move forward when a test says so. A
 * typical test fills the library, builds the view from the fixture's options, settles, clicks a
 * row or button, settles again and then reads the managers. Rows are looked up anew after a
 * settle, because a refresh may replace the row widgets. The last two tests reach the same browser
 * through the popups of its two host controls.
 */
#include "ui/panels/browsers/GradientBrowserView.h"

#include "../../../editor/EditorTestSupport.h"
#include "../../../libraries/browse/BrowserTestSupport.h"
#include "support/QtTestApp.h"

#include "base/ManualScheduler.h"
#include "editor/SessionReceivers.h"
#include "history/HistoryManager.h"
#include "libraries/GradientManager.h"
#include "libraries/PaletteManager.h"
#include "shell/PaletteLibrary.h"
#include "tools/ToolManager.h"
#include "ui/kit/AnchoredPopupHost.h"
#include "ui/kit/BrowserChrome.h"
#include "ui/panels/browsers/PresetBrowserFrame.h"
#include "ui/toolbar/GradientSettingsView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

#include <gtest/gtest.h>

namespace ferno {
namespace {

using librarytest::gradientPreset;
using librarytest::ScriptedPrompt;

// Sends the press and release straight to the widget, past the event queue, so its handlers have
// run by the time this returns. The point is in the widget's own coordinates. The release reports
// no button as still held, as Qt does for a real one.
void clickAt(QWidget* widget, QPointF p)
{
    QMouseEvent press(QEvent::MouseButtonPress, p, widget->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, widget->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(widget, &release);
}

void clickCentre(QWidget* widget) { clickAt(widget, QRectF(widget->rect()).center()); }


const PixelColor red {255, 0, 0, 255}, blue {0, 0, 255, 255}, green {0, 255, 0, 255};

// Members are destroyed in reverse order, so the session goes before the environment it was made
// from. A view built in a test body is declared after the fixture and so goes before both.
struct BrowserFixture {
    editortest::EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;
    std::shared_ptr<ScriptedPrompt> prompt = std::make_shared<ScriptedPrompt>();

    BrowserFixture()
    {
        test::qtApp();
        registerSessionReceivers(env.routes);
        session = env.makeSession(4, 4);
    }
    ToolManager& tools() { return session->toolManager(); }
    PaletteManager& palettes() { return session->palettes().manager(); }
    GradientManager& library() { return tools().gradientManager; }
    ManualScheduler& clock() { return env.documents.scheduler; }
    // Leaves onApplyColors unset, which makes a chosen row write to the gradient tool. Tests of
    // the callback mode add their handlers to the returned value.
    GradientBrowserView::Options options()
    {
        GradientBrowserView::Options o;
        o.palettes = &palettes();
        o.scheduler = &clock();
        o.defaults = &env.documents.settings->store();
        o.prompt = prompt;
        return o;
    }
    // Scheduled work can post Qt events and those can schedule more work, so a single pass may
    // stop halfway; three passes let such chains finish. The two-second saved label outlasts a
    // settle, and the save test depends on that.
    void settle()
    {
        for (int k = 0; k < 3; ++k) {
            clock().runPending();
            QApplication::processEvents();
        }
    }
    // Lists the action names from oldest to newest, so back() is the latest step.
    std::vector<std::string> steps() const
    {
        std::vector<std::string> out;
        for (const auto& e : session->history().entries()) out.push_back(e.actionName);
        return out;
    }
};

// Gives the first row with that name, or null once it has gone, which is how the tests check a
// deletion.
GradientRowView* rowNamed(GradientBrowserView& view, const std::string& name)
{
    for (auto* r : view.rows())
        if (r->row().preset.name == name) return r;
    return nullptr;
}

// Four clicks go to each row. On the open row the star stars, the trash deletes, the centre of the
// lock area also deletes, and the strip applies. On the locked row there is no trash to click and
// the lock area does nothing, which leaves two calls.
TEST(GradientRowViewTest, StarTrashAndLockTakeTheirOwnClicks)
{
    test::qtApp();
    GradientBrowserRow open;
    open.preset = gradientPreset("Open", {red, blue});
    open.colors = open.preset.colors;
    // The copy keeps the red and blue display colours, so the two rows differ in name and lock but
    // not in what they draw.
    GradientBrowserRow locked = open;
    locked.preset = gradientPreset("Locked", {red, blue}, true);

    std::vector<std::string> calls;
    for (const GradientBrowserRow& row : {open, locked}) {
        GradientRowView view(row);
        view.resize(300, view.height());
        // The handlers hold the loop's row by reference. That works because the view dies at the
        // end of each pass, before the row changes.
        view.onApply = [&] { calls.push_back(row.preset.name + " apply"); };
        view.onStar = [&] { calls.push_back(row.preset.name + " star"); };
        view.onDelete = [&] { calls.push_back(row.preset.name + " delete"); };
        EXPECT_EQ(view.trashRect().has_value(), !row.preset.isLocked);
        clickAt(&view, view.starRect().center());
        if (view.trashRect()) clickAt(&view, view.trashRect()->center());
        clickAt(&view, view.lockRect().center());
        // A point 20 in from the left and 8 above the bottom edge meets none of the row's buttons,
        // so it counts as applying. Later tests choose a row with the same point.
        clickAt(&view, QPointF(20, view.height() - 8)); // the strip
    }
    // A locked row's badge is no button: neither a delete nor an apply.
    EXPECT_EQ(calls, (std::vector<std::string> {"Open star", "Open delete", "Open delete", "Open apply", "Locked star",
                         "Locked apply"}));
}

TEST(GradientBrowserViewTest, ApplyingARowIsOneUndoableStepAndHighlightsEveryEqualRow)
{
    BrowserFixture f;
    f.library().addGradient(gradientPreset("Red Blue", {red, blue}));
    f.library().addGradient(gradientPreset("Same", {red, blue}));
    f.library().addGradient(gradientPreset("Green", {green, blue}));
    f.tools().gradientTool.gradientColors.set({green, green, green});
    // Index 2 is the last of three stops and would be out of range for a two-colour gradient.
    // Applying one therefore has to clear the selection, and undo has to bring it back together
    // with the colours.
    f.tools().gradientTool.selectedColorIndex.set(2);
    GradientBrowserView view(f.tools(), f.options());
    view.show();
    f.settle();
    EXPECT_EQ(view.size(), QSize(336, 458));
    EXPECT_EQ(view.frame()->searchField()->lineEdit()->placeholderText(), QStringLiteral("Search gradients..."));
    ASSERT_FALSE(view.sectionTitles().empty());
    EXPECT_EQ(view.sectionTitles()[0], QStringLiteral("Palette Gradients"));
    // The three gradients are in the library and not in the active palette, so the palette section
    // shows its message while library rows exist.
    ASSERT_TRUE(view.emptyMessage());
    EXPECT_EQ(view.emptyMessage()->text(), QStringLiteral("No gradients in active palette."));
    // No "Cancel" without a callback.
    EXPECT_FALSE(view.cancelButton());

    GradientRowView* row = rowNamed(view, "Red Blue");
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->row().isSelected);
    clickAt(row, QPointF(20, row->height() - 8));
    f.settle();
    EXPECT_EQ(f.tools().gradientTool.gradientColors(), (std::vector<PixelColor> {red, blue}));
    EXPECT_FALSE(f.tools().gradientTool.selectedColorIndex());
    EXPECT_EQ(f.steps().back(), "Set Gradient");
    // Rows are matched to the tool by their colours, not by name or id, so "Same" lights up with
    // "Red Blue". "Green" shares just its second colour and stays dark.
    EXPECT_TRUE(rowNamed(view, "Red Blue")->row().isSelected);
    EXPECT_TRUE(rowNamed(view, "Same")->row().isSelected);
    EXPECT_FALSE(rowNamed(view, "Green")->row().isSelected);

    // A single undo must restore both the three green stops and selected index 2, which shows that
    // applying recorded them as one step.
    f.session->history().undo();
    f.settle();
    EXPECT_EQ(f.tools().gradientTool.gradientColors(), (std::vector<PixelColor> {green, green, green}));
    EXPECT_EQ(f.tools().gradientTool.selectedColorIndex(), 2);
    EXPECT_FALSE(rowNamed(view, "Red Blue")->row().isSelected);

    // The star and the trash of a row.
    row = rowNamed(view, "Green");
    // Copied by value, so the id stays readable whatever the click does to the row.
    const GradientPreset greenPreset = row->row().preset;
    clickAt(row, row->starRect().center());
    EXPECT_TRUE(f.library().favoriteIds().contains(greenPreset.id));
    f.settle();
    row = rowNamed(view, "Green");
    EXPECT_TRUE(row->row().isFavorite);
    clickAt(row, row->trashRect()->center());
    f.settle();
    EXPECT_FALSE(rowNamed(view, "Green"));
}

TEST(GradientBrowserViewTest, SaveCurrentFlashesSavedForTwoSecondsAndNeverAfterClosing)
{
    BrowserFixture f;
    // Without an active palette the save goes to the gradient library, so the test counts library
    // entries. With an unlocked user palette it goes into that palette instead.
    f.palettes().activePaletteIndex.set(1000); // no palette
    f.tools().gradientTool.gradientColors.set({red, green});
    auto view = std::make_unique<GradientBrowserView>(f.tools(), f.options());
    view->show();
    f.settle();
    const auto before = f.library().gradients().size();
    // The answer has to be in place before the click, since the save asks for a name as it runs.
    f.prompt->answers = {std::string("Mine")};
    clickCentre(view->saveButton());
    f.settle(); // the save runs once the click is over
    ASSERT_EQ(f.library().gradients().size(), before + 1);
    EXPECT_EQ(f.library().gradients().back().name, "Mine");
    EXPECT_EQ(f.library().gradients().back().colors, (std::vector<PixelColor> {red, green}));
    EXPECT_TRUE(view->showsSaveSuccess());
    EXPECT_EQ(static_cast<BrowserFooterButton*>(view->saveButton())->label(), QStringLiteral("Saved!"));
    // 1.9 seconds falls just short of the two-second limit. The further 0.2 brings the total to
    // 2.1, past it, and the label returns.
    f.clock().advance(1.9);
    EXPECT_TRUE(view->showsSaveSuccess());
    f.clock().advance(0.2);
    EXPECT_FALSE(view->showsSaveSuccess());
    EXPECT_EQ(static_cast<BrowserFooterButton*>(view->saveButton())->label(), QStringLiteral("Save Current"));

    // The browser closes while the dialog runs: the save stands, no flash,
    // and no reset is left for the gone browser.
    QPointer<GradientBrowserView> watched(view.get());
    f.prompt->answers = {std::string("")};
    // Destroys the view while its own saveCurrent is still on the stack. After the prompt returns,
    // that method must check that the view is alive before it uses a member, starts the flash or
    // schedules the reset.
    f.prompt->whileOpen = [&] { view.reset(); };
    watched->saveCurrent();
    EXPECT_FALSE(watched);
    EXPECT_EQ(f.library().gradients().back().name, "Untitled");
    EXPECT_EQ(f.clock().pendingCount(), 0u);
    // Three seconds is longer than the flash lasts, so a reset left behind would run here against
    // the destroyed view.
    f.clock().advance(3);
}

TEST(GradientBrowserViewTest, PromptButtonsCloseTheCardOrUnlockAndSave)
{
    BrowserFixture f;
    GradientBrowserView view(f.tools(), f.options());
    view.show();
    // A locked user palette.
    f.palettes().addPalette(Palette("Mine", {red, blue}));
    // Adding a palette also makes it active, so toggling the lock at the active index locks
    // "Mine".
    f.palettes().toggleLock(f.palettes().activePaletteIndex());
    f.settle();

    // The layer is already up when saveCurrent returns. It is a child widget rather than a
    // blocking dialog, so the test can go on to press its buttons.
    view.saveCurrent();
    ASSERT_TRUE(view.promptLayer());
    EXPECT_EQ(view.promptLayer()->kind(), GradientPromptLayer::Kind::lockedPalette);
    EXPECT_EQ(view.promptLayer()->geometry(), view.rect()) << "the dimming covers the whole browser";
    EXPECT_EQ(view.promptLayer()->confirmButton()->text(), QStringLiteral("Unlock"));
    EXPECT_EQ(view.promptLayer()->cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(view.promptLayer()->findChild<QLabel*>(QStringLiteral("gradientPromptTitle"))->text(),
        QStringLiteral("Palette Locked"));
    view.promptLayer()->cancelButton()->click();
    f.settle();
    EXPECT_FALSE(view.promptLayer());
    EXPECT_TRUE(f.palettes().activePalette()->isLocked);
    // Cancel ends the save before the name prompt, and the palette stays locked.
    EXPECT_TRUE(f.prompt->asked.empty());

    view.saveCurrent();
    // Confirming unlocks the palette and then carries on with the interrupted save, which asks for
    // the name. The answer is therefore queued first.
    f.prompt->answers = {std::string("Dawn")};
    view.promptLayer()->confirmButton()->click();
    f.settle();
    EXPECT_FALSE(view.promptLayer());
    EXPECT_FALSE(f.palettes().activePalette()->isLocked);
    ASSERT_EQ(f.palettes().activePalette()->gradients.size(), 1u);
    EXPECT_EQ(f.palettes().activePalette()->gradients[0].name, "Dawn");
    const auto steps = f.steps();
    // Guards the index below: with fewer than two steps, size() - 2 would wrap round to a huge
    // unsigned value.
    ASSERT_GE(steps.size(), 2u);
    // Unlocking and adding are recorded as two steps in this order, not merged into one.
    EXPECT_EQ(steps[steps.size() - 2], "Unlock Palette");
    EXPECT_EQ(steps.back(), "Add Gradient");
    EXPECT_TRUE(view.showsSaveSuccess());

    // A built-in palette asks for a copy.
    f.palettes().selectPalette(0);
    view.saveCurrent();
    ASSERT_TRUE(view.promptLayer());
    EXPECT_EQ(view.promptLayer()->kind(), GradientPromptLayer::Kind::predefinedPalette);
    EXPECT_EQ(view.promptLayer()->confirmButton()->text(), QStringLiteral("Create Custom"));
}

// In callback mode a chosen row goes to onApplyColors. The tool's colours and the undo history
// stay as they were, yet the gradient still enters the library's recents.
TEST(GradientBrowserViewTest, WithACallbackTheToolIsUntouchedAndCancelHandsBackTheInitialColours)
{
    BrowserFixture f;
    f.library().addGradient(gradientPreset("Red Blue", {red, blue}));
    f.tools().gradientTool.gradientColors.set({green, green});
    std::vector<std::vector<PixelColor>> handed;
    int dismissed = 0;
    auto options = f.options();
    options.onApplyColors = [&](const std::vector<PixelColor>& c) { handed.push_back(c); };
    // Differs from the tool's green and green, so the check after Cancel can tell which of the two
    // was handed back.
    options.initialColors = std::vector<PixelColor> {green, blue};
    options.onDismiss = [&] { ++dismissed; };
    GradientBrowserView view(f.tools(), std::move(options));
    view.show();
    f.settle();
    const auto stepsBefore = f.steps().size();
    GradientRowView* row = rowNamed(view, "Red Blue");
    ASSERT_TRUE(row);
    clickAt(row, QPointF(20, row->height() - 8));
    f.settle();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], (std::vector<PixelColor> {red, blue}));
    EXPECT_EQ(f.tools().gradientTool.gradientColors(), (std::vector<PixelColor> {green, green}));
    EXPECT_EQ(f.steps().size(), stepsBefore);
    EXPECT_EQ(f.library().recentGradients().size(), 1u);

    ASSERT_TRUE(view.cancelButton());
    view.cancelButton()->click();
    f.settle();
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[1], (std::vector<PixelColor> {green, blue}));
    EXPECT_EQ(dismissed, 1);
    // Cancel hands back the initial colours and dismisses; Done dismisses and hands nothing over.
    // The count of dismissals rises to 2 while the handed list stays at 2. This onDismiss just
    // counts, so the view is still there for the second press.
    clickCentre(view.doneButton());
    EXPECT_EQ(dismissed, 2);
    EXPECT_EQ(handed.size(), 2u);
}

TEST(GradientBrowserViewTest, TheGradientRowsPreviewOpensAndClosesTheBrowser)
{
    BrowserFixture f;
    GradientSettingsView row(f.tools(), f.clock());
    GradientPreviewControl* preview = row.preview();
    EXPECT_FALSE(preview->isEnabled());
    // The preview stays disabled until it is given the scheduler, settings store and palettes that
    // its browser needs.
    preview->setBrowser({&f.clock(), &f.env.documents.settings->store(), &f.palettes()});
    EXPECT_TRUE(preview->isEnabled());
    row.show();
    f.settle();
    clickCentre(preview);
    f.settle();
    ASSERT_TRUE(preview->popups()->isPopupOpen(gradientBrowserPopupID));
    QWidget* pane = preview->popups()->popup(gradientBrowserPopupID);
    auto* browser = qobject_cast<GradientBrowserView*>(pane);
    // The popup's widget may be the browser itself or a container around it, so both cases are
    // tried.
    if (!browser && pane) browser = pane->findChild<GradientBrowserView*>();
    ASSERT_TRUE(browser);
    clickCentre(browser->doneButton());
    // Closing takes time on the manual clock, so the test moves a second on before it expects the
    // popup to be gone.
    f.clock().advance(1);
    f.settle();
    EXPECT_FALSE(preview->popups()->isPopupOpen(gradientBrowserPopupID));
    // The bar toggles it too.
    clickAt(preview, QPointF(preview->width() - 4, 8));
    f.settle();
    EXPECT_TRUE(preview->popups()->isPopupOpen(gradientBrowserPopupID));
    clickAt(preview, QPointF(preview->width() - 4, 8));
    f.clock().advance(1);
    f.settle();
    EXPECT_FALSE(preview->popups()->isPopupOpen(gradientBrowserPopupID));
}

TEST(GradientBrowserViewTest, ThePresetsButtonHandsChoicesToItsCaller)
{
    BrowserFixture f;
    f.library().addGradient(gradientPreset("Red Blue", {red, blue}));
    std::vector<PixelColor> effect {green, green};
    // The first lambda supplies the current colours and the second receives a choice. Both work on
    // the local effect, so the gradient tool plays no part.
    GradientPresetsButton button(f.tools(), &f.palettes(), f.clock(), [&] { return effect; },
        [&](const std::vector<PixelColor>& c) { effect = c; });
    button.show();
    clickCentre(&button);
    f.settle();
    ASSERT_TRUE(button.popups()->isPopupOpen(gradientBrowserPopupID));
    QWidget* pane = button.popups()->popup(gradientBrowserPopupID);
    auto* browser = qobject_cast<GradientBrowserView*>(pane);
    if (!browser && pane) browser = pane->findChild<GradientBrowserView*>();
    ASSERT_TRUE(browser);
    GradientRowView* row = rowNamed(*browser, "Red Blue");
    ASSERT_TRUE(row);
    clickAt(row, QPointF(20, row->height() - 8));
    f.settle();
    EXPECT_EQ(effect, (std::vector<PixelColor> {red, blue}));
    // Choosing a row leaves the popup open, so Cancel can still be pressed. It passes the earlier
    // green and green through the same setter and then closes the popup.
    ASSERT_TRUE(browser->cancelButton());
    browser->cancelButton()->click();
    f.clock().advance(1);
    f.settle();
    EXPECT_EQ(effect, (std::vector<PixelColor> {green, green}));
    EXPECT_FALSE(button.popups()->isPopupOpen(gradientBrowserPopupID));
}

} // namespace
} // namespace ferno
