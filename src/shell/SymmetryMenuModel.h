#pragma once

// The symmetry control of the pencil and brush settings rows: a dropdown
// that turns drawing symmetry off or picks one of four modes, a button that
// puts the axes back on the canvas centre and, for the diagonal modes, a
// button that switches between the two diagonals; a right-click offers the
// same two actions. Everything is read from and written to the tool
// manager's symmetry state, so the control follows changes made anywhere.
// Main thread only.

#include "shell/MenuModel.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class ToolManager;

class SymmetryMenuModel {
public:
    static constexpr std::array<std::string_view, 5> options {"Off", "Vertical", "Horizontal", "Dual Axis", "Diagonal"};
    static constexpr double contextIconSize = 11;

    explicit SymmetryMenuModel(ToolManager& tools)
        : tools_(tools)
    {
    }

    // Symmetry is on and has at least one axis.
    bool isActive() const;
    // The mode's name while active ("Vertical" ... "Dual Diagonal", "All
    // Axes", "Custom"), else "Off". It is the dropdown's selection; only
    // the five options can be picked.
    std::string currentLabel() const;
    // "Symmetry: " and the current label.
    std::string toolTip() const;
    // "No Symmetry" for "Off"; any other text unchanged.
    static std::string optionLabel(std::string_view option);
    // The icon of an option text: the mode's icon for the four mode names,
    // the "no mode" icon for any other text; none for "Off".
    static std::string optionIcon(std::string_view option);

    bool showsCenterButton() const { return isActive(); }
    // While active with a diagonal bit.
    bool showsFlipButton() const;
    // The flip button is turned a quarter and drawn in the accent colour
    // while the diagonal is flipped.
    bool isDiagonalFlipped() const;

    // The right-click items: "Center Axis" while active, then "Flip to /
    // Diagonal" (or "\" once flipped) while a diagonal is in use.
    std::vector<MenuItem> contextMenuItems();

    // Picks an option ("Off" keeps the mode; a mode name sets it and turns
    // symmetry on).
    void choose(std::string_view option);
    // Both axes back to the canvas centre (they then follow it).
    void centerAxis();
    void flipDiagonal();

private:
    ToolManager& tools_;
};

} // namespace ferno
