/*
 * Builds the sidebar for the focused document and keeps it in step with that document's tool
 * manager. A focus change runs follow(), which tears down the old cells and model, makes a new
 * model and calls build(). From then on signals run refresh(), which hands each cell a new look.
 * Cells report presses and hovering to the model and decide nothing themselves; the model's two
 * menu properties open and close the flyouts through the popup host. Cells hold a reference to the
 * model and the menus a raw pointer to it, so the order of teardown matters.
 */
#include "ui/toolbar/ToolSidebar.h"

#include "documents/DocumentState.h"
#include "editor/EditorSession.h"
#include "editor/FocusHolder.h"
#include "settings/AppSettings.h"
#include "shell/PaletteLibrary.h"
#include "shell/PaneVisibilityState.h"
#include "shell/ShortcutManager.h"
#include "shell/ToolShortcuts.h"
#include "tools/ToolManager.h"
#include "ui/kit/AnchoredPopupHost.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/ThemeService.h"
#include "ui/toolbar/SidebarColorPair.h"
#include "ui/toolbar/SymmetrySubMenu.h"
#include "ui/toolbar/ToolSubMenu.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ferno {

namespace {

// Fill and Magic Wand draw larger than the other tool images.
double toolIconSide(const ToolSidebarModel::ToolButton& b)
{
    const bool large = b.name == "Fill" || b.name == "Magic Wand";
    if (b.customIcon) return large ? 20 : 16;
    return large ? 17 : 14;
}

QGridLayout* cellGrid()
{
    // Made without a parent: the caller's setLayout() takes ownership.
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(2);
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return grid;
}

} // namespace

// ---- SidebarCell -------------------------------------------------------------------------

SidebarCell::SidebarCell(std::string key, bool mode, ToolSidebarModel& model, QWidget* parent)
    : QWidget(parent)
    , key_(std::move(key))
    , mode_(mode)
    , model_(model)
{
    setFixedSize(ToolSidebar::cellSide, ToolSidebar::cellSide);
    setObjectName(QString::fromStdString(key_));
    setAttribute(Qt::WA_Hover);
}

void SidebarCell::setLook(Look look)
{
    // refresh() sets the look of all the cells on each signal, so this test keeps unchanged cells
    // from repainting.
    if (look == look_) return;
    look_ = std::move(look);
    update();
}

void SidebarCell::paintEvent(QPaintEvent*)
{
    const AppTheme theme = ThemeService::instance().theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    // The half-point inset keeps the 1-wide border inside the cell: the pen is centred on the
    // path, so a path at 0.5 is stroked from 0 to 1.
    plate.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    if (look_.fill == ToolSidebarModel::Fill::accent)
        p.fillPath(plate, kitColor(this, theme.accent, 0.3));
    else if (look_.fill == ToolSidebarModel::Fill::hover)
        p.fillPath(plate, kitColor(this, theme.controlHoverFill));
    if (look_.border) {
        p.setPen(QPen(kitColor(this, theme.accent), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.drawPath(plate);
    }
    const double side = look_.iconSide;
    // Centres the icon: a 14-point icon in the 28-point cell runs from 7 to 21.
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    paintTintedIcon(p, look_.icon, box, kitColor(this, theme.primaryText, look_.dimmed ? 0.3 : 1));
    if (look_.marker) {
        // The flyout marker: a 5-point right triangle 2 points in from the
        // bottom-trailing corner.
        const double r = width() - 2, b = height() - 2;
        // In a 28-point cell the corners are (26, 21), (26, 26) and (21, 26).
        QPainterPath marker;
        marker.moveTo(r, b - 5);
        marker.lineTo(r, b);
        marker.lineTo(r - 5, b);
        marker.closeSubpath();
        p.fillPath(marker, kitColor(this, theme.primaryText));
    }
}

void SidebarCell::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // Global positions, as in mouseMoveEvent(), so the model gets the press and the moves in one
    // coordinate space.
    const QPointF at = event->globalPosition();
    if (mode_)
        model_.pressMode(key_, at.x(), at.y());
    else
        model_.pressTool(key_, at.x(), at.y());
}

void SidebarCell::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking is not switched on for the cell, so moves arrive only while a button is held.
    const QPointF at = event->globalPosition();
    model_.movePress(at.x(), at.y());
}

void SidebarCell::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // Qt sends the release to the cell that took the press even when the pointer has left it, so
    // the model is told whether it ended over this cell.
    model_.releasePress(rect().contains(event->position().toPoint()));
}

void SidebarCell::enterEvent(QEnterEvent*)
{
    if (mode_)
        model_.hoveredMode.set(key_);
    else
        model_.hoveredTool.set(key_);
}

void SidebarCell::leaveEvent(QEvent*)
{
    // Qt delivers the leave of the old cell before the enter of the new one, so moving between
    // neighbours ends with the new key set.
    if (mode_)
        model_.hoveredMode.set(std::nullopt);
    else
        model_.hoveredTool.set(std::nullopt);
}

// ---- ToolSidebar -------------------------------------------------------------------------

ToolSidebar::ToolSidebar(
    FocusHolder& focus, AppSettings& settings, Scheduler& scheduler, const ShortcutManager* shortcuts, QWidget* parent)
    : QWidget(parent)
    , focus_(focus)
    , settings_(settings)
    , scheduler_(scheduler)
    , shortcuts_(shortcuts)
    , popups_(std::make_unique<AnchoredPopupHost>(scheduler))
{
    setObjectName(QStringLiteral("toolSidebar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    focusWatch_ = ScopedConnection(focus_.changed, focus_.changed.connect([this] { follow(focus_.state()); }));
    // The signal reports only later changes; this call fills the strip for the document focused
    // already.
    follow(focus_.state());
}

ToolSidebar::~ToolSidebar()
{
    // The watches go first: a menu property changing during teardown would otherwise reach
    // syncToolFlyout() or syncModeFlyout(), which use popups_.
    watches_.clear();
    // The popups go before the model their menus call.
    popups_.reset();
}

SidebarCell* ToolSidebar::toolCell(const std::string& name) const
{
    // An unknown name ends in nullptr; refresh() skips such a button and syncToolFlyout() opens
    // nothing for it.
    for (SidebarCell* c : toolCells_)
        if (c->key() == name) return c;
    return nullptr;
}

SidebarCell* ToolSidebar::modeCell(const std::string& key) const
{
    for (SidebarCell* c : modeCells_)
        if (c->key() == key) return c;
    return nullptr;
}

void ToolSidebar::follow(const std::shared_ptr<EditorSession>& session)
{
    // A focus signal that keeps the document leaves the cells and an open flyout alone. Without a
    // document there is no model, so the code below runs again and finds nothing to delete.
    if (session == session_ && model_) return;
    // The flyouts are anchored to cells and call the model through a raw pointer, so they close
    // before either goes.
    popups_->closePopup(toolFlyoutId);
    popups_->closePopup(modeFlyoutId);
    // These connections belong to signals of the old tool manager and model, so they are cut while
    // both still exist.
    watches_.clear();
    toolCells_.clear();
    modeCells_.clear();
    colors_ = nullptr;
    // Deletes the cells and the colour pair with it, which is why the raw pointers to them were
    // dropped above. It comes before the model's reset because the cells refer to the model.
    delete content_;
    content_ = nullptr;
    // The model was built on the old session's tool manager, so it goes while session_ still holds
    // that session; the assignment below may release the last reference.
    model_.reset();
    session_ = session;
    if (!session_) return;

    ToolSidebarModel::Services services;
    services.scheduler = &scheduler_;
    services.defaults = &settings_.store();
    if (shortcuts_) services.shortcuts = toolShortcutLookup(*shortcuts_);
    // The services hold the session weakly, so the model does not keep a closed document alive.
    // Once it is gone they answer with rgba, no palette and a null engine.
    const std::weak_ptr<EditorSession> weak = session_;
    services.colorMode = [weak] {
        auto s = weak.lock();
        return s ? s->document().shownArtwork().colorMode : ColorMode::rgba;
    };
    services.activePalette = [weak]() -> std::optional<Palette> {
        auto s = weak.lock();
        return s ? s->palettes().activePalette() : std::nullopt;
    };
    services.dockingEngine = [weak]() -> DockingLayoutEngine* {
        auto s = weak.lock();
        return s ? &s->document().dockingEngine() : nullptr;
    };
    services.showColorPanel = [] { PaneVisibilityState::shared().setShown(Pane::colorPanel, true); };
    model_ = std::make_unique<ToolSidebarModel>(session_->toolManager(), std::move(services));
    build();
}

void ToolSidebar::build()
{
    ToolManager& tools = model_->tools();
    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* toolHolder = new QWidget(content_);
    QGridLayout* toolGrid = cellGrid();
    toolHolder->setLayout(toolGrid);
    toolGrid->setContentsMargins(4, 4, 4, 4);
    int index = 0;
    for (const auto& b : model_->toolButtons()) {
        auto* cell = new SidebarCell(b.name, false, *model_, toolHolder);
        // The buttons fill two columns row by row: index 5 lands in row 2, column 1.
        toolGrid->addWidget(cell, index / 2, index % 2);
        toolCells_.push_back(cell);
        ++index;
    }
    column->addWidget(toolHolder, 0, Qt::AlignHCenter);

    QWidget* divider = kitSeparatorLine(content_);
    auto* dividerHolder = new QWidget(content_);
    auto* dividerLayout = new QVBoxLayout(dividerHolder);
    dividerLayout->setContentsMargins(0, 4, 0, 4);
    dividerLayout->addWidget(divider);
    column->addWidget(dividerHolder);

    auto* modeHolder = new QWidget(content_);
    QGridLayout* modeGrid = cellGrid();
    modeHolder->setLayout(modeGrid);
    modeGrid->setContentsMargins(4, 0, 4, 4);
    index = 0;
    for (const auto& c : model_->modeCells()) {
        auto* cell = new SidebarCell(c.key, true, *model_, modeHolder);
        modeGrid->addWidget(cell, index / 2, index % 2);
        modeCells_.push_back(cell);
        ++index;
    }
    column->addWidget(modeHolder, 0, Qt::AlignHCenter);

    // The colour pair's callbacks keep this raw pointer. That holds because the pair is a child of
    // content_, which follow() deletes before the model.
    ToolSidebarModel* model = model_.get();
    colors_ = new SidebarColorPair(tools,
        {[model] { model->swapColors(); }, [model] { model->resetColors(); }, [model] { model->revealColorPanel(); }},
        content_);
    // The keys the tips name are the ones bound now (X and Shift+X by default).
    colors_->swapButton()->setToolTip(
        QString::fromStdString(titleWithShortcut("Swap Colors", shortcuts_, AppCommand::swapColors)));
    colors_->resetButton()->setToolTip(
        QString::fromStdString(titleWithShortcut("Reset Colors", shortcuts_, AppCommand::resetColors)));
    auto* colorHolder = new QWidget(content_);
    auto* colorLayout = new QVBoxLayout(colorHolder);
    colorLayout->setContentsMargins(6, 0, 6, 8);
    colorLayout->addWidget(colors_);
    column->addWidget(colorHolder);
    column->addStretch(1);
    layout()->addWidget(content_);

    // One handler serves all these signals: it recomputes the whole strip, and setLook() narrows
    // the repaint to cells that differ. The connections live in watches_ and end with the
    // document's model.
    const auto watch = [this](Signal<>& signal) {
        watches_.emplace_back(signal, signal.connect([this] { refresh(); }));
    };
    watch(tools.currentToolProperty().changed);
    watch(tools.rememberedSelectionTool.changed);
    watch(tools.rememberedDrawingTool.changed);
    watch(tools.rememberedMoveTool.changed);
    watch(tools.rememberedEyedropperTool.changed);
    watch(tools.rememberedShapeTool.changed);
    watch(tools.symmetryState.changed);
    watch(tools.tilemapStampMode.changed);
    watch(model_->hoveredTool.changed);
    watch(model_->hoveredMode.changed);
    // The menu properties have handlers of their own, since they open or close a popup and change
    // no cell's look.
    watches_.emplace_back(model_->activeToolMenu.changed, model_->activeToolMenu.changed.connect([this] {
        syncToolFlyout();
    }));
    watches_.emplace_back(model_->activeModeMenu.changed, model_->activeModeMenu.changed.connect([this] {
        syncModeFlyout();
    }));
    // Cells start with an empty look; this gives them their first icons and tooltips.
    refresh();
}

void ToolSidebar::refresh()
{
    if (!model_) return;
    for (const auto& b : model_->toolButtons()) {
        // Matched by name and not by position, so a button without a cell is skipped and the rest
        // still get their own look.
        SidebarCell* cell = toolCell(b.name);
        if (!cell) continue;
        // The values are icon, side, dimmed, fill, border and marker. A tool is never dimmed and
        // has its border while selected; a mode cell below always uses 16 points and dims while
        // not enabled.
        cell->setLook({b.icon, toolIconSide(b), false, b.fill, b.selected, b.hasSubMenu});
        cell->setToolTip(QString::fromStdString(b.tooltip));
    }
    for (const auto& c : model_->modeCells()) {
        SidebarCell* cell = modeCell(c.key);
        if (!cell) continue;
        cell->setLook({c.icon, 16, !c.enabled, c.fill, c.border, c.hasSubMenu});
        cell->setToolTip(QString::fromStdString(c.tooltip));
    }
}

void ToolSidebar::syncToolFlyout()
{
    const std::optional<std::string> open = model_ ? model_->activeToolMenu() : std::nullopt;
    if (!open) {
        popups_->closePopup(toolFlyoutId);
        return;
    }
    SidebarCell* anchor = toolCell(*open);
    if (!anchor) return;
    ToolSidebarModel* model = model_.get();
    // A new menu for each opening, because ToolSubMenu reads its rows once, in its constructor.
    auto* menu = new ToolSubMenu(*open, model->tools(), shortcuts_ ? toolShortcutLookup(*shortcuts_) : ShortcutLookup {},
        [model] { model->dismissToolMenu(); });
    menu->adjustSize();
    const QSize size = menu->sizeHint();
    // Dismissal goes to the model and not straight to the popup host: the popup is closed here
    // when the model's property changes to no open menu.
    popups_->showPopup(toolFlyoutId, anchor, menu, [model] { model->dismissToolMenu(); }, size.width(),
        size.height(), AnchoredPopupHost::Placement::beside);
}

void ToolSidebar::syncModeFlyout()
{
    const std::optional<std::string> open = model_ ? model_->activeModeMenu() : std::nullopt;
    if (!open) {
        popups_->closePopup(modeFlyoutId);
        return;
    }
    SidebarCell* anchor = modeCell(*open);
    if (!anchor) return;
    ToolSidebarModel* model = model_.get();
    // Works as in syncToolFlyout(), with the mode property, its own popup id and the symmetry
    // menu.
    auto* menu = new SymmetrySubMenu(model->tools(), [model] { model->dismissModeMenu(); });
    menu->adjustSize();
    const QSize size = menu->sizeHint();
    popups_->showPopup(modeFlyoutId, anchor, menu, [model] { model->dismissModeMenu(); }, size.width(),
        size.height(), AnchoredPopupHost::Placement::beside);
}

} // namespace ferno
