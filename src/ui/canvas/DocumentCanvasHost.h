#pragma once

// One document shown in one canvas, for a window that has no tabs yet: owns
// the document state, its canvas view model and the canvas view, and opens
// into that state the files the program is asked to open (the command line,
// later launches). Starts with a new 64 x 64 artwork; the mouse and the pen
// draw on it with the tool manager's current tool.

#include "base/NotificationCenter.h"

#include <QPointer>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace ferno {

struct Artwork;
class AppSettings;
class CanvasInputBridge;
class CanvasView;
class ToolManager;
class ToolManagerToolSource;
class CanvasViewModel;
class DocumentState;
class Scheduler;
class ThreadPoolWorker;
class ZoomGestureState;

class DocumentCanvasHost {
public:
    DocumentCanvasHost(Scheduler& scheduler, NotificationCenter& center, AppSettings& settings);
    ~DocumentCanvasHost();

    // The canvas, made on first use as a child of parent.
    CanvasView& view(QWidget* parent);
    DocumentState& document() { return *state_; }
    CanvasViewModel& viewModel() { return *model_; }
    // The document's tools; the pencil is current at the start.
    ToolManager& toolManager() { return *toolManager_; }
    // Made with the view.
    CanvasInputBridge* input() { return input_.get(); }

    // Opens the file into the document. A file that cannot be opened leaves
    // the document as it was and is reported to onOpenFailed (without one,
    // on the canvas's warning banner).
    void open(const std::filesystem::path& path);
    std::function<void(const std::filesystem::path& file, const std::string& reason)> onOpenFailed;
    // Shows a new, untitled artwork in place of the document, dirty from
    // the start (a pasted artwork).
    void openNew(Artwork artwork, std::optional<std::string> name);

    // Asked before the document is replaced by another (the unsaved-changes
    // check); false keeps it.
    std::function<bool()> mayReplace;

private:
    void zoomToFit();

    Scheduler& scheduler_;
    NotificationCenter& center_;
    AppSettings& settings_;
    std::unique_ptr<ThreadPoolWorker> worker_; // the canvas's work ahead of the user
    std::unique_ptr<ZoomGestureState> gesture_;
    std::unique_ptr<DocumentState> state_;
    std::unique_ptr<CanvasViewModel> model_;
    std::unique_ptr<ToolManager> toolManager_;
    std::unique_ptr<ToolManagerToolSource> tools_;
    QPointer<CanvasView> view_;
    std::unique_ptr<CanvasInputBridge> input_; // made with the view, gone before it
    ScopedConnection opens_;
};

} // namespace ferno
