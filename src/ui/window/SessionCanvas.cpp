#include "ui/window/SessionCanvas.h"

#include "canvas/CanvasViewModel.h"
#include "canvas/input/ToolManagerToolSource.h"
#include "documents/DocumentState.h"
#include "editor/EditorSession.h"
#include "history/BackgroundWorker.h"
#include "shell/PaletteLibrary.h"
#include "tools/ToolManager.h"
#include "ui/canvas/CanvasInputBridge.h"
#include "ui/canvas/CanvasView.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>
#include <cmath>
#include <optional>

namespace ferno {

namespace {

// Fits the artwork once the canvas has the size its window gives it. A
// canvas shown in a new tab first shows at the size of a widget nobody has
// laid out yet, and a window being maximised or placed by the window
// manager grows some time after it is shown. So the fit follows every
// resize for as long as the view still shows the last fit (neither zoomed
// nor panned since) and nobody has pressed, scrolled or typed in it.
class FitWhenShown : public QObject {
public:
    FitWhenShown(QWidget* view, CanvasViewModel& model, std::function<void()> fit)
        : QObject(view)
        , view_(view)
        , model_(model)
        , fit_(std::move(fit))
    {
        view->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != view_) return false;
        switch (event->type()) {
        case QEvent::Show:
            fitNow();
            shown_ = true;
            break;
        case QEvent::Resize:
            if (!shown_) break;
            if (!stillFitted()) {
                stop();
                break;
            }
            fitNow();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::TabletPress:
        case QEvent::TouchBegin:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::NativeGesture:
            stop();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void fitNow()
    {
        if (view_->width() <= 0 || view_->height() <= 0) return;
        fit_();
        fittedZoom_ = model_.zoomLevel;
        fittedPan_ = model_.panOffset;
    }

    bool stillFitted() const
    {
        return !fittedZoom_
            || (model_.zoomLevel == *fittedZoom_ && model_.panOffset.width == fittedPan_.width
                && model_.panOffset.height == fittedPan_.height);
    }

    void stop()
    {
        view_->removeEventFilter(this);
        deleteLater();
    }

    QWidget* view_;
    CanvasViewModel& model_;
    std::function<void()> fit_;
    bool shown_ = false;
    std::optional<double> fittedZoom_;
    Size fittedPan_ {0, 0};
};

} // namespace

SessionCanvas::SessionCanvas(EditorSession& session)
    : session_(session)
{
    worker_ = std::make_unique<ThreadPoolWorker>(1);
    tools_ = std::make_unique<ToolManagerToolSource>(session_.toolManager());
    session_.toolContextSource = [this]() -> std::optional<ToolContext> {
        if (!input_) return std::nullopt;
        return input_->input().makeToolContext({}, false, nullptr, false);
    };
}

SessionCanvas::~SessionCanvas()
{
    session_.toolContextSource = nullptr;
    session_.strokeAwaitingCommit = nullptr;
    session_.handOverStroke = nullptr;
    input_.reset(); // before the view it watches
    delete view_.data(); // before the session it shows
}

CanvasView& SessionCanvas::view(QWidget* parent)
{
    if (!view_) {
        const EditorServices& services = session_.services();
        CanvasView::Environment env;
        env.scheduler = services.scheduler;
        env.notifications = services.notifications;
        env.settings = services.settings;
        env.zoomGesture = &session_.zoomGesture();
        env.worker = worker_.get();
        view_ = new CanvasView(
            session_.document(), session_.canvasViewModel(), env, CanvasView::PresenterChoice::automatic, parent);
        input_ = std::make_unique<CanvasInputBridge>(*view_, session_.document(), session_.canvasViewModel(), *tools_,
            CanvasInput::Environment {services.scheduler, services.notifications, services.settings});
        input_->input().setPaletteManager(&session_.palettes().manager());
        // The canvas's Cut, Copy, Delete and Deselect run the Edit menu's commands.
        input_->menus().runCommand = [weak = session_.weak_from_this()](std::string_view name) {
            auto session = weak.lock();
            return session && session->run(name);
        };
        session_.strokeAwaitingCommit = [this] { return input_ && input_->input().holdsUncommittedStroke(); };
        session_.handOverStroke = [this] {
            if (input_) input_->input().handOverStroke();
        };
        input_->onCursorMove = [this](IntPoint pixel, PixelColor color, const std::vector<std::string>& names) {
            if (onCursorMove) onCursorMove(Point {double(pixel.x), double(pixel.y)}, color, names);
        };
        // Whoever deletes the view (this canvas, or the window it sits in),
        // the bridge goes first: deleting the presenter sends it events it
        // would pass on to a half-destroyed view. The view lives no longer
        // than this object, so the connection needs no undoing.
        view_->aboutToBeDestroyed.connect([this] {
            transformWatch_.reset();
            input_.reset();
        });
        ToolManager& tools = session_.toolManager();
        tools.transformTool.doubleClickInterval = QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
        transformWatch_
            = ScopedConnection(tools.transformRevision.changed, tools.transformRevision.changed.connect([this] {
                  if (view_) view_->redrawCanvas();
              }));
        zoomToFit();
        new FitWhenShown(view_, session_.canvasViewModel(), [this] { zoomToFit(); });
    }
    return *view_;
}

void SessionCanvas::documentReplaced()
{
    zoomToFit();
    if (view_) view_->syncRenderer();
}

void SessionCanvas::zoomToFit()
{
    const Artwork& art = session_.document().shownArtwork();
    if (art.width <= 0 || art.height <= 0) return;
    // The canvas's own size once shown; before that the window's.
    QWidget* area = view_ ? (view_->isVisible() ? static_cast<QWidget*>(view_.data()) : view_->window()) : nullptr;
    const double w = area ? area->width() : 1280;
    const double h = area ? area->height() : 800;
    CanvasViewModel& model = session_.canvasViewModel();
    // The largest whole zoom that leaves a margin, at least 1.
    const double fit = std::floor(0.8 * std::min(w / art.width, h / art.height));
    model.zoomLevel = std::clamp(fit, 1.0, model.maximumZoom());
    model.panOffset = {0, 0};
    model.flushDisplayState();
    if (view_) view_->syncRendererViewState();
}

} // namespace ferno
