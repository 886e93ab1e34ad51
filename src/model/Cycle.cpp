/*
 * Gives loop modes their display names, carries frame ranges and cycles to and from JSON, and
 * picks a name for a new cycle. Reading a cycle reads its range through the range codec, so a
 * malformed range is refused there.
 */
#include "model/Cycle.h"

#include <algorithm>

namespace ferno {

std::string_view displayName(LoopMode mode)
{
    switch (mode) {
    case LoopMode::forward:
        return "Forward";
    case LoopMode::reverse:
        return "Reverse";
    case LoopMode::pingPong:
        return "Ping-Pong";
    case LoopMode::once:
        return "Once";
    }
    // Reached only by a value outside the enumerators.
    return "Forward";
}

FrameRange JsonCodec<FrameRange>::read(const Json& j, const std::string& path)
{
    if (!j.is_array()) throwJsonType(path, "an array [lower, upper]", j);
    // Elements after the second are ignored.
    if (j.size() < 2) throw JsonError(path, "a frame range needs two integers");
    FrameRange r {readJson<std::int64_t>(j[0], path + "[0]"), readJson<std::int64_t>(j[1], path + "[1]")};
    // Equal bounds pass, so [3, 3] is accepted.
    if (r.lower > r.upper) throw JsonError(path, "frame range lower bound is above its upper bound");
    return r;
}

Cycle JsonCodec<Cycle>::read(const Json& j, const std::string& path)
{
    JsonObjectReader r(j, path);
    Cycle c;
    c.id = r.required<Uuid>("id");
    c.name = r.required<std::string>("name");
    c.frameRange = r.required<FrameRange>("frameRange");
    c.color = r.required<CodableColor>("color");
    c.kind = r.requiredEnum("kind", cycleKindTable);
    c.loopMode = r.requiredEnum("loopMode", loopModeTable);
    c.repeatCount = r.required<std::int64_t>("repeatCount");
    return c;
}

Json JsonCodec<Cycle>::write(const Cycle& c)
{
    return JsonObjectWriter()
        .set("id", c.id)
        .set("name", c.name)
        .set("frameRange", c.frameRange)
        .set("color", c.color)
        .setEnum("kind", c.kind, cycleKindTable)
        .setEnum("loopMode", c.loopMode, loopModeTable)
        .set("repeatCount", c.repeatCount)
        .take();
}

// Numbering starts one above the count of cycles of this kind and climbs past taken names; gaps
// are not refilled. With tags "Label 1" and "Label 3" it tries 3, finds it taken and returns
// "Label 4".
std::string newCycleName(const std::vector<Cycle>& cycles, CycleKind kind)
{
    const std::string stem = kind == CycleKind::tag ? "Label " : "Cycle ";
    std::size_t n = 0;
    for (const Cycle& c : cycles)
        if (c.kind == kind) ++n;
    for (std::size_t k = n + 1;; ++k) {
        std::string name = stem + std::to_string(k);
        // Compares with cycles of both kinds, since a cycle's name need not match its kind.
        const bool taken = std::any_of(cycles.begin(), cycles.end(), [&](const Cycle& c) { return c.name == name; });
        if (!taken) return name;
    }
}

} // namespace ferno
