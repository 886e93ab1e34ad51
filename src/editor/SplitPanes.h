#pragma once

// The rules of a window's split canvas area, apart from its views: the
// divider, the split and unsplit requests, closing a pane, which pane has
// the focus, when a pane header drag starts and where it lands, the pane
// drag's payload, and where a guide dragged out of a ruler lands.
//
// Requests name tabs and documents, never a window: every window hears
// them, and only the window that holds the named tab or document acts.

#include "base/Geometry.h"
#include "base/Uuid.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ferno {

struct Notification;
class TabManager;

inline constexpr std::string_view tabDroppedForSplitNotification = "Ferno.tabDroppedForSplit";
inline constexpr std::string_view splitPaneDragMovedNotification = "Ferno.splitPaneDragMoved";
inline constexpr std::string_view splitPaneDragEndedNotification = "Ferno.splitPaneDragEnded";
inline constexpr std::string_view tabTransferReceivedNotification = "Ferno.tabTransferReceived";

// User-info keys of the split and pane-drag notices. The tab id of a
// split request travels under infoKey::object.
namespace splitKey {
inline constexpr std::string_view splitSide = "splitSide"; // std::string: "left" or "right"
inline constexpr std::string_view unsplit = "unsplit"; // Uuid of a tab
inline constexpr std::string_view selectAfterUnsplit = "selectAfterUnsplit"; // Uuid of a tab
inline constexpr std::string_view splitByStateID = "splitByStateID"; // Uuid of a document state
inline constexpr std::string_view tabID = "tabID"; // Uuid
inline constexpr std::string_view title = "title"; // std::string
inline constexpr std::string_view inTabBar = "inTabBar"; // bool
inline constexpr std::string_view stateID = "stateID"; // Uuid
inline constexpr std::string_view targetWindow = "targetWindow"; // const void*: the window as TabManager::window()
} // namespace splitKey

namespace splitPane {
inline constexpr double minimumDivider = 0.1;
inline constexpr double maximumDivider = 0.9;
inline constexpr double rulerSize = 20.0;
inline constexpr double headerHeight = 22.0;
inline constexpr double dividerHitWidth = 6.0;
inline constexpr double dividerDragMinimum = 10.0;
// The header's right end belongs to its close button.
inline constexpr double headerCloseZone = 32.0;
inline constexpr double dragStartDistance = 4.0;
// The tab bar: the top of the window.
inline constexpr double tabBarHeight = 40.0;
inline constexpr double guideDragMinimum = 3.0;
// Private drag types: no other program is handed a tab id.
inline constexpr std::string_view tabMimeType = "application/x-ferno-tab";
inline constexpr std::string_view stateMimeType = "application/x-ferno-state";
// An id in text is 36 characters; anything longer is not one.
inline constexpr std::size_t maximumPayloadLength = 64;
} // namespace splitPane

// The divider position clamped to 0.1...0.9 (a non-number: the middle).
double clampDividerPosition(double fraction);
// The divider for a drag at x across a canvas of this width.
double dividerPositionForDrag(double x, double canvasWidth);

// Whether this window has a tab with the id, or shows the document.
bool holdsTab(const TabManager& tabs, const Uuid& tabID);
bool holdsDocument(const TabManager& tabs, const Uuid& stateID);

// Applies a "Ferno.tabDroppedForSplit" post to this window's tabs: unsplit
// (then select), split by document, or split with the dropped tab on the
// given side. True when it acted; a post that names a tab or document this
// window does not hold changes nothing here.
bool applySplitRequest(TabManager& tabs, const Notification& request);

// The close button of the left pane: the right pane's tab becomes the active
// one, shown alone. Of the right pane: the active tab stays, shown alone.
// Both tabs stay open.
void closePrimaryPane(TabManager& tabs);
void closeSecondaryPane(TabManager& tabs);

// The left pane has the focus unless the focused document is another one;
// without tabs it has.
bool isPrimaryPaneFocused(const TabManager* tabs);

// A press turns into a pane drag once the pointer is 4 points away.
bool startsPaneDrag(Point pressedAt, Point now);

// Where a released pane drag goes.
enum class PaneDropOutcome {
    none, // nothing changes
    moveToWindow, // the document moves into the other window
    unsplitAndSelect, // the split ends and the dragged pane's tab becomes active
};
// Over another of the program's windows, or over the source window at this
// distance from its top (none: outside it).
PaneDropOutcome paneDropOutcome(bool overOtherWindow, std::optional<double> yFromSourceTop);

// The id as a drag carries it, and back: none unless the bytes are a short,
// well-formed id.
std::string paneDragPayload(const Uuid& id);
std::optional<Uuid> parsePaneDragPayload(std::string_view bytes);

// Where a guide released at this point along its axis lies in the artwork,
// in artwork pixels (unrounded, not limited to the artwork); none when the
// release is at or before the area's start or the zoom is not positive.
// The artwork is centred in the area and moved by the pan.
std::optional<double> guidePositionForRelease(
    double release, double panOffset, double areaExtent, double zoom, double artworkExtent);

} // namespace ferno
