#pragma once

// The rules of a dragged document tab that need no toolkit: when a press
// becomes a drag, where the close spot is, which drop zone lies under the
// pointer, what the end of a drag asks for, the drag image's text place and
// what each window's drop-zone overlay highlights.

#include "base/Geometry.h"

#include <optional>
#include <string>
#include <string_view>

namespace ferno {

namespace tabDrag {
inline constexpr double dragStartDistance = 2.0;
// The close button's centre lies this far from the tab's right edge, and a
// press this close to it belongs to the button.
inline constexpr double closeSpotInset = 17.0;
inline constexpr double closeSpotRadius = 10.0;
// The title bar and tab bar of a window: a drop there splits nothing.
inline constexpr double tabBarHeight = 40.0;
inline constexpr double imageWidth = 200.0;
inline constexpr double imageHeight = 38.0;
inline constexpr double imageCornerRadius = 6.0;
inline constexpr double thumbnailSide = 26.0;
inline constexpr double thumbnailX = 6.0;
inline constexpr double thumbnailGap = 8.0;
inline constexpr double textInset = 10.0;
inline constexpr double textHeight = 14.0;
} // namespace tabDrag

enum class TabDropZone { splitLeft, splitRight, tabBar, tearOff, crossWindow };

// The zone's name as the zone notices carry it ("splitLeft", ...).
std::string_view tabDropZoneName(TabDropZone zone);
std::optional<TabDropZone> tabDropZoneNamed(std::string_view name);

// A press turns into a drag once the pointer has moved 2 points.
bool startsTabDrag(Point pressedAt, Point now);

// The x of the close spot in a tab this wide: the given centre, or 17
// points in from the right edge.
double tabCloseSpotX(double tabWidth, std::optional<double> closeCenterX);
// Whether the point (tab coordinates) lies within 10 points of the close spot,
// which sits at the middle of the tab's height.
bool isOnTabCloseSpot(Point point, Size tab, std::optional<double> closeCenterX);

// Where a tab released inside the window it came from goes. The point is in
// that window's coordinates (origin top left, y down); the overlay area, in
// the same coordinates, is where the window's drop-zone overlay lies (none:
// not reported yet). The top 40 points are the tab bar; a tab that may not
// split stays in the tab bar; else the middle of the overlay area (when the
// point lies in it) or of the window decides, and a point on the middle
// goes right.
TabDropZone tabDropZoneInSourceWindow(Point point, Size window, std::optional<Rect> overlayArea, bool canSplit);

// What the end of a drag over a zone asks for. A tear-off needs at least two
// tabs in the strip: the only tab of a window stays.
enum class TabDragRequest { none, splitLeft, splitRight, moveToWindow, tearOff };
TabDragRequest tabDragRequest(TabDropZone zone, int tabCountAtDragStart);

// Where the drag image's title starts, and how wide it may be.
double tabDragImageTextX(bool hasThumbnail);
double tabDragImageTextWidth(bool hasThumbnail);

// What a window's drop-zone overlay shows while a tab is dragged: a rectangle
// of the overlay (origin top left) and its label.
struct TabDropHighlight {
    Rect rect;
    std::string label;
    friend bool operator==(const TabDropHighlight&, const TabDropHighlight&) = default;
};
// For an overlay W × H in a window that is (isSourceWindow) or is not the
// window the tab comes from, with the last zone broadcast and the tab's
// title. hasOwnWindow false: the overlay does not know its window yet.
std::optional<TabDropHighlight> tabDropHighlight(
    bool hasOwnWindow, bool isSourceWindow, std::optional<TabDropZone> zone, std::string_view title, Size overlay);

} // namespace ferno

namespace ferno {

inline constexpr std::string_view tabDragZoneChangedNotification = "Ferno.tabDragZoneChanged";
inline constexpr std::string_view tabDragEndedNotification = "Ferno.tabDragEnded";
inline constexpr std::string_view promoteFloatingCanvasNotification = "Ferno.promoteFloatingCanvas";

// User-info keys of the tab drag's notices beside those of the split
// requests ("tabID", "title", "stateID", "targetWindow").
namespace tabDragKey {
inline constexpr std::string_view zone = "zone"; // std::string: a zone name
inline constexpr std::string_view srcWindow = "srcWindow"; // const void*: the window the tab comes from
// Where a torn-off tab was released, in screen coordinates (Point); absent
// where the platform does not tell.
inline constexpr std::string_view dropPoint = "dropPoint";
} // namespace tabDragKey

} // namespace ferno
