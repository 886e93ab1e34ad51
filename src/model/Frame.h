#pragma once

// One step of the animation: the cels of the layers that have content in it,
// keyed by layer id, and how long it is shown.

#include "base/Json.h"
#include "base/Uuid.h"
#include "model/Trace.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace ferno {

struct Frame {
    Uuid id = Uuid::random();
    std::map<Uuid, Trace> traces; // by layer id
    std::int64_t duration = 100; // milliseconds
    std::optional<std::string> name;

    const Trace* trace(const Uuid& layerId) const
    {
        const auto it = traces.find(layerId);
        return it == traces.end() ? nullptr : &it->second;
    }
    Trace* trace(const Uuid& layerId)
    {
        const auto it = traces.find(layerId);
        return it == traces.end() ? nullptr : &it->second;
    }
};

// The cel map is a flat list alternating layer id and cel; a repeated layer
// id keeps the later cel.
template <> struct JsonCodec<Frame> {
    static Frame read(const Json& j, const std::string& path);
    static Json write(const Frame& f);
};

} // namespace ferno
