#include "history/HeldSteps.h"

#include "history/HistoryManager.h"

#include <memory>

namespace ferno {

ScopedConnection holdStepsFor(const HistoryManager& history, std::function<void()> settle)
{
    const std::shared_ptr<Signal<>>& holders = history.heldStepHolders();
    const auto id = holders->connect(std::move(settle));
    // The history may go first: the connection then has nothing to end.
    return ScopedConnection([weak = std::weak_ptr<Signal<>>(holders), id] {
        if (auto signal = weak.lock()) signal->disconnect(id);
    });
}

void settleHeldSteps(const HistoryManager& history)
{
    // Kept alive while the holders record.
    const std::shared_ptr<Signal<>> holders = history.heldStepHolders();
    holders->emit();
}

} // namespace ferno
