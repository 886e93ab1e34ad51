#include "ui/canvas/DocumentCanvasHost.h"

#include "canvas/CanvasViewModel.h"
#include "canvas/input/ToolManagerToolSource.h"
#include "canvas/input/ZoomGestureState.h"
#include "documents/DocumentState.h"
#include "history/BackgroundWorker.h"
#include "history/HistoryManager.h"
#include "shell/PendingOpens.h"
#include "tools/ToolManager.h"
#include "ui/canvas/CanvasInputBridge.h"
#include "ui/canvas/CanvasView.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace ferno {

DocumentCanvasHost::DocumentCanvasHost(Scheduler& scheduler, NotificationCenter& center, AppSettings& settings)
    : scheduler_(scheduler), center_(center), settings_(settings)
{
    worker_ = std::make_unique<ThreadPoolWorker>(1);
    gesture_ = std::make_unique<ZoomGestureState>(scheduler_, center_);
    DocumentEnvironment env;
    env.scheduler = &scheduler_;
    env.settings = &settings_;
    env.notifications = &center_;
    state_ = std::make_unique<DocumentState>(std::move(env));
    state_->loadNewArtwork(Artwork::make(64, 64), std::nullopt);
    model_ = std::make_unique<CanvasViewModel>(settings_, scheduler_, *gesture_);
    ToolManager::Services services;
    services.settings = &settings_;
    services.scheduler = &scheduler_;
    toolManager_ = std::make_unique<ToolManager>(std::move(services));
    toolManager_->historyManager = &state_->historyManager();
    toolManager_->artworkProvider = [this]() -> std::optional<Artwork> { return state_->shownArtwork(); };
    toolManager_->makeToolContext = [this]() -> std::optional<ToolContext> {
        if (!input_) return std::nullopt;
        return input_->input().makeToolContext({}, false, nullptr, false);
    };
    tools_ = std::make_unique<ToolManagerToolSource>(*toolManager_);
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
        env.worker = worker_.get();
        view_ = new CanvasView(*state_, *model_, env, CanvasView::PresenterChoice::automatic, parent);
        input_ = std::make_unique<CanvasInputBridge>(
            *view_, *state_, *model_, *tools_, CanvasInput::Environment {&scheduler_, &center_, &settings_});
        // Whoever deletes the view (this host, or the window it sits in), the
        // bridge goes first: deleting the presenter sends it events it would
        // pass on to a half-destroyed view. The view lives no longer than
        // this host, so the connection needs no undoing.
        view_->aboutToBeDestroyed.connect([this] { input_.reset(); });
        zoomToFit();
    }
    return *view_;
}

void DocumentCanvasHost::open(const std::filesystem::path& path)
{
    if (mayReplace && !mayReplace()) return;
    // A failed load leaves dirty marking suppressed, which suits a fresh
    // state; here the document that was there stays, and its edits must
    // still count.
    const bool wasSuppressed = state_->suppressDirty();
    try {
        state_->load(path);
    } catch (const std::exception& error) {
        state_->setSuppressDirty(wasSuppressed);
        if (onOpenFailed)
            onOpenFailed(path, error.what());
        else if (view_)
            view_->showCanvasWarning(error.what());
        return;
    }
    zoomToFit();
    if (view_) view_->syncRenderer();
}

void DocumentCanvasHost::openNew(Artwork artwork, std::optional<std::string> name)
{
    if (mayReplace && !mayReplace()) return;
    // The old document's steps do not apply to the new artwork.
    state_->historyManager().clear();
    state_->loadNewArtwork(std::move(artwork), std::move(name));
    state_->setIsDirty(true);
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
