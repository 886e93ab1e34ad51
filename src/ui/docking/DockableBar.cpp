/*
 * Assembles a top or bottom docking bar from a row of groups, a strip for dragging the height and
 * a plain block that can replace the row. Changes to the side's groups or to the live-resize state
 * run syncPlaceholder(), which shows either the row or the block. The start of a panel drag, and
 * moves or resizes during it, send the bar's frame to the engine's hit registry. The drop handlers
 * hand the pointer's x to the engine functions and accept or ignore the Qt event by their answer.
 */
#include "ui/docking/DockableBar.h"

#include "docking/DockingLayoutEngine.h"
#include "docking/LiveResizeState.h"
#include "ui/docking/DockedGroupColumn.h"
#include "ui/kit/KitStyle.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace ferno {

namespace {
bool isPanelDrag(const QMimeData* mime) { return mime && mime->hasFormat(QString::fromLatin1(panelDragMimeType)); }

// A plain block of the panel background.
class BarPlaceholder : public QWidget {
public:
    explicit BarPlaceholder(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("barPlaceholder"));
        // The fixed vertical policy leaves the height to setFixedHeight() in syncPlaceholder().
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), kitColor(this, kitTheme().panelBackground));
    }
};
} // namespace

// ---------------------------------------------------------------- strip

BarResizeStrip::BarResizeStrip(DockingLayoutEngine& engine, DockingSide side, QWidget* parent)
    : QWidget(parent)
    , drag_(engine, side)
{
    setObjectName(QStringLiteral("barResizeStrip"));
    setFixedHeight(stripHeight);
    setCursor(Qt::SizeVerCursor);
}

void BarResizeStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kitColor(this, kitTheme().separator));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kitColor(this, kitTheme().secondaryText, 0.5));
    const QPointF centre = QRectF(rect()).center();
    // Three dots of 3 px across, at -5, 0 and +5 px from the centre.
    for (int i = -1; i <= 1; ++i) painter.drawEllipse(centre + QPointF(i * 5.0, 0), 1.5, 1.5);
}

void BarResizeStrip::mousePressEvent(QMouseEvent* event)
{
    // Another button leaves pressed_ false, so the moves that follow do nothing. The event is
    // accepted either way and does not travel on to the bar.
    pressed_ = event->button() == Qt::LeftButton;
    // Taken in global coordinates because the strip moves as the bar's height changes; a local y
    // would shift under a pointer that stands still.
    pressY_ = event->globalPosition().y();
    event->accept();
}

void BarResizeStrip::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_) return;
    const double y = event->globalPosition().y();
    // Less than 1 px of travel does not start a drag: after a press at 400, a move to 400.5 is
    // dropped and one to 401 starts it. Once started, smaller distances count too, so the pointer
    // can return to where it began.
    if (!drag_.isDragging() && std::abs(y - pressY_) < 1) return;
    drag_.update(pressY_, y);
}

void BarResizeStrip::mouseReleaseEvent(QMouseEvent*)
{
    pressed_ = false;
    // Also runs after a plain click, when update() was never called.
    drag_.end();
}

// ---------------------------------------------------------------- bar

DockableBar::DockableBar(
    const DockingViewContext& context, DockingSide side, LiveResizeState* liveResize, QWidget* parent)
    : QWidget(parent)
    , context_(context)
    , side_(side)
    , liveResize_(liveResize)
{
    setObjectName(side == DockingSide::top ? QStringLiteral("topBar") : QStringLiteral("bottomBar"));
    setAcceptDrops(true);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    strip_ = new BarResizeStrip(context.engine, side, this);
    column_ = new DockedGroupColumn(context, side, this);
    placeholder_ = new BarPlaceholder(this);
    placeholder_->hide();
    // The stack runs from top to bottom, so a bottom bar gets its strip above the column and a top
    // bar below it. That puts the strip next to the canvas in both cases.
    if (side == DockingSide::bottom) stack->addWidget(strip_);
    // The stretch gives the column all the height that the strip leaves.
    stack->addWidget(column_, 1);
    stack->addWidget(placeholder_);
    if (side == DockingSide::top) stack->addWidget(strip_);
    column_->installEventFilter(this);

    DockingLayoutEngine& engine = context.engine;
    const auto sync = [this] { syncPlaceholder(); };
    watches_.emplace_back(engine.sideGroups(side).changed, engine.sideGroups(side).changed.connect(sync));
    // The live-resize state is optional. Without one, showsPlaceholder() always passes false for
    // resizing.
    if (liveResize_) {
        auto& changed = liveResize_->changed();
        watches_.emplace_back(changed, changed.connect(sync));
    }
    // A bar that stays where it is gets no move or resize event, so the start of a drag must
    // itself trigger a report.
    watches_.emplace_back(engine.draggingPanel.changed, engine.draggingPanel.changed.connect([this] { reportFrame(); }));
    // The signals announce only changes, so the first state is set by hand.
    syncPlaceholder();
}

DockableBar::~DockableBar()
{
    // The column is a child and outlives this destructor's body, until QWidget deletes it. Signals
    // and the filter are cut here so that neither reaches a bar that is partly gone.
    watches_.clear();
    column_->removeEventFilter(this);
}

// Qt lets a widget be painted only while its paint event is delivered, which is why the lines are
// drawn from this filter. The event is then passed to the base class, so the column still handles
// it.
bool DockableBar::eventFilter(QObject* watched, QEvent* event)
{
    // The 1-px line before every group but the first, over the column.
    if (watched == column_ && event->type() == QEvent::Paint) {
        QPainter painter(column_);
        const QColor line = kitColor(this, kitTheme().separator);
        const auto views = column_->groupViews();
        for (std::size_t i = 1; i < views.size(); ++i) {
            const QRect frame(views[i]->mapTo(column_, QPoint(0, 0)), views[i]->size());
            // The line takes the pixel column just left of the group, over the full height: a
            // group starting at x = 201 gets its line at x = 200.
            painter.fillRect(QRect(frame.left() - 1, 0, 1, column_->height()), line);
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool DockableBar::showsPlaceholder() const
{
    return barShowsPlaceholder(liveResize_ && liveResize_->isLiveResizing(), context_.engine.groups(side_).size());
}

void DockableBar::syncPlaceholder()
{
    const bool block = showsPlaceholder();
    // Uses the height remembered by resizeEvent(), and sets it before the block is shown, so the
    // block does not first appear at another size.
    if (block) placeholder_->setFixedHeight(int(std::lround(barPlaceholderHeight(lastBarHeight_))));
    placeholder_->setVisible(block);
    column_->setVisible(!block);
}

void DockableBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kitColor(this, kitTheme().panelBackground));
}

void DockableBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const double h = height();
    // A height of zero is not remembered, so the block keeps the last usable one.
    if (std::isfinite(h) && h > 0) lastBarHeight_ = h;
    reportFrame();
}

void DockableBar::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    reportFrame();
}

void DockableBar::reportFrame()
{
    // Frames are taken only while a panel is dragged; the registry keeps
    // the last one between drags.
    if (!context_.engine.draggingPanel.get()) return;
    const QPoint origin = window() ? mapTo(window(), QPoint(0, 0)) : QPoint();
    context_.engine.dragHitRegistry().setHorizontalBar(
        side_, Rect {{double(origin.x()), double(origin.y())}, {double(width()), double(height())}});
}

void DockableBar::dragEnterEvent(QDragEnterEvent* event)
{
    if (isPanelDrag(event->mimeData()) && context_.engine.draggingPanel.get()) {
        reportFrame();
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void DockableBar::dragMoveEvent(QDragMoveEvent* event)
{
    // Only x is passed on: the groups lie side by side, so y does not select between them.
    if (isPanelDrag(event->mimeData()) && barDropUpdated(context_.engine, side_, event->position().x())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void DockableBar::dragLeaveEvent(QDragLeaveEvent* event)
{
    barDropExited(context_.engine);
    event->accept();
}

void DockableBar::dropEvent(QDropEvent* event)
{
    if (isPanelDrag(event->mimeData()) && barDropPerformed(context_.engine, side_, event->position().x())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace ferno
