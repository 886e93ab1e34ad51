/*
 * Stacks one session's canvas with its header, veil, drop target, alert cards, dialog cards and
 * saving cover. The canvas view is borrowed: it is parented into a slot while shown and handed
 * back when another canvas takes its place. The card host and saving overlay belong to the shown
 * session, so they are remade with each new canvas. Every change of canvas, split or size ends in
 * layoutChildren, which sets both the geometry and the front-to-back order.
 */
#include "ui/window/CanvasPane.h"

#include "editor/EditorSession.h"
#include "ui/canvas/CanvasView.h"
#include "ui/docking/CanvasDropOverlay.h"
#include "ui/kit/InlineAlerts.h"
#include "ui/kit/KitStyle.h"
#include "ui/window/CardHost.h"
#include "ui/window/SavingOverlay.h"
#include "ui/window/SessionCanvas.h"
#include "ui/window/SplitPaneHeader.h"

#include <QPainter>

namespace ferno {

// Dims the canvas of the pane without the focus; clicks pass through.
class CanvasPane::Veil : public QWidget {
public:
    explicit Veil(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kitColor(this, kitTheme().primaryText, 0.06)); }
};

CanvasPane::CanvasPane(Environment environment, QWidget* parent)
    : QWidget(parent)
    , env_(environment)
{
    header_ = new SplitPaneHeader(*env_.center, this);
    header_->hide();
    canvasSlot_ = new QWidget(this);
    veil_ = new Veil(this);
    veil_->hide();
    dropOverlay_ = new CanvasDropOverlay(env_.paneKey, this);
    // The view is looked up at call time through a QPointer, so the callback follows a change of
    // canvas and does nothing when none is visible. The window is activated first, since keyboard
    // focus takes effect only in the active window.
    dropOverlay_->refocusCanvas = [this] {
        if (QWidget* view = view_.data(); view && view->isVisible()) {
            view->window()->activateWindow();
            view->setFocus(Qt::OtherFocusReason);
        }
    };
    if (env_.inlineModal) {
        message_ = new InlineAlertCard(*env_.inlineModal, InlineAlertCard::Kind::message, this);
        confirmation_ = new InlineAlertCard(*env_.inlineModal, InlineAlertCard::Kind::confirmation, this);
    }
    if (env_.center && env_.scheduler) pulse_ = new BottomWarningPulse(this, *env_.center, *env_.scheduler);
}

CanvasPane::~CanvasPane()
{
    // The card host watches the session's dialog flags: it goes first. The
    // canvas belongs to its session's canvas, not to the pane.
    delete cardHost_;
    cardHost_ = nullptr;
    delete savingOverlay_;
    savingOverlay_ = nullptr;
    if (QWidget* view = view_.data()) {
        view->hide();
        view->setParent(nullptr);
    }
}

void CanvasPane::showCanvas(SessionCanvas* canvas)
{
    // Showing the same canvas again keeps its card host, and with it any open dialog.
    if (canvas == canvas_) return;
    delete cardHost_;
    cardHost_ = nullptr;
    delete savingOverlay_;
    savingOverlay_ = nullptr;
    if (QWidget* old = view_.data()) {
        // Another pane may have taken it already.
        if (old->parentWidget() == canvasSlot_) {
            old->hide();
            // Parked under the pane's parent, the view is not deleted along with this pane.
            old->setParent(parentWidget());
        }
    }
    view_ = nullptr;
    canvas_ = canvas;
    if (canvas_) {
        CanvasView& view = canvas_->view(canvasSlot_);
        // The view may already exist under another pane's slot, so it is moved here. Changing the
        // parent hides a widget, which is why show follows.
        if (view.parentWidget() != canvasSlot_) view.setParent(canvasSlot_);
        view_ = &view;
        view.show();
        // A window opens with its keys on the canvas (tool letters), not on
        // the first field of a panel.
        if (!window()->focusWidget()) view.setFocus(Qt::OtherFocusReason);
        EditorSession& session = canvas_->session();
        cardHost_ = new CardHost(session.dialogs(), *session.services().scheduler, this);
        cardHost_->show();
        // This runs only when a host is made, so the callback has to be set before the first
        // canvas is shown. The saving overlay does not exist yet at this point.
        if (onCardHostMade) onCardHostMade(*cardHost_, *canvas_);
        savingOverlay_ = new SavingOverlay(session.documentState(), this);
    }
    // The new children have no geometry until they are laid out, and no resize event need follow.
    layoutChildren();
}

void CanvasPane::setSplit(bool split, bool focused, const QString& title, std::optional<Uuid> tabID,
    std::optional<Uuid> stateID, std::function<void()> onClose)
{
    split_ = split;
    focused_ = focused;
    header_->setVisible(split);
    header_->setTitle(title);
    header_->setFocused(focused);
    header_->setIds(tabID, stateID);
    header_->setOnClose(std::move(onClose));
    veil_->setVisible(split && !focused);
    layoutChildren();
}

// Asks about visibility relative to the pane, so the answer holds even while the pane or its
// window is hidden.
bool CanvasPane::isVeiled() const { return veil_->isVisibleTo(this); }

void CanvasPane::resizeEvent(QResizeEvent*) { layoutChildren(); }

// Each raise puts a child above those raised before it, so the order of these blocks is the
// stacking order.
void CanvasPane::layoutChildren()
{
    const int top = split_ ? SplitPaneHeader::stripHeight : 0;
    header_->setGeometry(0, 0, width(), SplitPaneHeader::stripHeight);
    // A pane shorter than the header gives a slot of height 0 rather than a negative one.
    canvasSlot_->setGeometry(0, top, width(), std::max(0, height() - top));
    if (QWidget* view = view_.data()) view->setGeometry(canvasSlot_->rect());
    veil_->setGeometry(canvasSlot_->geometry());
    veil_->raise();
    dropOverlay_->setGeometry(canvasSlot_->geometry());
    dropOverlay_->raise();
    if (pulse_) pulse_->raise();
    // The alert cards hang from the top edge, centred.
    int y = top + 8;
    for (InlineAlertCard* card : {message_, confirmation_}) {
        if (!card) continue;
        const QSize hint = card->sizeHint();
        // Cards are at least 240 wide unless the pane leaves less than that after 8 points on each
        // side. With a hint of 200, a pane of 600 gives 240 at x 180, and a pane of 200 gives 184
        // at x 8.
        const int w = std::min(width() - 16, std::max(hint.width(), 240));
        card->setGeometry((width() - w) / 2, y, std::max(0, w), hint.height());
        card->raise();
        y += hint.height() + 4;
    }
    // Covers the header too, unlike the veil and the drop target, which stay over the canvas slot.
    if (cardHost_) {
        cardHost_->setGeometry(rect());
        cardHost_->raise();
    }
    // In front of everything while a save runs.
    if (savingOverlay_) {
        savingOverlay_->setGeometry(rect());
        savingOverlay_->raise();
    }
}

} // namespace ferno
