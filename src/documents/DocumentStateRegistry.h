#pragma once

// Every open document state by id, the window (tab manager) that shows each,
// and the states waiting for a window that is still being opened. One for
// the whole program (shared()); tests make their own. Main thread only.

#include "base/Signal.h"
#include "base/Uuid.h"

#include <deque>
#include <map>
#include <vector>
#include <memory>

namespace ferno {

class DocumentState;
class TabManager;

class DocumentStateRegistry {
public:
    enum class Property { states, ownership, pendingAdoption };

    DocumentStateRegistry() = default;
    DocumentStateRegistry(const DocumentStateRegistry&) = delete;
    DocumentStateRegistry& operator=(const DocumentStateRegistry&) = delete;

    static DocumentStateRegistry& shared();

    const std::map<Uuid, std::shared_ptr<DocumentState>>& states() const { return states_; }
    // The window showing each state.
    const std::map<Uuid, TabManager*>& ownership() const { return ownership_; }
    const std::deque<std::shared_ptr<DocumentState>>& pendingAdoption() const { return pendingAdoption_; }

    std::shared_ptr<DocumentState> state(const Uuid& id) const;
    TabManager* owner(const Uuid& id) const;

    // Called by TabManager::addTab.
    void registerState(std::shared_ptr<DocumentState> state, TabManager& owner);
    // Called by TabManager::closeTab; an unknown id changes nothing.
    void unregisterState(const Uuid& id);
    // Moves a document into the receiving window: closes its tab in the
    // window that shows it and adds it there, selected. The same state object
    // throughout; nothing when the id is unknown or has no owner.
    void adoptState(const Uuid& id, TabManager& receiver);
    // A window releases a state for the next new window to take.
    void appendPendingAdoption(std::shared_ptr<DocumentState> state);
    // The oldest waiting state, removed; none when nothing waits.
    std::shared_ptr<DocumentState> takePendingAdoption();
    // A closing window drops its documents (its tabs go with the window).
    void releaseStates(const std::vector<Uuid>& ids);
    // A tab manager going away: the states it shows leave the registry.
    void forgetOwner(const TabManager& owner);

    Signal<Property> changed;

private:
    std::map<Uuid, std::shared_ptr<DocumentState>> states_;
    std::map<Uuid, TabManager*> ownership_;
    std::deque<std::shared_ptr<DocumentState>> pendingAdoption_;
};

} // namespace ferno
