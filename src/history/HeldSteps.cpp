#include "history/HeldSteps.h"

#include <memory>
#include <unordered_map>

namespace ferno {

namespace {

using Holders = std::unordered_map<const HistoryManager*, std::shared_ptr<Signal<>>>;

Holders& holders()
{
    static Holders map;
    return map;
}

} // namespace

ScopedConnection holdStepsFor(const HistoryManager& history, std::function<void()> settle)
{
    auto& slot = holders()[&history];
    if (!slot) slot = std::make_shared<Signal<>>();
    const auto id = slot->connect(std::move(settle));
    return ScopedConnection([weak = std::weak_ptr<Signal<>>(slot), id] {
        if (auto signal = weak.lock()) signal->disconnect(id);
    });
}

void settleHeldSteps(const HistoryManager& history)
{
    const auto it = holders().find(&history);
    if (it == holders().end()) return;
    // Kept alive while the holders record.
    const std::shared_ptr<Signal<>> signal = it->second;
    signal->emit();
}

void forgetHeldSteps(const HistoryManager& history)
{
    holders().erase(&history);
}

} // namespace ferno
