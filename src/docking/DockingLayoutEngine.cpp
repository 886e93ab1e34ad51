/*
 * Records which panels sit in which group on each side and which ones float, and carries out
 * docking, moving, floating, focus, reveal and drags. Docking, moving and floating a panel first
 * run detach, which takes it out of its old place, and then publish a changed copy of the list.
 * The host only shows windows; floatingPanels is the record of what floats. In a floating drag the
 * host passes screen points to updateDropTarget, which hit-tests them, and hands the final hit to
 * dropDraggedPanel, which places the panel and ends the drag.
 */
#include "docking/DockingLayoutEngine.h"
#include "docking/FloatingPanelGeometry.h"

#include <algorithm>
#include <cmath>

namespace ferno {

// A null host is replaced by NoFloatingPanelHost, so host_ is never null and the other methods
// call it without a check.
DockingLayoutEngine::DockingLayoutEngine(Scheduler& scheduler, std::unique_ptr<FloatingPanelHost> host)
    : scheduler_(scheduler)
    , host_(host ? std::move(host) : std::make_unique<NoFloatingPanelHost>())
{
    wireHost();
}

void DockingLayoutEngine::wireHost()
{
    // The host lives inside the engine, so its callbacks never outlive it.
    host_->onPanelClosed = [this](const Uuid& panelId) {
        // Edits the list only: the window has reported its own closing, so the host is not asked
        // to close it.
        auto list = floatingPanels.get();
        std::erase_if(list, [&](const FloatingPanelState& s) { return s.panel.id == panelId; });
        floatingPanels.set(std::move(list));
    };
    // Not a pure query: each test also updates the drop target and the drag point that the views
    // read.
    host_->dragHitTest = [this](Point screenPoint) { return updateDropTarget(screenPoint); };
    host_->onDragEndedAtTarget = [this](const FloatingDragHit& hit) { dropDraggedPanel(hit); };
    host_->onDragTrackingEnded = [this] {
        // A drop ends the drag itself and clears draggingPanel, so endDrag runs here only for a
        // drag that finished without one.
        if (draggingPanel.get()) endDrag();
    };
}

void DockingLayoutEngine::setPanelHost(std::unique_ptr<FloatingPanelHost> host)
{
    // A floating drag cannot outlive the windows it moves.
    if (draggingPanel.get() && !dragSourceSide.get()) endDrag();
    // This method does not edit floatingPanels, so entries still in it can get windows from the
    // new host through showFloatingPanels.
    host_->endDrag();
    host_->closeAll();
    host_ = host ? std::move(host) : std::make_unique<NoFloatingPanelHost>();
    // The callbacks belong to the host object, so each new host has to be wired again.
    wireHost();
}

DockingLayoutEngine::~DockingLayoutEngine()
{
    // The pending callback captures this and would run on a destroyed engine if it stayed
    // scheduled.
    if (highlightClear_) scheduler_.cancel(*highlightClear_);
}

void DockingLayoutEngine::registerPanel(const DockablePanel& panel, PanelViewBuilder content, PanelViewBuilder menu)
{
    contentBuilders_[panel.id] = std::move(content);
    // An empty menu does not erase a builder from an earlier registration of the same id.
    if (menu) menuBuilders_[panel.id] = std::move(menu);
    // Keyed by title while the builders are keyed by id: a second panel with the same title
    // replaces this record, but the first one's builders stay.
    registered_[panel.title] = panel;
    panelDetached(panel.id);
    registrationsChanged();
}

const PanelViewBuilder* DockingLayoutEngine::contentBuilder(const Uuid& panelId) const
{
    const auto it = contentBuilders_.find(panelId);
    // A missing entry and an empty function both give null, so a non-null result can be called.
    return it == contentBuilders_.end() || !it->second ? nullptr : &it->second;
}

const PanelViewBuilder* DockingLayoutEngine::menuBuilder(const Uuid& panelId) const
{
    const auto it = menuBuilders_.find(panelId);
    return it == menuBuilders_.end() || !it->second ? nullptr : &it->second;
}

const std::vector<DockablePanelGroup>& DockingLayoutEngine::groups(DockingSide side) const
{
    // The enumerator's value is the array index: left reads entry 0 and bottom entry 3.
    return sides_[std::size_t(side)].get();
}

void DockingLayoutEngine::addGroup(DockablePanelGroup group, DockingSide side)
{
    // There is no detach here, unlike in dockPanelAsNewGroup, so the group's panels must not be
    // placed elsewhere already.
    auto list = groups(side);
    list.push_back(std::move(group));
    sideGroups(side).set(std::move(list));
}

std::optional<DockablePanel> DockingLayoutEngine::findPanel(std::string_view title) const
{
    // Docked panels are searched before floating ones. A panel that is registered but not shown is
    // not found.
    for (DockingSide side : sideOrder)
        for (const auto& group : groups(side))
            for (const auto& panel : group.panels)
                if (panel.title == title) return panel;
    for (const auto& floating : floatingPanels.get())
        if (floating.panel.title == title) return floating.panel;
    return std::nullopt;
}

DockablePanelGroup DockingLayoutEngine::newGroup(const DockablePanel& panel)
{
    return DockablePanelGroup {Uuid::random(), {panel}, 0, false};
}

// Takes the panel out of the floating list and out of each docked group that holds it. Running
// this before a panel is placed is what keeps it from appearing twice.
void DockingLayoutEngine::detach(const Uuid& panelId)
{
    const auto& floating = floatingPanels.get();
    if (std::any_of(floating.begin(), floating.end(), [&](const auto& s) { return s.panel.id == panelId; })) {
        auto list = floating;
        std::erase_if(list, [&](const FloatingPanelState& s) { return s.panel.id == panelId; });
        floatingPanels.set(std::move(list));
        // The list is updated before the window closes, so if the host reports the closing through
        // onPanelClosed, there is nothing left to erase.
        host_->close(panelId);
    }
    for (DockingSide side : sideOrder) {
        auto list = groups(side);
        // Runs backwards so that erasing an emptied group does not shift the groups still to be
        // visited.
        for (std::size_t i = list.size(); i-- > 0;) {
            auto& group = list[i];
            std::erase_if(group.panels, [&](const DockablePanel& p) { return p.id == panelId; });
            // An emptied group disappears; otherwise the index is capped to stay valid. With three
            // tabs and index 2 selected, removing one gives min(2, 1) = 1.
            if (group.panels.empty())
                list.erase(list.begin() + std::ptrdiff_t(i));
            else
                group.selectedIndex = std::min(group.selectedIndex, int(group.panels.size()) - 1);
        }
        sideGroups(side).set(std::move(list));
    }
    panelDetached(panelId);
}

// Handles docked panels as well, since detach covers both. It does not call the removal hook; a
// caller that wants it told calls panelRemoved.
void DockingLayoutEngine::removeFloatingPanel(const Uuid& panelId) { detach(panelId); }

void DockingLayoutEngine::panelRemoved(const std::string& title)
{
    if (onPanelRemoved) onPanelRemoved(title);
}

void DockingLayoutEngine::dockPanelAsNewGroup(
    const DockablePanel& panel, std::optional<std::size_t> index, DockingSide side)
{
    // Detaching comes first, so index counts positions after the removal: with lone groups A, B,
    // C, docking A at index 2 works on B, C and puts A last.
    detach(panel.id);
    auto list = groups(side);
    // No index, or one past the end, appends the group.
    if (index && *index <= list.size())
        list.insert(list.begin() + std::ptrdiff_t(*index), newGroup(panel));
    else
        list.push_back(newGroup(panel));
    sideGroups(side).set(std::move(list));
    // Changes the keys built by dockedGroupKey, so the group views count as changed.
    layoutVersion.set(layoutVersion.get() + 1);
    focusedPanelId_.set(std::nullopt);
    highlightedPanelId_.set(std::nullopt);
}

void DockingLayoutEngine::movePanel(
    const DockablePanel& panel, const Uuid& targetGroupId, PanelDropProposal proposal, DockingSide side)
{
    const auto& before = groups(side);
    const auto target = std::find_if(before.begin(), before.end(), [&](const auto& g) { return g.id == targetGroupId; });
    // Checked before detach: if the target has gone from this side, the panel stays where it was.
    if (target == before.end()) return;
    // Kept as an index because detach replaces the list that the iterators point into.
    std::size_t targetIndex = std::size_t(target - before.begin());
    const auto source = std::find_if(before.begin(), before.end(), [&](const auto& g) { return g.containsPanel(panel.id); });
    bool shiftsTarget = false;
    // Only a source on the target's own side can shift the target. A panel coming from another
    // side or from a floating window leaves the index as it is.
    if (source != before.end()) {
        const bool lone = source->panels.size() == 1;
        if (lone && source == target) return;
        // Removing a lone source in front of the target moves the target up.
        shiftsTarget = lone && source < target;
    }

    detach(panel.id);
    auto list = groups(side);
    // With lone groups A, B, C and A dropped below C, the target index 2 becomes 1 once A is gone,
    // and the insertion at 1 + 1 = 2 gives B, C, A.
    if (shiftsTarget && targetIndex > 0) --targetIndex;
    if (targetIndex <= list.size()) {
        switch (proposal) {
        case PanelDropProposal::above:
            list.insert(list.begin() + std::ptrdiff_t(std::min(targetIndex, list.size())), newGroup(panel));
            break;
        case PanelDropProposal::below:
            list.insert(list.begin() + std::ptrdiff_t(std::min(targetIndex + 1, list.size())), newGroup(panel));
            break;
        case PanelDropProposal::merge:
            if (targetIndex < list.size()) {
                auto& group = list[targetIndex];
                group.panels.push_back(panel);
                // The merged panel becomes the visible tab.
                group.selectedIndex = int(group.panels.size()) - 1;
            } else {
                list.push_back(newGroup(panel));
            }
            break;
        case PanelDropProposal::none:
            break;
        }
        sideGroups(side).set(std::move(list));
    }
    layoutVersion.set(layoutVersion.get() + 1);
    focusedPanelId_.set(std::nullopt);
    highlightedPanelId_.set(std::nullopt);
}

void DockingLayoutEngine::updateGroup(const Uuid& groupId, const std::function<void(DockablePanelGroup&)>& mutation)
{
    for (DockingSide side : sideOrder) {
        const auto& current = groups(side);
        const auto it = std::find_if(current.begin(), current.end(), [&](const auto& g) { return g.id == groupId; });
        // The id is looked for side by side; the first match is changed and ends the search, and
        // an unknown id changes nothing.
        if (it == current.end()) continue;
        auto list = current;
        mutation(list[std::size_t(it - current.begin())]);
        sideGroups(side).set(std::move(list));
        return;
    }
}

void DockingLayoutEngine::toggleGroupCollapsed(const Uuid& groupId)
{
    updateGroup(groupId, [](DockablePanelGroup& g) { g.isCollapsed = !g.isCollapsed; });
}

void DockingLayoutEngine::floatPanel(const DockablePanel& panel, Point screenPoint)
{
    // A panel that floats already loses its old window here, so it never has two.
    detach(panel.id);
    auto list = floatingPanels.get();
    list.push_back({panel, false});
    floatingPanels.set(std::move(list));
    host_->open(panel, false, screenPoint);
}

void DockingLayoutEngine::showFloatingPanels(Point screenCentre)
{
    // Cascades the windows by one header height each, so they do not cover one another exactly.
    // Panels that already have a window are skipped and use up no step.
    double offset = 0;
    for (const FloatingPanelState& floating : floatingPanels.get()) {
        if (host_->hasWindow(floating.panel.id)) continue;
        host_->open(floating.panel, floating.isCollapsed, {screenCentre.x + offset, screenCentre.y + offset});
        offset += floatingHeaderHeight;
    }
}

void DockingLayoutEngine::toggleFloatingCollapsed(const Uuid& panelId)
{
    auto list = floatingPanels.get();
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& s) { return s.panel.id == panelId; });
    if (it == list.end()) return;
    it->isCollapsed = !it->isCollapsed;
    // Read before the list is moved away, after which the iterator must not be used.
    const bool collapsed = it->isCollapsed;
    floatingPanels.set(std::move(list));
    if (host_->hasWindow(panelId)) host_->resize(panelId, collapsed);
}

void DockingLayoutEngine::closeFloatingPanel(const Uuid& panelId)
{
    auto list = floatingPanels.get();
    // Touches the floating record only; a docked panel of that id stays in its group.
    std::erase_if(list, [&](const FloatingPanelState& s) { return s.panel.id == panelId; });
    floatingPanels.set(std::move(list));
    host_->close(panelId);
}

void DockingLayoutEngine::closeAllFloatingPanels()
{
    host_->closeAll();
    // Clears entries that never had a window too.
    floatingPanels.set({});
}

std::vector<Uuid> DockingLayoutEngine::allDockedPanels() const
{
    std::vector<Uuid> ids;
    // This is the order in which focus travels. A collapsed group contributes nothing, and an open
    // one only its visible tab.
    for (DockingSide side : {DockingSide::top, DockingSide::left, DockingSide::right, DockingSide::bottom})
        for (const auto& group : groups(side))
            if (!group.isCollapsed)
                if (const DockablePanel* shown = group.selectedPanel()) ids.push_back(shown->id);
    return ids;
}

void DockingLayoutEngine::focusNextPanel()
{
    const auto ids = allDockedPanels();
    if (ids.empty()) return;
    const auto& focused = focusedPanelId_.get();
    // No focus is one stop of the cycle: with panels A and B it goes none, A, B, none. A focused
    // panel that is no longer visible counts as not found, so the cycle restarts at A.
    const auto it = focused ? std::find(ids.begin(), ids.end(), *focused) : ids.end();
    if (it == ids.end())
        focusedPanelId_.set(ids.front());
    else if (it + 1 == ids.end())
        focusedPanelId_.set(std::nullopt);
    else
        focusedPanelId_.set(*(it + 1));
}

void DockingLayoutEngine::focusPreviousPanel()
{
    const auto ids = allDockedPanels();
    if (ids.empty()) return;
    const auto& focused = focusedPanelId_.get();
    // The same cycle backwards: none, B, A, none.
    const auto it = focused ? std::find(ids.begin(), ids.end(), *focused) : ids.end();
    if (it == ids.end())
        focusedPanelId_.set(ids.back());
    else if (it == ids.begin())
        focusedPanelId_.set(std::nullopt);
    else
        focusedPanelId_.set(*(it - 1));
}

void DockingLayoutEngine::revealPanel(std::string_view title)
{
    const auto panel = findPanel(title);
    if (!panel) return;
    for (DockingSide side : sideOrder) {
        auto list = groups(side);
        bool changed = false;
        for (auto& group : list)
            if (group.containsPanel(panel->id)) {
                // Both steps are needed for the panel to be seen: its tab may be behind another,
                // and its group may be collapsed.
                group.selectPanel(panel->id);
                group.isCollapsed = false;
                changed = true;
            }
        if (changed) sideGroups(side).set(std::move(list));
    }
    // A floating panel's window only comes to the front; its collapsed state is not changed.
    if (host_->hasWindow(panel->id)) host_->orderFront(panel->id);
    highlightedPanelId_.set(panel->id);
    // A second reveal restarts the second rather than being cut short by the
    // first one's timer.
    if (highlightClear_) scheduler_.cancel(*highlightClear_);
    const Uuid id = panel->id;
    highlightClear_ = scheduler_.after(highlightSeconds, [this, id] {
        // The timer has fired, so its handle is dropped and neither a later reveal nor the
        // destructor tries to cancel it.
        highlightClear_.reset();
        // Clears the highlight only if it still belongs to the panel this timer was started for.
        if (highlightedPanelId_.get() == id) highlightedPanelId_.set(std::nullopt);
    });
}

void DockingLayoutEngine::beginPanelDrag(const DockablePanel& panel, const Uuid& sourceGroupId, DockingSide sourceSide)
{
    draggingPanel.set(panel);
    dragSourceGroupId.set(sourceGroupId);
    dragSourceSide.set(sourceSide);
}

void DockingLayoutEngine::beginFloatingDrag(const DockablePanel& panel)
{
    draggingPanel.set(panel);
    dragSourceGroupId.set(std::nullopt);
    // An empty source side is what marks a drag as floating; setPanelHost relies on it.
    dragSourceSide.set(std::nullopt);
    // The drag state is complete before the host starts, so the callbacks it makes during the drag
    // find the dragged panel.
    host_->beginDrag(panel.id);
}

void DockingLayoutEngine::setDropTarget(const Uuid& groupId, PanelDropProposal proposal)
{
    dropTargetGroupId.set(groupId);
    dropProposal.set(proposal);
}

void DockingLayoutEngine::clearDropTarget()
{
    dropTargetGroupId.set(std::nullopt);
    dropProposal.set(PanelDropProposal::none);
}

// Resets the whole drag state whether or not anything was dropped, and works without a drag in
// progress.
void DockingLayoutEngine::endDrag()
{
    host_->endDrag();
    draggingPanel.set(std::nullopt);
    dragSourceGroupId.set(std::nullopt);
    dragSourceSide.set(std::nullopt);
    clearDropTarget();
    floatingDragPoint.set(std::nullopt);
}

void DockingLayoutEngine::dropDraggedPanel(const std::optional<FloatingDragHit>& hit)
{
    // Without a hit the panel is not moved, so a floating one keeps its window, but the drag still
    // ends below.
    if (const auto panel = draggingPanel.get(); panel && hit) {
        if (hit->kind == FloatingDragHit::Kind::group)
            movePanel(*panel, hit->groupId, hit->proposal, hit->side);
        else
            dockPanelAsNewGroup(*panel, std::nullopt, hit->side);
    }
    endDrag();
}

std::optional<FloatingDragHit> DockingLayoutEngine::updateDropTarget(Point screenPoint)
{
    // Without a mapping function, or when it yields no point, there is no hit and the target is
    // cleared below.
    const std::optional<Point> point = mapFromScreen ? mapFromScreen(screenPoint) : std::nullopt;
    const std::optional<FloatingDragHit> hit = point ? hitTest(*point) : std::nullopt;
    floatingDragPoint.set(point);
    // An end-of-side hit names no group, so no group is marked. The placement travels in the
    // returned hit instead.
    if (hit && hit->kind == FloatingDragHit::Kind::group)
        setDropTarget(hit->groupId, hit->proposal);
    else
        clearDropTarget();
    return hit;
}

namespace {

PanelDropProposal proposalAlong(double d, double extent, double halfBand)
{
    // With an extent of 100 and a half band of 12, positions 38 to 62 merge, 30 is above and 70
    // below. An extent of 24 or less is all merge band.
    if (std::abs(d - extent / 2) <= halfBand) return PanelDropProposal::merge;
    return d < extent / 2 ? PanelDropProposal::above : PanelDropProposal::below;
}

} // namespace

std::optional<FloatingDragHit> DockingLayoutEngine::hitTest(Point point)
{
    // Only groups in the layout count, in side order: a frame left behind by
    // a group that has gone cannot catch the drop.
    const auto& frames = hitRegistry_.groups();
    for (DockingSide side : sideOrder)
        for (const auto& group : groups(side)) {
            const auto entry = frames.find(group.id);
            if (entry == frames.end() || !rectContains(entry->second.frame, point)) continue;
            const Rect& frame = entry->second.frame;
            // The axis comes from the side the group is on now, not from the side stored with its
            // frame.
            const bool vertical = side == DockingSide::left || side == DockingSide::right;
            const double d = vertical ? point.y - frame.minY() : point.x - frame.minX();
            const double extent = vertical ? frame.maxY() - frame.minY() : frame.maxX() - frame.minX();
            return FloatingDragHit {
                FloatingDragHit::Kind::group, group.id, proposalAlong(d, extent, mergeBandHalfWidth), side};
        }
    // Reached only when no group's frame holds the point, so a group wins where it overlaps an end
    // zone.
    for (DockingSide side : sideOrder) {
        const auto zone = hitRegistry_.endZones().find(side);
        if (zone != hitRegistry_.endZones().end() && rectContains(zone->second, point))
            return FloatingDragHit {FloatingDragHit::Kind::endOfSide, {}, PanelDropProposal::none, side};
    }
    for (DockingSide side : {DockingSide::top, DockingSide::bottom}) {
        const auto bar = hitRegistry_.horizontalBars().find(side);
        if (bar == hitRegistry_.horizontalBars().end() || !rectContains(bar->second, point)) continue;
        const auto& list = groups(side);
        // An empty bar has no group to aim at; the panel becomes its first.
        if (list.empty()) return FloatingDragHit {FloatingDragHit::Kind::endOfSide, {}, PanelDropProposal::none, side};
        const double left = bar->second.minX();
        // The point is in the bar but on no known group frame, so the bar is split into equal
        // slots. In a bar 300 wide with three groups, an offset of 250 falls in slot 2 at l = 50,
        // the middle, and merges.
        const double w = (bar->second.maxX() - left) / double(list.size());
        const double offset = point.x - left;
        // The lower bound of 1 avoids dividing by zero in a bar without width, and the clamp keeps
        // the slot a valid index if rounding reaches the right end.
        const auto slot = std::size_t(std::clamp(std::floor(offset / std::max(w, 1.0)), 0.0, double(list.size() - 1)));
        const double l = offset - w * double(slot);
        const double band = 0.35 * w;
        // The merge band is 35% of the slot, held between 24 and 44: slots 60, 100 and 200 wide
        // give half bands of 12, 17.5 and 22.
        const double halfBand = band <= 24 ? 12 : std::min(band, 44.0) / 2;
        return FloatingDragHit {FloatingDragHit::Kind::group, list[slot].id, proposalAlong(l, w, halfBand), side};
    }
    // Last the canvas: near an edge the panel docks on that side, elsewhere
    // it stays floating.
    for (const auto& [pane, area] : hitRegistry_.canvasAreas()) {
        if (!rectContains(area, point)) continue;
        const Point local {point.x - area.minX(), point.y - area.minY()};
        const Size size {area.maxX() - area.minX(), area.maxY() - area.minY()};
        if (const auto side = canvasDropSide(local, size, dragSourceSide.get()))
            return FloatingDragHit {FloatingDragHit::Kind::endOfSide, {}, PanelDropProposal::none, *side};
        // The first area that holds the point decides; the remaining panes are not tried.
        return std::nullopt;
    }
    return std::nullopt;
}

PanelHeightRange panelHeightRange(const DockablePanel& panel, const std::map<Uuid, double>& panelHeights)
{
    // Only this case leaves a real range, within which the content can set its own height. The
    // others return equal ends, which fix it.
    if (panel.usesIntrinsicHeight) return {panel.minHeight, panel.maxHeight.value_or(800)};
    double height = panel.preferredHeight.value_or(panel.minHeight);
    if (panel.isResizable) {
        const auto chosen = panelHeights.find(panel.id);
        // A height the user chose replaces the preferred one without being clamped again:
        // preferred 200 and stored 260 give 260 for both ends. For a panel that is not resizable
        // the stored height is ignored.
        if (chosen != panelHeights.end()) height = chosen->second;
    }
    return {height, height};
}

} // namespace ferno
