#pragma once

// The editor of one open document: the document state and everything the
// window edits it with (tools, canvas view model, palettes, dialogs). It
// receives the command posts through one subscription and runs the
// receivers of the command table on its own document, after their gate.
// Receivers and deferred work hold it by a weak handle, so a post that
// arrives after the document closed does nothing. Main thread only.

#include "base/NotificationCenter.h"
#include "base/ObservableValue.h"
#include "base/Signal.h"
#include "base/Uuid.h"
#include "shell/AppCommandRouting.h"

#include <any>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ferno {

struct Artwork;
struct ToolContext;
class AppSettings;
class ArtworkColorScan;
class BackgroundWorker;
class CancellationToken;
class CanvasViewModel;
class CommandRoutes;
class DialogState;
class EditorReactions;
class DocumentState;
class FilePanel;
class HistoryManager;
class PaletteLibrary;
class PanelLayoutEngine;
class Scheduler;
class ShellDocument;
class ShortcutManager;
class SystemPasteboard;
class TabManager;
class TimelapseRecorder;
class ToastCenter;
class ToolManager;
class Trash;
class ZoomGestureState;

// The ports a session works through; tests hand in fakes.
struct EditorServices {
    Scheduler* scheduler = nullptr; // its clock too
    NotificationCenter* notifications = nullptr;
    AppSettings* settings = nullptr;
    const CommandRoutes* routes = nullptr;
    // The key bindings: tools bound to one key cycle among themselves.
    const ShortcutManager* shortcuts = nullptr;
    SystemPasteboard* pasteboard = nullptr;
    FilePanel* filePanel = nullptr;
    ToastCenter* toasts = nullptr;
    // Work off the main thread (bakes, conversions); none: the canvas makes do.
    BackgroundWorker* tasks = nullptr;
    // The Export dialog's size estimates; none: `tasks`.
    BackgroundWorker* estimates = nullptr;
    // Set when the program quits: background work under way stops at its next look.
    std::shared_ptr<const CancellationToken> quitting;
    // The focused document of the active window; the gate of the commands
    // that act on the focused document only.
    std::function<std::optional<Uuid>()> focusedDocumentID;
    // Opens an artwork as a new untitled document of its own.
    std::function<void(Artwork artwork, std::optional<std::string> name)> openArtwork;
    // The folders of a document's brush, dither and gradient libraries and
    // where deleted brush tip images go; without a folder a library lives in
    // memory. The brush library starts with the built-in tips when asked.
    bool builtInBrushes = false;
    std::optional<std::filesystem::path> brushFolder;
    std::optional<std::filesystem::path> ditherFolder;
    std::optional<std::filesystem::path> gradientFolder;
    // The palette library's folder and how it is shown in the file browser;
    // without a folder the library holds the built-ins and lives in memory.
    std::optional<std::filesystem::path> paletteFolder;
    std::function<void(const std::filesystem::path&)> revealPaletteFolder;
    Trash* trash = nullptr;
};

class EditorSession final : public AppCommandTarget, public std::enable_shared_from_this<EditorSession> {
    struct Private { };

public:
    static std::shared_ptr<EditorSession> make(std::shared_ptr<DocumentState> state, EditorServices services);
    EditorSession(Private, std::shared_ptr<DocumentState> state, EditorServices services);
    ~EditorSession() override;
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    const Uuid& id() const;
    DocumentState& document() const { return *state_; }
    const std::shared_ptr<DocumentState>& documentState() const { return state_; }
    HistoryManager& history() const;
    ToolManager& toolManager() const { return *toolManager_; }
    CanvasViewModel& canvasViewModel() const { return *canvasViewModel_; }
    ZoomGestureState& zoomGesture() const { return *zoomGesture_; }
    PaletteLibrary& palettes() const { return *palettes_; }
    DialogState& dialogs() const { return *dialogs_; }
    // What the menus and shortcuts see of this document.
    ShellDocument& shell() const;
    const EditorServices& services() const { return services_; }
    NotificationCenter& notifications() const { return *services_.notifications; }

    // The timelapse recorder; the Animate menu shows its switch.
    TimelapseRecorder& timelapse() const { return *timelapse_; }
    // The docking engine of the window that shows the document (none until
    // the window has one); the panel focus keys step through its panels.
    PanelLayoutEngine* panelEngine = nullptr;
    // Whether the timeline plays (none: it does not); no artwork-colour
    // refresh lands meanwhile.
    std::function<bool()> isTimelinePlaying;
    // Refreshes the artwork-colours palette 0.6 s after the last change of
    // that kind of aspect; large canvases skip the frequent aspects
    // ("drawing", "effects", "transform", "canvas"). Nothing without a
    // background worker.
    void refreshArtworkColors(std::string_view aspect);
    static constexpr double artworkColorsDelay = 0.6;
    // Frames the artwork-colour scans composited so far (those unchanged
    // since the last scan are not composited again).
    int colorScanFramesComposited() const;
    static constexpr long long largeCanvasPixels = 1'000'000;

    // The tabs of the window that shows the document: focus notices name a
    // document, which only that window may focus.
    void setTabManager(TabManager* tabs) { tabs_ = tabs; }
    TabManager* tabManager() const { return tabs_; }
    // Told when a pane of this window took the focus with a document it holds.
    std::function<void(const Uuid& documentStateID)> onCanvasFocused;
    // Reveals a docked panel by title; none: the panel's visibility flag.
    std::function<void(std::string_view title)> revealPanel;
    // The tool context of the canvas that shows the document (none until
    // it is shown).
    std::function<std::optional<ToolContext>()> toolContextSource;

    // Whether a post is for this session when only the focused document
    // acts: the id the post names, else the focused document's.
    bool isFocusedTarget(const Notification& notification) const;
    // Runs the receiver of a command name here, as a post would, but
    // without its gate (the caller chose this session). False when nothing
    // in the session receives the name.
    bool run(std::string_view name, std::map<std::string, std::any> userInfo = {});

    // Opens the file into the document. A file that cannot be opened leaves
    // the document as it was (its edits still count) and gives the reason.
    std::optional<std::string> open(const std::filesystem::path& file);

    // The set-up each time the document is shown: palettes in step, canvas
    // colours, the active layer, the tools' refusal warnings.
    void runSetup();
    // Hooks the undo history to the timelapse recorder: each recorded step
    // is fed once through the hook, each undo and redo through the watcher
    // of the history index. Called each time the document is shown.
    void installHistoryHooks();
    // Whether the canvas holds a finished stroke it has not yet handed to the
    // document; set by the canvas that shows this session.
    std::function<bool()> strokeAwaitingCommit;
    // Hands such a stroke to the document now, as its release would a moment
    // later: a save or a close must not run before it.
    std::function<void()> handOverStroke;
    EditorReactions& reactions() const { return *reactions_; }

    // Something the menus read may have changed.
    void menuStateMayHaveChanged();

    // ---- Command receivers of the session itself ----
    void receiveAppCommand(const Notification& notification);
    void documentDidChange(const Notification& notification);
    void canvasFocused(const Notification& notification);
    void revealTilemapPanel();
    void openPastedArtwork(const Notification& notification);
    // The name a pasted artwork's tab takes: the post's, else "Pasted Artwork".
    static std::string pastedArtworkName(const Notification& notification);

    // ---- AppCommandTarget: the keys the key monitor took ----
    void selectTool(AppCommand tool, bool cycle) override;
    void toggleDitherMode() override;
    void showReplaceColor() override;
    void invertColors() override;
    void perform(AppCommand command) override;

private:
    // The palette library's links to the document and the tools.
    void linkPaletteManager();
    class Shell;
    void receive(const Notification& notification);
    void historyIndexChanged();
    void judgeHistoryMove();
    // A scan of the artwork's colours, after the refresh delay or the one given.
    void scheduleArtworkColors(std::optional<double> after = std::nullopt);
    struct PendingCapture {
        std::int64_t index;
        std::string name;
        std::string icon;
    };
    void capture(const PendingCapture& capture);
    void captureAfterCommit(PendingCapture capture);

    std::shared_ptr<DocumentState> state_;
    EditorServices services_;
    std::unique_ptr<ZoomGestureState> zoomGesture_;
    std::unique_ptr<CanvasViewModel> canvasViewModel_;
    std::unique_ptr<ToolManager> toolManager_;
    std::unique_ptr<PaletteLibrary> palettes_;
    std::unique_ptr<DialogState> dialogs_;
    std::unique_ptr<TimelapseRecorder> timelapse_;
    std::unique_ptr<ArtworkColorScan> colorScan_;
    std::int64_t lastHistoryIndex_ = 0;
    std::int64_t lastSeenActionsRecorded_ = 0;
    bool historyCheckPending_ = false;
    std::vector<PendingCapture> capturesAwaitingCommit_;
    std::unique_ptr<Shell> shell_;
    std::unique_ptr<EditorReactions> reactions_; // made last, gone first
    TabManager* tabs_ = nullptr;
    ScopedConnection subscription_;
    ScopedConnection heldTransform_;
    std::vector<ScopedConnection> connections_;
};

} // namespace ferno
