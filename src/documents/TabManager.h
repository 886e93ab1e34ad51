#pragma once

// The tabs of one window: their order, the active tab, the document that
// has the keyboard focus and each tab's split partner. Keeps the document
// registry told which window shows which document, and remembers the files
// of closed tabs for "Reopen Closed File". Main thread only.
//
// Ids are taken by value: a caller may pass a field of a tab the operation
// removes. Operations that name a tab or document that is not there do nothing,
// except selectTab, which still makes the id active (and the focus none).

#include "base/Scheduler.h"
#include "base/Signal.h"
#include "base/Uuid.h"
#include "documents/DocumentTab.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace ferno {

class DocumentState;
class DocumentStateRegistry;

class TabManager {
public:
    enum class Property { tabs, activeTabID, focusedDocumentID };

    static constexpr std::size_t recentlyClosedLimit = 10;

    // The effect-panel clean-ups run as tasks on the scheduler, after the
    // operation has returned; without one they run at once.
    explicit TabManager(DocumentStateRegistry& registry, Scheduler* scheduler = nullptr);
    // Leaves the registry without this window as the owner of anything.
    ~TabManager();
    TabManager(const TabManager&) = delete;
    TabManager& operator=(const TabManager&) = delete;

    const std::vector<DocumentTab>& tabs() const { return tabs_; }
    const std::optional<Uuid>& activeTabID() const { return activeTabID_; }
    const std::optional<Uuid>& focusedDocumentID() const { return focusedDocumentID_; }
    // The window that shows these tabs, as the UI identifies it; used when
    // tabs are dragged between windows.
    const void* window() const { return window_; }
    DocumentStateRegistry& registry() const { return registry_; }
    void setWindow(const void* window) { window_ = window; }

    const DocumentTab* activeTab() const;
    const DocumentTab* splitTab() const;
    const DocumentTab* tab(const Uuid& tabID) const;
    // The split partner's, the active tab's or any tab's state whose id is
    // the focused one; the active tab's state when no document has the focus.
    std::shared_ptr<DocumentState> focusedState() const;

    // The active tab's divider position (0.5 without an active tab); writing
    // stores it into the active tab. The caller clamps to 0.1...0.9.
    double activeSplitDividerPosition() const;
    void setActiveSplitDividerPosition(double position);

    // Appends a tab for the state, makes it active and focused (unless
    // `activate` is false: then the shown tabs and the focus stay), and
    // registers the state as shown by this window.
    void addTab(std::shared_ptr<DocumentState> state, bool activate = true);
    // Removes the tab, remembers its file, repairs split partners, the focus
    // and the active tab (the left neighbour, or the new first tab), and
    // unregisters its state. Neither saves nor asks.
    void closeTab(Uuid tabID);
    // The tab leaves with its document still open (moved to another window):
    // as closeTab, but not remembered for "Reopen Closed File".
    void releaseTab(Uuid tabID);
    void selectTab(Uuid tabID);
    // Sets (or with none clears) the active tab's split partner; a tab is
    // never split with itself. The focus stays.
    void splitActiveTab(std::optional<Uuid> tabID);
    // Clears the active tab's split and focuses its document.
    void unsplit();
    void focusDocument(Uuid stateID);
    // Puts the document on screen: focused where the active tab or its split
    // partner shows it, else its own tab selected. False when no tab of this
    // window holds it.
    bool revealDocument(Uuid stateID);
    // Moves the dragged tab to just before the target tab.
    void moveTab(Uuid draggedID, Uuid targetID);

    // Files of closed tabs, oldest first, at most ten, no repeats; for the
    // whole process and not saved.
    static const std::vector<std::filesystem::path>& recentlyClosedFileURLs();
    static void rememberClosedFile(const std::filesystem::path& url);
    // "Reopen Closed File": removes and returns the newest entry.
    static std::optional<std::filesystem::path> takeLastClosedFile();
    static void clearRecentlyClosedFiles();

    Signal<Property> changed;
    // The effect settings panel should close (the focus moved to another
    // document)...
    Signal<> closeEffectPanel;
    // ...or close when it edits the artwork with this id (its tab closed).
    Signal<Uuid> dismissEffectPanelForDocument;

private:
    DocumentTab* mutableTab(const Uuid& tabID);
    void setActiveTabID(std::optional<Uuid> id);
    void setFocusedDocumentID(std::optional<Uuid> id);
    void later(std::function<void()> task);

    DocumentStateRegistry& registry_;
    Scheduler* scheduler_;
    std::vector<DocumentTab> tabs_;
    std::optional<Uuid> activeTabID_;
    const void* window_ = nullptr;
    std::optional<Uuid> focusedDocumentID_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace ferno
