#pragma once

// One document shown in one canvas, for a window that has no tabs yet: owns
// the document state, its canvas view model and the canvas view, and opens
// into that state the files the program is asked to open (the command line,
// later launches). Starts with a new 64 x 64 artwork.

#include "base/NotificationCenter.h"

#include <QPointer>

#include <filesystem>
#include <memory>

class QWidget;

namespace ferno {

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
