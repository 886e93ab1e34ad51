/*
 * Turns pointer positions and drops over the docked layout into writes on the engine's drag state
 * and into calls that move, dock or float the dragged panel. While a drag is over a group,
 * groupDropUpdated stores the target and a proposal; groupDropPerformed then acts on that stored
 * proposal, not on a location of its own. The three functions that perform a drop call endDrag on
 * each path, so no drag state survives a drop. groupDecorations reads the same state for drawing,
 * and the geometry functions depend on their arguments alone.
 */
#include "docking/DockedGroupRules.h"

#include "docking/DockingLayoutEngine.h"
#include "docking/FloatingPanelGeometry.h"

#include <algorithm>
#include <cmath>

namespace ferno {

bool DockedGroupSizeBox::report(Size size)
{
    // NaN needs the finite test, because it compares false with 0 and would pass the sign tests. A
    // refused report leaves the last good size in place for the drop and resize calculations.
    if (!std::isfinite(size.width) || !std::isfinite(size.height) || size.width < 0 || size.height < 0) return false;
    width = size.width;
    height = size.height;
    return true;
}

PanelDropProposal proposeGroupDrop(DockingSide side, bool isFirstGroup, Point location, Size measured)
{
    // Groups of a bar sit side by side, so position and extent are taken along x there and along y
    // in a sidebar.
    const bool bar = side == DockingSide::top || side == DockingSide::bottom;
    const double along = bar ? location.x : location.y;
    const double extent = bar ? measured.width : measured.height;
    const double band = bar ? barEdgeBand : groupHeaderHeight;
    // In a sidebar group 100 high, y = 10 gives above if it is the first group and merge
    // otherwise, y = 50 gives merge, and y = 80 gives below because it is past 100 - 22 = 78.
    if (isFirstGroup && along < band) return PanelDropProposal::above;
    if (along > extent - band) return PanelDropProposal::below;
    return PanelDropProposal::merge;
}

double dockedGroupWidth(DockingSide side, double engineSideWidth, double offeredWidth)
{
    if (side == DockingSide::left || side == DockingSide::right) return std::min(engineSideWidth, offeredWidth);
    return std::min(DockingEnvironment::defaultSidebarWidth, offeredWidth);
}

double resizedPanelHeight(double y, DockingSide side, double groupHeight, double minHeight, double maxHeight)
{
    // The grip of a bottom bar is at its top, so the height runs from y down to the group's lower
    // edge: with a group 200 high and y = 50, the total is 150 and the content 150 - 22 = 128.
    const double total = side == DockingSide::bottom ? groupHeight - y : y;
    double content = total - groupHeaderHeight;
    content = std::min(content, maxHeight);
    content = std::max(content, minHeight);
    return std::round(content);
}

bool groupDropUpdated(DockingLayoutEngine& engine, const DockablePanelGroup& target, DockingSide side,
    bool isFirstGroup, Point location, const DockedGroupSizeBox& size)
{
    const auto& dragged = engine.draggingPanel.get();
    if (!dragged) return false;
    // The only panel of a group over its own group: nowhere to go.
    if (target.panels.size() == 1 && target.panels.front().id == dragged->id) {
        // Still a panel drag, so the answer is true, but with the target cleared no indicator is
        // drawn. A drop here reaches movePanel, which leaves a lone panel in its own group
        // untouched.
        engine.dropTargetGroupId.set(std::nullopt);
        engine.dropProposal.set(PanelDropProposal::none);
        return true;
    }
    const PanelDropProposal proposal = proposeGroupDrop(side, isFirstGroup, location, {size.width, size.height});
    engine.dropTargetGroupId.set(target.id);
    engine.dropProposal.set(proposal);
    return true;
}

void groupDropExited(DockingLayoutEngine& engine, const Uuid& groupId)
{
    // Another group that took the target first keeps it.
    if (engine.dropTargetGroupId.get() != groupId) return;
    engine.dropTargetGroupId.set(std::nullopt);
    engine.dropProposal.set(PanelDropProposal::none);
}

bool groupDropPerformed(DockingLayoutEngine& engine, const DockablePanelGroup& target, DockingSide side)
{
    const auto dragged = engine.draggingPanel.get();
    if (!dragged) {
        engine.endDrag();
        return false;
    }
    const PanelDropProposal proposal = engine.dropProposal.get();
    // Only a merge back into the source group is refused; above or below the same group splits the
    // panel off into a new one. A floating drag has no source group, so this never matches for it.
    if (engine.dragSourceGroupId.get() == target.id && proposal == PanelDropProposal::merge) {
        engine.endDrag();
        return false;
    }
    engine.movePanel(*dragged, target.id, proposal, side);
    engine.endDrag();
    return true;
}

bool endZoneDropPerformed(DockingLayoutEngine& engine, DockingSide side)
{
    // Taken as a copy, because the result is read after endDrag has cleared draggingPanel.
    const auto dragged = engine.draggingPanel.get();
    if (dragged) engine.dockPanelAsNewGroup(*dragged, std::nullopt, side);
    engine.endDrag();
    return dragged.has_value();
}

bool canvasDropPerformed(DockingLayoutEngine& engine, Point location, Size area, Point pointer)
{
    const auto dragged = engine.draggingPanel.get();
    if (!dragged) {
        engine.endDrag();
        return false;
    }
    if (const auto side = canvasDropSide(location, area, engine.dragSourceSide.get())) {
        engine.dockPanelAsNewGroup(*dragged, std::nullopt, *side);
    } else {
        const auto& floating = engine.floatingPanels.get();
        const bool floats = std::any_of(
            floating.begin(), floating.end(), [&](const FloatingPanelState& s) { return s.panel.id == dragged->id; });
        // Floating it again would close its window and open a new, expanded one at the pointer, so
        // a panel that already floats is left as it is.
        if (!floats) engine.floatPanel(*dragged, pointer);
    }
    engine.endDrag();
    return true;
}

bool applyPanelResize(DockingLayoutEngine& engine, const Uuid& panelId, double y, DockingSide side,
    const DockedGroupSizeBox& size, double minHeight, double maxHeight)
{
    const double height = resizedPanelHeight(y, side, size.height, minHeight, maxHeight);
    const auto& heights = engine.panelHeights.get();
    const auto stored = heights.find(panelId);
    // The stored value is rounded for the comparison: 127.6 counts as 128 and stays stored as
    // 127.6. A panel without an entry gets one, even if the height equals the one it has now.
    if (stored != heights.end() && std::round(stored->second) == height) return false;
    auto next = heights;
    next[panelId] = height;
    engine.panelHeights.set(std::move(next));
    return true;
}

GroupDecorations groupDecorations(const DockingLayoutEngine& engine, const DockablePanelGroup& group, bool isFirstGroup)
{
    GroupDecorations result;
    const auto& dragged = engine.draggingPanel.get();
    // The first group of a side shows its top line only while a panel is
    // dragged, when it marks where the side begins.
    result.topSeparator = !isFirstGroup || dragged.has_value();
    // Dropping a lone panel on its own group changes nothing, so that group shows no indicator.
    const bool ownSinglePanelGroup
        = dragged && group.panels.size() == 1 && group.panels.front().id == dragged->id;
    if (dragged && !ownSinglePanelGroup && engine.dropTargetGroupId.get() == group.id)
        result.indicator = engine.dropProposal.get();
    if (const auto highlighted = engine.highlightedPanelId()) result.revealed = group.containsPanel(*highlighted);
    if (const auto focused = engine.focusedPanelId()) result.focused = group.containsPanel(*focused);
    return result;
}

DockedGroupKey dockedGroupKey(const DockablePanelGroup& group, DockingSide side, bool isFirstGroup, double groupWidth,
    const DockingLayoutEngine& engine, bool showInstructions)
{
    DockedGroupKey key;
    key.groupId = group.id;
    for (const auto& panel : group.panels) key.panelIds.push_back(panel.id);
    key.selectedIndex = group.selectedIndex;
    key.isCollapsed = group.isCollapsed;
    key.side = side;
    key.isFirstGroup = isFirstGroup;
    key.groupWidth = groupWidth;
    key.engine = &engine;
    key.showInstructions = showInstructions;
    // The engine raises this number on each dock or move, so keys taken before and after one
    // differ even for a group whose own contents stayed the same.
    key.layoutVersion = engine.layoutVersion.get();
    return key;
}

std::vector<PanelMenuRow> panelMenuRows(DockingLayoutEngine& engine, const DockablePanel& panel)
{
    using Kind = PanelMenuRow::Kind;
    std::vector<PanelMenuRow> rows;
    // The engine outlives any menu its window opens; the panel is copied so
    // the rows stay valid whatever happens to the group.
    DockingLayoutEngine* owner = &engine;
    rows.push_back({Kind::item, "Float Panel", "macwindow", false,
        [owner, panel](Point screen) { owner->floatPanel(panel, screen); }});
    rows.push_back({Kind::divider, {}, {}, false, {}});
    rows.push_back({Kind::label, "Dock to", {}, false, {}});
    const std::pair<const char*, const char*> docks[] = {{"Left Sidebar", "sidebar.left"},
        {"Right Sidebar", "sidebar.right"}, {"Top Panel", "rectangle.topthird.inset.filled"},
        {"Bottom Panel", "rectangle.bottomthird.inset.filled"}};
    // Runs parallel to the titles and icons above: entry i of both arrays must mean the same side.
    const DockingSide sides[] = {DockingSide::left, DockingSide::right, DockingSide::top, DockingSide::bottom};
    for (std::size_t i = 0; i < 4; ++i)
        rows.push_back({Kind::item, docks[i].first, docks[i].second, false,
            [owner, panel, side = sides[i]](Point) { owner->dockPanelAsNewGroup(panel, std::nullopt, side); }});
    rows.push_back({Kind::divider, {}, {}, false, {}});
    rows.push_back({Kind::item, "Close Panel", "xmark", true, [owner, panel](Point) {
                        // Despite its name this call takes out a docked panel too. It does not
                        // tell the removal hook, so the next line does, using the title from the
                        // row's own copy of the panel.
                        owner->removeFloatingPanel(panel.id);
                        owner->panelRemoved(panel.title);
                    }});
    return rows;
}

} // namespace ferno
