/*
 * Keeps a floating pane in step with a Boolean that its owner holds. update() posts the opening or
 * closing to the scheduler, and the posted task reads the Boolean again, so the latest wish wins.
 * A closing from elsewhere is caught by the event filter. Both ways of closing end in paneClosed,
 * which clears the Boolean unless openRequests_ shows a newer request.
 */
#include "ui/kit/PersistentPopover.h"

#include "base/Scheduler.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/KitStyle.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace ferno {

namespace {

// The popover's window: the menu surface around its content.
class PopoverPane : public QWidget {
public:
    explicit PopoverPane(QWidget* parentWindow) : QWidget(parentWindow, Qt::Tool | Qt::FramelessWindowHint)
    {
        // Showing the pane must not take the focus from the window the user works in.
        setAttribute(Qt::WA_ShowWithoutActivating);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(padding, padding, padding, padding);
    }
    static constexpr int padding = 8;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintMenuSurface(painter, this);
    }
};

} // namespace

PersistentPopover::PersistentPopover(QWidget* anchor, Scheduler& scheduler, PresentedBinding isPresented,
    PopoverEdge arrowEdge, PopoverAttachmentStrategy attachment, std::function<QWidget*()> content)
    : QObject(anchor)
    , anchor_(anchor)
    , scheduler_(scheduler)
    , isPresented_(std::move(isPresented))
    , edge_(arrowEdge)
    , attachment_(attachment)
    , build_(std::move(content))
{
}

PersistentPopover::~PersistentPopover()
{
    // The pane goes with its control; nothing of it calls back later.
    if (pane_) {
        // Deleting a visible pane hides it, and the filter would take that for an outside closing
        // and post another task.
        pane_->removeEventFilter(this);
        delete pane_.data();
    }
}

void PersistentPopover::update()
{
    const bool wanted = isPresented_.get();
    // Posted tasks can run after this object is gone; the guarded pointer lets them notice.
    QPointer<PersistentPopover> self = this;
    if (wanted) {
        // A close earlier in this turn must not clear the owner's new request.
        ++openRequests_;
        // presentPending_ keeps several updates in one turn from posting several openings.
        if (!pane_ && !presentPending_) {
            presentPending_ = true;
            scheduler_.post([self] {
                if (!self) return;
                self->presentPending_ = false;
                self->present();
            });
        }
        if (pane_ && content_) {
            // An open pane follows the owner's changes.
            QWidget* fresh = build_();
            // The new content takes the old one's place in the layout before the old one is
            // deleted. The pane is then resized but not placed anew.
            pane_->layout()->replaceWidget(content_, fresh);
            delete content_.data();
            content_ = fresh;
            pane_->adjustSize();
        }
    } else if (pane_) {
        scheduler_.post([self] {
            // The owner may have asked for it again meanwhile.
            if (self && !self->isPresented_.get()) self->closePane();
        });
    }
}

void PersistentPopover::present()
{
    if (pane_ || !isPresented_.get()) return;
    // Without a visible window and a laid-out control there is nothing to place the pane against.
    // The Boolean stays set, so a later update() tries again.
    if (!anchor_ || !anchor_->window()->isVisible() || anchor_->width() <= 0) return;
    auto* pane = new PopoverPane(anchor_->window());
    content_ = build_();
    pane->layout()->addWidget(content_);
    // Placement needs the final size, so the content goes in and the pane is sized first.
    pane->adjustSize();
    const QRect target = targetOnScreen();
    const PaneRect frame =
        placePopover(edge_, toPaneRect(target), pane->width(), pane->height(), visibleAreaAt(target.center()));
    pane->setGeometry(toQRect(frame));
    // Transparent before show(), or the pane would flash at full opacity ahead of the fade.
    pane->setWindowOpacity(0);
    pane->installEventFilter(this);
    pane_ = pane;
    pane->show();
    fadeWindowOpacity(pane, scheduler_, 1, fadeInSeconds);
}

QRect PersistentPopover::targetOnScreen() const
{
    // Scroll views around the control, nearest first.
    std::vector<QAbstractScrollArea*> scrolls;
    for (QWidget* w = anchor_->parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) scrolls.push_back(area);
    std::vector<bool> vertical;
    // One entry per scroll view in the same order, so the chosen index also fits scrolls.
    for (auto* area : scrolls) vertical.push_back(area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff);
    std::optional<PaneRect> scrollRect;
    if (const auto chosen = attachmentScrollView(vertical)) {
        QAbstractScrollArea* area = scrolls[*chosen];
        // The scroll view's rectangle in the control's coordinates: a control at (20, 150) inside
        // it sees its origin at (-20, -150).
        scrollRect = toPaneRect(QRect(anchor_->mapFrom(area, QPoint(0, 0)), area->size()));
    }
    const PaneRect target = popoverTarget(edge_, attachment_, toPaneRect(anchor_->rect()), scrollRect);
    return toQRect(target).translated(anchor_->mapToGlobal(QPoint(0, 0)));
}

void PersistentPopover::closePane()
{
    if (!pane_) return;
    QPointer<QWidget> pane = pane_;
    // Cleared before the fade, so an update() during the fade opens a new pane instead of reusing
    // the fading one. With the filter gone, the final hiding is not reported a second time.
    pane_ = nullptr;
    pane->removeEventFilter(this);
    fadeWindowOpacity(pane, scheduler_, 0, fadeOutSeconds, [pane] { pane->deleteLater(); });
    paneClosed();
}

void PersistentPopover::paneClosed()
{
    // Closed by whatever means: the owner's Boolean follows on the next turn.
    QPointer<PersistentPopover> self = this;
    // The count is captured at closing time. If it was 3 and update() raises it to 4 before this
    // runs, the Boolean is left alone.
    scheduler_.post([self, requests = openRequests_] {
        if (self && self->openRequests_ == requests && self->isPresented_.get()) self->isPresented_.set(false);
    });
}

bool PersistentPopover::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pane_ && (event->type() == QEvent::Hide || event->type() == QEvent::Close)) {
        QWidget* pane = pane_;
        // Forgetting the pane first means a Close followed by a Hide is handled once. deleteLater
        // is needed because the pane is still receiving this event.
        pane_ = nullptr;
        pane->removeEventFilter(this);
        pane->deleteLater();
        paneClosed();
    }
    return false;
}

} // namespace ferno
