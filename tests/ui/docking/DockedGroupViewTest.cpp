// The docked group views over a real engine, with fake panels: each panel's
// view is a label that counts how often it was built.

#include "ui/docking/DockedGroupView.h"
#include "PanelDropEvents.h"
#include "base/ManualScheduler.h"
#include "base/NotificationCenter.h"
#include "docking/DockingLayoutEngine.h"
#include "settings/AppSettings.h"
#include "support/QtTestApp.h"
#include "ui/docking/DockedGroupColumn.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/StyledContextMenu.h"
#include "ui/window/PanelContentRegistry.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace ferno {
namespace {

using Titles = std::vector<std::vector<std::string>>;

// Shared setup for these tests: a real engine, registry and view context, with time that moves
// only when a test advances the scheduler. Member order matters. The engine takes the scheduler,
// the registry takes the engine and the context takes them all, so each must be built before its
// users and destroyed after them.
struct DockingFixture {
    ManualScheduler scheduler;
    NotificationCenter notifications;
    DockingLayoutEngine engine {scheduler};
    // Keyed by title, so asking for the same title twice gives the same panel with the same id.
    std::map<std::string, DockablePanel> panels;
    // How often each panel's factory ran. A count that stays at 1 proves that content was reused,
    // not rebuilt.
    std::map<std::string, int> built;
    std::unique_ptr<PanelContentRegistry> contents;
    DockingViewContext context;

    // The comma expression makes the Qt application exist before the registry does, and so before
    // any test creates a widget, which Qt requires.
    DockingFixture()
        : contents((test::qtApp(), std::make_unique<PanelContentRegistry>(engine)))
        , context {engine, *contents, scheduler, notifications}
    {
    }
    // The body runs before the members are destroyed, so widgets waiting for deletion go while the
    // engine and registry they may refer to are still alive.
    ~DockingFixture() { flushDeletes(); }

    // Delivers the pending deleteLater() calls of all objects at once. No event loop runs in these
    // tests to do it, and processEvents() alone does not promise to.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Creates and registers the panel on first use and returns the stored one afterwards, so the
    // resizable argument counts only on the first call for a title. The reference stays valid as
    // more panels are added, because map nodes do not move.
    const DockablePanel& panel(const std::string& title, bool resizable = true)
    {
        auto [it, added] = panels.try_emplace(title);
        if (added) {
            it->second = DockablePanel {Uuid::random(), title};
            it->second.minHeight = 60;
            it->second.isResizable = resizable;
            // The factory captures the fixture by pointer, so the fixture must stay in place while
            // the engine can still call it.
            engine.registerPanel(it->second, [this, title] {
                ++built[title];
                auto* label = new QLabel(QString::fromStdString(title));
                label->setObjectName(QString::fromStdString(title));
                // std::any remembers the exact type it was given. Without the cast it would hold a
                // QLabel*, and an any_cast to QWidget* would fail.
                return std::any(static_cast<QWidget*>(label));
            });
        }
        return it->second;
    }
    // Docks one new group for each inner list, in list order. {{"Layers", "Effects"}, {"History"}}
    // gives two groups, the first with two tabs. Each group starts expanded with its first panel
    // selected.
    void add(DockingSide side, const Titles& groups)
    {
        for (const auto& titles : groups) {
            DockablePanelGroup group {Uuid::random(), {}, 0, false};
            for (const auto& title : titles) group.panels.push_back(panel(title));
            engine.addGroup(group, side);
        }
    }
    // Reads the layout back from the engine, not from the widgets, in the same nested form that
    // add() takes, so a test can compare the two directly.
    Titles titles(DockingSide side) const
    {
        Titles result;
        for (const auto& g : engine.groups(side)) {
            result.emplace_back();
            for (const auto& p : g.panels) result.back().push_back(p.title);
        }
        return result;
    }
};

constexpr auto L = DockingSide::left;
constexpr auto R = DockingSide::right;
constexpr auto B = DockingSide::bottom;

// Delivers one mouse event straight to the target, without hit testing. The button is the one that
// changed and buttons are those held: a press has both, a drag move has only the held one, and a
// release has only the changed one.
void send(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// The target must survive its own press, since the release goes to the same pointer.
void click(QWidget* target, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    send(target, QEvent::MouseButtonPress, at, button, button);
    send(target, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

// Gives nullptr when no tab has the title. Tests look the tab up again for each step instead of
// keeping a pointer across layout changes.
DockedPanelTab* tabNamed(DockedGroupView* view, const std::string& title)
{
    for (DockedPanelTab* tab : view->tabs())
        if (tab->panel().title == title) return tab;
    return nullptr;
}

// Drags a tab by its grip; the drag runner stands in for the platform.
void dragTab(DockedPanelTab* tab)
{
    const QPoint grip = tab->gripRect().center();
    send(tab, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    // This move starts the drag, and the runner has finished by the time the call returns, so
    // callers can check the outcome at once. No release follows, because in a real drag the
    // platform takes over the mouse.
    send(tab, QEvent::MouseMove, grip + QPoint(0, 30), Qt::NoButton, Qt::LeftButton);
}

// Delivers a drag's entry, move and drop to a view at a point of it.
bool dropOn(QWidget* target, const QMimeData* mime, QPoint at)
{
    return test::deliverPanelDrop(target, mime, at);
}

// The runner is shared by all group views and its lambdas capture test locals by reference.
// Clearing it on scope exit, even after a failed ASSERT, keeps a later test from calling into a
// dead stack frame.
struct RunnerGuard {
    ~RunnerGuard() { DockedGroupView::dragRunner() = nullptr; }
};

TEST(DockedGroupView, HeaderTabsChevronAndCollapsedHeight)
{
    DockingFixture f;
    f.add(R, {{"Layers", "Effects"}});
    DockedGroupColumn column(f.context, R);
    column.resize(220, 600);
    column.show();
    ASSERT_EQ(column.groupViews().size(), 1u);
    DockedGroupView* view = column.groupViews()[0];

    EXPECT_EQ(view->header()->height(), 22);
    EXPECT_EQ(view->width(), 220);
    ASSERT_EQ(view->tabs().size(), 2u);
    EXPECT_TRUE(view->tabs()[0]->isSelected());
    EXPECT_FALSE(view->tabs()[1]->isSelected());
    EXPECT_EQ(view->collapseButton()->symbol(), "chevron.down");
    ASSERT_NE(view->shownContent(), nullptr);
    EXPECT_EQ(view->shownContent()->objectName(), "Layers");
    // isVisibleTo() asks about visibility relative to the view, so the answer does not depend on
    // the state of the window around it.
    EXPECT_TRUE(view->resizeGrip()->isVisibleTo(view));

    click(view->collapseButton(), view->collapseButton()->rect().center());
    EXPECT_TRUE(f.engine.groups(R)[0].isCollapsed);
    // The same pointer as before the click: collapsing updates the view in place and does not
    // replace it.
    EXPECT_EQ(column.groupViews()[0], view);
    EXPECT_EQ(view->collapseButton()->symbol(), "chevron.right");
    // The 22-point header plus the 4-point strip: 22 + 4 = 26.
    EXPECT_EQ(view->sizeHint().height(), 26);
    EXPECT_FALSE(view->resizeGrip()->isVisibleTo(view));
    // The tabs and the header stay.
    EXPECT_EQ(view->tabs().size(), 2u);
    EXPECT_TRUE(view->header()->isVisibleTo(view));

    // A group with no panels: only the chevron, and the 4-point strip.
    DockedGroupView empty(f.context, R, DockablePanelGroup {Uuid::random(), {}, 0, false}, false, 220);
    EXPECT_TRUE(empty.tabs().empty());
    EXPECT_EQ(empty.shownContent(), nullptr);
    // This group is not collapsed, yet with no content to add it has the same height, 22 + 4 = 26.
    EXPECT_EQ(empty.sizeHint().height(), 26);
}

// The second group is there to show that switching a tab in one group leaves its neighbour's view
// alone.
TEST(DockedGroupView, TabSwitchKeepsTheSameContentAndView)
{
    DockingFixture f;
    f.add(R, {{"Layers", "Effects"}, {"History"}});
    DockedGroupColumn column(f.context, R);
    column.show();
    DockedGroupView* view = column.groupViews()[0];
    DockedGroupView* other = column.groupViews()[1];
    QWidget* layers = view->shownContent();

    // y = 11 is the middle of the 22-point header, and x = 60 lies past the grip at the tab's
    // start, where a click would open the menu instead of only selecting.
    click(tabNamed(view, "Effects"), {60, 11});
    EXPECT_EQ(f.engine.groups(R)[0].selectedIndex, 1);
    EXPECT_EQ(view->shownContent()->objectName(), "Effects");
    EXPECT_TRUE(tabNamed(view, "Effects")->isSelected());
    // The layers view is handed back, not deleted.
    ASSERT_NE(layers, nullptr);
    // Without a parent the content cannot be deleted along with a view, so the switch back below
    // can show the very same widget.
    EXPECT_EQ(layers->parent(), nullptr);

    click(tabNamed(view, "Layers"), {60, 11});
    EXPECT_EQ(view->shownContent(), layers);
    EXPECT_EQ(f.built["Layers"], 1);
    EXPECT_EQ(f.built["Effects"], 1);
    EXPECT_EQ(column.groupViews()[0], view);
    EXPECT_EQ(column.groupViews()[1], other);

    // An out-of-range index shows the first panel.
    f.engine.updateGroup(f.engine.groups(R)[0].id, [](DockablePanelGroup& g) { g.selectedIndex = 7; });
    // Index 7 in a group of two falls back to 0. Clamping to the last panel would have selected
    // Effects instead.
    EXPECT_TRUE(tabNamed(view, "Layers")->isSelected());
    EXPECT_EQ(view->shownContent(), layers);
}

TEST(DockedGroupView, PanelMenuRowsAndCloseOfALonePanel)
{
    DockingFixture f;
    f.add(R, {{"Layers", "Effects"}, {"History"}});
    std::vector<std::string> removed;
    f.engine.onPanelRemoved = [&](std::string_view title) { removed.emplace_back(title); };
    DockedGroupColumn column(f.context, R);
    column.show();
    DockedPanelTab* tab = tabNamed(column.groupViews()[1], "History");

    click(tab, {40, 11}, Qt::RightButton);
    auto* presenter = tab->findChild<DropdownPresenter*>();
    // The order of the checks matters: each one guards the pointer or state that the next relies
    // on.
    ASSERT_TRUE(presenter && presenter->isOpen() && presenter->pane());
    auto* frame = qobject_cast<StyledMenuFrame*>(presenter->pane()->content());
    ASSERT_NE(frame, nullptr);
    std::vector<std::string> rows;
    QWidget* close = nullptr;
    // Menu rows are recognised by having an accessible name, and children without one are skipped.
    // The list follows child order, so the comparison below checks the order of the rows as well
    // as their text.
    for (QObject* child : frame->children())
        if (auto* row = qobject_cast<QWidget*>(child); row && !row->accessibleName().isEmpty()) {
            rows.push_back(row->accessibleName().toStdString());
            if (row->accessibleName() == "Close Panel") close = row;
        }
    EXPECT_EQ(rows,
        (std::vector<std::string> {
            "Float Panel", "Dock to", "Left Sidebar", "Right Sidebar", "Top Panel", "Bottom Panel", "Close Panel"}));
    ASSERT_NE(close, nullptr);

    QPointer<DockedGroupView> history = column.groupViews()[1];
    click(close, close->rect().center());
    // History was alone in its group, so closing it removes the whole group and not just a tab.
    EXPECT_EQ(f.titles(R), (Titles {{"Layers", "Effects"}}));
    EXPECT_EQ(removed, std::vector<std::string> {"History"});
    EXPECT_EQ(column.groupViews().size(), 1u);
    // The view is deleted later rather than inside the click that removed it, so the pending
    // deletes must run before the check.
    f.flushDeletes();
    EXPECT_TRUE(history.isNull());
}

// The grip ("≡") at a tab's start opens the same panel menu on a left
// click; a press on the title still only selects.
TEST(DockedGroupView, ALeftClickOnTheGripOpensThePanelMenu)
{
    DockingFixture f;
    f.add(R, {{"Layers", "Effects"}, {"History"}});
    DockedGroupColumn column(f.context, R);
    column.show();
    DockedPanelTab* tab = tabNamed(column.groupViews()[0], "Effects");
    // Four pixels from the far end of the tab, well away from the grip, so this press lands on the
    // title.
    click(tab, {tab->width() - 4, 11});
    auto* presenter = tab->findChild<DropdownPresenter*>();
    ASSERT_TRUE(presenter);
    // The presenter already exists here but is closed, so the check tells a menu that was not
    // opened from one that was never made.
    EXPECT_FALSE(presenter->isOpen());
    click(tab, tab->gripRect().center());
    ASSERT_TRUE(presenter->isOpen() && presenter->pane());
    auto* frame = qobject_cast<StyledMenuFrame*>(presenter->pane()->content());
    ASSERT_NE(frame, nullptr);
    bool floatPanel = false;
    for (QObject* child : frame->children())
        if (auto* row = qobject_cast<QWidget*>(child); row && row->accessibleName() == "Float Panel") floatPanel = true;
    EXPECT_TRUE(floatPanel);
}

TEST(DockedGroupView, ACancelledDragCarriesOnlyThePrivateTypeAndEndsTheDrag)
{
    DockingFixture f;
    f.add(R, {{"Layers", "Effects"}, {"History"}});
    DockedGroupColumn column(f.context, R);
    column.resize(220, 700);
    column.show();
    int started = 0;
    auto watch = f.notifications.observe(panelDragStartedNotification, [&](const Notification&) { ++started; });

    RunnerGuard guard;
    QStringList formats;
    std::optional<DockablePanel> during;
    std::size_t framesDuring = 0;
    // The runner is called while the drag is under way, so this is where the engine's temporary
    // drag state can be recorded. It is cleared again by the time dragTab() returns.
    DockedGroupView::dragRunner() = [&](QDrag& drag) {
        formats = drag.mimeData()->formats();
        during = f.engine.draggingPanel.get();
        framesDuring = f.engine.dragHitRegistry().groups().size();
        return Qt::IgnoreAction;
    };
    // The position decides the outcome: a refused drag that ends outside every window floats the
    // panel, as the next test shows, while one ending over the window changes nothing.
    QCursor::setPos(column.mapToGlobal(QPoint(100, 100))); // released over the window
    dragTab(tabNamed(column.groupViews()[0], "Effects"));
    // With no text or other common format in the data, a text field or another program finds
    // nothing it could accept.
    EXPECT_EQ(formats, QStringList {"application/x-ferno-panel"});
    ASSERT_TRUE(during);
    EXPECT_EQ(during->title, "Effects");
    EXPECT_EQ(started, 1);
    EXPECT_EQ(framesDuring, 2u);
    // Nothing received it: the drag state is gone and nothing moved.
    EXPECT_EQ(f.engine.draggingPanel.get(), std::nullopt);
    EXPECT_EQ(f.engine.dragSourceGroupId.get(), std::nullopt);
    EXPECT_EQ(f.titles(R), (Titles {{"Layers", "Effects"}, {"History"}}));

    // The frames leave the registry with their views.
    const Uuid historyGroup = f.engine.groups(R)[1].id;
    EXPECT_TRUE(f.engine.dragHitRegistry().groups().contains(historyGroup));
    // History is docked here, not floating, and the call removes it all the same. Its group
    // empties and goes, and the drop frame goes at once, with no deferred delete needed.
    f.engine.removeFloatingPanel(f.panel("History").id);
    EXPECT_FALSE(f.engine.dragHitRegistry().groups().contains(historyGroup));
}

TEST(DockedGroupView, APanelDraggedOutOfTheWindowByGripOrTitleFloats)
{
    for (const bool byTitle : {false, true}) {
        SCOPED_TRACE(byTitle ? "by the title" : "by the grip");
        DockingFixture f;
        f.add(R, {{"Layers", "Effects"}, {"History"}});
        DockedGroupColumn column(f.context, R);
        column.setGeometry(0, 0, 220, 500);
        column.show();
        QApplication::processEvents();
        RunnerGuard guard;
        int drags = 0;
        DockedGroupView::dragRunner() = [&](QDrag&) {
            ++drags;
            return Qt::IgnoreAction; // no window took it
        };
        QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr);
        // On a 1920 by 1080 screen at the origin this is (1899, 1059): still on the screen but far
        // from the 220 by 500 column in the corner. The assertion below confirms that no window of
        // this program is there.
        const QPoint outside = screen->geometry().bottomRight() - QPoint(20, 20);
        ASSERT_EQ(QApplication::topLevelAt(outside), nullptr);
        QCursor::setPos(outside);
        DockedPanelTab* tab = tabNamed(column.groupViews()[0], "Effects");
        const QPoint from = byTitle ? QPoint(tab->width() - 8, tab->height() / 2) : tab->gripRect().center();
        // Sent by hand because dragTab() always starts at the grip, while this test also drags by
        // the title.
        send(tab, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(tab, QEvent::MouseMove, from + QPoint(0, 30), Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(drags, 1);
        ASSERT_EQ(f.engine.floatingPanels.get().size(), 1u);
        EXPECT_EQ(f.engine.floatingPanels.get()[0].panel.title, "Effects");
        EXPECT_EQ(f.titles(R), (Titles {{"Layers"}, {"History"}}));
        EXPECT_EQ(f.engine.draggingPanel.get(), std::nullopt);
        f.engine.removeFloatingPanel(f.panel("Effects").id);
        f.flushDeletes();
    }
}

TEST(DockedGroupView, DroppingOnAnotherSidesGroupMergesWhileTheSourceGoes)
{
    DockingFixture f;
    f.add(L, {{"Palette"}, {"Color"}});
    f.add(R, {{"Layers"}, {"History"}});
    // Owns both columns as their parent. Being declared after the fixture, it is destroyed first,
    // while the engine and registry still exist.
    QWidget window;
    auto* left = new DockedGroupColumn(f.context, L, &window);
    auto* right = new DockedGroupColumn(f.context, R, &window);
    left->setGeometry(0, 0, 220, 700);
    right->setGeometry(600, 0, 220, 700);
    window.resize(820, 700);
    window.show();
    QPointer<DockedGroupView> source = left->groupViews()[0];
    QPointer<DockedGroupView> target = right->groupViews()[1];
    QPointer<QWidget> historyContent = target->shownContent();
    const int targetHeight = target->height();
    // A height above 60 puts the drop point, half of it, at y = 30 or lower, clear of the 22-point
    // header.
    ASSERT_GT(targetHeight, 60);

    RunnerGuard guard;
    bool taken = false;
    DockedGroupView::dragRunner() = [&](QDrag& drag) {
        // Over the middle of the right side's second group.
        taken = dropOn(target, drag.mimeData(), {100, targetHeight / 2});
        // The source group emptied: its view has left the column but lives
        // until the drag returns.
        EXPECT_FALSE(source.isNull());
        // The runner is called from inside the mouse handling of a tab in the source view.
        // Deleting that view at the drop would return control into a destroyed object.
        return taken ? Qt::MoveAction : Qt::IgnoreAction;
    };
    dragTab(tabNamed(source, "Palette"));
    EXPECT_TRUE(taken);
    EXPECT_EQ(f.titles(L), (Titles {{"Color"}}));
    // The dropped panel joins at the end of the target's tabs and becomes the one shown. History's
    // content is only put aside, so its pointer stays valid.
    EXPECT_EQ(f.titles(R), (Titles {{"Layers"}, {"History", "Palette"}}));
    EXPECT_EQ(f.engine.draggingPanel.get(), std::nullopt);
    EXPECT_EQ(right->groupViews()[1], target.data());
    EXPECT_EQ(target->shownContent()->objectName(), "Palette");
    EXPECT_FALSE(historyContent.isNull());
    // The mouse handling has returned by now, so the emptied source view can really go.
    f.flushDeletes();
    EXPECT_TRUE(source.isNull());
    EXPECT_EQ(left->groupViews().size(), 1u);
}

TEST(DockedGroupView, DropsOnTheOwnLoneGroupAndTheEndZone)
{
    DockingFixture f;
    f.add(R, {{"Layers"}, {"History", "Preview"}});
    DockedGroupColumn column(f.context, R);
    column.resize(220, 900);
    column.show();
    DockedGroupView* layers = column.groupViews()[0];

    RunnerGuard guard;
    bool taken = true;
    DockedGroupView::dragRunner() = [&](QDrag& drag) {
        // The lone panel over its own group: no indicator anywhere.
        QDragEnterEvent enter(QPoint(100, 50), Qt::MoveAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(layers, &enter);
        EXPECT_EQ(f.engine.dropTargetGroupId.get(), std::nullopt);
        EXPECT_EQ(layers->decorations().indicator, PanelDropProposal::none);
        taken = dropOn(layers, drag.mimeData(), {100, 50});
        // Reports a move whatever the drop returned: even then, a panel dropped on the group it
        // already fills alone must leave the layout unchanged.
        return Qt::MoveAction;
    };
    dragTab(tabNamed(layers, "Layers"));
    EXPECT_EQ(f.titles(R), (Titles {{"Layers"}, {"History", "Preview"}}));

    DockedGroupView::dragRunner() = [&](QDrag& drag) {
        taken = dropOn(column.endZone(), drag.mimeData(), {20, 20});
        return Qt::MoveAction;
    };
    dragTab(tabNamed(column.groupViews()[1], "History"));
    EXPECT_TRUE(taken);
    // The end zone takes History out of its group and gives it a new one at the foot, while
    // Preview keeps the old group and its place.
    EXPECT_EQ(f.titles(R), (Titles {{"Layers"}, {"Preview"}, {"History"}}));
    EXPECT_FALSE(column.endZone()->isTargeted());

    // Text dragged in from elsewhere is no panel drag.
    QMimeData text;
    // The text is the title of a real panel on purpose, so the views must judge a drag by its data
    // format and not by what it says.
    text.setText("Layers");
    EXPECT_FALSE(dropOn(column.groupViews()[1], &text, {100, 40}));
    EXPECT_FALSE(dropOn(column.endZone(), &text, {20, 20}));
    EXPECT_EQ(f.titles(R), (Titles {{"Layers"}, {"Preview"}, {"History"}}));
}

// The "+ ⌄" zone at a sidebar's foot opens the panel menu, and a second
// click on it closes the menu: its press closes it, its release does not
// open it again.
TEST(DockedGroupView, TheEndZoneMenuClosesOnASecondClick)
{
    DockingFixture f;
    f.add(R, {{"Layers"}});
    DockedGroupColumn column(f.context, R);
    column.resize(220, 600);
    column.show();
    QApplication::processEvents();
    SidebarDropZone* zone = column.endZone();
    ASSERT_TRUE(zone);
    click(zone, {20, 10});
    ASSERT_TRUE(zone->menuPresenter().isOpen());
    click(zone, {20, 10});
    EXPECT_FALSE(zone->menuPresenter().isOpen());
    // No scheduler time passed between the first two clicks, so the menu had to close on the spot.
    // After 0.3 seconds another click opens it again.
    f.scheduler.advance(0.3);
    click(zone, {20, 10});
    EXPECT_TRUE(zone->menuPresenter().isOpen());
    zone->menuPresenter().dismiss();
    // Lets work scheduled by the dismissal run while the column and the fixture are still alive.
    f.scheduler.advance(1);
}

TEST(DockedGroupView, DyingViewsLeaveTheContentToTheRegistry)
{
    DockingFixture f;
    f.add(R, {{"Layers"}});
    auto column = std::make_unique<DockedGroupColumn>(f.context, R);
    column->show();
    QPointer<QWidget> layers = column->groupViews()[0]->shownContent();
    column.reset();
    f.flushDeletes();
    ASSERT_FALSE(layers.isNull());
    // A widget deletes its children when it dies, so the view must have let go of the content
    // first for it to survive here.
    EXPECT_EQ(layers->parent(), nullptr);
    EXPECT_TRUE(f.contents->isCached(f.panel("Layers").id));

    // A new view of the layout shows the very same content.
    DockedGroupColumn again(f.context, R);
    EXPECT_EQ(again.groupViews()[0]->shownContent(), layers.data());
    EXPECT_EQ(f.built["Layers"], 1);
    // The first column's frame left with it, and the new column was never shown and has added
    // none.
    EXPECT_TRUE(f.engine.dragHitRegistry().groups().empty());
}

TEST(DockedGroupView, GripSetsTheHeightOnlyInSidebars)
{
    DockingFixture f;
    f.add(R, {{"Layers"}});
    f.add(B, {{"Timeline"}});
    DockedGroupColumn right(f.context, R);
    DockedGroupColumn bottom(f.context, B);
    right.resize(220, 800);
    right.show();
    bottom.resize(600, 200);
    bottom.show();
    EXPECT_FALSE(bottom.groupViews()[0]->resizeGrip()->isVisibleTo(bottom.groupViews()[0]));
    // Only the sidebar column has an end zone in these tests; for the bottom side the accessor
    // gives nullptr, so callers must check it.
    EXPECT_EQ(bottom.endZone(), nullptr);

    DockedGroupView* view = right.groupViews()[0];
    PanelResizeGrip* grip = view->resizeGrip();
    ASSERT_TRUE(grip->isVisibleTo(view));
    const QPoint start = grip->rect().center();
    send(grip, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // To y = 222 in the group: a 200-point content.
    const QPoint to = grip->mapFrom(view, QPoint(10, 222));
    // The header's 22 points come off the pointer's position in the group: 222 - 22 = 200. The
    // point was mapped to the grip's own coordinates before the move, while the grip was still in
    // its old place.
    send(grip, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(grip->isDragging());
    send(grip, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    const Uuid id = f.panel("Layers").id;
    // at() throws when there is no entry, so a height that was never stored fails the test instead
    // of reading as 0.
    EXPECT_EQ(f.engine.panelHeights.get().at(id), 200);
    // Layout changes normally wait for an event. Activating the column first and then the view
    // applies them now. The limit sits on the widget that holds the content, not on the panel's
    // own widget.
    right.layout()->activate();
    view->layout()->activate();
    EXPECT_EQ(view->shownContent()->parentWidget()->maximumHeight(), 200);
}

TEST(DockedGroupView, RevealAndFocusOutlinesFadeOnTheirGroupOnly)
{
    DockingFixture f;
    f.add(R, {{"Layers"}, {"History"}});
    DockedGroupColumn column(f.context, R);
    column.show();
    DockedGroupView* layers = column.groupViews()[0];
    DockedGroupView* history = column.groupViews()[1];

    f.engine.revealPanel("History");
    // No time has passed since the reveal, so the fade has not begun to show.
    EXPECT_EQ(history->revealOutlineOpacity(), 0);
    f.scheduler.advance(0.15);
    EXPECT_GT(history->revealOutlineOpacity(), 0);
    EXPECT_LT(history->revealOutlineOpacity(), 1);
    f.scheduler.advance(0.2);
    EXPECT_EQ(history->revealOutlineOpacity(), 1);
    EXPECT_EQ(layers->revealOutlineOpacity(), 0);
    // The engine clears the highlight a second after the reveal; the
    // outline fades out.
    f.scheduler.advance(0.7);
    // The steps so far add up to 0.15 + 0.2 + 0.7 = 1.05 seconds, just past the clearing of the
    // highlight. The further 0.4 gives the fade-out time to finish.
    f.scheduler.advance(0.4);
    EXPECT_EQ(history->revealOutlineOpacity(), 0);

    f.engine.setFocusedPanelId(f.panel("Layers").id);
    f.scheduler.advance(0.2);
    EXPECT_EQ(layers->focusOutlineOpacity(), 1);
    f.engine.setFocusedPanelId(f.panel("History").id);
    // One step of 0.2 seconds is enough for both fades, out on the group that lost the focus and
    // in on the one that got it.
    f.scheduler.advance(0.2);
    EXPECT_EQ(layers->focusOutlineOpacity(), 0);
    EXPECT_EQ(history->focusOutlineOpacity(), 1);
}

TEST(DockedGroupView, InstructionsButtonFollowsTheSelectedPanelAndTheSetting)
{
    DockingFixture f;
    f.add(R, {{"Layers", "Effects"}});
    AppSettings& settings = AppSettings::shared();
    // The settings object is shared by the whole process, so the old value is kept and put back at
    // the end for the tests that follow.
    const bool was = settings.showPanelInstructions();
    settings.setShowPanelInstructions(true);
    std::vector<std::pair<std::string, DockingSide>> made;
    DockedGroupView::instructionsButtonFactory() = [&](const QString& title, DockingSide side) {
        made.emplace_back(title.toStdString(), side);
        return new QWidget;
    };
    {
        // The inner block ends the column's life before the factory is reset and the setting
        // restored, so neither step reaches a live view.
        DockedGroupColumn column(f.context, R);
        column.show();
        DockedGroupView* view = column.groupViews()[0];
        ASSERT_NE(view->instructionsButton(), nullptr);
        click(tabNamed(view, "Effects"), {60, 11});
        ASSERT_NE(view->instructionsButton(), nullptr);
        // One call for each panel selected so far, with the column's side. This is compared before
        // the setting is toggled, as that can call the factory again.
        EXPECT_EQ(made, (std::vector<std::pair<std::string, DockingSide>> {{"Layers", R}, {"Effects", R}}));

        settings.setShowPanelInstructions(false);
        // The view reacts within the setter call itself; no events or scheduler time are needed in
        // between.
        EXPECT_EQ(view->instructionsButton(), nullptr);
        settings.setShowPanelInstructions(true);
        EXPECT_NE(view->instructionsButton(), nullptr);
    }
    // The factory is shared by all views and captures a local list by reference, so it must not
    // outlive this test.
    DockedGroupView::instructionsButtonFactory() = nullptr;
    settings.setShowPanelInstructions(was);
}

} // namespace
} // namespace ferno
