#pragma once

// Steps an owner holds back before recording them (a burst of edits that
// becomes one step once it pauses). The history settles them before it
// records a step, undoes, redoes, jumps or is flushed for saving, so a held
// step is recorded in its place among the others and never lost.
// Main thread only.

#include "base/Signal.h"

#include <functional>

namespace ferno {

class HistoryManager;

// `settle` records the owner's held step (or does nothing without one); it
// runs until the connection ends.
[[nodiscard]] ScopedConnection holdStepsFor(const HistoryManager& history, std::function<void()> settle);
// What the history runs; recording from inside `settle` is allowed.
void settleHeldSteps(const HistoryManager& history);

} // namespace ferno
