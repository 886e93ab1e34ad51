/*
 * Holds the split area's decisions as free functions that keep no state of their own. Requests and
 * pane closings act on the tab manager passed in, and they check that a named tab is held before
 * selecting it or splitting with it. The rest is pointer geometry and payload parsing, where
 * unusable input gives a middle divider, no outcome or an empty optional.
 */
#include "editor/SplitPanes.h"

#include "base/NotificationCenter.h"
#include "documents/DocumentNotifications.h"
#include "documents/DocumentState.h"
#include "documents/TabManager.h"

#include <algorithm>
#include <cmath>

namespace ferno {

double clampDividerPosition(double fraction)
{
    // Clamping would let a NaN through, because every comparison with it is false.
    if (std::isnan(fraction)) return 0.5;
    return std::clamp(fraction, splitPane::minimumDivider, splitPane::maximumDivider);
}

double dividerPositionForDrag(double x, double canvasWidth)
{
    // The negated test also catches a NaN width. For usable widths the clamp applies: x 950 of
    // 1000 gives 0.95, which becomes 0.9.
    if (!(canvasWidth > 0) || !std::isfinite(canvasWidth)) return 0.5;
    return clampDividerPosition(x / canvasWidth);
}

bool holdsTab(const TabManager& tabs, const Uuid& tabID)
{
    return tabs.tab(tabID) != nullptr;
}

bool holdsDocument(const TabManager& tabs, const Uuid& stateID)
{
    return std::any_of(tabs.tabs().begin(), tabs.tabs().end(),
        [&](const DocumentTab& t) { return t.state && t.state->id() == stateID; });
}

bool applySplitRequest(TabManager& tabs, const Notification& request)
{
    // The keys are tried in order, and the first one present decides: an unsplit post never goes
    // on to split.
    if (const auto unsplit = request.info<Uuid>(std::string(splitKey::unsplit))) {
        // Only the window the pane was dragged from ends its split.
        if (!holdsTab(tabs, *unsplit)) return false;
        tabs.unsplit();
        if (const auto select = request.info<Uuid>(std::string(splitKey::selectAfterUnsplit)))
            if (holdsTab(tabs, *select)) tabs.selectTab(*select);
        return true;
    }
    if (const auto stateID = request.info<Uuid>(std::string(splitKey::splitByStateID))) {
        for (const DocumentTab& t : tabs.tabs()) {
            if (t.state && t.state->id() == *stateID) {
                // Copied so that the call does not get a reference into the list it works on.
                const Uuid tabID = t.id;
                tabs.splitActiveTab(tabID);
                return true;
            }
        }
        return false;
    }
    const auto dropped = request.info<Uuid>(std::string(infoKey::object));
    if (!dropped || !holdsTab(tabs, *dropped)) return false;
    const std::string side = request.info<std::string>(std::string(splitKey::splitSide)).value_or("right");
    if (side == "left") {
        // Remembered before the selection replaces it. With A active and B dropped left, B becomes
        // active and A its partner; dropped right, A stays active. Dropping the active tab itself
        // on the left makes no split.
        const std::optional<Uuid> previous = tabs.activeTabID();
        tabs.selectTab(*dropped);
        if (previous && *previous != *dropped) tabs.splitActiveTab(*previous);
    } else {
        tabs.splitActiveTab(*dropped);
    }
    return true;
}

void closePrimaryPane(TabManager& tabs)
{
    const DocumentTab* active = tabs.activeTab();
    // Copied before the unsplit, which ends the link it is read from.
    const std::optional<Uuid> partner = active ? active->splitTabID : std::nullopt;
    tabs.unsplit();
    // A partner that is no longer open is not selected: the window would
    // be left with no active tab.
    if (partner && holdsTab(tabs, *partner)) tabs.selectTab(*partner);
}

void closeSecondaryPane(TabManager& tabs)
{
    tabs.unsplit();
}

bool isPrimaryPaneFocused(const TabManager* tabs)
{
    if (!tabs || !tabs->focusedDocumentID()) return true;
    const DocumentTab* active = tabs->activeTab();
    return active && active->state && active->state->id() == *tabs->focusedDocumentID();
}

bool startsPaneDrag(Point pressedAt, Point now)
{
    // Straight-line distance: a move of 3 by 3 is about 4.24 and starts a drag, 3 by 2 is about
    // 3.61 and does not.
    return std::hypot(now.x - pressedAt.x, now.y - pressedAt.y) >= splitPane::dragStartDistance;
}

PaneDropOutcome paneDropOutcome(bool overOtherWindow, std::optional<double> yFromSourceTop)
{
    if (overOtherWindow) return PaneDropOutcome::moveToWindow;
    if (yFromSourceTop && *yFromSourceTop >= 0 && *yFromSourceTop <= splitPane::tabBarHeight)
        return PaneDropOutcome::unsplitAndSelect;
    return PaneDropOutcome::none;
}

std::string paneDragPayload(const Uuid& id)
{
    return id.toString();
}

std::optional<Uuid> parsePaneDragPayload(std::string_view bytes)
{
    if (bytes.size() > splitPane::maximumPayloadLength) return std::nullopt;
    return Uuid::parse(bytes);
}

std::optional<double> guidePositionForRelease(
    double release, double panOffset, double areaExtent, double zoom, double artworkExtent)
{
    if (!(release > 0) || !(zoom > 0) || !std::isfinite(release)) return std::nullopt;
    // Artwork 100 wide at zoom 2 in an area of 800, with no pan, starts at 300, so a release at
    // 400 gives 50.
    const double origin = panOffset + (areaExtent - zoom * artworkExtent) * 0.5;
    const double position = (release - origin) / zoom;
    if (!std::isfinite(position)) return std::nullopt;
    return position;
}

} // namespace ferno
