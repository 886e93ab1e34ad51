/*
 * Keeps one window's tab list, active tab and focused document in step, and tells watchers through
 * `changed` after each stored change. Ids rather than pointers link tabs, split partners and the
 * focus, so each lookup searches the list again and an id whose tab is gone simply finds nothing.
 * Adding and releasing a tab also register and unregister its document with the shared registry.
 * Signals about the effect panel go through later(), which posts them to the scheduler when there
 * is one. The list of closed files belongs to the process, not to a window.
 */
#include "documents/TabManager.h"

#include "documents/DocumentState.h"
#include "documents/DocumentStateRegistry.h"

#include <algorithm>

namespace ferno {

namespace {

// Created on first use and shared by every TabManager, so a file closed in one window can be taken
// back from another.
std::vector<std::filesystem::path>& closedFiles()
{
    static std::vector<std::filesystem::path> files;
    return files;
}

} // namespace

TabManager::TabManager(DocumentStateRegistry& registry, Scheduler* scheduler)
    : registry_(registry)
    , scheduler_(scheduler)
{
}

// The flag goes down first, so a task from later() that runs while the destructor is at work does
// nothing. After that the tasks' weak pointers no longer lock.
TabManager::~TabManager()
{
    *alive_ = false;
    registry_.forgetOwner(*this);
}

// The pointer leads into tabs_, so adding, erasing or moving a tab invalidates it. Look the tab up
// again after such a step.
const DocumentTab* TabManager::tab(const Uuid& tabID) const
{
    const auto it = std::find_if(tabs_.begin(), tabs_.end(), [&](const DocumentTab& t) { return t.id == tabID; });
    return it == tabs_.end() ? nullptr : &*it;
}

// Shares the search of tab(). Casting const away is sound because tabs_ itself is not const and
// this method is not either.
DocumentTab* TabManager::mutableTab(const Uuid& tabID)
{
    return const_cast<DocumentTab*>(tab(tabID));
}

const DocumentTab* TabManager::activeTab() const
{
    return activeTabID_ ? tab(*activeTabID_) : nullptr;
}

const DocumentTab* TabManager::splitTab() const
{
    const DocumentTab* active = activeTab();
    return active && active->splitTabID ? tab(*active->splitTabID) : nullptr;
}

// A focused id that no tab holds gives null; the active tab stands in only when there is no
// focused id at all. The split partner and the active tab are tried first, which matters when
// several tabs hold the same document.
std::shared_ptr<DocumentState> TabManager::focusedState() const
{
    if (!focusedDocumentID_) {
        const DocumentTab* active = activeTab();
        return active ? active->state : nullptr;
    }
    const Uuid& focused = *focusedDocumentID_;
    for (const DocumentTab* candidate : {splitTab(), activeTab()})
        if (candidate && candidate->state && candidate->state->id() == focused) return candidate->state;
    for (const DocumentTab& t : tabs_)
        if (t.state && t.state->id() == focused) return t.state;
    return nullptr;
}

double TabManager::activeSplitDividerPosition() const
{
    const DocumentTab* active = activeTab();
    return active ? active->splitDividerPosition : 0.5;
}

void TabManager::setActiveSplitDividerPosition(double position)
{
    DocumentTab* active = activeTabID_ ? mutableTab(*activeTabID_) : nullptr;
    if (!active) return;
    active->splitDividerPosition = position;
    changed(Property::tabs);
}

// Setting the same id again raises no signal, so callers may set it without comparing first. The
// id is not checked against the tabs.
void TabManager::setActiveTabID(std::optional<Uuid> id)
{
    if (id == activeTabID_) return;
    activeTabID_ = id;
    changed(Property::activeTabID);
}

void TabManager::setFocusedDocumentID(std::optional<Uuid> id)
{
    if (id == focusedDocumentID_) return;
    focusedDocumentID_ = id;
    changed(Property::focusedDocumentID);
}

// Without a scheduler the task runs inside the caller, before the caller's remaining steps. With
// one, it runs only if this manager still lives, since the task captures `this`.
void TabManager::later(std::function<void()> task)
{
    if (!scheduler_) {
        task();
        return;
    }
    scheduler_->post([alive = std::weak_ptr<bool>(alive_), task = std::move(task)] {
        if (const auto flag = alive.lock(); flag && *flag) task();
    });
}

void TabManager::addTab(std::shared_ptr<DocumentState> state, bool activate)
{
    if (!state) return;
    DocumentTab added {.state = state};
    // The id is copied now because the tab is moved into the list on the next line.
    const Uuid tabID = added.id;
    tabs_.push_back(std::move(added));
    changed(Property::tabs);
    if (activate) {
        setActiveTabID(tabID);
        setFocusedDocumentID(state->id());
    }
    // The state is moved away here, so this must stay the last use of it.
    registry_.registerState(std::move(state), *this);
}

void TabManager::closeTab(Uuid tabID)
{
    // The file has to be read before releaseTab, which erases the tab. A document without a file
    // is not remembered.
    if (const DocumentTab* closing = tab(tabID); closing && closing->state && closing->state->fileURL())
        rememberClosedFile(*closing->state->fileURL());
    releaseTab(tabID);
}

void TabManager::releaseTab(Uuid tabID)
{
    // Partners are cleared before the tab goes, so no remaining tab keeps an id that leads
    // nowhere.
    for (DocumentTab& t : tabs_) {
        if (t.splitTabID == tabID) {
            t.splitTabID.reset();
            changed(Property::tabs);
        }
    }
    const DocumentTab* closing = tab(tabID);
    const std::optional<Uuid> closingState
        = closing && closing->state ? std::optional(closing->state->id()) : std::nullopt;
    // This serves the case where the closing tab is the focused split partner: the focus returns
    // to the active tab's document. If the active tab itself is closing, this sets the same id
    // again, and the block at the end chooses the new focus.
    if (focusedDocumentID_ == closingState) {
        const DocumentTab* active = activeTab();
        setFocusedDocumentID(active && active->state ? std::optional(active->state->id()) : std::nullopt);
    }
    const auto it = std::find_if(tabs_.begin(), tabs_.end(), [&](const DocumentTab& t) { return t.id == tabID; });
    if (it == tabs_.end()) return;
    const std::size_t index = static_cast<std::size_t>(it - tabs_.begin());
    // This copy keeps the document alive past the erase, so its ids can still be read for the
    // registry and the panel signal.
    const std::shared_ptr<DocumentState> state = it->state;
    const Uuid artworkID = state ? state->document().artwork.id : Uuid();
    tabs_.erase(it);
    changed(Property::tabs);
    if (state) registry_.unregisterState(state->id());
    later([this, artworkID] { dismissEffectPanelForDocument(artworkID); });

    if (activeTabID_ == tabID) {
        if (tabs_.empty()) {
            setActiveTabID(std::nullopt);
        } else {
            // The index is the closed tab's old place. Closing index 2 activates index 1; closing
            // index 0 gives max(0, 1) - 1 = 0, the tab that moved up to the front.
            setActiveTabID(tabs_[std::max<std::size_t>(index, 1) - 1].id);
        }
        const DocumentTab* active = activeTab();
        setFocusedDocumentID(active && active->state ? std::optional(active->state->id()) : std::nullopt);
    }
}

// The old focus is noted first so that the panel is told to close only if the document really
// changes; selecting the tab that already has the focus leaves it open.
void TabManager::selectTab(Uuid tabID)
{
    const std::optional<Uuid> previous = focusedDocumentID_;
    setActiveTabID(tabID);
    const DocumentTab* selected = tab(tabID);
    setFocusedDocumentID(selected && selected->state ? std::optional(selected->state->id()) : std::nullopt);
    if (focusedDocumentID_ != previous) later([this] { closeEffectPanel(); });
}

// The partner's id is stored without looking it up; splitTab() gives null for an id that has no
// tab.
void TabManager::splitActiveTab(std::optional<Uuid> tabID)
{
    DocumentTab* active = activeTabID_ ? mutableTab(*activeTabID_) : nullptr;
    if (!active) return;
    if (tabID && *tabID == active->id) return;
    active->splitTabID = tabID;
    changed(Property::tabs);
}

void TabManager::unsplit()
{
    DocumentTab* active = activeTabID_ ? mutableTab(*activeTabID_) : nullptr;
    if (!active) return;
    active->splitTabID.reset();
    changed(Property::tabs);
    const std::shared_ptr<DocumentState> state = activeTab()->state;
    setFocusedDocumentID(state ? std::optional(state->id()) : std::nullopt);
}

void TabManager::focusDocument(Uuid stateID)
{
    if (focusedDocumentID_ == stateID) return;
    setFocusedDocumentID(stateID);
    later([this] { closeEffectPanel(); });
}

// Documents already on screen are tried first, so revealing the split partner moves only the focus
// and keeps the split view in place.
bool TabManager::revealDocument(Uuid stateID)
{
    const auto holds = [&](const DocumentTab* t) { return t && t->state && t->state->id() == stateID; };
    if (holds(activeTab()) || holds(splitTab())) {
        focusDocument(stateID);
        return true;
    }
    for (const DocumentTab& t : tabs_)
        if (holds(&t)) {
            selectTab(Uuid(t.id));
            return true;
        }
    return false;
}

// Example with A, B, C: moving A to C erases index 0, C slips from 2 to 1, and inserting at 1
// gives B, A, C. Moving C to A needs no correction and gives C, A, B. Both indices are taken
// before the erase.
void TabManager::moveTab(Uuid draggedID, Uuid targetID)
{
    if (draggedID == targetID) return;
    auto indexOf = [&](const Uuid& id) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < tabs_.size(); ++i)
            if (tabs_[i].id == id) return i;
        return std::nullopt;
    };
    const auto from = indexOf(draggedID);
    const auto to = indexOf(targetID);
    if (!from || !to) return;
    DocumentTab dragged = std::move(tabs_[*from]);
    tabs_.erase(tabs_.begin() + static_cast<std::ptrdiff_t>(*from));
    // One change: a window told between the two steps would see the tab gone
    // and let go of its document's editor.
    const std::size_t insertAt = *from < *to ? *to - 1 : *to;
    tabs_.insert(tabs_.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(dragged));
    changed(Property::tabs);
}

const std::vector<std::filesystem::path>& TabManager::recentlyClosedFileURLs()
{
    return closedFiles();
}

// A file closed again moves to the newest place instead of appearing twice. Paths are compared as
// written, so two spellings of one file count as two entries. An eleventh entry pushes out the
// oldest.
void TabManager::rememberClosedFile(const std::filesystem::path& url)
{
    auto& files = closedFiles();
    std::erase(files, url);
    files.push_back(url);
    if (files.size() > recentlyClosedLimit) files.erase(files.begin());
}

std::optional<std::filesystem::path> TabManager::takeLastClosedFile()
{
    auto& files = closedFiles();
    if (files.empty()) return std::nullopt;
    std::filesystem::path last = std::move(files.back());
    files.pop_back();
    return last;
}

void TabManager::clearRecentlyClosedFiles()
{
    closedFiles().clear();
}

} // namespace ferno
