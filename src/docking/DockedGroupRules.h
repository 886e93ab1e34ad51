#pragma once

// The rules behind a docked group's views, kept free of the toolkit: where a
// dragged panel would land over a group, what the group draws about the
// drag, the focus and a revealed panel, the height a resize grip sets, and
// the key that decides whether a group's view must be rebuilt.

#include "base/Geometry.h"
#include "docking/DockablePanel.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ferno {

class DockingLayoutEngine;

// The height of a group's tab header, and the width of a bar group's edge
// bands.
inline constexpr double groupHeaderHeight = 22;
inline constexpr double collapsedGroupHeight = 26;
inline constexpr double barEdgeBand = 40;
inline constexpr double defaultPanelMaxHeight = 512;
inline constexpr double sidebarEndZoneHeight = 48;

// The last measured size of one group view; not observed, so reporting a
// size never causes another layout pass.
struct DockedGroupSizeBox {
    double width = 0;
    double height = 0;
    // Takes the size only when both parts are finite and not negative.
    bool report(Size size);
};

// Where a panel dropped at `location` (group coordinates, y downwards) goes
// relative to a group of the side with that measured size. In a sidebar the
// first group's top 22 offer a group before it and every group's bottom 22 a
// group after it; in a bar the same with 40 at the left and right. The
// leading test wins where the bands overlap; the rest merges. An unmeasured
// group (size 0) therefore proposes `below` except in a first group's
// leading band.
PanelDropProposal proposeGroupDrop(DockingSide side, bool isFirstGroup, Point location, Size measured);

// The width a group and its content are laid out at: a sidebar's width from
// the engine, limited by what the enclosing area offers; at most 220 in a
// bar.
double dockedGroupWidth(DockingSide side, double engineSideWidth, double offeredWidth);

// The content height a resize grip sets when dragged to `y` (group
// coordinates, header included; measured from the bottom edge in a bottom
// bar): clamped to the maximum, then to the minimum, so the minimum wins;
// rounded to whole points, halves away from zero.
double resizedPanelHeight(double y, DockingSide side, double groupHeight, double minHeight, double maxHeight);

// --- the drop targets of the docked layout, over the engine's drag state.
// Each writes the engine only when a value changes, so observers stay quiet
// while the pointer moves inside one band.

// A drag moves over a group. False when the drag is not a panel drag (the
// engine has no dragged panel): it is not offered the drop.
bool groupDropUpdated(DockingLayoutEngine& engine, const DockablePanelGroup& target, DockingSide side,
    bool isFirstGroup, Point location, const DockedGroupSizeBox& size);
// The drag left the group: clears the target if it is still this group's.
void groupDropExited(DockingLayoutEngine& engine, const Uuid& groupId);
// Places the dragged panel by the last proposal; ends the drag either way.
// False when nothing was taken (no panel drag, or dropped back into the
// middle of the group it came from).
bool groupDropPerformed(DockingLayoutEngine& engine, const DockablePanelGroup& target, DockingSide side);
// A drop on a sidebar's end zone: the dragged panel becomes the side's last
// group. Ends the drag either way; false without a panel drag.
bool endZoneDropPerformed(DockingLayoutEngine& engine, DockingSide side);
// A drop on a canvas area of that size at `location` (area coordinates):
// near an edge the panel docks as that side's last group; elsewhere it
// floats centred on `pointer` (desktop coordinates), or keeps its floating
// window when it floats already. Ends the drag either way; false without a
// panel drag.
bool canvasDropPerformed(DockingLayoutEngine& engine, Point location, Size area, Point pointer);

// Writes the content height a grip drag gives; false (nothing written)
// when the stored height is already that.
bool applyPanelResize(DockingLayoutEngine& engine, const Uuid& panelId, double y, DockingSide side,
    const DockedGroupSizeBox& size, double minHeight, double maxHeight);

// What a group's decorations show, from the engine's transient state.
struct GroupDecorations {
    bool topSeparator = true;
    // none: no indicator; above/below: an edge line; merge: an outline.
    PanelDropProposal indicator = PanelDropProposal::none;
    bool revealed = false;
    bool focused = false;
    friend bool operator==(const GroupDecorations&, const GroupDecorations&) = default;
};
GroupDecorations groupDecorations(const DockingLayoutEngine& engine, const DockablePanelGroup& group, bool isFirstGroup);

// What a group view shows that a rebuild depends on; two equal keys mean
// the view is unchanged. Titles and icons are not part of it.
struct DockedGroupKey {
    Uuid groupId;
    std::vector<Uuid> panelIds;
    int selectedIndex = 0;
    bool isCollapsed = false;
    DockingSide side = DockingSide::right;
    bool isFirstGroup = false;
    double groupWidth = 0;
    const DockingLayoutEngine* engine = nullptr;
    bool showInstructions = false;
    int layoutVersion = 0;
    friend bool operator==(const DockedGroupKey&, const DockedGroupKey&) = default;
};
DockedGroupKey dockedGroupKey(const DockablePanelGroup& group, DockingSide side, bool isFirstGroup, double groupWidth,
    const DockingLayoutEngine& engine, bool showInstructions);

// One row of a tab's panel menu: a command, a divider or a caption.
struct PanelMenuRow {
    enum class Kind { item, divider, label };
    Kind kind = Kind::item;
    std::string title;
    std::string icon;
    bool isDestructive = false;
    // Runs the command; the point is the pointer on screen (where a floated
    // panel's window opens).
    std::function<void(Point screenPoint)> action;
};
// The menu of a tab: float the panel, dock it as a new group at the end of
// any side (its own included), or close it (and tell onPanelRemoved).
std::vector<PanelMenuRow> panelMenuRows(DockingLayoutEngine& engine, const DockablePanel& panel);

} // namespace ferno
