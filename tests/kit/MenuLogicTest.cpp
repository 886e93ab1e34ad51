/*
 * Checks the logic behind menus, dropdowns, confirmations and warning highlights without drawing
 * anything. The timed parts take a ManualScheduler, and the tests step it to moments around a
 * deadline; the comments give times counted from the first click or warning. Callbacks only count
 * or record, so a test can tell an action that ran twice from one that never ran. The dither and
 * swatch checks are plain functions of their arguments.
 */
#include "base/ManualScheduler.h"
#include "kit/DitherPattern.h"
#include "kit/DropdownToggle.h"
#include "kit/MenuFlash.h"
#include "kit/MenuModels.h"
#include "kit/WarningSignals.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ferno;

TEST(MenuFlash, BlinksThenReportsAt120MsAndIgnoresLaterInput)
{
    ManualScheduler scheduler;
    MenuFlash flash(scheduler);
    std::vector<int> reports;
    flash.hover(2);
    EXPECT_TRUE(flash.click(1, [&] { reports.push_back(1); }));
    EXPECT_EQ(flash.flashing(), 1);
    // The highlight changes about every 40 ms: on from 0, off at 41 ms, on again at 81 ms. The
    // report is still missing at 119 ms and has arrived at 121 ms.
    scheduler.advance(0.041);
    EXPECT_EQ(flash.flashing(), std::nullopt);
    EXPECT_FALSE(flash.click(3, [&] { reports.push_back(3); }));
    flash.hover(4);
    // Hovering is frozen once a click is accepted: the row stays at 2, set before the click, even
    // though the click itself was on row 1.
    EXPECT_EQ(flash.hovered(), 2);
    scheduler.advance(0.04);
    EXPECT_EQ(flash.flashing(), 1);
    scheduler.advance(0.038);
    EXPECT_TRUE(reports.empty());
    scheduler.advance(0.002);
    EXPECT_EQ(reports, std::vector<int> {1});
    scheduler.advance(1);
    EXPECT_EQ(reports, std::vector<int> {1});
    EXPECT_TRUE(flash.isHighlighted(1));
}

TEST(MenuFlash, AGoneMenuReportsNothing)
{
    ManualScheduler scheduler;
    int reports = 0;
    auto flash = std::make_unique<MenuFlash>(scheduler);
    flash->click(0, [&] { ++reports; });
    flash.reset();
    scheduler.advance(1);
    EXPECT_EQ(reports, 0);
}

TEST(DropdownToggle, ReopensOnlyAfterTheGuardOnTheMonotonicClock)
{
    ManualScheduler clock;
    DropdownToggle toggle(clock);
    EXPECT_TRUE(toggle.mayOpen());
    // closed returns true only when it ends an open state, and only then does the guard time
    // start. A stray call therefore can't block the next opening.
    EXPECT_FALSE(toggle.closed()); // nothing open: no stamp
    toggle.opened();
    EXPECT_FALSE(toggle.mayOpen());
    EXPECT_TRUE(toggle.closed());
    clock.advance(0.2);
    EXPECT_FALSE(toggle.mayOpen()); // strictly more than 0.2 s
    clock.advance(0.001);
    EXPECT_TRUE(toggle.mayOpen());
}

TEST(DitherPattern, DensityEightIsACheckerboard)
{
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(ditherCellFilled(8, x, y), (x + y) % 2 == 0) << x << "," << y;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_FALSE(ditherCellFilled(0, x, y));
            EXPECT_TRUE(ditherCellFilled(16, x, y));
        }
    EXPECT_TRUE(ditherCellFilled(1, 0, 0));
    EXPECT_FALSE(ditherCellFilled(1, 1, 0));
    // The pattern repeats every 4 cells, to the left of 0 as well: -3 and 5 both fall on 1. The %
    // operator alone would give -3 for the first, so negative coordinates need wrapping.
    EXPECT_EQ(ditherCellFilled(5, -3, 5), ditherCellFilled(5, 1, 1));
}

TEST(ColorRow, MarksASwatchWithinOneHundredth)
{
    const TagColor swatch {0.5, 0.25, 0.75};
    // All three components differ by 0.005 and still match; in the next two checks a single
    // component is off by 0.01, which is enough to fail. An absent colour matches only an absent
    // swatch.
    EXPECT_TRUE(colorSwatchSelected(TagColor {0.505, 0.245, 0.755}, swatch));
    EXPECT_FALSE(colorSwatchSelected(TagColor {0.51, 0.25, 0.75}, swatch));
    EXPECT_FALSE(colorSwatchSelected(TagColor {0.5, 0.25, 0.74}, swatch));
    EXPECT_TRUE(colorSwatchSelected(std::nullopt, std::nullopt));
    EXPECT_FALSE(colorSwatchSelected(std::nullopt, swatch));
    EXPECT_FALSE(colorSwatchSelected(swatch, std::nullopt));
}

TEST(InlineModalManager, YesRunsTheActionNoDropsIt)
{
    InlineModalManager manager;
    int changes = 0, runs = 0;
    manager.changed.connect([&] { ++changes; });
    manager.requestConfirmation("Delete 3 frames?", [&] { ++runs; });
    // The text is unchanged but the action is replaced, so confirm later brings runs to 10, not 1
    // or 11.
    manager.requestConfirmation("Delete 3 frames?", [&] { runs += 10; }); // same text: no redraw
    EXPECT_EQ(changes, 1);
    manager.confirm();
    EXPECT_EQ(runs, 10);
    EXPECT_FALSE(manager.confirmMessage());
    manager.requestConfirmation("Again?", [&] { ++runs; });
    manager.decline();
    EXPECT_EQ(runs, 10);
    EXPECT_FALSE(manager.hasPendingAction());
    manager.confirm(); // nothing stored: only clears
    manager.setMessage("Saved");
    manager.acknowledge();
    EXPECT_FALSE(manager.message());
    // An action that asks a new question keeps it.
    manager.requestConfirmation("First?", [&] { manager.requestConfirmation("Second?", [] {}); });
    // The old question and action have to be cleared before the action runs. Clearing afterwards
    // would wipe out "Second?", which the action has just stored.
    manager.confirm();
    EXPECT_EQ(manager.confirmMessage(), "Second?");
}

TEST(WarningSignals, HighlightMatchesExactTitlesAndResetsFromTheFirstWarning)
{
    ManualScheduler scheduler;
    PanelWarningHighlightState highlight(scheduler, "Color Picker");
    WarningPulseState pulse(scheduler);
    // Sends one warning to both states, as they judge it differently: the highlight looks at the
    // title, while the pulse shows whatever the title is.
    const auto warn = [&](std::optional<std::string> title, std::optional<std::string> message) {
        highlight.warning(title);
        pulse.warning(std::move(message));
    };
    warn("color picker", "Numbers only");
    EXPECT_FALSE(highlight.isHighlighted());
    EXPECT_TRUE(pulse.isShowing());
    warn("Color Picker", std::nullopt);
    EXPECT_TRUE(highlight.isHighlighted());
    EXPECT_EQ(pulse.message(), "");
    scheduler.advance(0.5);
    warn("Color Picker", "Second");
    // The clock is at 0.81 s. Had the second warning, at 0.5 s, restarted the highlight, it would
    // still be on. The pulse is still showing here and is over by 1.51 s.
    scheduler.advance(0.31);
    EXPECT_FALSE(highlight.isHighlighted()); // the first warning's reset
    EXPECT_EQ(pulse.message(), "Second");
    scheduler.advance(0.7);
    EXPECT_FALSE(pulse.isShowing());
}

TEST(WarningSignals, TheColorPanelAnswersItsPickersWarningsOnly)
{
    EXPECT_TRUE(panelAnswersWarning("Color", "Color"));
    EXPECT_TRUE(panelAnswersWarning("Color", "Color Picker"));
    EXPECT_FALSE(panelAnswersWarning("Palette", "Color Picker"));
    EXPECT_FALSE(panelAnswersWarning("Color", "color picker"));
    ManualScheduler scheduler;
    PanelWarningHighlightState color(scheduler, "Color");
    // The highlight state uses the same pairing as panelAnswersWarning, so a panel titled "Color"
    // lights up for "Color Picker" too.
    color.warning(std::string("Color Picker"));
    EXPECT_TRUE(color.isHighlighted());
}

