/*
 * Checks the rows a tool flyout offers for a given root tool name, against a real ToolManager. One
 * test reduces the rows to their names and compares them, order included, with a table of roots.
 * The other follows the Move group through a stub shortcut lookup to see which icon and key text
 * each row ends up with.
 */
#include "tools/ToolFlyout.h"

#include "tools/ToolManager.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

std::vector<std::string> names(const std::vector<ToolFlyoutRow>& rows)
{
    std::vector<std::string> result;
    for (const auto& row : rows) result.push_back(row.name);
    return result;
}

TEST(ToolFlyout, GroupsByExactRootName)
{
    ToolManager tools;
    const ShortcutLookup none;
    // Matching is by exact text: "move" and "Move " give no rows, and neither does "Magic Wand",
    // though the manager has that tool.
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {"Rectangle Select", {"Rectangle Select", "Ellipse Select", "Polygon Select", "Lasso", "Pencil Select"}},
        {"Move", {"Move", "Transform", "Slice"}},
        {"Rectangle", {"Rectangle", "Ellipse"}},
        {"Pencil", {"Pencil", "Brush"}},
        {"Eyedropper", {"Eyedropper", "Swatch"}},
        {"rectangle select", {}},
        {"move", {}},
        {"Move ", {}},
        {"Magic Wand", {}},
        {"Text", {}},
    };
    for (const auto& [root, expected] : cases) EXPECT_EQ(names(toolFlyoutRows(tools, root, none)), expected) << root;
    // The rows are the manager's own long-lived tools.
    EXPECT_EQ(toolFlyoutGroup(tools, "Move")[2], &tools.sliceTool);
}

TEST(ToolFlyout, IconsAndShortcutsOfTheRows)
{
    ToolManager tools;
    const ShortcutLookup keys = [](ToolCommand command) -> std::optional<std::string> {
        if (command == ToolCommand::move) return "V";
        if (command == ToolCommand::slice) return "K"; // the slice tool shows none anyway
        return std::nullopt;
    };
    const auto rows = toolFlyoutRows(tools, "Move", keys);
    // Stops the test here on a wrong count, since the indexing below would run past the end.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].shortcut, "V");
    // Transform gets nullopt from the lookup, which becomes an empty string.
    EXPECT_EQ(rows[1].shortcut, "");
    EXPECT_EQ(rows[2].shortcut, "");
    EXPECT_FALSE(rows[0].customIcon);
    EXPECT_EQ(rows[0].icon, tools.moveTool.iconName());
    EXPECT_TRUE(rows[2].customIcon);
    // The custom asset name replaces the tool's iconName(), "square.dashed".
    EXPECT_EQ(rows[2].icon, "slice.tool");
}

} // namespace
} // namespace ferno
