#pragma once

// One document shown in one canvas, for a window that has no tabs yet: owns
// the document state, its canvas view model and the canvas view, and opens
// into that state the files the program is asked to open (the command line,
// later launches). Starts with a new 64 x 64 artwork; the mouse and the pen
// draw on it with the pencil.

#include "base/NotificationCenter.h"

#include <QPointer>

#include <filesystem>
#include <memory>

class QWidget;

namespace ferno {

class AppSettings;
class CanvasInputBridge;
class CanvasView;
class PencilTool;
class SingleToolSource;
class CanvasViewModel;
class DocumentState;
class Scheduler;
class ZoomGestureState;

class DocumentCanvasHost {
public:
    DocumentCanvasHost(Scheduler& scheduler, NotificationCenter& center, AppSettings& settings);
    ~DocumentCanvasHost();

    // The canvas, made on first use as a child of parent.
    CanvasView& view(QWidget* parent);
    DocumentState& document() { return *state_; }
    CanvasViewModel& viewModel() { return *model_; }
    // What draws on the canvas until the tool manager arrives: the pencil.
    SingleToolSource& tools() { return *tools_; }
    // Made with the view.
    CanvasInputBridge* input() { return input_.get(); }

    // Opens the file into the document; a failure shows on the canvas.
    void open(const std::filesystem::path& path);

private:
    void zoomToFit();

    Scheduler& scheduler_;
    NotificationCenter& center_;
    AppSettings& settings_;
    std::unique_ptr<ZoomGestureState> gesture_;
    std::unique_ptr<DocumentState> state_;
    std::unique_ptr<CanvasViewModel> model_;
    std::unique_ptr<PencilTool> pencil_;
    std::unique_ptr<SingleToolSource> tools_;
    QPointer<CanvasView> view_;
    std::unique_ptr<CanvasInputBridge> input_; // made with the view, gone before it
    ScopedConnection opens_;
};

} // namespace ferno
