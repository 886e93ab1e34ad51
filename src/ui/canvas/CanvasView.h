#pragma once

// The canvas of one open document: a widget that shows the document's
// active frame through the core compositor (reference layers included),
// zoomed, panned, mirrored and tiled over the checkerboard, with the canvas
// warning banner on top. The picture is put on screen by a presenter:
// OpenGL when a 3.3 context can be made and a GPU draws it, QPainter
// otherwise.
//
// It follows the document: every "Ferno.documentMutated" post for its
// document (or for none) resyncs the picture on the next turn of the main
// loop, except while a stroke is pressed, for the one post the canvas made
// itself, and while its window is inactive (then once on activation). A
// resync recomposites only what changed: a stroke its tiles, a change of
// the view options nothing at all. Layer effects bake on the worker when
// there is one: until a bake lands the layer keeps the picture it shows,
// and the landing recomposites what changed.
// Zoom and pan changes redraw at most 60 times a second, with one trailing
// redraw 0.12 s after the last change. Main thread only.

#include "base/NotificationCenter.h"
#include "base/Scheduler.h"
#include "base/Signal.h"
#include "base/Uuid.h"
#include "canvas/CanvasCompositor.h"
#include "canvas/CanvasDrawingPath.h"
#include "canvas/CanvasUpdateTracker.h"
#include "canvas/CompositePublisher.h"
#include "canvas/TracePrewarm.h"
#include "canvas/overlays/OnionSkins.h"
#include "model/Artwork.h"
#include "ui/canvas/CanvasOverlayPainter.h"
#include "ui/canvas/CanvasPresenter.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class TransformTool;

class AppSettings;
class CanvasViewModel;
class DocumentState;
class PixelBuffer;
class ZoomGestureState;

class CanvasView final : public QWidget {
    Q_OBJECT
public:
    enum class PresenterChoice { automatic, painter, openGL };

    static constexpr double minViewportRenderInterval = 1.0 / 60.0;
    static constexpr double minDrawCompositeInterval = 1.0 / 60.0;
    static constexpr double minFastPathEffectBakeInterval = 1.0 / 60.0;
    static constexpr double minHitTestInterval = 1.0 / 30.0;
    static constexpr double viewportIdleDelay = 0.12;
    static constexpr double landedBakesRetryDelay = 0.05;
    static constexpr double canvasWarningDuration = 2.2;
    static constexpr std::string_view onionSkinsTooLargeMessage
        = "The onion skins are too large to show: there is not enough free memory for them.";
    // Strokes on canvases this large only mark the document dirty.
    static constexpr long long largeCanvasPixels = 1'000'000;

    struct Environment {
        Scheduler* scheduler = nullptr; // required
        NotificationCenter* notifications = nullptr; // NotificationCenter::shared()
        AppSettings* settings = nullptr; // AppSettings::shared()
        ZoomGestureState* zoomGesture = nullptr; // optional
        // optional: without it no prewarm, no colour scan, and effects bake on the main thread
        BackgroundWorker* worker = nullptr;
    };

    CanvasView(DocumentState& state, CanvasViewModel& model, Environment environment,
        PresenterChoice choice = PresenterChoice::automatic, QWidget* parent = nullptr);
    ~CanvasView() override;

    // The presenter the automatic choice makes: OpenGL where a context can
    // be made and a GPU draws it, the painter otherwise.
    static CanvasDrawingPath automaticDrawingPath();
    // Lets the automatic choice take OpenGL on a software renderer too (the
    // program's own OpenGL paths can then be tried where no GPU is).
    static void setSoftwareOpenGLAccepted(bool accepted);

    // Told first thing in the destructor, while the view and its presenter
    // are whole: what filters their events must go before Qt deletes them.
    Signal<> aboutToBeDestroyed;

    CanvasPresenter& presenter() { return *presenter_; }
    bool usesGpu() const { return presenter_->usesGpu(); }
    const Uuid& documentStateID() const { return documentStateID_; }

    // ---- Document sync ---------------------------------------------------
    // A stroke was committed: tells the other views, or on a large canvas
    // only marks the document dirty.
    void markDocumentEdited();
    void handleDocumentMutated(const Notification& notification);
    // Rebuilds the layer stack from the document and redraws.
    void resyncAfterMutation();
    void syncRenderer();
    // During a stroke: rebuilds the picture from the stroke's working copy.
    void syncRendererWith(const Artwork& artwork);
    // Whether the picture has an entry for the layer (updateLayerPixels reaches it).
    bool showsLayer(const Uuid& layerID) const;
    // The view update: compares what the canvas shows with what it showed
    // at the last update and does the least work that catches up (nothing,
    // an overlay redraw, a view-state push, or a sync that recomposites only
    // the layer pixels that changed).
    void updateCanvas();
    int fullSyncCount() const { return fullSyncs_; }
    int viewStateSyncCount() const { return viewStateSyncs_; }
    int overlayRedrawCount() const { return overlayRedraws_; }
    // Recomposites of the canvas picture and the rectangle of the last one.
    int compositeCount() const { return composites_; }
    const CanvasCompositor& compositor() const { return compositor_; }
    PixelRect lastCompositeRect() const { return lastCompositeRect_; }
    // During a stroke: one layer's new pixels; only its dirty rectangle is
    // recomposited and presented.
    void updateLayerPixels(const Uuid& layerID, const PixelBuffer& buffer, Point offset);
    // During an effect handle drag: the layer's effects changed in the
    // working copy. Only that layer bakes (on the worker when there is one;
    // not at all when effects, palette and picture are as last baked), and
    // only its picture is replaced once the bake is there.
    void previewLayerEffects(const Artwork& artwork, int layerIndex);
    void invalidateImageCaches();
    int resyncCount() const { return resyncs_; }
    // The onion skins the canvas lays into its layer stack.
    OnionSkinRenderer& onionSkins() { return onion_; }

    // ---- Work ahead of the user -------------------------------------------
    // Makes the cel the active layer lacks in the active frame off the main
    // thread (runs after every full sync); a stroke takes it from tracePrewarm().
    void scheduleTracePrewarm();
    TracePrewarm* tracePrewarm() { return prewarm_.get(); }
    bool timelinePlaying = false;
    // While playing: one loop's frame indices in the order they play (from
    // the start notification; empty means every frame in order).
    const std::vector<int>& playbackOrder() const { return playbackOrder_; }
    // The input's working copy while a stroke or drag holds one (else null):
    // the overlay draws the selection from it.
    std::function<const Artwork*()> workingArtworkSource;
    // Brings the overlay's tool state up to date before each overlay paint
    // (the tools change without an input event: a panel chooses an effect).
    std::function<void()> refreshOverlayInputs;
    // The free transform whose piece the picture shows after its layer, or null.
    std::function<const TransformTool*()> transformSource;
    // Brings the transform's piece in the picture up to date (each redraw does).
    void syncTransformPiece();
    // The previews' composite while a floating piece shows: the canvas's own
    // layers, less the reference layers. False, and nothing made, without one.
    bool compositeWithFloatingPiece();
    // The pointer went up: the picture held back from the previews while it
    // was down goes now, the piece of a transform included.
    void pointerReleased();
    // Redraws the canvas and its overlays, the transform's piece where the
    // tool has it now.
    void redrawCanvas();

    // ---- Activity --------------------------------------------------------
    void activateCanvas();
    void deactivateCanvas();
    bool isCanvasActive() const { return isCanvasActive_; }
    bool needsResyncOnActivate() const { return needsResyncOnActivate_; }
    bool isMousePressed = false;

    // ---- Viewport --------------------------------------------------------
    void handleViewportChanged();
    void scheduleViewportIdleRender();
    void syncRendererViewState();
    bool suppressExpensiveOverlays() const { return suppressExpensiveOverlays_; }
    bool needsTrailingViewportRender() const { return needsTrailingViewportRender_; }
    // Redraws of the canvas picture that the viewport throttle let through.
    int viewportRenderCount() const { return viewportRenders_; }

    // ---- Warning banner --------------------------------------------------
    void showCanvasWarning(std::string text);
    const std::optional<std::string>& canvasWarning() const { return canvasWarning_; }

    // ---- Overlays (onion skins, grid, guides, symmetry, brush outline, labels) ----
    CanvasOverlayPainter& overlay() { return *overlay_; }

    // What the canvas shows now (the presenter's picture).
    QImage grabCanvas() { return presenter_->grabImage(); }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Composites what is marked and hands it to the presenter.
    void showComposite();
    // The same after a new layer stack, whose picture may have come whole
    // from the playback cache: the rectangle shown anew (empty: nothing).
    PixelRect showStackComposite();
    // Runs compositing work; when the memory for it is not there, the
    // canvas says so and nothing is thrown into the event loop. False then.
    bool withinMemory(const std::function<void()>& work);
    void clearCanvasWarning();
    void present(const PixelRect& rect);
    // A frame composited ahead landed in the picture (or was given up).
    void showLookaheadPicture();
    // While playing: the frames after the shown one are made ahead.
    void lookAheadOfPlayhead(const Artwork& art);
    void updateMarchingAntsTimer();
    // A layer's effects finished baking in the background: show them.
    void showLandedBakes();
    // Puts the onion skins, when they are on, among the layers of the
    // shown frame's stack (the compositor draws them where they lie).
    void layOnionSkinsInto(LayerStack& stack, const Artwork& art);

    DocumentState& state_;
    CanvasViewModel& model_;
    Environment env_;
    Uuid documentStateID_;
    std::unique_ptr<CanvasPresenter> presenterOwner_;
    CanvasPresenter* presenter_ = nullptr;
    CanvasCompositor compositor_;
    // Publishes the composites to the previews that ask for them.
    std::unique_ptr<CompositePublisher> publisher_;
    std::unique_ptr<CanvasOverlayPainter> overlay_;
    OnionSkinRenderer onion_;
    std::uint64_t onionFailuresTold_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    bool suppressMutationSync_ = false;
    bool isCanvasActive_ = true;
    bool needsResyncOnActivate_ = false;
    bool suppressExpensiveOverlays_ = false;
    bool needsTrailingViewportRender_ = false;
    double lastViewportRenderTime_ = -1e9;
    Scheduler::TaskId viewportIdleTimer_ = 0;
    std::optional<std::string> canvasWarning_;
    Scheduler::TaskId canvasWarningTimer_ = 0;
    // Set while the canvas has no picture for want of memory.
    std::optional<std::string> missingPictureWarning_;
    Scheduler::TaskId landedBakesRetry_ = 0;
    // The effect handle drag's picture still baking.
    struct EffectPreview {
        Artwork artwork;
        int layerIndex = 0;
    };
    std::optional<EffectPreview> effectPreview_;
    // Redraws at 15 Hz while marching ants are shown.
    Scheduler::TaskId marchingAntsTimer_ = 0;
    bool resyncPosted_ = false;
    int resyncs_ = 0;
    CanvasUpdateTracker tracker_;
    std::unique_ptr<TracePrewarm> prewarm_;
    int fullSyncs_ = 0;
    int viewStateSyncs_ = 0;
    int overlayRedraws_ = 0;
    int composites_ = 0;
    PixelRect lastCompositeRect_;
    std::vector<int> playbackOrder_;
    // What the shown transform piece was made from; a new key remakes it.
    struct TransformPieceKey {
        const void* tool = nullptr;
        int layerIndex = -1;
        double scaleX = 1, scaleY = 1, rotation = 0;
        Point translate, trace;
        Rect box;
        const void* overlay = nullptr;
        Rect overlayRect;
        const void* source = nullptr;
        friend bool operator==(const TransformPieceKey&, const TransformPieceKey&) = default;
    };
    std::optional<TransformPieceKey> transformPiece_;
    int viewportRenders_ = 0;
    std::vector<ScopedConnection> connections_;
};

} // namespace ferno
