/*
 * Keeps two maps keyed by document id, one to the state and one to the tab manager that owns it,
 * plus a first-in, first-out queue of waiting states. A write is announced through changed right
 * after it is made, states before ownership, so an observer of the first signal can still find the
 * previous owner or none. Managers are held as plain pointers, so their entries must be gone
 * before a manager is destroyed.
 */
#include "documents/DocumentStateRegistry.h"

#include "documents/DocumentState.h"
#include "documents/TabManager.h"

namespace ferno {

DocumentStateRegistry& DocumentStateRegistry::shared()
{
    static DocumentStateRegistry registry;
    return registry;
}

std::shared_ptr<DocumentState> DocumentStateRegistry::state(const Uuid& id) const
{
    const auto it = states_.find(id);
    return it == states_.end() ? nullptr : it->second;
}

TabManager* DocumentStateRegistry::owner(const Uuid& id) const
{
    const auto it = ownership_.find(id);
    return it == ownership_.end() ? nullptr : it->second;
}

void DocumentStateRegistry::registerState(std::shared_ptr<DocumentState> state, TabManager& owner)
{
    if (!state) return;
    // The id is read first because the move on the next line empties the pointer.
    const Uuid id = state->id();
    states_[id] = std::move(state);
    changed(Property::states);
    ownership_[id] = &owner;
    changed(Property::ownership);
}

void DocumentStateRegistry::unregisterState(const Uuid& id)
{
    states_.erase(id);
    changed(Property::states);
    ownership_.erase(id);
    changed(Property::ownership);
}

void DocumentStateRegistry::adoptState(const Uuid& id, TabManager& receiver)
{
    // This copy keeps the document alive between the release of its old tab and its arrival in the
    // receiver.
    std::shared_ptr<DocumentState> moving = state(id);
    if (!moving) return;
    TabManager* current = owner(id);
    if (!current) return;
    for (const DocumentTab& t : current->tabs()) {
        if (t.state && t.state->id() == id) {
            current->releaseTab(t.id);
            // The release may have dropped the entry, so it is put back. The loop then stops,
            // since the tab list it walks may have changed.
            states_[id] = moving;
            changed(Property::states);
            break;
        }
    }
    // A window showing a split keeps it: the moved document joins its tabs.
    const DocumentTab* shown = receiver.activeTab();
    receiver.addTab(moving, !(shown && shown->splitTabID));
    ownership_[id] = &receiver;
    changed(Property::ownership);
}

void DocumentStateRegistry::appendPendingAdoption(std::shared_ptr<DocumentState> state)
{
    if (!state) return;
    pendingAdoption_.push_back(std::move(state));
    changed(Property::pendingAdoption);
}

std::shared_ptr<DocumentState> DocumentStateRegistry::takePendingAdoption()
{
    if (pendingAdoption_.empty()) return nullptr;
    // Taken off the queue before the signal, so an observer already finds it gone.
    std::shared_ptr<DocumentState> first = std::move(pendingAdoption_.front());
    pendingAdoption_.pop_front();
    changed(Property::pendingAdoption);
    return first;
}

void DocumentStateRegistry::releaseStates(const std::vector<Uuid>& ids)
{
    for (const Uuid& id : ids) {
        states_.erase(id);
        changed(Property::states);
        ownership_.erase(id);
        changed(Property::ownership);
    }
}

void DocumentStateRegistry::forgetOwner(const TabManager& owner)
{
    // The ids are collected first because releaseStates erases from ownership_, which would
    // invalidate the iterator of a loop still running over it.
    std::vector<Uuid> owned;
    for (const auto& [id, manager] : ownership_)
        if (manager == &owner) owned.push_back(id);
    if (!owned.empty()) releaseStates(owned);
}

} // namespace ferno
