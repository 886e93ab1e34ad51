#pragma once

// The canvas of one editor session: the canvas view that shows its
// document, the input bridge that draws on it with the session's tools, and
// the work the canvas does ahead of the user. The session's tools get their
// context from this canvas while it exists.

#include "base/Geometry.h"
#include "base/Signal.h"
#include "model/PixelColor.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace ferno {

struct IntPoint;
class CanvasInputBridge;
class CanvasView;
class EditorSession;
class ThreadPoolWorker;
class ToolManagerToolSource;

class SessionCanvas {
public:
    explicit SessionCanvas(EditorSession& session);
    ~SessionCanvas();
    SessionCanvas(const SessionCanvas&) = delete;
    SessionCanvas& operator=(const SessionCanvas&) = delete;

    // The canvas, made on first use as a child of parent.
    CanvasView& view(QWidget* parent);
    CanvasView* existingView() const { return view_.data(); }
    // Made with the view, gone before it.
    CanvasInputBridge* input() { return input_.get(); }
    EditorSession& session() const { return session_; }

    // Shows a document that replaced the one before (a file opened into
    // the session): fitted, and drawn from scratch.
    void documentReplaced();
    // The largest whole zoom that shows the artwork in the window.
    void zoomToFit();

    // The hovered pixel, its colour and the layers painted there.
    std::function<void(Point pixel, PixelColor color, const std::vector<std::string>& layerNames)> onCursorMove;

private:
    EditorSession& session_;
    std::unique_ptr<ThreadPoolWorker> worker_;
    std::unique_ptr<ToolManagerToolSource> tools_;
    QPointer<CanvasView> view_;
    std::unique_ptr<CanvasInputBridge> input_;
    ScopedConnection transformWatch_; // redraws the transform box as it changes
};

} // namespace ferno
