/*
 * Answers pixel queries on a selection and converts it to and from JSON. The queries go through
 * the four integer getters, which share one truncation, so membership, emptiness and an unmapped
 * count agree on the same whole-pixel box. The map, when present, is indexed by that box's width.
 */
#include "model/Selection.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ferno {

namespace {

std::int64_t truncated(double v)
{
    // Clamping comes before the cast, since converting a double outside the integer's range is
    // undefined. 2.9 gives 2 and -1.5 gives -1.
    constexpr double limit = 2147483647.0;
    return static_cast<std::int64_t>(std::trunc(std::clamp(v, -limit, limit)));
}

} // namespace

std::int64_t Selection::left() const
{
    return truncated(bounds.origin.x);
}
std::int64_t Selection::top() const
{
    return truncated(bounds.origin.y);
}
std::int64_t Selection::integerWidth() const
{
    return truncated(bounds.size.width);
}
std::int64_t Selection::integerHeight() const
{
    return truncated(bounds.size.height);
}

std::uint8_t Selection::alphaAt(std::int64_t x, std::int64_t y) const
{
    const std::int64_t w = integerWidth();
    const std::int64_t h = integerHeight();
    const std::int64_t lx = x - left();
    const std::int64_t ly = y - top();
    if (lx < 0 || lx >= w || ly < 0 || ly >= h) return 0;
    if (!alphaMap) return 255;
    // Row-major: with w = 4, the pixel at lx = 1, ly = 2 reads byte 2 * 4 + 1 = 9.
    const auto index = static_cast<std::uint64_t>(ly) * static_cast<std::uint64_t>(w) + static_cast<std::uint64_t>(lx);
    return index < alphaMap->size() ? (*alphaMap)[index] : 0;
}

bool Selection::isEmpty() const
{
    if (integerWidth() < 1 || integerHeight() < 1) return true;
    if (!alphaMap) return false;
    // A present map without bytes also counts as empty, because all_of is true for an empty range.
    return std::all_of(alphaMap->begin(), alphaMap->end(), [](std::uint8_t b) { return b == 0; });
}

std::int64_t Selection::pixelCount() const
{
    // Counts selected pixels, not coverage: a byte of 1 weighs as much as 255.
    if (alphaMap) return std::count_if(alphaMap->begin(), alphaMap->end(), [](std::uint8_t b) { return b != 0; });
    const std::int64_t w = integerWidth();
    const std::int64_t h = integerHeight();
    if (w < 1 || h < 1) return 0;
    return w * h; // both below 2^31: no overflow
}

Selection JsonCodec<Selection>::read(const Json& j, const std::string& path)
{
    JsonObjectReader r(j, path);
    Selection s;
    s.bounds = r.required<Rect>("bounds");
    s.type = r.requiredEnum("type", selectionTypeTable);
    s.alphaMap = r.optional<std::vector<std::uint8_t>>("alphaMap");
    return s;
}

Json JsonCodec<Selection>::write(const Selection& s)
{
    JsonObjectWriter w;
    w.set("bounds", s.bounds).setEnum("type", s.type, selectionTypeTable).setOptional("alphaMap", s.alphaMap);
    return w.take();
}

} // namespace ferno
