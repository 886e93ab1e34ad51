#pragma once

// The measures of a window's document tab strip that need no toolkit: how
// wide each tab is, how a title is shortened to fit, and the outline every
// tab-like element of the strip shares (square bottom, two rounded top
// corners). The text measure comes from the caller, so the rules run (and
// are tested) without fonts.

#include "base/Geometry.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

namespace tabStrip {
inline constexpr double height = 40; // the strip row
inline constexpr double tabHeight = 30;
inline constexpr double tabGap = 3; // between tabs
inline constexpr double minimumTabWidth = 92;
inline constexpr double capFew = 480; // up to four tabs
inline constexpr double capMany = 220; // five and more
inline constexpr double dirtyExtra = 14; // the unsaved dot and its gap
inline constexpr double chromeExtra = 18 + 24; // padding and the close button
inline constexpr double minimumAvailable = 100;
inline constexpr double emptyDefaultWidth = 96; // the ghost tab with no tabs
inline constexpr double cornerRadius = 6;
} // namespace tabStrip

// Width of a title in the strip's semibold 12-pt face.
using TitleMeasure = std::function<double(std::string_view text)>;
// The user-perceived characters of a text, in order, as UTF-8 pieces.
using GraphemeSplitter = std::function<std::vector<std::string>(std::string_view text)>;

struct TabWidthInput {
    double titleWidth = 0; // the measured title
    bool isDirty = false;
};

// The width one tab would like: the title, the dot when dirty, the padding
// and close button; at most the cap for tabCount tabs, at least 92.
double naturalTabWidth(const TabWidthInput& tab, std::size_t tabCount);

// Room for the tabs of a row readerWidth wide: less one gap between each two
// tabs, never below 100.
double availableTabRowWidth(double readerWidth, std::size_t tabCount);

// One whole-point width per tab for the available width: the naturals when
// they fit; else each shrinks towards 92 in proportion to what it has above
// it; when even 92 each does not fit, an equal share (at least 1).
std::vector<double> tabWidths(const std::vector<TabWidthInput>& tabs, double availableWidth);

// The text unchanged when it fits; else as many whole leading characters as
// fit followed by "…", or "…" alone. A character is a grapheme cluster, so
// an emoji with its modifier or a letter with its accents is never cut.
std::string fitTitleToWidth(
    std::string_view text, double maxWidth, const TitleMeasure& measure, const GraphemeSplitter& split);
// The same with the program's grapheme rules.
std::string fitTitleToWidth(std::string_view text, double maxWidth, const TitleMeasure& measure);

// The outline of a tab of width w and height h, top-left origin, y down.
struct TabPathElement {
    enum class Kind { move, line, cubic, close };
    Kind kind = Kind::move;
    // The end point; for a cubic also its two control points before it.
    Point to;
    Point control1;
    Point control2;
    friend bool operator==(const TabPathElement&, const TabPathElement&) = default;
};
std::vector<TabPathElement> topRoundedTabPath(double width, double height);

} // namespace ferno
