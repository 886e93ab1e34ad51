#pragma once

// A benchmark argument "wide": 1 runs the compositor's lanes as the machine
// allows (AVX-512 where it has it), 0 holds AVX-512 back so the row shows
// the AVX2 road of processors without it. Printed back as "avx512" (1 when
// those lanes ran).
#include "render/LayerBlend.h"

#include <benchmark/benchmark.h>

namespace ferno::benchsupport {

class BlendLanesRoad {
public:
    explicit BlendLanesRoad(bool wide)
        : scope_(wide)
    {
    }

    static void report(benchmark::State& state)
    {
        state.counters["avx512"] = layerblend::runLaneSet() == layerblend::LaneSet::avx512 ? 1 : 0;
    }

private:
    layerblend::WideBlendLanesScope scope_;
};

} // namespace ferno::benchsupport
