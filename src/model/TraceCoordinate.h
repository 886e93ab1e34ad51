/*
 * Gives a cel's address an ordering, a JSON form and a hash, so it can be stored and used as a
 * key.
 */
#pragma once

// The address of one cel: its layer's and its frame's positions.

#include "base/Json.h"

#include <functional>

namespace ferno {

struct TraceCoordinate {
    int layerIndex = 0;
    int frameIndex = 0;
    friend bool operator==(const TraceCoordinate&, const TraceCoordinate&) = default;
    // Members compare in declaration order: by layer first, then by frame within a layer.
    friend auto operator<=>(const TraceCoordinate&, const TraceCoordinate&) = default;
};

template <> struct JsonCodec<TraceCoordinate> {
    static TraceCoordinate read(const Json& j, const std::string& path)
    {
        JsonObjectReader r(j, path);
        return {r.required<int>("layerIndex"), r.required<int>("frameIndex")};
    }
    static Json write(const TraceCoordinate& c)
    {
        return JsonObjectWriter().set("layerIndex", c.layerIndex).set("frameIndex", c.frameIndex).take();
    }
};

} // namespace ferno

template <> struct std::hash<ferno::TraceCoordinate> {
    std::size_t operator()(const ferno::TraceCoordinate& c) const noexcept
    {
        // Layer 1, frame 2 gives 0x100000002. The unsigned cast stops a negative frame from
        // sign-extending over the layer's upper 32 bits.
        return std::hash<long long> {}(
            (static_cast<long long>(c.layerIndex) << 32) ^ static_cast<unsigned int>(c.frameIndex));
    }
};
