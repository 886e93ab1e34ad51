/*
 * Shows a document's preview in a floating tool window and keeps at most one such window per
 * document state. The window stacks a header with a button above the preview panel and follows the
 * state's changes in its title. The manager creates and centres windows; the button and the title
 * bar's close both reach its closeWindow through a queued call, so no window is torn down inside
 * its own event handler. A window can also be destroyed by its owner widget, so the manager's map
 * holds guarded pointers that may turn null.
 */
#include "ui/window/FloatingCanvasWindow.h"

#include "base/NotificationCenter.h"
#include "docking/FloatingCanvasRules.h"
#include "docking/TabDragRules.h"
#include "documents/DocumentState.h"
#include "editor/SplitPanes.h"
#include "shell/ShellDocument.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PanelIconResource.h"
#include "ui/panels/preview/PreviewPanel.h"
#include "ui/kit/RectConversions.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace ferno {

namespace {

// "Re-attach" with its symbol on a faint accent lozenge.
class ReattachButton : public QWidget {
public:
    ReattachButton(std::function<void()> action, QWidget* parent)
        : QWidget(parent)
        , action_(std::move(action))
    {
        setObjectName(QStringLiteral("reattachButton"));
        setToolTip(QStringLiteral("Close the floating preview"));
        setAccessibleName(QStringLiteral("Re-attach"));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const int text = QFontMetrics(kitSystemFont(11)).horizontalAdvance(QStringLiteral("Re-attach")) + 1;
        // Left margin, icon, gap, text and right margin: a text of 52 gives 8 + 11 + 4 + 52 + 8 =
        // 83 by 20. paintEvent repeats these offsets, its text starting at 23, so both must change
        // together.
        return {8 + 11 + 4 + text + 8, 3 + 14 + 3};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kitColor(this, kitTheme().accent, underMouse() ? 0.25 : 0.15));
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
        const QColor ink = kitColor(this, kitTheme().primaryText);
        paintTintedIconResource(painter, panelIconResourcePath("rectangle.compress.vertical"),
            QRectF(8, (height() - 11) / 2.0, 11, 11), ink);
        painter.setFont(kitSystemFont(11));
        painter.setPen(ink);
        painter.drawText(QRectF(8 + 11 + 4, 0, width() - 23, height()), Qt::AlignVCenter | Qt::AlignLeft,
            QStringLiteral("Re-attach"));
    }
    // The lozenge's strength is read from underMouse() while painting, so crossing the edge needs
    // a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()) || !action_) return;
        // The action closes this window: after the event.
        auto action = action_;
        // The queued call owns its copy of the action and is dropped if the button is destroyed
        // before it runs.
        QMetaObject::invokeMethod(
            this, [action] { action(); }, Qt::QueuedConnection);
    }

private:
    std::function<void()> action_;
};

class PreviewHeader : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), kitColor(this, kitTheme().windowBackground));
    }
};

} // namespace

// ---------------------------------------------------------------- window

FloatingCanvasWindow::FloatingCanvasWindow(std::shared_ptr<DocumentState> state, CanvasViewModel* canvasViewModel,
    std::function<void()> onClose, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , state_(std::move(state))
{
    setObjectName(QStringLiteral("floatingCanvasWindow"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing only hides the window; deleting it is left to the manager or to the owner widget.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMinimumSize(int(floatingCanvasMinimumSize.width), int(floatingCanvasMinimumSize.height));
    resize(int(floatingCanvasSize.width), int(floatingCanvasSize.height));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new PreviewHeader(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(8, 4, 8, 4);
    row->addStretch(1);
    reattach_ = new ReattachButton(std::move(onClose), header);
    row->addWidget(reattach_);
    column->addWidget(header);
    // The member is passed because the constructor's state parameter has already been moved from.
    preview_ = new PreviewPanel(state_, canvasViewModel, this);
    column->addWidget(preview_, 1);

    retitle();
    if (state_) {
        titleWatch_ = ScopedConnection(state_->changed, state_->changed.connect([this](DocumentState::Property p) {
            using P = DocumentState::Property;
            if (p == P::isDirty || p == P::documentName || p == P::fileURL || p == P::hasDocument) retitle();
        }));
    }
}

FloatingCanvasWindow::~FloatingCanvasWindow()
{
    // Disconnects before the members go, since the connected function captures this window.
    titleWatch_.reset();
}

void FloatingCanvasWindow::retitle()
{
    if (!state_) return;
    setWindowTitle(QString::fromStdString(floatingCanvasTitle(state_->displayName(), state_->isDirty())));
}

void FloatingCanvasWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted() && onClosedByUser) {
        // Emptying the member first means a second close event reports nothing, and the running
        // function lives in a local even if the member is reassigned meanwhile.
        auto closed = std::exchange(onClosedByUser, nullptr);
        closed();
    }
}

// ---------------------------------------------------------------- manager

FloatingCanvasManager::FloatingCanvasManager(Ports ports)
    : ports_(std::move(ports))
{
}

FloatingCanvasManager::~FloatingCanvasManager()
{
    // Windows are deleted at once, without a changed() call. Their callbacks capture this manager,
    // so they are cleared first; calls still queued on a window are dropped with it.
    for (auto& [id, window] : windows_) {
        if (!window) continue;
        window->onClosedByUser = nullptr;
        delete window.data();
    }
}

FloatingCanvasWindow* FloatingCanvasManager::window(const Uuid& stateID) const
{
    const auto it = windows_.find(stateID);
    // Null means either no entry or an entry whose window has been destroyed, so hasPreview is
    // false for both.
    return it == windows_.end() ? nullptr : it->second.data();
}

bool FloatingCanvasManager::hasPreview(const Uuid& stateID) const
{
    return window(stateID) != nullptr;
}

void FloatingCanvasManager::openPreview(ShellDocument& document)
{
    std::shared_ptr<DocumentState> state = ports_.stateFor ? ports_.stateFor(document.id()) : nullptr;
    if (!state) return;
    openWindow(std::move(state), document.canvasViewModel());
}

void FloatingCanvasManager::openWindow(std::shared_ptr<DocumentState> state, CanvasViewModel* canvasViewModel)
{
    if (!state) return;
    const Uuid id = state->id();
    // A second request for the same state only brings the open window forward; the view model
    // passed with it is ignored.
    if (FloatingCanvasWindow* open = window(id)) {
        open->show();
        open->raise();
        return;
    }
    // A window that went with its document window leaves its entry behind.
    windows_.erase(id);
    // The owner becomes the Qt parent, so destroying it destroys the preview too. A null owner
    // gives a window without a parent.
    QWidget* owner = ports_.windowFor ? ports_.windowFor(id) : nullptr;
    auto* window = new FloatingCanvasWindow(
        std::move(state), canvasViewModel, [this, id] { closeWindow(id); }, owner);
    // Centred on its document's window, else on the screen.
    Rect around {{200, 200}, floatingCanvasSize};
    if (owner)
        around = toRect(owner->frameGeometry());
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        around = toRect(screen->availableGeometry());
    window->setGeometry(toQRect(floatingCanvasFrame(around)));
    window->onClosedByUser = [this, id, window] {
        // After the close event has run its course; nothing once the window
        // (and with it any manager that held it) is gone.
        QMetaObject::invokeMethod(
            window, [this, id] { closeWindow(id); }, Qt::QueuedConnection);
    };
    // Stored before changed() runs, so a listener that asks hasPreview already gets true.
    windows_[id] = window;
    window->show();
    window->raise();
    changed();
}

void FloatingCanvasManager::closeWindow(const Uuid& stateID)
{
    const auto it = windows_.find(stateID);
    if (it == windows_.end()) return;
    // The pointer is copied because erasing the entry invalidates the iterator. Erasing comes
    // before changed(), so listeners see the preview as gone.
    QPointer<FloatingCanvasWindow> window = it->second;
    windows_.erase(it);
    if (window) {
        window->onClosedByUser = nullptr;
        window->hide();
        // The call may come from a function queued on this window or its button, so deletion waits
        // for the event loop while hide() takes the window off the screen now.
        window->deleteLater();
    }
    changed();
}

void FloatingCanvasManager::closeAllWindows()
{
    // closeWindow erases from the map, which would break a loop running over it, so the ids are
    // collected first. Closing three windows calls changed() three times.
    std::vector<Uuid> ids;
    for (const auto& [id, window] : windows_) ids.push_back(id);
    for (const Uuid& id : ids) closeWindow(id);
}

void FloatingCanvasManager::reattach(const Uuid& stateID)
{
    closeWindow(stateID);
    // Posted after the window is closed, and also when no preview was open for this id.
    if (ports_.notifications)
        ports_.notifications->post(
            std::string(promoteFloatingCanvasNotification), nullptr, {{std::string(splitKey::stateID), stateID}});
}

void FloatingCanvasManager::changed()
{
    if (ports_.changed) ports_.changed();
}

} // namespace ferno
