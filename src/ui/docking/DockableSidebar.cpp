/*
 * Builds a left or right sidebar from a scrolling column of groups, a thumb of its own and a
 * handle that drags the width. Scroll bar signals pass through report() into the scroll
 * coordinator, whose values repaint the thumb and show or hide its column; dragging the thumb goes
 * back through the coordinator to the scroll bar. The width is held by the engine: the handle
 * writes it, and syncWidth() turns each change into a fixed widget width unless a fitted width is
 * set.
 */
#include "ui/docking/DockableSidebar.h"

#include "docking/DockingLayoutEngine.h"
#include "ui/docking/DockedGroupColumn.h"
#include "ui/kit/KitStyle.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace ferno {

namespace {

// A 1-px line in the theme's separator colour.
class SideLine : public QWidget {
public:
    explicit SideLine(QWidget* parent)
        : QWidget(parent)
    {
        setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kitColor(this, kitTheme().separator)); }
};

// Draws three dots 5 px apart along the given orientation. The painter's pen, brush and
// antialiasing stay changed afterwards, so a caller that paints more has to set its own.
void paintGripDots(QPainter& painter, QWidget* widget, QPointF centre, Qt::Orientation orientation, double opacity)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kitColor(widget, kitTheme().secondaryText, opacity));
    for (int i = -1; i <= 1; ++i) {
        const QPointF step = orientation == Qt::Vertical ? QPointF(0, i * 5.0) : QPointF(i * 5.0, 0);
        painter.drawEllipse(centre + step, 1.5, 1.5);
    }
}

} // namespace

// ---------------------------------------------------------------- indicator

SidebarScrollIndicator::SidebarScrollIndicator(SidebarScrollCoordinator& scroll, QWidget* parent)
    : QWidget(parent)
    , scroll_(scroll)
{
    setObjectName(QStringLiteral("sidebarScrollIndicator"));
    setFixedWidth(columnWidth);
    const auto repaint = [this] { update(); };
    // All three affect the picture: the two fractions give the thumb its place and height, and
    // isScrolling its opacity.
    for (Signal<>* signal : {&scroll.scrollFraction.changed, &scroll.visibleFraction.changed, &scroll.isScrolling.changed})
        watches_.emplace_back(*signal, signal->connect(repaint));
}

SidebarScrollIndicator::~SidebarScrollIndicator() = default;

// Worked out from the coordinator on every call, so there is no cached thumb to keep in step. An
// indicator 300 px tall has a track of 296 px.
ScrollThumb SidebarScrollIndicator::thumb() const
{
    // The track is inset by 2 px at either end.
    return scrollThumb(double(height()) - 4, scroll_.visibleFraction.get(), scroll_.scrollFraction.get());
}

QRectF SidebarScrollIndicator::thumbRect() const
{
    const ScrollThumb t = thumb();
    // The thumb is 5 px wide and centred: in a widget 11 px wide it starts at x = 3. The added 2
    // turns an offset on the track into a widget coordinate.
    return {(width() - 5) / 2.0, 2 + t.offset, 5, t.height};
}

double SidebarScrollIndicator::thumbOpacity() const
{
    // Tested first because dragging the thumb also scrolls, and the stronger opacity should win.
    if (dragging_) return 0.5;
    return scroll_.isScrolling.get() ? 0.4 : 0.2;
}

void SidebarScrollIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kitColor(this, kitTheme().primaryText, thumbOpacity()));
    painter.drawRoundedRect(thumbRect(), 2, 2);
}

void SidebarScrollIndicator::mousePressEvent(QMouseEvent* event)
{
    // A click on the track outside the thumb does nothing.
    pressedOnThumb_ = event->button() == Qt::LeftButton && thumbRect().contains(event->position());
    pressY_ = event->position().y();
    event->accept();
}

void SidebarScrollIndicator::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressedOnThumb_) return;
    const double y = event->position().y();
    // Keeps a click with a slightly unsteady hand from scrolling. After the first full pixel every
    // move counts.
    if (!dragging_ && std::abs(y - pressY_) < 1) return;
    if (!dragging_) {
        dragging_ = true;
        update();
    }
    // Subtracting the 2-px inset gives the position on the track, which is what thumb() is
    // measured in.
    scroll_.scrollToFraction(thumbDragFraction(y - 2, thumb()));
}

void SidebarScrollIndicator::mouseReleaseEvent(QMouseEvent*)
{
    pressedOnThumb_ = false;
    if (dragging_) {
        dragging_ = false;
        update();
    }
}

// ---------------------------------------------------------------- width strip

SidebarResizeHandle::SidebarResizeHandle(DockingLayoutEngine& engine, DockingSide side, QWidget* parent)
    : QWidget(parent)
    , engine_(engine)
    , side_(side)
{
    setObjectName(QStringLiteral("sidebarResizeHandle"));
    setFixedWidth(stripWidth);
    setCursor(Qt::SizeHorCursor);
    setAttribute(Qt::WA_Hover);
}

// Hides QWidget::width(): inside this class width() is the sidebar width held by the engine, not
// the size of the handle. It returns a reference, so the drag can write through it.
ObservableValue<double>& SidebarResizeHandle::width() const
{
    return side_ == DockingSide::left ? engine_.leftSidebarWidth : engine_.rightSidebarWidth;
}

void SidebarResizeHandle::paintEvent(QPaintEvent*)
{
    if (!showsGrip()) return;
    QPainter painter(this);
    paintGripDots(painter, this, QRectF(rect()).center(), Qt::Vertical, 0.6);
}

void SidebarResizeHandle::enterEvent(QEnterEvent*)
{
    hovering_ = true;
    update();
}

void SidebarResizeHandle::leaveEvent(QEvent*)
{
    hovering_ = false;
    update();
}

void SidebarResizeHandle::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    // Global, because the handle travels with the edge it drags, and a local x would change with
    // every width it sets.
    pressX_ = event->globalPosition().x();
    event->accept();
}

void SidebarResizeHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_) return;
    const double dx = event->globalPosition().x() - pressX_;
    if (!dragging_) {
        if (std::abs(dx) < 1) return;
        dragging_ = true;
        // The width is captured once, at the first real move, and every later move is computed
        // from it and the whole distance. With a start of 240 and the pointer 30 px to the right,
        // 240 and 30 are passed on, so rounding cannot add up.
        dragStartWidth_ = width().get();
        update();
    }
    // Setting the value fires its changed signal, which makes the sidebar run syncWidth().
    width().set(draggedSidebarWidth(side_, dragStartWidth_, dx));
}

void SidebarResizeHandle::mouseReleaseEvent(QMouseEvent*)
{
    pressed_ = false;
    if (dragging_) {
        dragging_ = false;
        update();
    }
}

// ---------------------------------------------------------------- sidebar

DockableSidebar::DockableSidebar(const DockingViewContext& context, DockingSide side, QWidget* parent)
    : QWidget(parent)
    , context_(context)
    , side_(side)
    , scroll_(std::make_unique<SidebarScrollCoordinator>(context.scheduler))
{
    setObjectName(side == DockingSide::left ? QStringLiteral("leftSidebar") : QStringLiteral("rightSidebar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The line belongs on the edge facing the canvas: first in the row on the right side, last on
    // the left side.
    if (side == DockingSide::right) row->addWidget(new SideLine(this));
    column_ = new DockedGroupColumn(context, side, this);
    row->addWidget(column_);
    indicatorColumn_ = new QWidget(this);
    auto* indicatorRow = new QHBoxLayout(indicatorColumn_);
    indicatorRow->setContentsMargins(0, 0, 0, 0);
    indicatorRow->setSpacing(0);
    indicatorRow->addWidget(new SideLine(indicatorColumn_));
    indicator_ = new SidebarScrollIndicator(*scroll_, indicatorColumn_);
    indicatorRow->addWidget(indicator_);
    indicatorColumn_->setFixedWidth(indicatorColumnWidth);
    // Stays hidden until needsScroller changes; syncWidth() adds its width by the same value.
    indicatorColumn_->hide();
    row->addWidget(indicatorColumn_);
    if (side == DockingSide::left) row->addWidget(new SideLine(this));
    // Deliberately not added to the row: the handle lies over the edge, where placeHandle() puts
    // it, and takes no width of its own.
    handle_ = new SidebarResizeHandle(context.engine, side, this);

    QScrollArea* area = column_->scrollArea();
    area->setFocusPolicy(Qt::NoFocus);
    // The content height is derived from the scroll bar, whose maximum is the part that does not
    // fit: a viewport of 400 and a maximum of 250 make 650. The functions capture the scroll area,
    // so it must exist whenever the coordinator calls them.
    scroll_->setTarget({[area] { return double(area->viewport()->height() + area->verticalScrollBar()->maximum()); },
        [area] { return double(area->viewport()->height()); },
        [area] { return double(area->verticalScrollBar()->value()); },
        [area](double y) { area->verticalScrollBar()->setValue(int(std::lround(y))); }});
    QScrollBar* bar = area->verticalScrollBar();
    // Only a changed value is reported as scrolling. A changed range merely refreshes the
    // measures.
    connect(bar, &QScrollBar::valueChanged, this, [this] { report(true); });
    connect(bar, &QScrollBar::rangeChanged, this, [this] { report(false); });
    watches_.emplace_back(scroll_->needsScroller.changed, scroll_->needsScroller.changed.connect([this] {
        indicatorColumn_->setVisible(scroll_->needsScroller.get());
        syncWidth();
    }));
    ObservableValue<double>& width = side == DockingSide::left ? context.engine.leftSidebarWidth
                                                                : context.engine.rightSidebarWidth;
    watches_.emplace_back(width.changed, width.changed.connect([this] { syncWidth(); }));
    syncWidth();
}

DockableSidebar::~DockableSidebar()
{
    // Members such as scroll_ are destroyed before QWidget deletes the children, so whatever links
    // the two is undone here by hand.
    watches_.clear();
    // Children go after this object is no longer a sidebar: their scroll
    // bar's range changes as the column empties must not reach report().
    column_->scrollArea()->verticalScrollBar()->disconnect(this);
    // The thumb reads the coordinator: it goes first.
    delete indicatorColumn_;
    indicatorColumn_ = nullptr;
}

void DockableSidebar::report(bool scrolled)
{
    // The hidden scroller's range is current when it reports; the content
    // widget may not have been resized yet.
    QScrollArea* area = column_->scrollArea();
    const QScrollBar* bar = area->verticalScrollBar();
    const double viewport = double(area->viewport()->height());
    const double content = viewport + double(bar->maximum());
    const double y = double(bar->value());
    if (scrolled)
        scroll_->scrolled(content, viewport, y);
    else
        scroll_->refresh(content, viewport, y);
}

// The width is the one syncWidth() fixed; only the height comes from the layout.
QSize DockableSidebar::sizeHint() const { return {width(), QWidget::sizeHint().height()}; }

void DockableSidebar::setFittedWidth(std::optional<double> width)
{
    // An empty value returns the sidebar to the engine's width. An unchanged one stops here and
    // causes no new layout.
    if (width == fittedWidth_) return;
    fittedWidth_ = width;
    column_->setFittedWidth(width);
    syncWidth();
}

void DockableSidebar::syncWidth()
{
    // A fitted width wins, while the engine keeps its own value for the time the fitted one is
    // cleared.
    const double columnWidth = fittedWidth_ ? *fittedWidth_
        : side_ == DockingSide::left        ? context_.engine.leftSidebarWidth.get()
                                            : context_.engine.rightSidebarWidth.get();
    // The 1 is the side line. A column of 240.4 px without a scroller gives 240 + 1 = 241.
    const int extra = 1 + (scroll_->needsScroller.get() ? indicatorColumnWidth : 0);
    setFixedWidth(int(std::lround(columnWidth)) + extra);
    // A hidden widget gets its resize event only once it is shown, so the handle is placed here as
    // well.
    placeHandle();
}

void DockableSidebar::placeHandle()
{
    const int x = side_ == DockingSide::left ? width() - SidebarResizeHandle::stripWidth : 0;
    handle_->setGeometry(x, 0, SidebarResizeHandle::stripWidth, height());
    // Raised so that the column and the lines beneath it do not take the mouse.
    handle_->raise();
}

void DockableSidebar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeHandle();
    // A new height changes the visible share of the content without any scrolling, hence false.
    report(false);
}

} // namespace ferno
