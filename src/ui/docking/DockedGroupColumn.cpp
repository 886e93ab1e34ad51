#include "ui/docking/DockedGroupColumn.h"

#include "docking/DockingLayoutEngine.h"
#include "settings/AppSettings.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PanelDropMenuView.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ferno {

namespace {
bool isSidebar(DockingSide side)
{
    return side == DockingSide::left || side == DockingSide::right;
}
bool isPanelDrag(const QMimeData* mime)
{
    return mime && mime->hasFormat(QString::fromLatin1(panelDragMimeType));
}
} // namespace

// ---------------------------------------------------------------- end zone

SidebarDropZone::SidebarDropZone(const DockingViewContext& context, DockingSide side, QWidget* parent)
    : QWidget(parent)
    , context_(context)
    , side_(side)
{
    setObjectName(QStringLiteral("sidebarDropZone"));
    setFixedHeight(int(sidebarEndZoneHeight));
    setAcceptDrops(true);
    setAttribute(Qt::WA_Hover);
    presenter_ = new DropdownPresenter(context.scheduler, this);
}

SidebarDropZone::~SidebarDropZone()
{
    context_.engine.dragHitRegistry().forgetEndZone(side_);
}

void SidebarDropZone::toggleMenu()
{
    if (presenter_->isOpen()) {
        presenter_->dismiss();
        return;
    }
    // The press that closed the menu (outside its pane) must not reopen it
    // at its release.
    if (!presenter_->mayOpen()) return;
    QPointer<DropdownPresenter> presenter(presenter_);
    auto* menu = new PanelDropMenuView(context_.engine, side_, [presenter] {
        if (presenter) presenter->dismiss();
    });
    presenter_->show(this, menu);
}

void SidebarDropZone::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
    if (targeted_ || hovered_) {
        painter.setPen(QPen(kitColor(this, theme.accent, 0.2), 1));
        painter.setBrush(kitColor(this, theme.accent, targeted_ ? 0.15 : 0.06));
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
    // "plus" and "chevron.down", side by side.
    const double s = theme.minorIconSize;
    const QPointF c = box.center();
    painter.setPen(QPen(kitColor(this, theme.secondaryText), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const QPointF plus = c - QPointF(s / 2 + 2, 0);
    painter.drawLine(plus - QPointF(s / 2, 0), plus + QPointF(s / 2, 0));
    painter.drawLine(plus - QPointF(0, s / 2), plus + QPointF(0, s / 2));
    const QPointF chevron = c + QPointF(s / 2 + 2, 0);
    const double h = s * 0.3;
    QPainterPath path;
    path.moveTo(chevron + QPointF(-h, -h / 2));
    path.lineTo(chevron + QPointF(0, h / 2));
    path.lineTo(chevron + QPointF(h, -h / 2));
    painter.drawPath(path);
}

void SidebarDropZone::enterEvent(QEnterEvent*)
{
    hovered_ = true;
    update();
}

void SidebarDropZone::leaveEvent(QEvent*)
{
    hovered_ = false;
    update();
}

void SidebarDropZone::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) toggleMenu();
}

void SidebarDropZone::reportFrame()
{
    const QPoint origin = window() ? mapTo(window(), QPoint(0, 0)) : QPoint();
    context_.engine.dragHitRegistry().setEndZone(
        side_, Rect {{double(origin.x()), double(origin.y())}, {double(width()), double(height())}});
}

void SidebarDropZone::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    reportFrame();
}

void SidebarDropZone::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    reportFrame();
}

void SidebarDropZone::setTargeted(bool targeted)
{
    if (targeted_ == targeted) return;
    targeted_ = targeted;
    update();
}

void SidebarDropZone::dragEnterEvent(QDragEnterEvent* event)
{
    if (isPanelDrag(event->mimeData()) && context_.engine.draggingPanel.get()) {
        setTargeted(true);
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void SidebarDropZone::dragMoveEvent(QDragMoveEvent* event)
{
    if (isPanelDrag(event->mimeData()) && context_.engine.draggingPanel.get()) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void SidebarDropZone::dragLeaveEvent(QDragLeaveEvent* event)
{
    setTargeted(false);
    event->accept();
}

void SidebarDropZone::dropEvent(QDropEvent* event)
{
    setTargeted(false);
    if (isPanelDrag(event->mimeData()) && endZoneDropPerformed(context_.engine, side_)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// ---------------------------------------------------------------- column

DockedGroupColumn::DockedGroupColumn(const DockingViewContext& context, DockingSide side, QWidget* parent)
    : QWidget(parent)
    , context_(context)
    , side_(side)
{
    setObjectName(QStringLiteral("dockedGroupColumn"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (isSidebar(side)) {
        scroll_ = new QScrollArea(this);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // No scroller eats into the groups' width; the wheel still scrolls.
        scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setWidgetResizable(true);
        stack_ = new QWidget;
        stack_->setAutoFillBackground(false);
        layout_ = new QVBoxLayout(stack_);
        scroll_->setWidget(stack_);
        scroll_->viewport()->setAutoFillBackground(false);
        outer->addWidget(scroll_);
        scroll_->viewport()->installEventFilter(this);
        endZone_ = new SidebarDropZone(context, side, stack_);
    } else {
        stack_ = new QWidget(this);
        layout_ = new QHBoxLayout(stack_);
        outer->addWidget(stack_);
    }
    layout_->setContentsMargins(0, 0, 0, 0);
    // A bar's groups sit 1 px apart, for the line the bar draws between them.
    layout_->setSpacing(isSidebar(side) ? 0 : 1);
    if (endZone_) layout_->addWidget(endZone_);
    if (isSidebar(side)) layout_->addStretch(1);

    DockingLayoutEngine& engine = context.engine;
    const auto resync = [this] { sync(); };
    for (Signal<>* signal : {&engine.sideGroups(side).changed, &engine.layoutVersion.changed,
             &engine.leftSidebarWidth.changed, &engine.rightSidebarWidth.changed})
        watches_.emplace_back(*signal, signal->connect(resync));
    watches_.emplace_back(engine.registrationsChanged, engine.registrationsChanged.connect([this] { sync(true); }));
    watches_.emplace_back(
        engine.panelHeights.changed, engine.panelHeights.changed.connect([this] { fitGroupsToHeight(); }));
    // A revealed panel is brought into sight as well as outlined.
    if (isSidebar(side))
        watches_.emplace_back(engine.highlightChanged(), engine.highlightChanged().connect([this] {
            const std::optional<Uuid> panel = context_.engine.highlightedPanelId();
            if (!panel) return;
            if (const auto it = panelGroups_.find(*panel); it != panelGroups_.end()) bringIntoView(viewFor(it->second));
        }));
    sync();
}

DockedGroupColumn::~DockedGroupColumn()
{
    watches_.clear();
    // The views go with the column; their content stays the registry's.
    for (auto& [id, view] : views_) delete view.data();
    // A retired view whose drag still runs (its last panel was dragged out
    // and emptied the side) outlives the column: it deletes itself when the
    // drag returns.
    if (stack_)
        for (QObject* child : stack_->children())
            if (auto* view = dynamic_cast<DockedGroupView*>(child); view && view->isRetired() && view->isRunningDrag())
                view->setParent(nullptr);
}

double DockedGroupColumn::offeredWidth() const
{
    if (!isSidebar(side_)) return width() > 0 ? double(width()) : DockingEnvironment::defaultSidebarWidth;
    if (fittedWidth_) return *fittedWidth_;
    const DockingLayoutEngine& engine = context_.engine;
    return side_ == DockingSide::left ? engine.leftSidebarWidth.get() : engine.rightSidebarWidth.get();
}

void DockedGroupColumn::setFittedWidth(std::optional<double> width)
{
    if (width == fittedWidth_) return;
    fittedWidth_ = width;
    sync();
    updateGeometry();
}

QSize DockedGroupColumn::sizeHint() const
{
    if (!isSidebar(side_)) return QWidget::sizeHint();
    return {int(std::lround(offeredWidth())), QWidget::sizeHint().height()};
}

void DockedGroupColumn::bringIntoView(DockedGroupView* view)
{
    if (!scroll_ || !view) return;
    const bool posted = !toBringIntoView_.empty();
    toBringIntoView_.emplace_back(view);
    if (posted) return;
    // After the layout request the sync caused: the scroll area sizes the
    // stack then, and only then does the view have its place in it.
    context_.scheduler.post([column = QPointer<DockedGroupColumn>(this)] {
        if (!column) return;
        const std::vector<QPointer<DockedGroupView>> asked = std::exchange(column->toBringIntoView_, {});
        DockedGroupView* target = nullptr;
        for (DockedGroupView* view : column->order_)
            if (std::find(asked.begin(), asked.end(), view) != asked.end()) {
                target = view;
                break;
            }
        if (!target) return;
        // The room made for it first, then its place.
        column->fitGroupsToHeight();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        column->layout_->activate();
        // A group whose header is already in sight is left where it is:
        // scrolling it whole into sight would take the top groups away.
        QWidget* viewport = column->scroll_->viewport();
        const int headerBottom
            = target->shownContent() ? target->shownContent()->mapTo(target, QPoint(0, 0)).y() : target->height();
        const QRect header(target->mapTo(viewport, QPoint(0, 0)), QSize(target->width(), headerBottom));
        if (!viewport->rect().contains(header)) column->scroll_->ensureWidgetVisible(target, 0, 0);
    });
}

bool DockedGroupColumn::eventFilter(QObject* watched, QEvent* event)
{
    if (scroll_ && watched == scroll_->viewport() && event->type() == QEvent::Resize) fitGroupsToHeight();
    return QWidget::eventFilter(watched, event);
}

void DockedGroupColumn::fitGroupsToHeight()
{
    if (!scroll_) return;
    // The views' size hints follow their panels' heights once the layout
    // requests those changed have run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Each group's height without anything given up, from the top down: the
    // view's own hint, which follows a shrink at once (the layout's copy of
    // it waits for the next layout pass).
    const int fold = scroll_->viewport()->height();
    int top = 0;
    DockedGroupView* straddling = nullptr;
    int over = 0;
    DockedGroupView* room = roomFor_ ? viewFor(*roomFor_) : nullptr;
    int roomShort = 0;
    std::vector<DockedGroupView*> shown;
    for (DockedGroupView* view : order_) {
        const int at = view ? layout_->indexOf(view) : -1;
        if (at < 0 || view->isHidden()) continue;
        const int bottom = top + view->sizeHint().height() + view->shrink();
        if (!straddling && top < fold && bottom > fold) {
            straddling = view;
            over = bottom - fold;
        }
        if (view == room) roomShort = bottom - fold;
        shown.push_back(view);
        top = bottom;
    }
    std::map<DockedGroupView*, int> given;
    if (roomShort > 0) {
        // A panel brought into a full side: it and the groups above it give
        // up height, the lowest first, each down to its panel's least, so it
        // comes into sight without the top groups scrolling away.
        auto it = std::find(shown.rbegin(), shown.rend(), room);
        for (; it != shown.rend() && roomShort > 0; ++it) {
            const int part = std::min(roomShort, (*it)->shrinkableHeight());
            given[*it] = part;
            roomShort -= part;
        }
    } else if (straddling && over <= straddling->shrinkableHeight()) {
        // Otherwise only the group the fold cuts gives up height, and only
        // when that ends it at the fold: the groups past it stay a scroll
        // away at their size.
        given[straddling] = over;
    }
    for (DockedGroupView* view : order_)
        if (view) view->setShrink(given.contains(view) ? given[view] : 0);
}

bool DockedGroupColumn::isEmpty() const
{
    return context_.engine.groups(side_).empty();
}

std::vector<DockedGroupView*> DockedGroupColumn::groupViews() const
{
    return order_;
}

DockedGroupView* DockedGroupColumn::viewFor(const Uuid& groupId) const
{
    const auto it = views_.find(groupId);
    return it == views_.end() ? nullptr : it->second.data();
}

void DockedGroupColumn::sync(bool force)
{
    const std::vector<DockablePanelGroup> groups = context_.engine.groups(side_);
    const double offered = offeredWidth();
    const bool instructions = AppSettings::shared().showPanelInstructions();
    std::map<Uuid, QPointer<DockedGroupView>> kept;
    std::map<Uuid, DockedGroupKey> keys;
    std::vector<DockedGroupView*> order;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const DockablePanelGroup& group = groups[i];
        DockedGroupView* view = nullptr;
        const bool first = i == 0;
        DockedGroupKey key = dockedGroupKey(
            group, side_, first, dockedGroupWidth(side_, offered, offered), context_.engine, instructions);
        if (auto it = views_.find(group.id); it != views_.end() && it->second) {
            view = it->second.data();
            const auto old = keys_.find(group.id);
            if (force || old == keys_.end() || old->second != key) view->setGroup(group, first, offered);
        } else {
            view = new DockedGroupView(context_, side_, group, i == 0, offered, stack_);
        }
        kept[group.id] = view;
        keys[group.id] = std::move(key);
        order.push_back(view);
    }
    for (auto& [id, view] : views_)
        if (view && !kept.contains(id)) {
            layout_->removeWidget(view);
            view->retire();
        }
    // Lay the views out in the engine's order, before the end zone.
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (layout_->indexOf(order[i]) == int(i)) continue;
        layout_->removeWidget(order[i]);
        // A bar's groups stand side by side at their tops, each as high as
        // its panel.
        layout_->insertWidget(
            int(i), order[i], isSidebar(side_) ? 0 : 1, isSidebar(side_) ? Qt::Alignment() : Qt::AlignTop);
        order[i]->show();
    }
    // A panel that came to this side, or into another group of it, is
    // scrolled into sight: docked into a full sidebar it would otherwise
    // land below the visible area.
    std::map<Uuid, Uuid> panelGroups;
    DockedGroupView* arrived = nullptr;
    for (std::size_t i = 0; i < groups.size(); ++i)
        for (const DockablePanel& panel : groups[i].panels) {
            panelGroups[panel.id] = groups[i].id;
            const auto before = panelGroups_.find(panel.id);
            if (!arrived && synced_ && (before == panelGroups_.end() || before->second != groups[i].id))
                arrived = order[i];
        }
    panelGroups_ = std::move(panelGroups);
    synced_ = true;
    views_ = std::move(kept);
    keys_ = std::move(keys);
    order_ = std::move(order);
    if (arrived) {
        roomFor_ = arrived->group().id;
        bringIntoView(arrived);
    } else if (roomFor_ && !views_.contains(*roomFor_)) {
        roomFor_.reset();
    }
    if (isSidebar(side_)) setFixedWidth(int(std::lround(offered)));
    fitGroupsToHeight();
    updateGeometry();
    const bool empty = groups.empty();
    if (empty != wasEmpty_) {
        wasEmpty_ = empty;
        if (onEmptyChanged) onEmptyChanged(empty);
    }
}

} // namespace ferno
