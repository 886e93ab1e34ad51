#pragma once

// One document window: its tabs, one editor session per tab, the document
// with the focus, and the split canvas area that shows the active tab (and
// its split partner) in the window's layout. The focused session is the one
// of the focused pane; the menus, the title and the progress card follow it.

#include "base/Geometry.h"
#include "base/Signal.h"
#include "base/Uuid.h"
#include "commands/HomeSpriteSheetImport.h"
#include "documents/DocumentCloseFlow.h"
#include "editor/EditorSession.h"
#include "shell/FocusTracker.h"

#include <filesystem>
#include <functional>

#include <QPointer>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace ferno {

class CardHost;
class CursorState;
class DocumentState;
class DocumentStateRegistry;
class EditorSession;
class DockedPanelContents;
struct DockingViewContext;
class DocumentTabStrip;
class FocusHolder;
class FocusedDocumentWatch;
class InlineModalManager;
class MainWindow;
class SessionCanvas;
class SplitCanvasArea;
class TabManager;

// Makes the editor session of an open document; the application passes it.
using EditorSessionFactory = std::function<std::shared_ptr<EditorSession>(std::shared_ptr<DocumentState>)>;

class FernoDialog;
class HomeView;
struct Artwork;

class DocumentWindow {
public:
    DocumentWindow(WindowId id, std::shared_ptr<DocumentState> first, EditorSessionFactory makeSession,
        DocumentStateRegistry& registry);
    // A window without a document: it shows the home screen.
    DocumentWindow(WindowId id, EditorServices services, EditorSessionFactory makeSession,
        DocumentStateRegistry& registry);
    ~DocumentWindow();
    DocumentWindow(const DocumentWindow&) = delete;
    DocumentWindow& operator=(const DocumentWindow&) = delete;

    WindowId id() const { return id_; }
    MainWindow& window() const { return *window_; }
    // The session of the focused document (the active tab's when the focus
    // names none of this window's documents). A window on its home screen
    // has none.
    bool hasSession() const { return focused_ != nullptr; }
    EditorSession& session() const;
    const std::shared_ptr<EditorSession>& sessionPtr() const { return focused_; }
    // Every session of the window, in tab order.
    std::vector<std::shared_ptr<EditorSession>> sessions() const;
    EditorSession* sessionFor(const Uuid& stateID) const;
    // The focused session's canvas.
    SessionCanvas& canvas() const;
    SessionCanvas* canvasFor(const Uuid& stateID) const;
    SplitCanvasArea& canvasArea() const { return *area_; }
    TabManager& tabs() const { return *tabs_; }
    FocusHolder& focus() const { return *focus_; }
    // What the window's docked panels show, by title.
    DockedPanelContents& panelContents() const { return *panelContents_; }
    CursorState& cursor() const { return *cursor_; }
    InlineModalManager& inlineModal() const { return *inlineModal_; }

    // Opens the document in a new tab of this window, active and focused
    // (a paste, an import): a pending "Home" tab stays, but the window no
    // longer offers the home screen in it.
    void addDocument(std::shared_ptr<DocumentState> state);
    // An opened file's document: it takes the pending "Home" tab's place.
    void addOpenedDocument(std::shared_ptr<DocumentState> state);
    // The "Home" tab (the home button, File > New Tab): a tab without a
    // document, named "Home", that shows the home screen until it is
    // filled. A second request while one is pending does nothing.
    void addHomeTab();
    const std::optional<Uuid>& pendingTabID() const { return pendingTabID_; }
    bool showingNewCanvas() const { return showingNewCanvas_; }
    // A tab of this window was torn off: its document waits in the
    // registry's pending adoptions for a new window, opened at the screen
    // point when one is given. None: the tab stays.
    std::function<void(std::optional<Point> at)> openWindowForPendingAdoption;
    // The questions of a close with unsaved changes, asked over this window.
    std::function<CloseQuestions()> closeQuestions;
    // Closes one of this window's tabs after the unsaved-changes check;
    // false when it stays (cancelled, a failed save, not a tab of this window).
    // Closing the last tab with a document leaves a "Home" tab; closing a
    // tab without a document asks nothing (the window closes when it was
    // the only tab).
    bool closeTab(const Uuid& tabID);
    // The row of document tabs at the top of the window.
    DocumentTabStrip& tabStrip() const { return *strip_; }

    // The title names the focused document and marks unsaved changes.
    void updateTitle();

    // The home screen, shown while the window has no tab or its active tab
    // holds no document. The application makes it with the handlers the
    // window gives; none: the window shows no home screen.
    std::function<HomeView*(QWidget* parent)> makeHomeView;
    HomeView* homeView() const;
    // Shows or drops the home screen as the active tab asks.
    void updateHomeScreen();
    // Whether the home screen is what the window shows.
    bool showsHome() const;
    // The home screen's handlers: a created artwork fills the pending
    // "Home" tab or opens as a new clean, untitled tab made by
    // `newDocumentState`; a file goes to `openFile`.
    void createArtwork(Artwork artwork, std::optional<std::string> name);
    std::function<std::shared_ptr<DocumentState>()> newDocumentState;
    std::function<void(const std::filesystem::path&)> openFile;

    // The home screen's sprite-sheet import, over this window; without it
    // "Sprite Sheet..." is not offered. The window shows the import dialog
    // while its fields say so, grows to fit it, and opens a confirmed
    // import as a new dirty tab.
    void setSpriteSheetImport(HomeSpriteSheetImportPorts ports);
    HomeSpriteSheetImport* spriteSheetImport() const { return spriteImport_.get(); }
    void importSpriteSheet();
    FernoDialog* spriteSheetDialog() const;

    // A file being opened for this window: its progress covers the window
    // while `host` (the state it opens into) has an operation; nullptr gives
    // the cover back to the focused document.
    void showOpeningProgress(DocumentState* host);

    // The focused document changed (a pane took the focus, a tab was chosen).
    Signal<> focusChanged;
    // A session was made for a document shown here / is about to go.
    Signal<EditorSession&> sessionAdded;
    Signal<EditorSession&> sessionRemoved;
    // The last tab left (moved to another window).
    Signal<> becameEmpty;
    // Called for each card host a pane makes for a session's dialogs, and
    // at once for the hosts already made (builders go in here).
    void setCardHostMade(std::function<void(CardHost&, EditorSession&)> made);

private:
    std::function<void(CardHost&, EditorSession&)> onCardHostMade_;
    struct Entry;
    void build(const EditorServices& services);
    void syncSpriteSheetDialog();
    void finishSpriteSheetImport();
    void syncSessions();
    void refocus();
    // The window's docked groups and its canvases' drop targets follow one
    // document's layout.
    void showDockingLayout(const DockingViewContext* context);

    WindowId id_;
    // What the window's own views use (those of its first session, or the
    // ones it was made with).
    EditorServices services_;
    EditorSessionFactory makeSession_;
    DocumentStateRegistry& registry_;
    std::unique_ptr<TabManager> tabs_;
    std::unique_ptr<FocusHolder> focus_;
    std::unique_ptr<DockedPanelContents> panelContents_;
    std::unique_ptr<CursorState> cursor_;
    std::unique_ptr<InlineModalManager> inlineModal_;
    std::unique_ptr<MainWindow> window_;
    // The window's document, as the effect panel last saw it.
    std::unique_ptr<FocusedDocumentWatch> effectPanelWatch_;
    std::optional<Uuid> shownArtworkID_;
    std::map<Uuid, std::unique_ptr<Entry>> entries_; // by document state id
    std::shared_ptr<EditorSession> focused_;
    // The first session, made before its tab.
    std::shared_ptr<EditorSession> pendingSession_;
    SplitCanvasArea* area_ = nullptr;
    DocumentTabStrip* strip_ = nullptr; // the window's
    std::vector<ScopedConnection> connections_;
    bool syncing_ = false;
    // The "Home" tab waiting to be filled.
    std::optional<Uuid> pendingTabID_;
    bool showingNewCanvas_ = false;
    std::unique_ptr<HomeSpriteSheetImport> spriteImport_;
    // Whose progress cover shows a long grid guess.
    std::shared_ptr<DocumentState> importHost_;
    QPointer<FernoDialog> spriteDialog_;
    ScopedConnection spriteWatch_;
    // Posted work checks it: the window may be gone by then.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace ferno
