/*
 * Draws one docked group of panels and turns pointer actions on it into calls on the layout
 * engine: a header of tabs with a chevron, the selected panel's content above a resize grip, and
 * outlines and drop marks over it all. The view works on a copy of its group. Selecting,
 * collapsing and resizing go to the engine, and a new state enters through setGroup, which updates
 * width, tabs, selection and body in that order. Content widgets come from the
 * PanelContentRegistry, and ownsContent_ decides whether the view deletes one or hands it back.
 * While startPanelDrag runs its loop the layout may change under the view, so dragging_, deadTabs_
 * and retired_ hold deletions back until the loop returns.
 */
#include "ui/docking/DockedGroupView.h"

#include "base/NotificationCenter.h"
#include "docking/DockingLayoutEngine.h"
#include "kit/Tween.h"
#include "settings/AppSettings.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/InlineAlerts.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PanelIconResource.h"
#include "ui/kit/StyledContextMenu.h"
#include "ui/window/PanelContentRegistry.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

// Shared by sizeHint and paintEvent, so a tab is measured with the weight it is drawn in.
QFont tabFont(bool selected)
{
    return kitSystemFont(10, selected ? QFont::Medium : QFont::Normal);
}

// A side that is neither left nor right is handled as a bar, whose groups stand side by side.
bool isSidebar(DockingSide side)
{
    return side == DockingSide::left || side == DockingSide::right;
}

// The header's backing: the window colour at 0.6 over the group.
class GroupHeader : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The fill is translucent, so the panel background that DockedGroupView::paintEvent lays down
    // shows through it.
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), kitColor(this, kitTheme().windowBackground, 0.6));
    }
};

} // namespace

// ---------------------------------------------------------------- tab

DockedPanelTab::DockedPanelTab(DockedGroupView& group, const DockablePanel& panel, QWidget* parent)
    : QWidget(parent)
    , group_(group)
    , panel_(panel)
{
    setObjectName(QStringLiteral("panelTab"));
    setAccessibleName(toQString(panel.title));
    setFixedHeight(DockedGroupView::headerHeight);
    // One builder serves both ways into the menu, the context menu installed below and a click on
    // the grip. It asks the engine for the rows each time it runs, so a menu shows the state at
    // the moment it opens.
    buildMenu_ = [this](StyledMenuFrame& frame) {
        for (PanelMenuRow& row : panelMenuRows(group_.engine(), panel_)) {
            switch (row.kind) {
            case PanelMenuRow::Kind::divider:
                frame.addRow(new StyledMenuDivider(&frame));
                break;
            case PanelMenuRow::Kind::label: {
                auto* label = new StyledMenuLabel(toQString(row.title), &frame);
                label->setAccessibleName(toQString(row.title));
                frame.addRow(label);
                break;
            }
            case PanelMenuRow::Kind::item: {
                StyledMenuItem::Options options;
                options.icon = toQString(row.icon);
                options.iconSize = 11;
                options.isDestructive = row.isDestructive;
                // The row's action is copied into the lambda because the list of rows is gone by
                // the time the item is clicked. The pointer is read at the click, in screen
                // coordinates, and not when the menu is built.
                auto action = [run = row.action] {
                    const QPoint at = QCursor::pos();
                    run(Point {double(at.x()), double(at.y())});
                };
                auto* item = new StyledMenuItem(toQString(row.title), action, options, &frame);
                item->setObjectName(QStringLiteral("panelMenuItem"));
                item->setAccessibleName(toQString(row.title));
                frame.addRow(item);
                break;
            }
            }
        }
    };
    menu_ = installStyledContextMenu(this, group.scheduler(), buildMenu_);
}

void DockedPanelTab::setSelected(bool selected)
{
    if (selected_ == selected) return;
    selected_ = selected;
    // The selected title is set in a heavier font, so the wanted width changes along with the
    // colours.
    updateGeometry();
    update();
}

QSize DockedPanelTab::sizeHint() const
{
    // A panel without an icon takes no room for one. With an icon of 10 points, 14 are added: the
    // icon and the gap of 4 before the title.
    const double icon = panel_.icon.empty() ? 0 : kitTheme().minorIconSize + 4;
    // Measured for this widget's screen, as the painter will draw it.
    const int text = QFontMetrics(tabFont(selected_), this).horizontalAdvance(toQString(panel_.title)) + 1;
    // The sum follows the order in which paintEvent lays the tab out: grip, gap of 2, icon with
    // its gap, title, padding. A change to one has to be made in the other, or titles get elided
    // in tabs that have room.
    return {padding + gripWidth + 2 + int(std::ceil(icon)) + text + padding, DockedGroupView::headerHeight};
}

void DockedPanelTab::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (selected_) painter.fillRect(rect(), kitColor(this, theme.panelBackground));

    // The grip: three short lines.
    const QRect grip = gripRect();
    painter.setPen(QPen(kitColor(this, theme.secondaryText, 0.6), 1));
    // QRect::center() gives whole pixels; the added half puts the 1 px strokes on pixel centres,
    // where antialiasing doesn't smear them over two rows. The lines lie at cy - 3, cy and cy + 3,
    // each 8 long.
    const double cx = grip.center().x() + 0.5;
    const double cy = grip.center().y() + 0.5;
    for (int i = -1; i <= 1; ++i) painter.drawLine(QPointF(cx - 4, cy + i * 3), QPointF(cx + 4, cy + i * 3));

    const QColor foreground = kitColor(this, selected_ ? theme.primaryText : theme.secondaryText);
    // QRect::right() is the last column inside the rectangle, so 1 leads to its real edge and 2
    // more make the gap counted in sizeHint.
    double x = grip.right() + 1 + 2;
    if (!panel_.icon.empty()) {
        const double size = theme.minorIconSize;
        paintTintedIconResource(
            painter, panelIconResourcePath(panel_.icon), QRectF(x, (height() - size) / 2, size, size), foreground);
        x += size + 4;
    }
    painter.setPen(foreground);
    painter.setFont(tabFont(selected_));
    const QRectF textBox(x, 0, width() - x - padding, height());
    // The title is shortened only when the header gives the tab less than its size hint.
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
        QFontMetrics(painter.font()).elidedText(toQString(panel_.title), Qt::ElideRight, int(textBox.width())));
}

void DockedPanelTab::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressAt_ = event->position().toPoint();
    // The grip's hit area reaches left over the tab's padding, so a press at the very edge counts
    // as the grip. Everything else is the label: after a left press exactly one of the two flags
    // is set.
    gripPressed_ = gripRect().adjusted(-padding, 0, 0, 0).contains(pressAt_);
    labelPressed_ = !gripPressed_;
    event->accept();
}

void DockedPanelTab::mouseMoveEvent(QMouseEvent* event)
{
    // The title drags the panel as well as the grip does.
    if (!(gripPressed_ || labelPressed_) || !(event->buttons() & Qt::LeftButton)) return;
    // Below the system's drag distance the flags stay set, so a slightly shaky click remains a
    // click. With a distance of 10, a move by (6, 3) adds up to 9 and is ignored, while (6, 4)
    // starts the drag.
    if ((event->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
    // Cleared before the drag, so that a release arriving afterwards is not taken for a click on
    // the tab.
    gripPressed_ = labelPressed_ = false;
    // The drag runs an event loop in which this tab may be replaced, so it gets a copy that lives
    // on this stack frame. Nothing after the call touches the tab.
    const DockablePanel panel = panel_;
    group_.startPanelDrag(panel);
}

void DockedPanelTab::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that turned into a drag has already cleared both flags, so only a press and release
    // on this tab without a drag counts. Releasing outside the tab does nothing but reset the
    // flags.
    const bool inside = event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    const bool click = labelPressed_ && inside;
    const bool gripClick = gripPressed_ && inside;
    gripPressed_ = labelPressed_ = false;
    if (click) group_.selectPanel(panel_.id);
    // The grip looks like a menu button: a click on it (not a drag) opens
    // the panel menu under it.
    if (gripClick && !menu_->isOpen()) {
        auto* frame = new StyledMenuFrame(menu_->thenDismiss({}));
        buildMenu_(*frame);
        menu_->showAtPointer(mapToGlobal(QPoint(gripRect().left(), height())), frame, this);
    }
}

// ---------------------------------------------------------------- chevron

GroupCollapseButton::GroupCollapseButton(std::function<void()> toggle, QWidget* parent)
    : QWidget(parent)
    , toggle_(std::move(toggle))
{
    setObjectName(QStringLiteral("collapseButton"));
    setCursor(Qt::ArrowCursor);
    // The size is fixed from the theme's icon size as it is at construction.
    setFixedSize(sizeHint());
}

void GroupCollapseButton::setCollapsed(bool collapsed)
{
    if (collapsed_ == collapsed) return;
    collapsed_ = collapsed;
    setAccessibleName(symbol());
    update();
}

// Serves as the accessible name; paintEvent draws the matching shape itself.
QString GroupCollapseButton::symbol() const
{
    return collapsed_ ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down");
}

QSize GroupCollapseButton::sizeHint() const
{
    const int side = int(std::ceil(kitTheme().minorIconSize)) + 4;
    return {side, DockedGroupView::headerHeight};
}

void GroupCollapseButton::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kitColor(this, theme.secondaryText), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = QRectF(rect()).center();
    // Half the chevron's longer extent. With an icon size of 10, h is 3: collapsed, the stroke
    // runs from (-1.5, -3) through (1.5, 0) to (-1.5, 3) around the centre, and expanded the same
    // shape is turned to point down.
    const double h = theme.minorIconSize * 0.3;
    QPainterPath chevron;
    if (collapsed_) {
        chevron.moveTo(c + QPointF(-h / 2, -h));
        chevron.lineTo(c + QPointF(h / 2, 0));
        chevron.lineTo(c + QPointF(-h / 2, h));
    } else {
        chevron.moveTo(c + QPointF(-h, -h / 2));
        chevron.lineTo(c + QPointF(0, h / 2));
        chevron.lineTo(c + QPointF(h, -h / 2));
    }
    painter.drawPath(chevron);
}

void GroupCollapseButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Sliding off the button before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && toggle_) toggle_();
}

// ---------------------------------------------------------------- resize grip

PanelResizeGrip::PanelResizeGrip(DockedGroupView& group, QWidget* parent)
    : QWidget(parent)
    , group_(group)
{
    setObjectName(QStringLiteral("panelResizeGrip"));
    setFixedHeight(gripHeight);
    setCursor(Qt::SizeVerCursor);
}

void PanelResizeGrip::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), kitColor(this, theme.separator));
    painter.setPen(Qt::NoPen);
    painter.setBrush(kitColor(this, theme.secondaryText, 0.5));
    const QPointF c = QRectF(rect()).center();
    for (int i = -1; i <= 1; ++i) painter.drawEllipse(c + QPointF(i * 5, 0), 1.5, 1.5);
}

void PanelResizeGrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    pressAt_ = event->position().toPoint();
    event->accept();
}

void PanelResizeGrip::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) return;
    // A drag starts after one point of movement.
    if (!dragging_ && (event->position().toPoint() - pressAt_).manhattanLength() < 1) return;
    // Once set, the threshold no longer applies, so moving back to the press point still resizes
    // the panel.
    dragging_ = true;
    dragTo(event->position().toPoint());
}

void PanelResizeGrip::mouseReleaseEvent(QMouseEvent*)
{
    dragging_ = false;
}

void PanelResizeGrip::dragTo(QPoint local)
{
    const DockablePanel* panel = group_.group().selectedPanel();
    // A group without a selected panel has nothing to resize.
    if (!panel) return;
    // The grip moves as the panel grows, so its own coordinates would shift under the pointer.
    // Measured in the group, y is the distance from the group's top, which fits the size in
    // sizeBox. A changed height comes back through the engine's panelHeights and syncHeight.
    const double y = mapTo(&group_, local).y();
    applyPanelResize(group_.engine(), panel->id, y, group_.side(), group_.sizeBox(), panel->minHeight,
        panel->maxHeight.value_or(defaultPanelMaxHeight));
}

// ---------------------------------------------------------------- decorations

// Everything the group shows about the layout's passing state, drawn over
// the whole group and never taking the pointer.
class DockedGroupView::Decorations : public QWidget {
public:
    static constexpr double revealFadeSeconds = 0.3;
    static constexpr double focusFadeSeconds = 0.15;

    explicit Decorations(DockedGroupView& group)
        : QWidget(&group)
        , group_(group)
        , revealFade_(group.scheduler())
        , focusFade_(group.scheduler())
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("groupDecorations"));
        const GroupDecorations now = group_.decorations();
        // Starts in the present state, so a view built while its panel is already revealed or
        // focused shows the outline at once and doesn't fade it in.
        revealOpacity_ = revealTarget_ = now.revealed ? 1 : 0;
        focusOpacity_ = focusTarget_ = now.focused ? 1 : 0;
    }

    // The outlines of a revealed and of a focused panel fade in and out.
    void refresh()
    {
        const GroupDecorations now = group_.decorations();
        fadeTo(revealFade_, revealOpacity_, revealTarget_, now.revealed ? 1 : 0, revealFadeSeconds);
        fadeTo(focusFade_, focusOpacity_, focusTarget_, now.focused ? 1 : 0, focusFadeSeconds);
        // The separators and drop marks have no fade of their own, so they need this repaint even
        // when neither tween starts.
        update();
    }
    double revealOpacity() const { return revealOpacity_; }
    double focusOpacity() const { return focusOpacity_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = kitTheme();
        const GroupDecorations shown = group_.decorations();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = rect();
        const QColor separator = kitColor(this, theme.separator);
        if (shown.topSeparator) painter.fillRect(QRectF(0, 0, box.width(), 1), separator);
        // The bottom line is drawn for every group, the top one only where the decorations ask for
        // it.
        painter.fillRect(QRectF(0, box.height() - 1, box.width(), 1), separator);

        const QColor accent = kitColor(this, theme.accent);
        // In a bar the groups stand side by side, so "above" means before, at the left edge, and
        // "below" means after, at the right. In a bar group 300 wide, below fills x from 298 to
        // 300; in a sidebar the same proposal marks the bottom 2 px.
        const bool bar = !isSidebar(group_.side());
        switch (shown.indicator) {
        case PanelDropProposal::none:
            break;
        case PanelDropProposal::above:
            painter.fillRect(bar ? QRectF(0, 0, 2, box.height()) : QRectF(0, 0, box.width(), 2), accent);
            break;
        case PanelDropProposal::below:
            painter.fillRect(
                bar ? QRectF(box.width() - 2, 0, 2, box.height()) : QRectF(0, box.height() - 2, box.width(), 2),
                accent);
            break;
        case PanelDropProposal::merge:
            painter.setPen(QPen(accent, 2));
            // The inset is half the pen's width, here and for the two outlines below (0.75 for the
            // pen of 1.5), so the whole stroke stays inside the widget and isn't clipped at its
            // edges.
            painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 4, 4);
            break;
        }
        if (revealOpacity_ > 0) {
            painter.setPen(QPen(kitColor(this, theme.accent, revealOpacity_), 2));
            painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 4, 4);
        }
        if (focusOpacity_ > 0) {
            painter.setPen(QPen(kitColor(this, theme.accent, 0.6 * focusOpacity_), 1.5));
            painter.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
        }
    }

private:
    // The fade starts from the opacity reached so far, not from the opposite end: a reveal that is
    // withdrawn at 0.4 goes from 0.4 to 0 without a jump, over the full duration.
    void fadeTo(Tween& fade, double& opacity, double& heading, double target, double seconds)
    {
        // Already there, or on its way.
        if (heading == target && (fade.isRunning() || opacity == target)) return;
        heading = target;
        // The callback keeps a reference to opacity and writes to it after this call has returned,
        // so callers must pass a member and not a local.
        fade.start(opacity, target, seconds, TweenCurve::easeInOut, [this, &opacity](double value) {
            opacity = value;
            update();
        });
    }

    DockedGroupView& group_;
    Tween revealFade_;
    Tween focusFade_;
    double revealOpacity_ = 0;
    double focusOpacity_ = 0;
    // Where each fade is heading, kept apart from the current opacity so that repeated refreshes
    // during a fade, such as those while a drag moves, don't restart it.
    double revealTarget_ = 0;
    double focusTarget_ = 0;
};

// ---------------------------------------------------------------- group

DockedGroupView::DockedGroupView(const DockingViewContext& context, DockingSide side, const DockablePanelGroup& group,
    bool isFirstGroup, double offeredWidth, QWidget* parent)
    : QWidget(parent)
    , context_(context)
    , side_(side)
    , group_(group)
    , isFirstGroup_(isFirstGroup)
    , offeredWidth_(offeredWidth)
{
    setObjectName(QStringLiteral("dockedGroup"));
    setAcceptDrops(true);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);

    header_ = new GroupHeader(this);
    header_->setObjectName(QStringLiteral("groupHeader"));
    header_->setFixedHeight(headerHeight);
    tabRow_ = new QHBoxLayout(header_);
    tabRow_->setContentsMargins(0, 0, 0, 0);
    tabRow_->setSpacing(0);
    // The row's order is tabs, stretch, instructions, chevron, margin. rebuildTabs inserts from
    // index 0 and depends on nothing standing before the tabs.
    tabRow_->addStretch(1);
    chevron_ = new GroupCollapseButton([this] { toggleCollapsed(); }, header_);
    tabRow_->addWidget(chevron_);
    tabRow_->addSpacing(int(kitTheme().iconPadding));
    column_->addWidget(header_);

    body_ = new QWidget(this);
    auto* bodyColumn = new QVBoxLayout(body_);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    contentSlot_ = new QWidget(body_);
    contentSlot_->setObjectName(QStringLiteral("panelContentSlot"));
    auto* slotColumn = new QVBoxLayout(contentSlot_);
    slotColumn->setContentsMargins(0, 0, 0, 0);
    slotColumn->setSpacing(0);
    bodyColumn->addWidget(contentSlot_, 1);
    grip_ = new PanelResizeGrip(*this, body_);
    bodyColumn->addWidget(grip_);
    column_->addWidget(body_, 1);

    // Stands in for the body when there is no panel to show; syncBody keeps exactly one of the two
    // visible.
    collapsedStrip_ = new QWidget(this);
    collapsedStrip_->setFixedHeight(collapsedStripHeight);
    column_->addWidget(collapsedStrip_);

    // Belongs to no layout, so resizeEvent gives it its geometry. It must exist before the watches
    // below are connected, as their handlers use it.
    decorations_ = new Decorations(*this);

    DockingLayoutEngine& engine = context_.engine;
    const auto repaint = [this] { decorations_->refresh(); };
    for (Signal<>* signal : {&engine.dropTargetGroupId.changed, &engine.dropProposal.changed, &engine.focusChanged(),
             &engine.highlightChanged()})
        watches_.emplace_back(*signal, signal->connect(repaint));
    // reportFrame does nothing outside a drag, so the start of one is when the group has to enter
    // its frame, even if it hasn't moved or changed size.
    watches_.emplace_back(engine.draggingPanel.changed, engine.draggingPanel.changed.connect([this] {
        reportFrame();
        decorations_->refresh();
    }));
    watches_.emplace_back(engine.panelHeights.changed, engine.panelHeights.changed.connect([this] { syncHeight(); }));
    AppSettings& settings = AppSettings::shared();
    watches_.emplace_back(settings.changed, settings.changed.connect([this](AppSettings::Property property) {
        if (property == AppSettings::Property::showPanelInstructions) syncInstructions();
    }));

    // The tabs must exist before syncSelection marks one of them; it then fills in the
    // instructions and the body too.
    syncWidth();
    rebuildTabs();
    syncSelection();
}

DockedGroupView::~DockedGroupView()
{
    // Cut first, so that no signal reaches the view while it is being taken apart.
    watches_.clear();
    // A frame left behind could catch a floating panel's drop.
    context_.engine.dragHitRegistry().forgetGroup(group_.id);
    // Must run before QWidget deletes the children: a widget the registry owns would otherwise be
    // destroyed along with contentSlot_.
    releaseContent();
}

// One runner for the whole program. While it is empty, startPanelDrag uses QDrag::exec; once set,
// it is called in its place and its result is treated the same way.
std::function<Qt::DropAction(QDrag&)>& DockedGroupView::dragRunner()
{
    static std::function<Qt::DropAction(QDrag&)> runner;
    return runner;
}

// Shared by all groups. While no factory is set, syncInstructions shows no button, whatever the
// setting says.
DockedGroupView::InstructionsButtonFactory& DockedGroupView::instructionsButtonFactory()
{
    static InstructionsButtonFactory factory;
    return factory;
}

double DockedGroupView::groupWidth() const
{
    const DockingLayoutEngine& engine = context_.engine;
    const double sideWidth
        = side_ == DockingSide::left ? engine.leftSidebarWidth.get() : engine.rightSidebarWidth.get();
    // Any side but the left passes the right sidebar's width here; syncWidth uses the result for
    // sidebars only.
    return dockedGroupWidth(side_, sideWidth, offeredWidth_);
}

GroupDecorations DockedGroupView::decorations() const
{
    return groupDecorations(context_.engine, group_, isFirstGroup_);
}

double DockedGroupView::revealOutlineOpacity() const
{
    return decorations_->revealOpacity();
}

double DockedGroupView::focusOutlineOpacity() const
{
    return decorations_->focusOpacity();
}

void DockedGroupView::setGroup(const DockablePanelGroup& group, bool isFirstGroup, double offeredWidth)
{
    // Compares what a tab draws, and the panels' order. A change of selection, collapse or width
    // alone therefore keeps the tabs, along with a press in progress on one of them. The size test
    // comes first, so the loop never indexes past the shorter list.
    bool panelsChanged = group.panels.size() != group_.panels.size();
    for (std::size_t i = 0; !panelsChanged && i < group.panels.size(); ++i)
        panelsChanged = group.panels[i].id != group_.panels[i].id || group.panels[i].title != group_.panels[i].title
            || group.panels[i].icon != group_.panels[i].icon;
    const bool firstChanged = isFirstGroup != isFirstGroup_;
    group_ = group;
    isFirstGroup_ = isFirstGroup;
    offeredWidth_ = offeredWidth;
    syncWidth();
    if (panelsChanged) rebuildTabs();
    syncSelection();
    // The registered frame also carries isFirstGroup_, so it goes out of date even when the
    // geometry stays as it was.
    if (firstChanged) reportFrame();
    decorations_->refresh();
}

void DockedGroupView::syncWidth()
{
    if (isSidebar(side_)) {
        setFixedWidth(int(std::lround(groupWidth())));
    } else {
        // A bar's group is free to take whatever width the bar's layout gives it.
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void DockedGroupView::rebuildTabs()
{
    for (DockedPanelTab* tab : tabs_) {
        tabRow_->removeWidget(tab);
        // Deletion is deferred, and a tab taken out of the layout would stay painted at its old
        // place until then. Those put into deadTabs_ wait for startPanelDrag to return.
        tab->hide();
        // A tab may be the one a running drag started from.
        if (dragging_)
            deadTabs_.emplace_back(tab);
        else
            tab->deleteLater();
    }
    tabs_.clear();
    int index = 0;
    for (const DockablePanel& panel : group_.panels) {
        auto* tab = new DockedPanelTab(*this, panel, header_);
        tabRow_->insertWidget(index++, tab);
        tabs_.push_back(tab);
    }
}

void DockedGroupView::syncSelection()
{
    const DockablePanel* selected = group_.selectedPanel();
    for (DockedPanelTab* tab : tabs_) tab->setSelected(selected && tab->panel().id == selected->id);
    chevron_->setCollapsed(group_.isCollapsed);
    syncInstructions();
    syncBody();
}

void DockedGroupView::syncInstructions()
{
    const DockablePanel* selected = group_.selectedPanel();
    const InstructionsButtonFactory& factory = instructionsButtonFactory();
    const bool wanted = selected && factory && AppSettings::shared().showPanelInstructions();
    const QString title = wanted ? toQString(selected->title) : QString();
    // The title identifies the button: one already made for this title is kept, so it isn't
    // rebuilt on each sync.
    if (instructions_ && title == instructionsTitle_) return;
    if (instructions_) {
        tabRow_->removeWidget(instructions_);
        instructions_->hide();
        instructions_->deleteLater();
        instructions_ = nullptr;
    }
    instructionsTitle_ = title;
    if (!wanted) return;
    // The factory may return null, in which case the header simply has no button.
    instructions_ = factory(title, side_);
    if (!instructions_) return;
    instructions_->setParent(header_);
    // After the tabs and the stretch, before the chevron, with 2 points after.
    auto* holder = new QWidget(header_);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 2, 0);
    row->setSpacing(0);
    row->addWidget(instructions_);
    tabRow_->insertWidget(tabRow_->indexOf(chevron_), holder);
    // From here on the member is the holder, not the button, so the removal above takes out both
    // together.
    instructions_ = holder;
    instructions_->show();
}

void DockedGroupView::syncBody()
{
    const DockablePanel* shown = group_.isCollapsed ? nullptr : group_.selectedPanel();
    body_->setVisible(shown != nullptr);
    collapsedStrip_->setVisible(shown == nullptr);
    // A collapsed group returns before the content is touched: the widget stays in the hidden body
    // and is there again on expanding, unless it has gone stale meanwhile.
    if (!shown) return;

    PanelContentRegistry& contents = context_.contents;
    // Stale means there is no live widget, it belongs to another panel, or the registry has
    // dropped the cached widget shown here. The last test skips widgets the view owns, since those
    // are never in the cache and would otherwise be rebuilt on every sync.
    const bool stale = !content_ || contentPanel_ != shown->id || (!ownsContent_ && !contents.isCached(shown->id));
    if (stale) {
        // The old widget has to go while ownsContent_ still describes it; the lines below
        // overwrite that flag.
        releaseContent();
        QWidget* widget = contents.content(shown->id);
        // Asked after the widget was fetched: one that isn't in the registry's cache now belongs
        // to this view, and releaseContent deletes it.
        ownsContent_ = !contents.isCached(shown->id);
        // A cached widget may still sit in another view's slot; reparenting takes it from there,
        // and that view's releaseContent then leaves it alone.
        widget->setParent(contentSlot_);
        contentSlot_->layout()->addWidget(widget);
        widget->show();
        content_ = widget;
        contentPanel_ = shown->id;
        delete warning_;
        warning_ = new PanelWarningHighlight(
            toQString(shown->title), contentSlot_, context_.notifications, context_.scheduler);
    }
    // Resizable panels in a bar are resized by the bar itself.
    grip_->setVisible(shown->isResizable && isSidebar(side_));
    syncHeight();
}

void DockedGroupView::syncHeight()
{
    // A bar's groups take their panels' heights as a sidebar's do: the
    // bar's resize strip changes those heights.
    const DockablePanel* shown = group_.selectedPanel();
    // With no panel selected the limits of the previous one are lifted, so they don't go on
    // holding the slot at its height.
    if (!shown) {
        contentSlot_->setMinimumHeight(0);
        contentSlot_->setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    const PanelHeightRange range = panelHeightRange(*shown, context_.engine.panelHeights.get());
    // Limited again because the room to give may have become smaller since setShrink, for example
    // when another panel was selected.
    const int given = std::min(shrink_, shrinkableHeight());
    contentSlot_->setMinimumHeight(int(std::lround(range.min)) - given);
    // The upper limit never falls below the lower one, even if the range comes in reversed. A
    // range of 200 to 300 with 50 given up leaves the slot between 150 and 250.
    contentSlot_->setMaximumHeight(int(std::lround(std::max(range.min, range.max))) - given);
}

int DockedGroupView::shrinkableHeight() const
{
    const DockablePanel* shown = group_.isCollapsed ? nullptr : group_.selectedPanel();
    // A collapsed group shows no panel height to reduce, and a panel with intrinsic height gives
    // nothing up.
    if (!shown || shown->usesIntrinsicHeight) return 0;
    const PanelHeightRange range = panelHeightRange(*shown, context_.engine.panelHeights.get());
    // Never below what the content itself needs to lay its rows out.
    const int content = content_ ? content_->minimumSizeHint().height() : 0;
    // With a range minimum of 200, a panel minimum of 120 and content that needs 150, the group
    // can give up 200 - 150 = 50. If the content needs 220, the result is 0, not negative.
    return std::max(0, int(std::lround(range.min)) - std::max(int(std::lround(shown->minHeight)), content));
}

void DockedGroupView::setShrink(int pixels)
{
    // The column adds shrink() back to the size hint to find the group's full height, so the
    // amount stored is the one that can be taken off, not the one asked for. It passes 0 to views
    // that need give up nothing, which restores them.
    pixels = std::clamp(pixels, 0, shrinkableHeight());
    if (pixels == shrink_) return;
    shrink_ = pixels;
    syncHeight();
}

void DockedGroupView::releaseContent()
{
    delete warning_;
    warning_ = nullptr;
    // Null when the widget has been destroyed elsewhere; then only the fields are reset. A
    // registry widget that has already moved to another view's slot matches neither branch and
    // stays where it is.
    if (QWidget* widget = content_.data()) {
        if (ownsContent_) {
            delete widget;
        } else if (widget->parentWidget() == contentSlot_) {
            // The registry owns it: hand it back unparented, alive.
            contentSlot_->layout()->removeWidget(widget);
            widget->hide();
            widget->setParent(nullptr);
        }
    }
    content_ = nullptr;
    contentPanel_.reset();
    ownsContent_ = false;
}

void DockedGroupView::selectPanel(const Uuid& panelId)
{
    // The view's own group_ is left unchanged here; the selection shows once the column's sync
    // passes the updated group to setGroup.
    context_.engine.updateGroup(group_.id, [&](DockablePanelGroup& g) { g.selectPanel(panelId); });
}

void DockedGroupView::toggleCollapsed()
{
    context_.engine.toggleGroupCollapsed(group_.id);
}

void DockedGroupView::retire()
{
    // Set first, so that reportFrame can't put the group back into the registry after forgetGroup
    // below.
    retired_ = true;
    hide();
    // Handed back now and not in the destructor, so that the view the panel moved to can take the
    // widget while this one waits to be deleted.
    releaseContent();
    context_.engine.dragHitRegistry().forgetGroup(group_.id);
    // During a drag, startPanelDrag is still on the stack and the QDrag is this view's child; it
    // does the deletion itself once the loop returns.
    if (!dragging_) deleteLater();
}

void DockedGroupView::startPanelDrag(const DockablePanel& panel)
{
    DockingLayoutEngine& engine = context_.engine;
    // Must come before the drag loop: the groups and end zones turn a drag away on entering while
    // the engine's draggingPanel is empty.
    engine.beginPanelDrag(panel, group_.id, side_);
    context_.notifications.post(panelDragStartedNotification);

    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(panelDragMimeType), QByteArray::fromStdString(panel.id.toString()));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // A single transparent pixel keeps Qt from drawing a picture of its own beside the pointer.
    QPixmap pixel(1, 1);
    pixel.fill(Qt::transparent);
    drag->setPixmap(pixel);

    // Both may be destroyed while the loop runs: the view if its side is torn down, the drag by
    // Qt. The guards tell afterwards what is left.
    QPointer<DockedGroupView> self(this);
    QPointer<QDrag> running(drag);
    dragging_ = true;
    const auto& runner = dragRunner();
    // exec blocks until the release. Drop handlers and column syncs run inside it, so on return
    // the group may have been changed, retired or deleted.
    const Qt::DropAction result = runner ? runner(*drag) : drag->exec(Qt::MoveAction);
    // Released outside every window of the program: the panel floats there.
    if (result == Qt::IgnoreAction) {
        const QPoint at = QCursor::pos();
        const auto& floating = engine.floatingPanels.get();
        // A panel that already floats, because something moved it there during the drag, must not
        // be floated a second time.
        const bool floats = std::any_of(
            floating.begin(), floating.end(), [&](const FloatingPanelState& s) { return s.panel.id == panel.id; });
        if (!QApplication::topLevelAt(at) && !floats) engine.floatPanel(panel, {double(at.x()), double(at.y())});
    }
    // Dropped, cancelled or released over nothing: the drag is over, so no
    // target keeps waiting for it.
    engine.endDrag();
    if (running) running->deleteLater();
    // Up to here only locals and the engine were used, and these outlast the view. Below this line
    // members are read, so a deleted view must leave now.
    if (!self) return;
    dragging_ = false;
    for (const auto& tab : deadTabs_)
        if (tab) tab->deleteLater();
    deadTabs_.clear();
    // Does the deletion that retire left out while the drag was running.
    if (retired_) deleteLater();
}

void DockedGroupView::reportFrame()
{
    DockingLayoutEngine& engine = context_.engine;
    // Frames are kept current only during a drag, when the registry is needed. A retired view
    // stays out, or a drop could land on a group that is gone.
    if (retired_ || !engine.draggingPanel.get()) return;
    // Frames are in window coordinates: a group at (0, 120) in its window, 240 by 180, is entered
    // with that origin and size.
    const QPoint origin = window() ? mapTo(window(), QPoint(0, 0)) : QPoint();
    const Rect frame {{double(origin.x()), double(origin.y())}, {double(width()), double(height())}};
    engine.dragHitRegistry().setGroup(group_.id, {frame, side_, isFirstGroup_});
}

void DockedGroupView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // size_ is what dragMoveEvent and the resize grip measure the pointer's position against.
    size_.report({double(width()), double(height())});
    decorations_->setGeometry(rect());
    // Keeps the outlines and drop marks above the header and the body, which cover the same area.
    decorations_->raise();
    reportFrame();
}

void DockedGroupView::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    reportFrame();
}

void DockedGroupView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), kitColor(this, kitTheme().panelBackground));
}

namespace {
// Tells only that the data has the panel format; missing data counts as no. Whether a panel of
// this program is being dragged is a separate question, put to the engine's draggingPanel.
bool isPanelDrag(const QMimeData* mime)
{
    return mime && mime->hasFormat(QString::fromLatin1(panelDragMimeType));
}
} // namespace

void DockedGroupView::dragEnterEvent(QDragEnterEvent* event)
{
    if (isPanelDrag(event->mimeData()) && context_.engine.draggingPanel.get())
        event->acceptProposedAction();
    else
        event->ignore();
}

void DockedGroupView::dragMoveEvent(QDragMoveEvent* event)
{
    const DockablePanelGroup target = group_;
    const QPointF at = event->position();
    if (isPanelDrag(event->mimeData())
        && groupDropUpdated(context_.engine, target, side_, isFirstGroup_, {at.x(), at.y()}, size_)) {
        // Move is the one action startPanelDrag offers to exec, so the answer has to be the same.
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void DockedGroupView::dragLeaveEvent(QDragLeaveEvent* event)
{
    groupDropExited(context_.engine, group_.id);
    event->accept();
}

void DockedGroupView::dropEvent(QDropEvent* event)
{
    if (!isPanelDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    // The move reshapes the layout, and this view with it: work on copies.
    const DockablePanelGroup target = group_;
    const DockingSide side = side_;
    // The column may retire this view during the call. Deletion is deferred, so the handler can
    // still finish, and after the call it uses nothing but the event.
    if (groupDropPerformed(context_.engine, target, side)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace ferno
