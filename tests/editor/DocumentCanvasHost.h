#pragma once

// A session's canvas for tests: the canvas host the window wires, and
// pointer events through the canvas input to the session's tools.

#include "EditorTestSupport.h"

#include "canvas/input/CanvasInput.h"
#include "canvas/input/CanvasInputEvents.h"
#include "canvas/input/ToolManagerToolSource.h"
#include "sequence/SessionCanvasHost.h"

namespace ferno::editortest {

// The canvas host the edit-sequence driver uses, shared with the tests.
using DocumentCanvasHost = editsequence::SessionCanvasHost;

// A session's canvas as a person drives it: pointer events through the
// canvas input to the session's current tool and its document, at zoom 1
// (view points are canvas pixels) unless another is given.
struct DocumentCanvas {
    DocumentCanvasHost host;
    ToolManagerToolSource source;
    CanvasInput input;
    DocumentCanvas(EditorTestEnvironment& env, EditorSession& session, double zoom = 1)
        : host(session.document())
        , source(session.toolManager())
        , input(host, atZoom(session.canvasViewModel(), zoom), source,
              CanvasInput::Environment {&env.documents.scheduler, &env.center(), env.documents.settings.get()},
              session.id())
    {
        host.zoom = zoom;
    }
    static CanvasViewModel& atZoom(CanvasViewModel& model, double zoom)
    {
        model.zoomLevel = zoom;
        return model;
    }
};

// A full-pressure press, drag or release at view point (x, y).
inline PointerEvent pointerAt(double x, double y)
{
    PointerEvent e;
    e.location = {x, y};
    e.pressure = 1;
    return e;
}

} // namespace ferno::editortest
