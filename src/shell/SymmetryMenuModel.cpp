/*
 * Works out the symmetry control's label, icon and buttons from the tool manager's state at each
 * call, so the model keeps no copy that could fall behind. Changes go the other way: a chosen
 * option is passed on as text, while centring and flipping derive a whole new state from the
 * current one and set it. The right-click items use the same tests as the buttons and run the same
 * two actions.
 */
#include "shell/SymmetryMenuModel.h"

#include "canvas/overlays/SymmetryAxes.h"
#include "shell/MenuItems.h"
#include "tools/ToolManager.h"

namespace ferno {

namespace {

// The mode an option text names; 0 for any other text.
SymmetryMode modeOfOption(std::string_view option)
{
    // Dual Axis is 3, the bits of Vertical (1) and Horizontal (2) together. The match is exact,
    // case included.
    const std::pair<std::string_view, std::uint8_t> named[]
        = {{"Vertical", 1}, {"Horizontal", 2}, {"Dual Axis", 3}, {"Diagonal", 4}};
    for (const auto& [name, raw] : named)
        if (option == name) return SymmetryMode {raw};
    return {};
}

} // namespace

bool SymmetryMenuModel::isActive() const
{
    return tools_.symmetryState().isActive();
}

std::string SymmetryMenuModel::currentLabel() const
{
    return isActive() ? std::string(tools_.symmetryState().mode.displayName()) : std::string("Off");
}

std::string SymmetryMenuModel::toolTip() const
{
    return "Symmetry: " + currentLabel();
}

std::string SymmetryMenuModel::optionLabel(std::string_view option)
{
    return option == "Off" ? std::string("No Symmetry") : std::string(option);
}

std::string SymmetryMenuModel::optionIcon(std::string_view option)
{
    if (option == "Off") return {};
    return std::string(modeOfOption(option).iconName());
}

bool SymmetryMenuModel::showsFlipButton() const
{
    const SymmetryMode mode = tools_.symmetryState().mode;
    // A diagonal bit can stay in the mode while symmetry is off, so the bit alone does not decide.
    return isActive() && (mode.rawValue & (SymmetryMode::diagonal | SymmetryMode::antiDiagonal)) != 0;
}

bool SymmetryMenuModel::isDiagonalFlipped() const
{
    return tools_.symmetryState().diagonalFlipped;
}

std::vector<MenuItem> SymmetryMenuModel::contextMenuItems()
{
    // The actions capture this, so the model must outlive the items. The flip title is fixed when
    // the list is built; after a flip only a new list names the other diagonal.
    std::vector<MenuItem> items;
    if (showsCenterButton()) {
        MenuItem center = menus::item("symmetry.centerAxis", "Center Axis", [this] { centerAxis(); });
        center.icon = "scope";
        items.push_back(std::move(center));
    }
    if (showsFlipButton()) {
        MenuItem flip = menus::item("symmetry.flipDiagonal",
            isDiagonalFlipped() ? "Flip to \\ Diagonal" : "Flip to / Diagonal", [this] { flipDiagonal(); });
        flip.icon = "arrow.triangle.swap";
        items.push_back(std::move(flip));
    }
    return items;
}

void SymmetryMenuModel::choose(std::string_view option)
{
    tools_.setSymmetryMode(option);
}

void SymmetryMenuModel::centerAxis()
{
    tools_.symmetryState.set(centeredSymmetry(tools_.symmetryState()));
}

void SymmetryMenuModel::flipDiagonal()
{
    tools_.symmetryState.set(flippedDiagonalSymmetry(tools_.symmetryState()));
}

} // namespace ferno
