#include "ui/canvas/DocumentCanvasHost.h"

#include "canvas/CanvasViewModel.h"
#include "canvas/SingleToolSource.h"
#include "canvas/ZoomGestureState.h"
#include "documents/DocumentState.h"
#include "shell/PendingOpens.h"
#include "tools/PencilTool.h"
#include "ui/canvas/CanvasInputBridge.h"
#include "ui/canvas/CanvasView.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace ferno {

DocumentCanvasHost::DocumentCanvasHost(Scheduler& scheduler, NotificationCenter& center, AppSettings& settings)
    : scheduler_(scheduler), center_(center), settings_(settings)
{
    gesture_ = std::make_unique<ZoomGestureState>(scheduler_, center_);
    DocumentEnvironment env;
    env.scheduler = &scheduler_;
    env.settings = &settings_;
    env.notifications = &center_;
    state_ = std::make_unique<DocumentState>(std::move(env));
    state_->loadNewArtwork(Artwork::make(64, 64), std::nullopt);
    model_ = std::make_unique<CanvasViewModel>(settings_, scheduler_, *gesture_);
    pencil_ = std::make_unique<PencilTool>();
    tools_ = std::make_unique<SingleToolSource>(pencil_.get());
    opens_ = center_.observe(PendingOpens::openNotification, [this](const Notification& n) {
        if (auto path = n.info<std::string>("path")) open(*path);
    });
}

DocumentCanvasHost::~DocumentCanvasHost()
{
    input_.reset(); // before the view it watches
    delete view_.data(); // before the state and model it shows
}

CanvasView& DocumentCanvasHost::view(QWidget* parent)
{
    if (!view_) {
        CanvasView::Environment env;
        env.scheduler = &scheduler_;
        env.notifications = &center_;
        env.settings = &settings_;
        env.zoomGesture = gesture_.get();
        view_ = new CanvasView(*state_, *model_, env, CanvasView::PresenterChoice::automatic, parent);
        input_ = std::make_unique<CanvasInputBridge>(
            *view_, *state_, *model_, *tools_, CanvasInput::Environment {&scheduler_, &center_, &settings_});
        zoomToFit();
    }
    return *view_;
}

void DocumentCanvasHost::open(const std::filesystem::path& path)
{
    try {
        state_->load(path);
    } catch (const std::exception& error) {
        if (view_) view_->showCanvasWarning(error.what());
        return;
    }
    zoomToFit();
    if (view_) view_->syncRenderer();
}

void DocumentCanvasHost::zoomToFit()
{
    const Artwork& art = state_->shownArtwork();
    if (art.width <= 0 || art.height <= 0) return;
    QWidget* area = view_ ? view_->window() : nullptr;
    const double w = area ? area->width() : 1280;
    const double h = area ? area->height() : 800;
    // The largest whole zoom that leaves a margin, at least 1.
    const double fit = std::floor(0.8 * std::min(w / art.width, h / art.height));
    model_->zoomLevel = std::clamp(fit, 1.0, model_->maximumZoom());
    model_->panOffset = {0, 0};
    model_->flushDisplayState();
    if (view_) view_->syncRendererViewState();
}

} // namespace ferno
