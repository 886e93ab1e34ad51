/*
 * Keeps one list of callbacks, each tied to its history by a weak pointer, and asks those of a
 * given history for the artwork they hold.
 */
#include "history/HeldWorkingCopy.h"

#include "history/HistoryManager.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace ferno {

namespace {

// Each history is told by an object of its own that ends with it.
struct Holder {
    std::weak_ptr<Signal<>> history;
    HeldArtwork held;
};

std::vector<Holder>& holders()
{
    static std::vector<Holder> all;
    return all;
}

bool isOf(const Holder& holder, const HistoryManager& history)
{
    const auto& id = history.heldStepHolders();
    // Compares ownership, not addresses: this works for an expired entry too, which then matches
    // no living history.
    return !holder.history.owner_before(id) && !id.owner_before(holder.history);
}

} // namespace

void followWorkingCopy(const HistoryManager& history, HeldArtwork held)
{
    auto& all = holders();
    // Entries of ended histories are dropped here, when another is added.
    std::erase_if(all, [](const Holder& h) { return h.history.expired(); });
    all.push_back({history.heldStepHolders(), std::move(held)});
}

std::optional<Artwork> heldWorkingCopy(const HistoryManager& history)
{
    for (const Holder& holder : holders())
        if (isOf(holder, history))
            if (const Artwork* artwork = holder.held()) return *artwork;
    return std::nullopt;
}

} // namespace ferno
