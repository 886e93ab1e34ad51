/*
 * Paints one tab from a stored set of values and turns pointer input into calls to the callbacks
 * it was given. Each setValues call resizes the widget, places the close button and repaints, and
 * painting and placement both rest on the same shortened title. A left press is remembered in one
 * of two fields, which the move handler uses to start a drag and the release handler to recognise
 * a tap. A drag leaves through a session object and arrives at the drop handlers of whichever tab
 * lies under the pointer; these take only ids that holdsTab recognises and pass the pair to
 * onReorder.
 */
#include "ui/window/DocumentTabView.h"

#include "base/NotificationCenter.h"
#include "docking/TabStripGeometry.h"
#include "documents/CommandNames.h"
#include "documents/DocumentNotifications.h"
#include "editor/SplitPanes.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/StyledContextMenu.h"
#include "ui/window/SplitPaneDragSource.h"
#include "ui/window/TabDragAndDrop.h"
#include "docking/TabDragRules.h"
#include "documents/TabThumbnailCache.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <cmath>

namespace ferno {

namespace {

// Painting, title shortening and close button placement all use these distances, so a change here
// moves all three together.
constexpr double padding = 10;
constexpr double spacing = 5;
constexpr double dotSize = 5;
constexpr double closeSize = 14;

// Measuring and drawing must both use this font. The active weight is usually wider, so a tab that
// becomes active may shorten its title sooner and shift its close button.
QFont titleFont(bool active) { return kitSystemFont(12, active ? QFont::DemiBold : QFont::Normal); }

} // namespace

QPainterPath tabShapePath(QSizeF size)
{
    QPainterPath path;
    for (const TabPathElement& e : topRoundedTabPath(size.width(), size.height())) {
        switch (e.kind) {
        case TabPathElement::Kind::move: path.moveTo(e.to.x, e.to.y); break;
        case TabPathElement::Kind::line: path.lineTo(e.to.x, e.to.y); break;
        case TabPathElement::Kind::cubic:
            path.cubicTo(e.control1.x, e.control1.y, e.control2.x, e.control2.y, e.to.x, e.to.y);
            break;
        case TabPathElement::Kind::close: path.closeSubpath(); break;
        }
    }
    return path;
}

void strokeTabShapeOpenBottom(QPainter& painter, QSizeF size, const QColor& color, double lineWidth)
{
    painter.save();
    // The clip ends one unit above the shape's bottom. For a height of 30 and a line width of 1 it
    // runs from -1 to 29, while the bottom line would cover 29.5 to 30.5 and so is cut off. The
    // extra lineWidth on the other sides keeps the outer half of the stroke, and intersecting
    // respects a clip the caller has already set.
    painter.setClipRect(QRectF(QPointF(-lineWidth, -lineWidth), QSizeF(size.width() + 2 * lineWidth, size.height() + lineWidth - 1)),
        Qt::IntersectClip);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPath(tabShapePath(size));
    painter.restore();
}

// The close mark: 14 × 14, drawn after the tab's hover, not its own.
class DocumentTabView::CloseButton : public QWidget {
public:
    explicit CloseButton(DocumentTabView& tab)
        : QWidget(&tab), tab_(tab)
    {
        setFixedSize(int(closeSize), int(closeSize));
        setToolTip(QStringLiteral("Close Tab"));
        setCursor(Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The widget stays in place and keeps receiving the mouse even while it paints nothing,
        // which is why the release handler has to ask about the mark again.
        if (!tab_.showsCloseMark()) return;
        const AppTheme theme = kitTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool hovered = tab_.isHovering();
        if (hovered) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(kitColor(this, theme.tabCloseHover));
            painter.drawRoundedRect(QRectF(rect()), 3, 3);
        }
        paintCloseGlyph(painter, QRectF(rect()), kitColor(this, theme.primaryText, hovered ? 0.8 : 0.4));
    }
    // Accepting the press keeps it from reaching the tab, so a press that begins on this widget
    // never starts a tab drag.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        // A hidden mark is no button: the press selects the tab instead.
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
        if (!tab_.showsCloseMark()) {
            if (tab_.onSelect) tab_.onSelect();
            return;
        }
        if (tab_.onClose) tab_.onClose();
    }

private:
    DocumentTabView& tab_;
};

DocumentTabView::DocumentTabView(NotificationCenter& center, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), center_(center)
{
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setAcceptDrops(true);
    closeButton_ = new CloseButton(*this);
    installStyledContextMenu(this, scheduler, [this](StyledMenuFrame& menu) { fillContextMenu(menu); });
    // Applying the default values gives the tab a size and a placed button before the first real
    // values arrive. It has to follow the creation of closeButton_, which setValues dereferences.
    setValues(values_);
}

void DocumentTabView::setValues(const DocumentTabValues& values)
{
    values_ = values;
    // A width of 96 gives a widget 98 wide, and 30 high when active or 31 when inactive. The
    // outline keeps its height of 30, so the extra row of an inactive tab stays unpainted at the
    // bottom.
    setFixedSize(int(values_.width) + 2, tabHeight + (values_.isActive ? 0 : 1));
    setToolTip(values_.title);
    // A new title or dirty flag can move the button without changing the tab's size, and then no
    // resize event would place it.
    placeCloseButton();
    update();
    closeButton_->update();
}

QWidget* DocumentTabView::closeButton() const { return closeButton_; }

QRectF DocumentTabView::shapeRect() const { return QRectF(1, 0, values_.width, tabHeight); }

QString DocumentTabView::shownTitle() const
{
    const QFontMetricsF metrics(titleFont(values_.isActive));
    // Room for the close mark is set aside even while it is hidden, so the title does not change
    // on hover. A dirty tab of width 96 leaves 96 - 20 - 10 - 5 - 14 = 47 for the title; a narrow
    // one can go below zero, hence the clamp.
    const double room = values_.width - 2 * padding - (values_.isDirty ? dotSize + spacing : 0) - spacing - closeSize;
    return metrics.elidedText(values_.title, Qt::ElideMiddle, std::max(room, 0.0));
}

void DocumentTabView::placeCloseButton()
{
    // Dot, title and close button sit together at the left.
    const QFontMetricsF metrics(titleFont(values_.isActive));
    // These are widget coordinates, so the shape's left offset of 1 counts. In a dirty tab of
    // width 96 whose title fills its 47, x goes 11, 21, 73; the button then ends at 87, exactly
    // the padding short of the outline's right edge at 97.
    double x = shapeRect().left() + padding;
    if (values_.isDirty) x += dotSize + spacing;
    x += std::ceil(metrics.horizontalAdvance(shownTitle())) + spacing;
    closeButton_->move(int(x), int((tabHeight - closeSize) / 2));
}

void DocumentTabView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCloseButton();
}

void DocumentTabView::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = shapeRect();
    // From here on the origin is the shape's corner, so x starts at the padding alone, without the
    // offset placeCloseButton adds.
    painter.translate(shape.topLeft());
    const ThemeColor& fill = values_.isActive ? theme.panelBackground
        : hovering_                           ? theme.tabHoverFill
                                              : theme.tabInactiveFill;
    painter.fillPath(tabShapePath(shape.size()), kitColor(this, fill));
    strokeTabShapeOpenBottom(painter, shape.size(), kitColor(this, theme.separator), values_.isActive ? 1 : 0.5);

    double x = padding;
    const double middle = tabHeight / 2.0;
    if (values_.isDirty) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kitColor(this, theme.tabDirtyDot));
        painter.drawEllipse(QRectF(x, middle - dotSize / 2, dotSize, dotSize));
        x += dotSize + spacing;
    }
    painter.setFont(titleFont(values_.isActive));
    painter.setPen(kitColor(this, values_.isActive ? theme.tabActiveText : theme.tabInactiveText));
    painter.drawText(QRectF(x, 0, std::max(0.0, values_.width - x - padding), tabHeight), Qt::AlignLeft | Qt::AlignVCenter,
        shownTitle());
}

void DocumentTabView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    hovering_ = true;
    update();
    // The button paints from the tab's hover flag, so it must be repainted whenever that flag
    // changes.
    closeButton_->update();
}

void DocumentTabView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    hovering_ = false;
    update();
    closeButton_->update();
}

void DocumentTabView::fillContextMenu(StyledMenuFrame& menu)
{
    StyledMenuItem::Options split;
    split.iconSize = 11;
    split.disabled = values_.isActive;
    // The split row captures the id by value and the notification center by reference, not the
    // tab, so it still works if the tab is destroyed while the menu is open. The center has to
    // outlive the menu.
    const Uuid id = values_.id;
    NotificationCenter& center = center_;
    menu.addRow(new StyledMenuItem(QStringLiteral("Split Screen"), [&center, id] {
        center.post(std::string(tabDroppedForSplitNotification), nullptr, {{std::string(infoKey::object), id}});
    }, split, &menu));
    menu.addRow(new StyledMenuDivider(&menu));
    StyledMenuItem::Options close;
    close.iconSize = 11;
    close.isDestructive = true;
    // The tab may be rebuilt while its menu is open: the row asks the tab
    // only if it still exists.
    QPointer<DocumentTabView> self(this);
    menu.addRow(new StyledMenuItem(QStringLiteral("Close Tab"), [self] {
        if (self && self->onClose) self->onClose();
    }, close, &menu));
}

double DocumentTabView::closeCenterX() const { return closeButton_->geometry().center().x() + 0.5; }

bool DocumentTabView::isOnCloseSpot(QPointF point) const
{
    return isOnTabCloseSpot({point.x(), point.y()}, {double(width()), double(height())}, closeCenterX());
}

void DocumentTabView::mousePressEvent(QMouseEvent* event)
{
    // The press is the tab's: it never moves the window.
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    pressedAt_.reset();
    pressedOnClose_ = false;
    // Around the close mark the press belongs to the close button: no drag.
    if (showsCloseMark() && isOnCloseSpot(event->position()))
        pressedOnClose_ = true;
    else
        pressedAt_ = event->position().toPoint();
}

void DocumentTabView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!pressedAt_ || !(event->buttons() & Qt::LeftButton)) return;
    if (!startsTabDrag({double(pressedAt_->x()), double(pressedAt_->y())}, {event->position().x(), event->position().y()}))
        return;
    // Cleared before the drag starts, so later moves cannot start a second drag and a late release
    // is not taken for a tap.
    pressedAt_.reset();
    startDrag();
}

void DocumentTabView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // The tap is worked out before both fields are cleared, and they are cleared before any
    // callback runs, so no member is touched after onClose or onSelect returns. The release point
    // decides which of the two is called.
    const bool tap = (pressedAt_.has_value() || pressedOnClose_) && event->button() == Qt::LeftButton;
    pressedAt_.reset();
    pressedOnClose_ = false;
    if (!tap) return;
    if (showsCloseMark() && isOnCloseSpot(event->position())) {
        if (onClose) onClose();
    } else if (onSelect) {
        onSelect();
    }
}

void DocumentTabView::startDrag()
{
    // The program's own tab types only, so no other program reads a tab id
    // and only this program's windows take the drop.
    const qreal ratio = devicePixelRatioF();
    // The picture is requested in device pixels, rounded up: a ratio of 1.5 asks for one and a
    // half times the side. Without a thumbnail callback the drag image is made with a null
    // picture.
    const std::shared_ptr<const TabThumbnail> picture
        = thumbnail ? thumbnail(int(std::ceil(tabDrag::thumbnailSide * ratio))) : nullptr;
    TabDragValues drag {values_.id, values_.stateID, values_.title, canSplit(), values_.tabCount};
    // The session goes with the tab if the drop closes it.
    auto* session = new TabDragSession(std::move(drag), center_, this);
    // The session is a child of this tab, so it may already be destroyed when run returns. The
    // guarded pointer is then null, and nothing after run may use a member of the tab.
    QPointer<TabDragSession> alive(session);
    session->run(*this, tabDragImage(values_.title, picture.get(), ratio));
    if (alive) alive->deleteLater();
}

std::optional<Uuid> DocumentTabView::tabOfDrop(const QMimeData* data, bool fromThisProgram)
{
    if (!fromThisProgram || !data) return std::nullopt;
    const auto ids = readPaneDragIds(*data);
    if (!ids) return std::nullopt;
    return ids->tabID;
}

// An enter event is also a move event in Qt, so both go through the same test and cannot disagree
// about which drags are welcome.
void DocumentTabView::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void DocumentTabView::dragMoveEvent(QDragMoveEvent* event)
{
    // A drag has a source object only when it started in this program.
    const auto dropped = tabOfDrop(event->mimeData(), event->source() != nullptr);
    // A tab of another window is not ours to reorder: the window takes it.
    if (!dropped || !holdsTab || !holdsTab(*dropped)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (TabDragSession* session = TabDragSession::of(*event)) session->moved(TabDropZone::tabBar);
}

void DocumentTabView::dropEvent(QDropEvent* event)
{
    const auto dropped = tabOfDrop(event->mimeData(), event->source() != nullptr);
    if (!dropped || !holdsTab || !holdsTab(*dropped)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The session hears of the drop first, while this tab and its window are certainly there. The
    // reorder comes last because it may change the strip: dropping tab A on tab C calls onReorder
    // with A, then C.
    if (TabDragSession* session = TabDragSession::of(*event)) session->dropped(TabDropZone::tabBar, window());
    if (onReorder) onReorder(*dropped, values_.id);
}

} // namespace ferno
