#pragma once

// The one rule that decides, for every step, what a saved history makes of
// it, from the document before and after the step: a step that changed
// nothing is no step; one that changed no cel's picture or geometry and
// neither the order of the layers nor that of the frames is passed over
// (the steps on both sides of it stay); one that changed cels is kept with
// the payload that replays them (the whole pixels of each cel it wrote,
// with its layer, frame, size and place, and the selection when it moved
// it), or stops the saved history where no payload can.

#include "history/HistoryPayload.h"
#include "model/Artwork.h"

#include <optional>

namespace ferno {

struct StepJudgement {
    enum class Change {
        nothing, // the document is as it was
        outsideCels, // names, visibility, labels, durations, slices, effects...
        cels, // replayed by `payload`; none when no payload can replay it
        structure, // layers or frames added, removed or reordered
    };
    Change change = Change::nothing;
    std::optional<HistoryPayload> payload;
};

StepJudgement judgeStep(const Artwork& before, const Artwork& after);

} // namespace ferno
