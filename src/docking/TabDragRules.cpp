/*
 * Holds the decisions of a tab drag: whether a press hits the close spot or becomes a drag, which
 * zone the pointer is in, and what follows from that zone. tabDragRequest turns a zone into the
 * action asked for, while tabDropHighlight turns it into what an overlay shows.
 * tabDropZoneInSourceWindow yields only the tab bar and the two splits, so the tearOff and
 * crossWindow zones must come from the caller. The functions keep no state.
 */
#include "docking/TabDragRules.h"

#include "docking/DockingHitRegistry.h"

#include <array>
#include <cmath>
#include <utility>

namespace ferno {

namespace {

// Both name lookups scan this table. A zone added to the enum needs a row here, or its name comes
// back empty and cannot be turned back into a zone.
constexpr std::array<std::pair<TabDropZone, std::string_view>, 5> zoneNames {{
    {TabDropZone::splitLeft, "splitLeft"},
    {TabDropZone::splitRight, "splitRight"},
    {TabDropZone::tabBar, "tabBar"},
    {TabDropZone::tearOff, "tearOff"},
    {TabDropZone::crossWindow, "crossWindow"},
}};

} // namespace

std::string_view tabDropZoneName(TabDropZone zone)
{
    for (const auto& [z, name] : zoneNames)
        if (z == zone) return name;
    return {};
}

std::optional<TabDropZone> tabDropZoneNamed(std::string_view name)
{
    for (const auto& [z, n] : zoneNames)
        if (n == name) return z;
    return std::nullopt;
}

bool startsTabDrag(Point pressedAt, Point now)
{
    // Straight-line distance: a move of 1, 1 is about 1.41 and stays a press, while 2, 0 starts
    // the drag.
    return std::hypot(now.x - pressedAt.x, now.y - pressedAt.y) >= tabDrag::dragStartDistance;
}

double tabCloseSpotX(double tabWidth, std::optional<double> closeCenterX)
{
    return closeCenterX.value_or(tabWidth - tabDrag::closeSpotInset);
}

bool isOnTabCloseSpot(Point point, Size tab, std::optional<double> closeCenterX)
{
    const double dx = point.x - tabCloseSpotX(tab.width, closeCenterX);
    const double dy = point.y - tab.height / 2;
    return std::hypot(dx, dy) <= tabDrag::closeSpotRadius;
}

TabDropZone tabDropZoneInSourceWindow(Point point, Size window, std::optional<Rect> overlayArea, bool canSplit)
{
    // Tested before the overlay area, so the top 40 points count as tab bar even where the overlay
    // covers them.
    if (point.y <= tabDrag::tabBarHeight) return TabDropZone::tabBar;
    if (!canSplit) return TabDropZone::tabBar;
    // An overlay spanning x 200 to 800 splits at 500, whereas an 800-point window splits at 400,
    // so a point at 450 goes left by the overlay and right by the window. A missing or empty area,
    // or a point outside it, falls through to the window's middle.
    if (overlayArea && !overlayArea->isEmpty() && rectContains(*overlayArea, point))
        return point.x - overlayArea->minX() >= std::abs(overlayArea->size.width) / 2 ? TabDropZone::splitRight
                                                                                      : TabDropZone::splitLeft;
    return point.x >= window.width / 2 ? TabDropZone::splitRight : TabDropZone::splitLeft;
}

TabDragRequest tabDragRequest(TabDropZone zone, int tabCountAtDragStart)
{
    switch (zone) {
    case TabDropZone::splitLeft:
        return TabDragRequest::splitLeft;
    case TabDropZone::splitRight:
        return TabDragRequest::splitRight;
    case TabDropZone::tabBar:
        return TabDragRequest::none;
    case TabDropZone::tearOff:
        return tabCountAtDragStart < 2 ? TabDragRequest::none : TabDragRequest::tearOff;
    case TabDropZone::crossWindow:
        return TabDragRequest::moveToWindow;
    }
    // Reached only by a value outside the enum. Having no default case lets compilers warn about
    // an unhandled zone.
    return TabDragRequest::none;
}

double tabDragImageTextX(bool hasThumbnail)
{
    // With a thumbnail the text starts at 6 + 26 + 8 = 40, otherwise at 10.
    return hasThumbnail ? tabDrag::thumbnailX + tabDrag::thumbnailSide + tabDrag::thumbnailGap : tabDrag::textInset;
}

double tabDragImageTextWidth(bool hasThumbnail)
{
    // The inset is kept free on the right too, leaving 150 points beside a thumbnail and 180
    // without one.
    return tabDrag::imageWidth - tabDragImageTextX(hasThumbnail) - tabDrag::textInset;
}

std::optional<TabDropHighlight> tabDropHighlight(
    bool hasOwnWindow, bool isSourceWindow, std::optional<TabDropZone> zone, std::string_view title, Size overlay)
{
    if (!hasOwnWindow) return std::nullopt;
    const double w = overlay.width;
    const double h = overlay.height;
    if (isSourceWindow) {
        // An empty zone equals none of the named ones, so it ends in no highlight.
        if (zone == TabDropZone::splitLeft) return TabDropHighlight {{{0, 0}, {w / 2, h}}, "Split \u2014 Left"};
        if (zone == TabDropZone::splitRight) return TabDropHighlight {{{w / 2, 0}, {w / 2, h}}, "Split \u2014 Right"};
        return std::nullopt;
    }
    if (zone == TabDropZone::crossWindow)
        return TabDropHighlight {{{0, 0}, {w, h}}, "Add \"" + std::string(title) + "\" to this window"};
    return std::nullopt;
}

} // namespace ferno
