#pragma once

namespace ferno {

// What a step tells a saved history about itself beyond its payload
// (HistoryRestore::keepingOf decides). A step recorded without a payload is
// judged against the document it found: what it changed is kept with the
// file as the records that differ. `passedOver` is what a step says of
// itself when it may change nothing the file holds (the tool colours): found
// to change nothing, it is left out of the file and the steps on both sides
// of it stay; recorded inside another command's edit, it leaves that edit to
// the command's own step.
enum class StepKeeping {
    byPayload,
    passedOver,
};

} // namespace ferno
