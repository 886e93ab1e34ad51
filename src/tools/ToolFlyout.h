#pragma once

// The tool groups that share one button of the tool sidebar, and what the
// flyout of a group shows for each of its tools.

#include "tools/Tool.h"

#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class ToolManager;

// The tools of the group whose root tool has this exact name, in flyout
// order; none for any other name (letter case and spacing count).
std::vector<Tool*> toolFlyoutGroup(ToolManager& tools, std::string_view rootToolName);

struct ToolFlyoutRow {
    Tool* tool = nullptr;
    std::string name;
    std::string icon; // the custom image when the tool has one, else its symbol
    bool customIcon = false;
    std::string shortcut; // "" when no key is bound
};

std::vector<ToolFlyoutRow> toolFlyoutRows(
    ToolManager& tools, std::string_view rootToolName, const ShortcutLookup& shortcuts);

} // namespace ferno
