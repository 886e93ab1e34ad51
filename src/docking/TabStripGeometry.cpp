/*
 * Works out tab widths, shortens titles and outlines a tab with rounded top corners. tabWidths
 * takes each tab's wish from naturalTabWidth and shrinks the wishes when their sum is too large.
 * It makes no allowance for gaps, so its available width should come from availableTabRowWidth,
 * which subtracts them. fitTitleToWidth leaves measuring and character splitting to the functions
 * passed in, and so depends on no particular font.
 */
#include "docking/TabStripGeometry.h"

#include "platform/text/Graphemes.h"

#include <algorithm>
#include <cmath>

namespace ferno {

double naturalTabWidth(const TabWidthInput& tab, std::size_t tabCount)
{
    const double cap = tabCount > 4 ? tabStrip::capMany : tabStrip::capFew;
    // A title width that is negative or not finite counts as 0; a NaN here would otherwise spread
    // into the sum for the whole strip.
    const double title = std::isfinite(tab.titleWidth) ? std::max(0.0, tab.titleWidth) : 0.0;
    const double natural = std::ceil(title) + (tab.isDirty ? tabStrip::dirtyExtra : 0) + tabStrip::chromeExtra;
    // The minimum is applied last, so it wins over the cap.
    return std::max(std::min(natural, cap), tabStrip::minimumTabWidth);
}

double availableTabRowWidth(double readerWidth, std::size_t tabCount)
{
    // The count is raised to 1 before subtracting, because an unsigned 0 - 1 would wrap to a huge
    // number of gaps.
    const double gaps = double(std::max<std::size_t>(tabCount, 1) - 1) * tabStrip::tabGap;
    const double reader = std::isfinite(readerWidth) ? readerWidth : 0.0;
    return std::max(reader - gaps, tabStrip::minimumAvailable);
}

std::vector<double> tabWidths(const std::vector<TabWidthInput>& tabs, double availableWidth)
{
    const std::size_t n = tabs.size();
    if (n == 0) return {};
    std::vector<double> naturals;
    naturals.reserve(n);
    double sum = 0;
    for (const TabWidthInput& tab : tabs) {
        naturals.push_back(naturalTabWidth(tab, n));
        sum += naturals.back();
    }
    std::vector<double> widths;
    widths.reserve(n);
    if (sum <= availableWidth) {
        // Rounding down keeps the total within the available width; the leftover fractions stay
        // unused.
        for (double natural : naturals) widths.push_back(std::floor(natural));
        return widths;
    }
    const double least = tabStrip::minimumTabWidth * double(n);
    if (least > availableWidth) {
        // Even minimum widths do not fit, so all tabs get the same whole width whatever their
        // titles. It never drops below 1, at which point the row may exceed the available width.
        widths.assign(n, std::max(std::floor(availableWidth / double(n)), 1.0));
        return widths;
    }
    const double room = availableWidth - least;
    const double above = sum - least;
    // Multiplied before dividing, so that a share that comes out whole is
    // not floored one short.
    for (double natural : naturals) {
        const double extra = natural - tabStrip::minimumTabWidth;
        // Each tab keeps its part of the room in proportion to its excess over the minimum: with
        // room 60 and above 90, an excess of 30 becomes 20. Under 1 the division by a tiny number
        // is avoided.
        const double share = above < 1 ? room * extra : room * extra / above;
        widths.push_back(std::floor(tabStrip::minimumTabWidth + share));
    }
    return widths;
}

std::string fitTitleToWidth(
    std::string_view text, double maxWidth, const TitleMeasure& measure, const GraphemeSplitter& split)
{
    static constexpr std::string_view ellipsis = "\u2026";
    if (measure(text) <= maxWidth) return std::string(text);
    const std::vector<std::string> characters = split(text);
    // Prefixes from the longest down: one whole character dropped per step.
    std::string joined;
    // Byte lengths of the prefixes, each ending after a whole character, so the cut below cannot
    // split a UTF-8 sequence.
    std::vector<std::size_t> ends;
    ends.reserve(characters.size());
    for (const std::string& character : characters) ends.push_back((joined += character).size());
    // Compares before decrementing: three characters try prefixes of two, then one, and an empty
    // list ends the loop at once.
    for (std::size_t kept = characters.size(); kept-- > 1;) {
        const std::string candidate = joined.substr(0, ends[kept - 1]) + std::string(ellipsis);
        if (measure(candidate) <= maxWidth) return candidate;
    }
    // Returned even when the ellipsis itself is wider than maxWidth.
    return std::string(ellipsis);
}

std::string fitTitleToWidth(std::string_view text, double maxWidth, const TitleMeasure& measure)
{
    return fitTitleToWidth(text, maxWidth, measure, [](std::string_view t) { return splitGraphemes(t); });
}

std::vector<TabPathElement> topRoundedTabPath(double w, double h)
{
    using K = TabPathElement::Kind;
    constexpr double r = tabStrip::cornerRadius;
    constexpr double handle = r * 0.5522847498; // a cubic quarter circle
    // Distance of a control point from the corner, which puts it one handle away from the arc's
    // end.
    constexpr double inner = r - handle;
    // Runs clockwise from the bottom left, and the close draws the bottom edge. The width should
    // be at least twice the radius and the height at least the radius, or the edges run backwards.
    return {
        {K::move, {0, h}, {}, {}},
        {K::line, {0, r}, {}, {}},
        {K::cubic, {r, 0}, {0, inner}, {inner, 0}},
        {K::line, {w - r, 0}, {}, {}},
        {K::cubic, {w, r}, {w - r + handle, 0}, {w, inner}},
        {K::line, {w, h}, {}, {}},
        {K::close, {}, {}, {}},
    };
}

} // namespace ferno
