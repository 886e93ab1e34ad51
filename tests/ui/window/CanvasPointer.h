// Points and presses on the real canvas for the window tests that drive it
// through its own mouse events.
#pragma once

#include "canvas/CanvasViewModel.h"
#include "editor/EditorSession.h"
#include "ui/canvas/CanvasInputBridge.h"
#include "ui/canvas/CanvasView.h"
#include "ui/window/SessionCanvas.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointF>

namespace ferno::test {

// The view point at the centre of canvas pixel (x, y); outside the artwork
// for x or y beyond its size.
inline QPointF canvasPixelCentre(SessionCanvas& canvas, const EditorSession& session, double x, double y)
{
    const Rect r = canvas.input()->canvasRect();
    const double zoom = session.canvasViewModel().zoomLevel;
    return {r.minX() + (x + 0.5) * zoom, r.minY() + (y + 0.5) * zoom};
}

// A mouse event at view point p, sent to the canvas's drawing surface.
inline void sendCanvasMouse(CanvasView& view, QEvent::Type type, QPointF p, Qt::MouseButtons buttons)
{
    QWidget* surface = view.presenter().widget();
    QMouseEvent e(type, p, surface->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
        buttons, Qt::NoModifier);
    QApplication::sendEvent(surface, &e);
}

} // namespace ferno::test
