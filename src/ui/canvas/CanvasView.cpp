#include "ui/canvas/CanvasView.h"

#include "tools/transform/TransformTool.h"

#include "canvas/CanvasViewModel.h"
#include "canvas/input/ZoomGestureState.h"
#include "documents/DocumentNotifications.h"
#include "documents/DocumentState.h"
#include "platform/image/RgbaImage.h"
#include "render/Compositor.h"
#include "render/LayerStack.h"
#include "render/PictureMemory.h"
#include "settings/AppSettings.h"
#include "timeline/TimelinePlayback.h"
#include "ui/canvas/OpenGLCanvasPresenter.h"
#include "ui/canvas/PainterCanvasPresenter.h"

#include <QEvent>
#include <QResizeEvent>

#include <new>
#include <stdexcept>
#include <string>

namespace ferno {

namespace {

bool softwareOpenGLAccepted = false;

std::unique_ptr<CanvasPresenter> makePresenter(CanvasView::PresenterChoice choice)
{
    const bool gl = choice == CanvasView::PresenterChoice::openGL
        || (choice == CanvasView::PresenterChoice::automatic
            && CanvasView::automaticDrawingPath() == CanvasDrawingPath::openGL);
    if (gl) return std::make_unique<OpenGLCanvasPresenter>();
    return std::make_unique<PainterCanvasPresenter>();
}

} // namespace

CanvasDrawingPath CanvasView::automaticDrawingPath()
{
    const auto& context = OpenGLCanvasPresenter::probedContext();
    if (softwareOpenGLAccepted && context) return CanvasDrawingPath::openGL;
    return drawingPathFor(context);
}

void CanvasView::setSoftwareOpenGLAccepted(bool accepted)
{
    softwareOpenGLAccepted = accepted;
}

CanvasView::CanvasView(
    DocumentState& state, CanvasViewModel& model, Environment environment, PresenterChoice choice, QWidget* parent)
    : QWidget(parent), state_(state), model_(model), env_(environment), documentStateID_(state.id())
{
    if (!env_.scheduler) throw std::invalid_argument("CanvasView needs a scheduler");
    if (!env_.notifications) env_.notifications = &NotificationCenter::shared();
    if (!env_.settings) env_.settings = &AppSettings::shared();

    if (env_.worker) {
        prewarm_ = std::make_unique<TracePrewarm>(*env_.scheduler, *env_.worker);
        // Effects bake off the main thread; the picture catches up when a bake lands.
        model_.effectBufferCache().bakeInBackground(
            *env_.scheduler, *env_.worker, [this, alive = std::weak_ptr<bool>(alive_)] {
                if (alive.lock()) showLandedBakes();
            });
    }
    presenterOwner_ = makePresenter(choice);
    presenter_ = presenterOwner_.get();
    // A child that fills the view; Qt deletes it with the view.
    presenter_->widget()->setParent(this);
    presenter_->widget()->setGeometry(rect());
    presenter_->widget()->setFocusPolicy(Qt::NoFocus);
    overlay_ = std::make_unique<CanvasOverlayPainter>(model_);
    presenter_->setOverlayPass([this](QPainter& painter, QSize size) {
        if (refreshOverlayInputs) refreshOverlayInputs();
        CanvasOverlayInputs& inputs = overlay_->inputs();
        inputs.antsPhase = marchingAntsPhase(env_.scheduler->clock().now());
        inputs.workingArtwork = workingArtworkSource ? workingArtworkSource() : nullptr;
        overlay_->paint(painter, size, presenter_->sceneState(), state_.shownArtwork(), suppressExpensiveOverlays_,
            isDarkTheme(*this));
        inputs.workingArtwork = nullptr;
        updateMarchingAntsTimer();
        // The text tool's caret inverts what lies under it.
        return inputs.textTool != nullptr;
    });
    NotificationCenter& center = *env_.notifications;
    connections_.push_back(center.observe(std::string(documentMutatedNotification),
        [this](const Notification& n) { handleDocumentMutated(n); }));
    // The text travels in the user info: notification objects are addresses here.
    connections_.push_back(center.observe(std::string(canvasWarningNotification), [this](const Notification& n) {
        if (auto text = n.info<std::string>(std::string(infoKey::message))) showCanvasWarning(*text);
    }));
    // The playing document's clock says when it starts and stops: the
    // playback frame cache counts afresh from each start and empties at the stop.
    auto playbackOfThisDocument = [this](const Notification& n) {
        const auto id = n.info<Uuid>(std::string(infoKey::documentStateID));
        return !id || *id == documentStateID_;
    };
    // While it plays, the frames that come next are composited ahead on the
    // worker; the stop drops them.
    if (env_.worker) {
        compositor_.enableLookahead(*env_.scheduler, *env_.worker);
        compositor_.onLookaheadPicture = [this] { showLookaheadPicture(); };
    }
    connections_.push_back(center.observe("playbackDidStart", [this, playbackOfThisDocument](const Notification& n) {
        if (!playbackOfThisDocument(n)) return;
        timelinePlaying = true;
        playbackOrder_ = n.info<std::vector<int>>(playbackFramesInfoKey).value_or(std::vector<int> {});
        compositor_.setPlaying(true);
        lookAheadOfPlayhead(state_.shownArtwork());
        // The clock starts once enough frames ahead are made.
        const auto gate = n.info<std::shared_ptr<PlaybackStartGate>>(playbackStartGateInfoKey);
        if (gate && *gate)
            (*gate)->waitFor([this, alive = std::weak_ptr<bool>(alive_)] {
                return !alive.lock() || compositor_.isReadyToPlay();
            });
    }));
    connections_.push_back(center.observe("playbackDidStop", [this, playbackOfThisDocument](const Notification& n) {
        if (!playbackOfThisDocument(n)) return;
        timelinePlaying = false;
        playbackOrder_.clear();
        compositor_.setPlaying(false);
        // A frame waited for from the worker is made here instead.
        if (compositor_.needsComposite()) showLookaheadPicture();
    }));
    // Views of this document (open, undo, panels) bump the slices: show the result.
    // A load bumps several slices at once: one resync serves them all.
    auto resyncSoon = [this] {
        if (resyncPosted_) return;
        resyncPosted_ = true;
        std::weak_ptr<bool> alive = alive_;
        env_.scheduler->post([this, alive] {
            if (!alive.lock()) return;
            resyncPosted_ = false;
            updateCanvas();
        });
    };
    connections_.emplace_back(state_.canvas().changed, state_.canvas().changed.connect(resyncSoon));
    connections_.emplace_back(state_.layers().changed, state_.layers().changed.connect(resyncSoon));
    connections_.emplace_back(state_.frames().changed, state_.frames().changed.connect(resyncSoon));
    connections_.emplace_back(state_.changed, state_.changed.connect([resyncSoon](DocumentState::Property p) {
        if (p == DocumentState::Property::document) resyncSoon();
    }));
    connections_.emplace_back(model_.changed, model_.changed.connect([this](CanvasViewModel::Property p) {
        using P = CanvasViewModel::Property;
        switch (p) {
        case P::tileOpacity:
        case P::tileRepeatLimit:
        case P::checkerboardLightColor:
        case P::checkerboardDarkColor:
        case P::outsideBackgroundColor:
            syncRendererViewState();
            redrawCanvas();
            break;
        default:
            // The update compares the options that decide its work (mirror,
            // tile mode, grid, onion skins) and does nothing for the rest.
            updateCanvas();
            if (CanvasOverlayPainter::concerns(p)) redrawCanvas();
            break;
        }
    }));
    model_.onViewportChanged = [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) handleViewportChanged();
    };
    CompositePublisher::Source source;
    source.pixels = [this] { return compositor_.pixels(); };
    source.width = [this] { return compositor_.width(); };
    source.height = [this] { return compositor_.height(); };
    // Reference layers and onion skins are the canvas's own: the previews
    // make their picture without them.
    source.drawsReferenceLayers = [this] {
        for (const auto& e : compositor_.layerStack().entries)
            if (e.isReference || e.isOnionSkin) return true;
        return false;
    };
    source.compositeWithoutReferenceLayers = [this] {
        if (!compositeWithFloatingPiece()) model_.updateCompositeImage(state_.shownArtwork());
    };
    model_.compositeFromCanvas
        = [this, alive = std::weak_ptr<bool>(alive_)] { return alive.lock() && compositeWithFloatingPiece(); };
    publisher_ = std::make_unique<CompositePublisher>(model_, *env_.scheduler, std::move(source));
    model_.onPreviewReadbackDemandChanged = [this, alive = std::weak_ptr<bool>(alive_)](bool demanded) {
        if (alive.lock()) publisher_->setDemanded(demanded);
    };
    updateCanvas(); // the first update is always a full sync
    // A preview that asked before this canvas was made.
    if (model_.previewReadbackRequested) publisher_->setDemanded(true);
}

CanvasView::~CanvasView()
{
    aboutToBeDestroyed();
    *alive_ = false;
    alive_.reset();
    model_.onViewportChanged = nullptr;
    model_.onPreviewReadbackDemandChanged = nullptr;
    model_.compositeFromCanvas = nullptr;
    publisher_.reset();
    if (viewportIdleTimer_) env_.scheduler->cancel(viewportIdleTimer_);
    if (canvasWarningTimer_) env_.scheduler->cancel(canvasWarningTimer_);
    if (landedBakesRetry_) env_.scheduler->cancel(landedBakesRetry_);
    if (marchingAntsTimer_) env_.scheduler->cancel(marchingAntsTimer_);
    if (env_.worker) model_.effectBufferCache().stopBakingInBackground();
    prewarm_.reset();
    connections_.clear();
    presenter_->setOverlayPass(nullptr);
    // The presenter's widget is a child: Qt deletes it with this widget.
    (void)presenterOwner_.release();
}

// ---- Document sync ---------------------------------------------------------

void CanvasView::markDocumentEdited()
{
    const Artwork& art = state_.shownArtwork();
    if (static_cast<long long>(art.width) * art.height >= largeCanvasPixels) {
        state_.markDirty();
        return;
    }
    suppressMutationSync_ = true;
    postDocumentMutated(*env_.notifications, aspect::drawing, documentStateID_);
}

void CanvasView::handleDocumentMutated(const Notification& notification)
{
    if (!concernsDocument(notification, documentStateID_)) return;
    if (isMousePressed) return; // the stroke ends with its own post
    if (suppressMutationSync_) {
        suppressMutationSync_ = false;
        return;
    }
    const std::string aspectName = mutatedAspect(notification);
    if (aspectName == aspect::effects || aspectName == aspect::transform) invalidateImageCaches();
    if (!isCanvasActive_ && aspectName != aspect::settings) {
        needsResyncOnActivate_ = true;
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    env_.scheduler->post([this, alive] {
        if (alive.lock()) resyncAfterMutation();
    });
}

void CanvasView::resyncAfterMutation()
{
    ++resyncs_;
    // A new stack always composites whole.
    syncRenderer();
}

void CanvasView::syncRenderer()
{
    const Artwork& art = state_.shownArtwork();
    syncRendererWith(art);
    // What the state held may not stay (a replay lends it a copy of the
    // document for a step): the next update compares with what is shown.
    tracker_.noteLayersShown(layerSignature(art, art.activeFrameIndex));
}

bool CanvasView::showsLayer(const Uuid& layerID) const
{
    for (const auto& e : compositor_.layerStack().entries)
        if (e.id == layerID) return true;
    return false;
}

void CanvasView::syncRendererWith(const Artwork& art)
{
    effectPreview_.reset();
    ++fullSyncs_;
    PixelRect rect;
    const bool shown = withinMemory([&] {
        // A newer build of the same stack recomposites only the changed tiles.
        LayerStack stack
            = buildCanvasLayerStack(art, art.activeFrameIndex, model_.effectBufferCache(), compositor_.layerStack());
        layOnionSkinsInto(stack, art);
        compositor_.syncLayerStack(std::move(stack));
        rect = showStackComposite();
    });
    // After a stroke the picture may be complete already: it goes anyway.
    if (shown && publisher_) publisher_->compositeFinished(isMousePressed, !rect.isEmpty());
    model_.documentCanvasSize = {double(art.width), double(art.height)};
    syncRendererViewState();
    redrawCanvas();
    scheduleTracePrewarm();
    lookAheadOfPlayhead(art);
}

void CanvasView::layOnionSkinsInto(LayerStack& stack, const Artwork& art)
{
    if (!model_.onionSkinning()) {
        onion_.clear(); // their memory goes back while they are off
        return;
    }
    const std::vector<OnionSkinPiece>& pieces = onion_.pieces(art, onionSettingsFrom(model_), model_.onionPosition());
    if (onion_.memoryFailures() != onionFailuresTold_) {
        // Told once for each failure, after the sync that found it.
        onionFailuresTold_ = onion_.memoryFailures();
        env_.scheduler->after(0, [this, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.lock()) showCanvasWarning(std::string(onionSkinsTooLargeMessage));
        });
    }
    layOnionSkins(stack, art, pieces, onion_.piecesGeneration());
}

void CanvasView::lookAheadOfPlayhead(const Artwork& art)
{
    if (!timelinePlaying) return;
    std::vector<int> order = playbackOrder_;
    if (order.empty())
        for (int f = 0; f < int(art.frames.size()); ++f) order.push_back(f);
    compositor_.lookAhead(art, model_.effectBufferCache(), order, model_.playbackSpeed());
}

bool CanvasView::withinMemory(const std::function<void()>& work)
{
    if (withinPictureMemory(work)) {
        if (missingPictureWarning_) {
            // The picture is back, and the canvas without the word.
            const bool shown = canvasWarning_ == missingPictureWarning_;
            missingPictureWarning_.reset();
            if (shown) clearCanvasWarning();
        }
        return true;
    }
    // The document stays as it is: it can still be saved, scaled or closed.
    // The word stays while no picture shows, so an empty canvas is never
    // taken for an empty artwork.
    const Artwork& art = state_.shownArtwork();
    missingPictureWarning_ = pictureWithoutMemoryMessage(art.width, art.height);
    showCanvasWarning(*missingPictureWarning_);
    return false;
}

void CanvasView::showLookaheadPicture()
{
    PixelRect rect;
    if (!withinMemory([&] { rect = showStackComposite(); }) || rect.isEmpty()) return;
    if (publisher_) publisher_->compositeFinished(isMousePressed, true);
    redrawCanvas();
}

void CanvasView::previewLayerEffects(const Artwork& art, int layerIndex)
{
    if (layerIndex < 0 || std::size_t(layerIndex) >= art.layers.size()) return;
    const ArtworkLayer& layer = art.layers[std::size_t(layerIndex)];
    const LayerStackEntry* shown = compositor_.layerStack().entry(layer.id);
    effectPreview_.reset();
    // A layer the picture does not show has nothing to preview.
    if (!shown || shown->isMask || layer.isReference) return;
    const std::optional<PixelBuffer> image = art.activeCelImage(layerIndex);
    if (!image) return;
    const Point position = art.activeCelPosition(layerIndex);
    const std::vector<LayerEffect> effects = art.resolvedEffects(layerIndex, art.activeFrameIndex);
    if (effects.empty()) {
        updateLayerPixels(layer.id, *image, position);
        return;
    }
    const EffectRoom room = celEffectRoom(art, layer, effects, *image, position);
    EffectBakeCache::Lookup lookup = model_.effectBufferCache().pictureFor(
        layer.id, art.activeFrameIndex, *image, effects, activeEffectPalette(art), position, shown->buffer, room);
    if (lookup.isPending) {
        // Shown when it lands (a newer drag event drops it).
        effectPreview_ = EffectPreview {art, layerIndex};
        return;
    }
    updateLayerPixels(layer.id, lookup.buffer, Point {position.x - double(room.left), position.y - double(room.top)});
}

void CanvasView::showLandedBakes()
{
    if (landedBakesRetry_) return;
    if (isMousePressed && effectPreview_) {
        const EffectPreview preview = std::move(*effectPreview_);
        previewLayerEffects(preview.artwork, preview.layerIndex);
        return;
    }
    if (isMousePressed) {
        // The stroke owns the picture until it ends; look again shortly.
        landedBakesRetry_ = env_.scheduler->after(landedBakesRetryDelay, [this, alive = std::weak_ptr<bool>(alive_)] {
            if (!alive.lock()) return;
            landedBakesRetry_ = 0;
            showLandedBakes();
        });
        return;
    }
    if (!isCanvasActive_) {
        needsResyncOnActivate_ = true;
        return;
    }
    syncRenderer();
}

void CanvasView::scheduleTracePrewarm()
{
    if (prewarm_) prewarm_->schedule(state_.shownArtwork(), isMousePressed);
}

void CanvasView::updateCanvas()
{
    const Artwork& art = state_.shownArtwork();
    model_.documentCanvasSize = {double(art.width), double(art.height)};
    const auto update = tracker_.update(art, model_);
    if (update.changes.frame) {
        // The onion skins are drawn around the frame shown. Bakes are kept
        // by what they were made from, so they stay good on another frame
        // (a still cel's effect serves the whole loop), while they take no
        // more than the frames a playing loop keeps.
        onion_.clear();
        const std::size_t bakeBytes = PixelBuffer::byteCount(std::max(art.width, 0), std::max(art.height, 0));
        if (model_.effectBufferCache().size() * bakeBytes > PlaybackFrameCache::defaultBudgetBytes)
            invalidateImageCaches();
    }
    using A = CanvasUpdateAction;
    if (update.action == A::nothing) return;
    if (!isCanvasActive_) {
        needsResyncOnActivate_ = true;
        return;
    }
    switch (update.action) {
    case A::viewStateOnly:
        ++viewStateSyncs_;
        syncRendererViewState();
        redrawCanvas();
        break;
    case A::overlayOnly:
        ++overlayRedraws_;
        redrawCanvas();
        break;
    case A::full:
        if (!isMousePressed) syncRenderer(); // a stroke updates its layer itself
        break;
    case A::nothing:
        break;
    }
}

void CanvasView::updateLayerPixels(const Uuid& layerID, const PixelBuffer& buffer, Point offset)
{
    PixelRect rect;
    if (!withinMemory([&] {
            compositor_.updateLayerBuffer(layerID, buffer, offset);
            rect = compositor_.composite();
            if (!rect.isEmpty())
                presenter_->setCanvasPicture(compositor_.pixels(), compositor_.width(), compositor_.height(), rect);
        })
        || rect.isEmpty())
        return;
    ++composites_;
    lastCompositeRect_ = rect;
    if (publisher_) publisher_->compositeFinished(isMousePressed);
    redrawCanvas();
}

void CanvasView::invalidateImageCaches()
{
    model_.invalidateImageCaches();
    onion_.clear();
}

// ---- Activity ----------------------------------------------------------------

void CanvasView::activateCanvas()
{
    isCanvasActive_ = true;
    if (!needsResyncOnActivate_) return;
    needsResyncOnActivate_ = false;
    resyncAfterMutation();
}

void CanvasView::deactivateCanvas()
{
    isCanvasActive_ = false;
}

void CanvasView::resizeEvent(QResizeEvent* event)
{
    presenter_->widget()->setGeometry(QRect(QPoint(0, 0), event->size()));
    model_.canvasViewSize = {double(event->size().width()), double(event->size().height())};
    QWidget::resizeEvent(event);
}

void CanvasView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            activateCanvas();
        else
            deactivateCanvas();
    }
    QWidget::changeEvent(event);
}

// ---- Viewport ----------------------------------------------------------------

void CanvasView::scheduleViewportIdleRender()
{
    suppressExpensiveOverlays_ = true;
    if (viewportIdleTimer_) env_.scheduler->cancel(viewportIdleTimer_);
    std::weak_ptr<bool> alive = alive_;
    viewportIdleTimer_ = env_.scheduler->after(viewportIdleDelay, [this, alive] {
        if (!alive.lock()) return;
        viewportIdleTimer_ = 0;
        suppressExpensiveOverlays_ = false;
        if (needsTrailingViewportRender_) {
            needsTrailingViewportRender_ = false;
            lastViewportRenderTime_ = env_.scheduler->clock().now();
            ++viewportRenders_;
        }
        redrawCanvas();
        model_.flushDisplayState();
    });
}

void CanvasView::handleViewportChanged()
{
    scheduleViewportIdleRender();
    syncRendererViewState();
    const double now = env_.scheduler->clock().now();
    if (now - lastViewportRenderTime_ >= minViewportRenderInterval) {
        needsTrailingViewportRender_ = false;
        lastViewportRenderTime_ = now;
        ++viewportRenders_;
        // One surface shows both canvas and overlays here, so a zoom
        // gesture still redraws it; the gesture only spares the overlays.
        redrawCanvas();
    } else {
        needsTrailingViewportRender_ = true;
    }
}

void CanvasView::syncRendererViewState()
{
    presenter_->setSceneState(sceneStateFrom(model_, *env_.settings, compositor_.width(), compositor_.height()));
}

void CanvasView::redrawCanvas()
{
    syncTransformPiece();
    presenter_->redraw();
}

void CanvasView::syncTransformPiece()
{
    const TransformTool* tool = transformSource ? transformSource() : nullptr;
    const Artwork& art = state_.shownArtwork();
    if (!tool || !tool->isActive() || tool->layerIndex < 0 || std::size_t(tool->layerIndex) >= art.layers.size()) {
        if (!transformPiece_ && !compositor_.hasFloatingPiece()) return;
        transformPiece_.reset();
        compositor_.clearFloatingPiece();
        // A commit or cancel brings the layer's new pixels with the document's
        // own resync, posted before this: shown together, never a frame apart.
        env_.scheduler->post([this, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.lock()) showComposite();
        });
        return;
    }
    const TransformPieceKey key {tool, tool->layerIndex, tool->scaleX, tool->scaleY, tool->rotation,
        tool->translateOffset, tool->tracePosition, tool->originalBox,
        tool->rasterizedOverlay ? tool->rasterizedOverlay->pixels.data() : nullptr, tool->rasterizedOverlayRect,
        tool->source.pixels.data()};
    // The previews take the picture with the piece as the canvas shows it;
    // one held back while the pointer was down goes once it is up.
    if (transformPiece_ == key) {
        if (publisher_) publisher_->compositeFinished(isMousePressed, false);
        return;
    }
    transformPiece_ = key;
    const auto piece = tool->previewPiece();
    if (!piece) {
        compositor_.clearFloatingPiece();
    } else {
        PixelBuffer pixels(piece->image.width, piece->image.height, std::span<const std::uint8_t>(piece->image.pixels));
        compositor_.setFloatingPiece(art.layers[std::size_t(tool->layerIndex)].id, std::move(pixels), piece->left, piece->top);
    }
    showComposite();
    if (publisher_) publisher_->compositeFinished(isMousePressed);
}

bool CanvasView::compositeWithFloatingPiece()
{
    if (!compositor_.hasFloatingPiece() || compositor_.width() < 1 || compositor_.height() < 1) return false;
    return withinMemory([&] {
        auto image = std::make_shared<RgbaImage>();
        image->width = compositor_.width();
        image->height = compositor_.height();
        image->pixels = compositeStack(compositor_.layerStack());
        image->pixels.resize(image->rowBytes() * std::size_t(image->height));
        model_.setCompositeImage(std::move(image));
    });
}

void CanvasView::pointerReleased()
{
    // Whatever the press changed goes to the previews now, on every route:
    // a release may write the document and resync before the press state
    // is cleared (a handle drag's step), and no later resync follows it.
    if (publisher_) publisher_->compositeFinished(false, false);
}

void CanvasView::showComposite()
{
    withinMemory([&] { present(compositor_.composite()); });
}

PixelRect CanvasView::showStackComposite()
{
    PixelRect rect = compositor_.composite();
    // A frame copied back from the playback cache is new as a whole.
    if (compositor_.didRestoreFromPlaybackCache())
        rect = PixelRect {0, 0, compositor_.width() - 1, compositor_.height() - 1};
    present(rect);
    return rect;
}

void CanvasView::present(const PixelRect& rect)
{
    if (rect.isEmpty()) return;
    ++composites_;
    lastCompositeRect_ = rect;
    presenter_->setCanvasPicture(compositor_.pixels(), compositor_.width(), compositor_.height(), rect);
}

void CanvasView::updateMarchingAntsTimer()
{
    const CanvasOverlayInputs& inputs = overlay_->inputs();
    // A transform shows the selection in its own box: the ants keep their state.
    if (inputs.transformActive) return;
    const bool wanted = state_.shownArtwork().selection && !inputs.selectionAsColorOverlay;
    if (wanted && !marchingAntsTimer_) {
        marchingAntsTimer_ = env_.scheduler->every(marchingAntsInterval, [this, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.lock()) redrawCanvas();
        });
    } else if (!wanted && marchingAntsTimer_) {
        env_.scheduler->cancel(marchingAntsTimer_);
        marchingAntsTimer_ = 0;
    }
}

// ---- Warning banner ------------------------------------------------------------

void CanvasView::showCanvasWarning(std::string text)
{
    canvasWarning_ = std::move(text);
    presenter_->setWarning(canvasWarning_);
    redrawCanvas();
    if (canvasWarningTimer_) env_.scheduler->cancel(canvasWarningTimer_);
    std::weak_ptr<bool> alive = alive_;
    // The missing picture's word does not pass; any other gives it back.
    if (canvasWarning_ == missingPictureWarning_) return;
    canvasWarningTimer_ = env_.scheduler->after(canvasWarningDuration, [this, alive] {
        if (!alive.lock()) return;
        canvasWarningTimer_ = 0;
        if (missingPictureWarning_) showCanvasWarning(*missingPictureWarning_);
        else clearCanvasWarning();
    });
}

void CanvasView::clearCanvasWarning()
{
    if (canvasWarningTimer_) env_.scheduler->cancel(canvasWarningTimer_);
    canvasWarningTimer_ = 0;
    canvasWarning_.reset();
    presenter_->setWarning(std::nullopt);
    redrawCanvas();
}

} // namespace ferno
