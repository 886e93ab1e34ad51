/*
 * Holds one entry per document window, with its document and tabs, plus the id of the active
 * window; the focused document and tabs are looked up from these on each call, not cached. State
 * is stored before changed is emitted, so a listener reads the new values. A window must be added
 * before it is activated or given a document or tabs, as those calls ignore an unknown id.
 */
#include "shell/FocusTracker.h"

#include "shell/ShellDocument.h"

#include <algorithm>

namespace ferno {

// The result points into entries_, so adding or removing a window can invalidate it.
FocusTracker::Entry* FocusTracker::find(WindowId window)
{
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.window == window; });
    return it == entries_.end() ? nullptr : &*it;
}

const FocusTracker::Entry* FocusTracker::find(WindowId window) const
{
    return const_cast<FocusTracker*>(this)->find(window);
}

void FocusTracker::addWindow(WindowId window)
{
    if (find(window)) return;
    entries_.push_back({window, nullptr});
    order_.push_back(window);
}

void FocusTracker::removeWindow(WindowId window)
{
    std::erase_if(entries_, [&](const Entry& e) { return e.window == window; });
    std::erase(order_, window);
    // No other window takes over: nothing is focused until the next activateWindow.
    if (active_ == window) {
        active_.reset();
        changed();
    }
}

void FocusTracker::activateWindow(WindowId window)
{
    if (!find(window) || active_ == window) return;
    active_ = window;
    changed();
}

void FocusTracker::activateOtherWindow()
{
    if (!active_) return;
    active_.reset();
    changed();
}

void FocusTracker::setFocusedDocument(WindowId window, ShellDocument* document)
{
    Entry* entry = find(window);
    if (!entry || entry->document == document) return;
    entry->document = document;
    // A background window's document is stored without a signal; activating that window emits it
    // later.
    if (active_ == window) changed();
}

ShellDocument* FocusTracker::documentOf(WindowId window) const
{
    const Entry* entry = find(window);
    return entry ? entry->document : nullptr;
}

ShellDocument* FocusTracker::focusedDocument() const
{
    return active_ ? documentOf(*active_) : nullptr;
}

std::optional<Uuid> FocusTracker::focusedDocumentId() const
{
    if (const ShellDocument* doc = focusedDocument()) return doc->id();
    return std::nullopt;
}

void FocusTracker::setTabManager(WindowId window, TabManager* tabs)
{
    Entry* entry = find(window);
    if (!entry || entry->tabs == tabs) return;
    entry->tabs = tabs;
    if (active_ == window) changed();
}

TabManager* FocusTracker::focusedTabManager() const
{
    const Entry* entry = active_ ? find(*active_) : nullptr;
    return entry ? entry->tabs : nullptr;
}

} // namespace ferno
