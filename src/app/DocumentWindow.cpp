#include "app/DocumentWindow.h"

#include "documents/DocumentState.h"
#include "documents/TabManager.h"
#include "editor/CursorState.h"
#include "editor/EditorSession.h"
#include "editor/FocusHolder.h"
#include "ui/canvas/CanvasView.h"
#include "ui/kit/ToastView.h"
#include "ui/window/MainWindow.h"
#include "ui/window/SessionCanvas.h"

namespace ferno {

DocumentWindow::DocumentWindow(WindowId id, std::shared_ptr<EditorSession> session, DocumentStateRegistry& registry)
    : id_(id), session_(std::move(session))
{
    const EditorServices& services = session_->services();
    tabs_ = std::make_unique<TabManager>(registry, services.scheduler);
    focus_ = std::make_unique<FocusHolder>(*services.settings, *services.scheduler, *services.notifications);
    cursor_ = std::make_unique<CursorState>();
    window_ = std::make_unique<MainWindow>();
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    tabs_->setWindow(window_.get());
    tabs_->addTab(session_->documentState());
    session_->setTabManager(tabs_.get());
    focus_->setState(session_);
    session_->onCanvasFocused = [this](const Uuid&) {
        focus_->setState(session_);
        focusChanged();
    };

    canvas_ = std::make_unique<SessionCanvas>(*session_);
    window_->setCanvas(&canvas_->view(window_.get()));
    window_->setDialogs(&session_->dialogs(), services.scheduler);
    window_->setOperationSource(&session_->document(), services.scheduler);
    // The shared toasts, over the window's bottom.
    if (services.toasts) new ToastView(*services.toasts, *services.scheduler, window_.get());
    canvas_->onCursorMove = [this](Point pixel, PixelColor color, const std::vector<std::string>& names) {
        cursor_->report(pixel, color, names);
    };

    DocumentState& state = session_->document();
    connections_.emplace_back(state.changed, state.changed.connect([this](DocumentState::Property p) {
        using P = DocumentState::Property;
        if (p == P::isDirty || p == P::documentName || p == P::fileURL || p == P::hasDocument) updateTitle();
    }));
    updateTitle();
    session_->runSetup();
}

DocumentWindow::~DocumentWindow()
{
    connections_.clear();
    session_->onCanvasFocused = nullptr;
    session_->setTabManager(nullptr);
    // The canvas, with the input bridge that filters its events and calls
    // into the document, goes before the window it sits in.
    if (window_) window_->setDialogs(nullptr, nullptr);
    if (window_) window_->setOperationSource(nullptr, nullptr);
    canvas_.reset();
    window_.reset();
    focus_.reset();
    tabs_.reset();
}

void DocumentWindow::updateTitle()
{
    const DocumentState& state = session_->document();
    window_->setWindowTitle(QString::fromStdString(state.displayName()) + QStringLiteral("[*] — Ferno"));
    window_->setWindowModified(state.isDirty());
}

} // namespace ferno
