#pragma once

namespace ferno {

// What a step tells a saved history about itself beyond its payload
// (HistoryRestore::keepingOf decides). A step whose payload replays what it
// did is kept; one without is where undo stops after reopening, unless it
// changes nothing a kept step replays onto (the tool colours, a layer's name,
// visibility, opacity, blend mode or locks): such a step is left out of the
// file, and the steps on both sides of it stay.
enum class StepKeeping {
    byPayload,
    passedOver,
};

} // namespace ferno
