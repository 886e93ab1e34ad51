#pragma once

// One document shown in one canvas, for a window that has no tabs yet: owns
// the document state, its canvas view model and the canvas view, and opens
// into that state the files the program is asked to open (the command line,
// later launches). Starts with a new 64 x 64 artwork.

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
class CanvasView;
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

    // Opens the file into the document; a failure shows on the canvas.
    void open(const std::filesystem::path& path);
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
    QPointer<CanvasView> view_;
    ScopedConnection opens_;
};

} // namespace ferno
