#pragma once

// A span of frames on the timeline: a label (kind tag) or a loop (kind cycle).

#include "base/Json.h"
#include "base/Uuid.h"
#include "model/CodableColor.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

enum class CycleKind { tag, cycle };

inline constexpr EnumEntry<CycleKind> cycleKindTable[] = {{CycleKind::tag, "tag"}, {CycleKind::cycle, "cycle"}};

// Also the timeline playback's own loop setting.
enum class LoopMode { forward, reverse, pingPong, once };

inline constexpr EnumEntry<LoopMode> loopModeTable[] = {
    {LoopMode::forward, "forward"},
    {LoopMode::reverse, "reverse"},
    {LoopMode::pingPong, "pingPong"},
    {LoopMode::once, "once"},
};

std::string_view displayName(LoopMode mode);

// Inclusive frame span; lower <= upper.
struct FrameRange {
    std::int64_t lower = 0;
    std::int64_t upper = 0;
    friend bool operator==(const FrameRange&, const FrameRange&) = default;
};

struct Cycle {
    Uuid id = Uuid::random();
    std::string name;
    FrameRange frameRange;
    CodableColor color;
    CycleKind kind = CycleKind::tag;
    LoopMode loopMode = LoopMode::forward;
    std::int64_t repeatCount = 0;
};

// The name a new entry of this kind takes: "Label N" or "Cycle N", N one
// more than the entries of its own kind (so the first label after a cycle is
// "Label 1"), moved on past a name already in the list.
std::string newCycleName(const std::vector<Cycle>& cycles, CycleKind kind);

template <> struct JsonCodec<FrameRange> {
    // A list that begins with two integers, the first not above the second;
    // later elements are ignored.
    static FrameRange read(const Json& j, const std::string& path);
    static Json write(const FrameRange& r) { return Json::array({r.lower, r.upper}); }
};

template <> struct JsonCodec<Cycle> {
    static Cycle read(const Json& j, const std::string& path);
    static Json write(const Cycle& c);
};

} // namespace ferno
