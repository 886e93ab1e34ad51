#pragma once

// A canvas view at zoom 8 with its input bridge and the tool manager behind
// it, as the program has them.

#include "CanvasViewTestSupport.h"

#include "canvas/input/ToolManagerToolSource.h"
#include "tools/ToolManager.h"
#include "ui/canvas/CanvasInputBridge.h"

#include <memory>

namespace ferno::canvasviewtest {

inline ToolManager::Services servicesWith(AppSettings& settings)
{
    ToolManager::Services services;
    services.settings = &settings;
    return services;
}

struct ManagedCanvasFixture : CanvasFixture {
    ToolManager manager {servicesWith(*env.settings)};
    ToolManagerToolSource tools {manager};
    CanvasView* view = nullptr;
    std::unique_ptr<CanvasInputBridge> bridge; // gone before the views

    ManagedCanvasFixture(Artwork art, QSize viewSize)
        : CanvasFixture(std::move(art))
    {
        manager.historyManager = &state->historyManager();
        view = &addView(CanvasView::PresenterChoice::painter, viewSize);
        model->zoomLevel = 8;
        view->syncRendererViewState();
        bridge = std::make_unique<CanvasInputBridge>(
            *view, *state, *model, tools, CanvasInput::Environment {&env.scheduler, &env.center, env.settings.get()});
    }
    QWidget* surface() { return view->presenter().widget(); }
};

} // namespace ferno::canvasviewtest
