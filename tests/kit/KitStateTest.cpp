/*
 * Checks small state holders whose results depend on time, on the first call or on stored
 * settings. ManualScheduler stands in for real time: nothing expires until a test calls advance,
 * so a check can be placed just before or just after a deadline. The scheduler is declared before
 * the objects that use it and so outlives them, which lets the tests see what a destroyed object
 * leaves behind. The checkerboard checks need no clock and cover the grid and the order in which
 * colour sources are consulted.
 */
#include "base/ManualScheduler.h"
#include "kit/Checkerboard.h"
#include "kit/OneShotOutcome.h"
#include "kit/PressFlash.h"
#include "kit/ToastCenter.h"
#include "settings/AppSettings.h"
#include "settings/InMemoryDefaultsStore.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ferno;

TEST(PressFlash, ActsOnceAfterTheDimAndIgnoresASecondClick)
{
    ManualScheduler scheduler;
    PressFlash flash(scheduler);
    int actions = 0, redraws = 0;
    flash.onFlashChanged = [&] { ++redraws; };
    EXPECT_TRUE(flash.press([&] { ++actions; }));
    EXPECT_TRUE(flash.isFlashing());
    scheduler.advance(0.02);
    EXPECT_FALSE(flash.press([&] { ++actions; }));
    // The extra 1e-9 puts the clock just past 0.04 s, where the dim is over but the action is
    // still waiting. The next step, to 0.07 s, runs it.
    scheduler.advance(0.02 + 1e-9);
    EXPECT_FALSE(flash.isFlashing());
    EXPECT_EQ(actions, 0); // never while dimmed, nor right after
    scheduler.advance(0.03);
    EXPECT_EQ(actions, 1);
    scheduler.advance(1);
    EXPECT_EQ(actions, 1);
    // One redraw for the start of the dim and one for its end; the refused click and the action
    // itself add none.
    EXPECT_EQ(redraws, 2);
}

TEST(PressFlash, DisabledOrGoneButtonsNeverAct)
{
    ManualScheduler scheduler;
    int actions = 0;
    {
        PressFlash flash(scheduler);
        flash.setDisabled(true);
        EXPECT_FALSE(flash.press([&] { ++actions; }));
        EXPECT_FALSE(flash.isFlashing());
    }
    {
        PressFlash flash(scheduler);
        flash.press([&] { ++actions; });
        // At 0.05 s the dim has ended and the action is still due, so disabling the button here
        // must drop an action that was already accepted.
        scheduler.advance(0.05);
        flash.setDisabled(true);
        scheduler.advance(0.05);
    }
    {
        // Held by pointer so that the button can be destroyed while the scheduler lives on. Its
        // pending callbacks must not run during the later advance, as they would work on a
        // destroyed object.
        auto flash = std::make_unique<PressFlash>(scheduler);
        flash->press([&] { ++actions; });
        flash.reset();
        scheduler.advance(1);
    }
    EXPECT_EQ(actions, 0);
}

TEST(OneShotOutcome, FirstAnswerWins)
{
    OneShotOutcome<int> outcome;
    EXPECT_FALSE(outcome.isSettled());
    // settle returns whether this call decided the outcome; a later call returns false and leaves
    // the stored answer at 1.
    EXPECT_TRUE(outcome.settle(1));
    EXPECT_FALSE(outcome.settle(2));
    EXPECT_EQ(outcome.answer(), 1);
}

TEST(ToastCenter, EachShowRestartsTheExpiry)
{
    ManualScheduler scheduler;
    ToastCenter center(&scheduler);
    int changes = 0;
    center.changed.connect([&] { ++changes; });
    center.showMessage("Font imported");
    scheduler.advance(1);
    center.showMessage("Font removed");
    // The clock is now at 4 s. A toast is gone 3.5 s after it was shown, so the timer of the first
    // one would have fired by now; the second, shown at 1 s, lasts until 4.5 s at the latest.
    scheduler.advance(3);
    EXPECT_EQ(center.message(), "Font removed"); // the first timer did not clear it
    scheduler.advance(0.5);
    EXPECT_FALSE(center.message());
    // Two shows and one expiry. A clear by the replaced timer would show up here as a fourth
    // change.
    EXPECT_EQ(changes, 3);

    // Showing an identical text must restart the expiry too: 6 s after the first call the message
    // is still there, because the second came only 3 s ago.
    center.showMessage("Same");
    scheduler.advance(3);
    center.showMessage("Same");
    scheduler.advance(3);
    EXPECT_EQ(center.message(), "Same");
    scheduler.advance(0.5);
    EXPECT_FALSE(center.message());
}

TEST(ToastCenter, ALostCenterLeavesNoTimerBehind)
{
    ManualScheduler scheduler;
    {
        ToastCenter center(&scheduler);
        center.showMessage("Bye");
    }
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(Checkerboard, GridHasALightTopLeftAndOddDarkSquares)
{
    // Partly covered squares count: 10 / 4 = 2.5 gives 3 columns and 3 rows. A square is dark when
    // column + row is odd.
    const auto grid = CheckerboardGrid::forArea(10, 10, 4);
    EXPECT_EQ(grid.columns, 3);
    EXPECT_EQ(grid.rows, 3);
    std::vector<std::pair<int, int>> dark;
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.columns; ++c)
            if (CheckerboardGrid::isDark(c, r)) dark.emplace_back(c, r);
    EXPECT_EQ(dark, (std::vector<std::pair<int, int>> {{1, 0}, {0, 1}, {2, 1}, {1, 2}}));
    EXPECT_EQ(CheckerboardGrid::forArea(10, 10, 0).side, 1);
    EXPECT_EQ(CheckerboardGrid::forArea(10, 10, -3).side, 1);
    EXPECT_EQ(CheckerboardGrid::forArea(0, 10, 4).columns, 0);
}

TEST(Checkerboard, ColoursComeFromCallerThemeOrPreferences)
{
    AppSettings settings(std::make_shared<InMemoryDefaultsStore>());
    AppTheme theme = AppTheme::darkPreset();
    auto colors = checkerboardColors(settings, theme);
    EXPECT_EQ(colors.light, ThemeColor::rgb(230 / 255.0, 230 / 255.0, 230 / 255.0));
    EXPECT_EQ(colors.dark, ThemeColor::rgb(179 / 255.0, 179 / 255.0, 179 / 255.0));

    settings.setCheckerboardLightColorHex("10203000"); // alpha 00 still opaque
    // Text that can't be read as a colour falls back to 0.7 for dark and 0.9 for light. These are
    // not quite the defaults checked above, since 179/255 is about 0.702 and 230/255 about 0.902.
    settings.setCheckerboardDarkColorHex("nonsense");
    colors = checkerboardColors(settings, theme);
    EXPECT_EQ(colors.light, ThemeColor::rgb(16 / 255.0, 32 / 255.0, 48 / 255.0, 1));
    EXPECT_EQ(colors.dark, ThemeColor::rgb(0.7, 0.7, 0.7));
    settings.setCheckerboardLightColorHex("zz");
    EXPECT_EQ(checkerboardColors(settings, theme).light, ThemeColor::rgb(0.9, 0.9, 0.9));

    settings.setUseThemeCheckerboard(true);
    colors = checkerboardColors(settings, theme);
    EXPECT_EQ(colors.light, theme.checkerboardLight);
    EXPECT_EQ(colors.dark, theme.checkerboardDark);

    const auto red = ThemeColor::rgb(1, 0, 0), blue = ThemeColor::rgb(0, 0, 1);
    // The theme switch is still on here, so this also shows that colours passed by the caller come
    // before the theme, which in turn comes before the stored hex values.
    colors = checkerboardColors(settings, theme, red, blue);
    EXPECT_EQ(colors.light, red);
    EXPECT_EQ(colors.dark, blue);
}
