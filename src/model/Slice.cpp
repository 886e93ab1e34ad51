/*
 * Compares, hashes and serializes slices. Equality and the hash both pass rectangles through
 * standardized(), so two slices that differ only in how a rectangle is written are equal and land
 * in the same hash bucket. A change to what equality ignores must be repeated in the hash.
 */
#include "model/Slice.h"

namespace ferno {

Rect standardized(const Rect& r)
{
    // Origin x 10 with width -4 becomes origin 6 with width 4.
    return Rect {{r.minX(), r.minY()}, {r.maxX() - r.minX(), r.maxY() - r.minY()}};
}

namespace {

bool sameRect(const Rect& a, const Rect& b)
{
    return standardized(a) == standardized(b);
}

} // namespace

bool operator==(const Slice& a, const Slice& b)
{
    if (a.id != b.id || a.name != b.name || !(a.color == b.color) || !sameRect(a.bounds, b.bounds)) return false;
    // Presence is compared first, so both centres can be dereferenced once one is known to exist.
    if (a.center.has_value() != b.center.has_value()) return false;
    if (a.center && !sameRect(*a.center, *b.center)) return false;
    return a.pivot == b.pivot;
}

Slice JsonCodec<Slice>::read(const Json& j, const std::string& path)
{
    JsonObjectReader r(j, path);
    Slice s;
    // A new Slice starts with a random id; reading replaces it, so the identity survives a round
    // trip.
    s.id = r.required<Uuid>("id");
    s.name = r.required<std::string>("name");
    s.color = r.required<PixelColor>("color");
    s.bounds = r.required<Rect>("bounds");
    s.center = r.optional<Rect>("center");
    s.pivot = r.optional<Point>("pivot");
    return s;
}

Json JsonCodec<Slice>::write(const Slice& s)
{
    JsonObjectWriter w;
    w.set("id", s.id).set("name", s.name).set("color", s.color).set("bounds", s.bounds);
    w.setOptional("center", s.center).setOptional("pivot", s.pivot);
    return w.take();
}

} // namespace ferno

std::size_t std::hash<ferno::Slice>::operator()(const ferno::Slice& s) const noexcept
{
    std::size_t h = std::hash<ferno::Uuid> {}(s.id);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    // -0.0 equals 0 too, so both zeros enter the hash as 0.0.
    auto mixDouble = [&](double d) { mix(std::hash<double> {}(d == 0 ? 0.0 : d)); };
    auto mixRect = [&](const ferno::Rect& r) {
        const ferno::Rect n = ferno::standardized(r);
        mixDouble(n.origin.x);
        mixDouble(n.origin.y);
        mixDouble(n.size.width);
        mixDouble(n.size.height);
    };
    mix(std::hash<std::string> {}(s.name));
    mix(static_cast<std::size_t>(s.color.r) | static_cast<std::size_t>(s.color.g) << 8
        | static_cast<std::size_t>(s.color.b) << 16 | static_cast<std::size_t>(s.color.a) << 24);
    mixRect(s.bounds);
    // Mixing in the presence separates a missing centre from one whose values are all zero.
    mix(s.center.has_value());
    if (s.center) mixRect(*s.center);
    mix(s.pivot.has_value());
    if (s.pivot) {
        mixDouble(s.pivot->x);
        mixDouble(s.pivot->y);
    }
    return h;
}
