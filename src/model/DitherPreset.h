#pragma once

// A named selection of dither levels (0 to 16) kept in the dither library.

#include "base/Json.h"
#include "base/Uuid.h"

#include <set>
#include <string>
#include <vector>

namespace ferno {

struct DitherPreset {
    Uuid id = Uuid::random();
    std::string name;
    std::set<int> indices;
    bool isLocked = false;

    friend bool operator==(const DitherPreset&, const DitherPreset&) = default;

    // Made once per run; ids are derived from the names, the same on every run.
    static const std::vector<DitherPreset>& builtInPresets();
};

template <> struct JsonCodec<DitherPreset> {
    static DitherPreset read(const Json& j, const std::string& path);
    static Json write(const DitherPreset& preset);
};

} // namespace ferno
