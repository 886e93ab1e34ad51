/*
 * Reads and writes points, sizes and rectangles as JSON arrays. Point and Size share the pair
 * helpers, Rect nests their codecs, and each level of reading appends its index to the path.
 */
#include "base/Geometry.h"

namespace ferno {

namespace {
std::pair<double, double> readPair(const Json& j, const std::string& path)
{
    // Checked before indexing; a longer array is refused too, not cut to two.
    if (!j.is_array() || j.size() != 2) throwJsonType(path, "an array of two numbers", j);
    return {JsonCodec<double>::read(j[0], path + "[0]"), JsonCodec<double>::read(j[1], path + "[1]")};
}
Json writePair(double a, double b)
{
    return Json::array({JsonCodec<double>::write(a), JsonCodec<double>::write(b)});
}
} // namespace

Point JsonCodec<Point>::read(const Json& j, const std::string& path)
{
    auto [x, y] = readPair(j, path);
    return {x, y};
}
Json JsonCodec<Point>::write(const Point& p) { return writePair(p.x, p.y); }

Size JsonCodec<Size>::read(const Json& j, const std::string& path)
{
    // No sign check here: Rect's minX() and maxX() allow for a negative width.
    auto [w, h] = readPair(j, path);
    return {w, h};
}
Json JsonCodec<Size>::write(const Size& s) { return writePair(s.width, s.height); }

Rect JsonCodec<Rect>::read(const Json& j, const std::string& path)
{
    if (!j.is_array() || j.size() != 2) throwJsonType(path, "[[x, y], [width, height]]", j);
    // Under path "frame", the height is read as "frame[1][1]".
    return {JsonCodec<Point>::read(j[0], path + "[0]"), JsonCodec<Size>::read(j[1], path + "[1]")};
}
Json JsonCodec<Rect>::write(const Rect& r)
{
    return Json::array({JsonCodec<Point>::write(r.origin), JsonCodec<Size>::write(r.size)});
}

} // namespace ferno
