/*
 * Checks how the symmetry menu presents the tool manager's symmetry state and writes choices back
 * to it. The state in the tool manager is the single meeting point: a test sets it directly or
 * acts through the menu, then reads labels, buttons and items from the menu or fields from the
 * state. Turning symmetry off, centering and flipping must each leave the other settings alone,
 * which the later tests verify field by field.
 */
#include "shell/SymmetryMenuModel.h"
#include "support/tools/ToolHarness.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

namespace ferno::testing {
namespace {

// The members are built in this order because each uses the one above it: the tools take the
// harness's settings, and the menu takes the tools.
struct Menu {
    ToolHarness h;
    ToolManager tools {ToolManager::Services {&h.settings()}};
    SymmetryMenuModel menu {tools};

    void set(std::uint8_t mode, bool enabled = true, bool flipped = false)
    {
        // Starts from the current state, so the axis position and the last used mode survive a
        // change of mode.
        SymmetryState s = tools.symmetryState();
        s.mode = SymmetryMode {mode};
        s.enabled = enabled;
        s.diagonalFlipped = flipped;
        tools.symmetryState.set(s);
    }
    // Asks the menu for fresh items on each call, so the titles reflect the state at that moment.
    std::vector<std::string> contextTitles()
    {
        std::vector<std::string> titles;
        for (const MenuItem& item : menu.contextMenuItems()) titles.push_back(item.title);
        return titles;
    }
};

TEST(SymmetryMenuModel, LabelsButtonsAndItemsByMode)
{
    // The modes add up from bits: 1 is vertical, 2 horizontal, 4 and 8 the two diagonals. So 3 is
    // 1 + 2, 12 is 4 + 8, and 5 is 1 + 4, a mixture without a name, hence "Custom". In these cases
    // flipping is offered when a diagonal bit is set. A disabled mode 1 reads "Off" just like mode
    // 0.
    const struct {
        std::uint8_t mode;
        bool enabled;
        const char* label;
        bool center, flip;
    } cases[] = {
        {0, true, "Off", false, false},
        {1, false, "Off", false, false},
        {1, true, "Vertical", true, false},
        {2, true, "Horizontal", true, false},
        {3, true, "Dual Axis", true, false},
        {4, true, "Diagonal", true, true},
        {8, true, "Diagonal", true, true},
        {12, true, "Dual Diagonal", true, true},
        {15, true, "All Axes", true, true},
        {5, true, "Custom", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        Menu m;
        m.set(c.mode, c.enabled);
        EXPECT_EQ(m.menu.currentLabel(), c.label);
        EXPECT_EQ(m.menu.toolTip(), std::string("Symmetry: ") + c.label);
        EXPECT_EQ(m.menu.showsCenterButton(), c.center);
        EXPECT_EQ(m.menu.showsFlipButton(), c.flip);
        // The context menu offers the same actions as the visible buttons, centering first.
        std::vector<std::string> titles;
        if (c.center) titles.push_back("Center Axis");
        if (c.flip) titles.push_back("Flip to / Diagonal");
        EXPECT_EQ(m.contextTitles(), titles);
    }
}

TEST(SymmetryMenuModel, OptionLabelsAndIcons)
{
    // Options are identified by their text. Only "Off" is shown under another label, and it has no
    // icon; the combined modes share one.
    const struct {
        const char* option;
        const char* label;
        const char* icon;
    } cases[] = {{"Off", "No Symmetry", ""}, {"Vertical", "Vertical", "y.symmetry"},
        {"Horizontal", "Horizontal", "x.symmetry"}, {"Dual Axis", "Dual Axis", "xy.symmetry"},
        {"Diagonal", "Diagonal", "diagonal.symmetry"}, {"Dual Diagonal", "Dual Diagonal", "xy.symmetry"},
        {"All Axes", "All Axes", "xy.symmetry"}, {"Custom", "Custom", "xy.symmetry"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        EXPECT_EQ(SymmetryMenuModel::optionLabel(c.option), c.label);
        EXPECT_EQ(SymmetryMenuModel::optionIcon(c.option), c.icon);
    }
}

TEST(SymmetryMenuModel, ChoosingOffKeepsTheModeAndDiagonalIsAlwaysMode4)
{
    Menu m;
    // Choosing a mode also remembers it as the last used one and switches symmetry on.
    m.menu.choose("Dual Axis");
    EXPECT_EQ(m.tools.symmetryState().mode.rawValue, 3);
    EXPECT_EQ(m.tools.symmetryState().lastUsedMode.rawValue, 3);
    EXPECT_TRUE(m.tools.symmetryState().enabled);
    m.menu.choose("Off");
    // Off clears the enabled flag alone. Mode 3 stays in place, and the label still reads "Off".
    EXPECT_FALSE(m.tools.symmetryState().enabled);
    EXPECT_EQ(m.tools.symmetryState().mode.rawValue, 3);
    EXPECT_EQ(m.menu.currentLabel(), "Off");

    // Mode 8 is already labelled "Diagonal", yet choosing that option replaces it with 4.
    m.set(8);
    m.menu.choose("Diagonal");
    EXPECT_EQ(m.tools.symmetryState().mode.rawValue, 4);
}

TEST(SymmetryMenuModel, CentreAndFlipWriteOnlyTheirFields)
{
    Menu m;
    m.set(4);
    SymmetryState s = m.tools.symmetryState();
    // Moves the axis away from the center first, so that the -1 written by centering is a visible
    // change. That value marks a centered axis and is no coordinate.
    s.axisX = 12;
    s.axisY = 30;
    m.tools.symmetryState.set(s);
    m.menu.centerAxis();
    EXPECT_EQ(m.tools.symmetryState().axisX, -1);
    EXPECT_EQ(m.tools.symmetryState().axisY, -1);
    EXPECT_EQ(m.tools.symmetryState().mode.rawValue, 4);

    // The flip item and the flip state agree, and the item's action flips.
    EXPECT_FALSE(m.menu.isDiagonalFlipped());
    auto items = m.menu.contextMenuItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].icon, "arrow.triangle.swap");
    // Running the item's action changes the shared state, not just the item.
    items[1].action();
    EXPECT_TRUE(m.menu.isDiagonalFlipped());
    // The title names the direction a click would lead to, so it changes after each flip.
    EXPECT_EQ(m.contextTitles().back(), "Flip to \\ Diagonal");
    m.menu.contextMenuItems()[0].action();
    EXPECT_EQ(m.tools.symmetryState().axisX, -1);
}

} // namespace
} // namespace ferno::testing
