// The editor window shows its focused document's layout as docked groups.

#include "../../editor/EditorTestSupport.h"

#include "app/DocumentWindow.h"
#include "docking/DockingLayoutEngine.h"
#include "documents/DocumentState.h"
#include "documents/DocumentStateRegistry.h"
#include "documents/TabManager.h"
#include "editor/EditorSession.h"
#include "PanelDropEvents.h"
#include "support/QtTestApp.h"
#include "ui/docking/CanvasDropOverlay.h"
#include "ui/docking/DockedGroupColumn.h"
#include "ui/docking/DockedGroupView.h"
#include "ui/docking/FloatingPanelWindow.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/window/CanvasPane.h"
#include "ui/window/MainWindow.h"
#include "ui/window/SplitCanvasArea.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>

#include <gtest/gtest.h>

namespace ferno {
namespace {

std::vector<std::string> viewTitles(const DockedGroupColumn* column)
{
    std::vector<std::string> titles;
    if (!column) return titles;
    for (const DockedGroupView* view : column->groupViews())
        for (const DockedPanelTab* tab : view->tabs()) titles.push_back(tab->panel().title);
    return titles;
}

std::vector<std::string> engineTitles(const DockingLayoutEngine& engine, DockingSide side)
{
    std::vector<std::string> titles;
    for (const auto& group : engine.groups(side))
        for (const auto& panel : group.panels) titles.push_back(panel.title);
    return titles;
}

TEST(DockedWindow, TheWindowShowsTheFocusedLayoutAndFollowsIt)
{
    test::qtApp();
    editortest::EditorTestEnvironment env;
    DocumentStateRegistry registry;
    {
        DocumentWindow window(1, env.documents.makeDocument(16, 16),
            [&](std::shared_ptr<DocumentState> state) { return EditorSession::make(std::move(state), env.services()); },
            registry);
        MainWindow& main = window.window();
        DockingLayoutEngine& engine = window.session().document().dockingEngine();
        ASSERT_NE(main.dockingLayout(), nullptr);
        for (DockingSide side : {DockingSide::left, DockingSide::right, DockingSide::bottom}) {
            EXPECT_FALSE(engineTitles(engine, side).empty());
            EXPECT_EQ(viewTitles(main.dockedColumn(side)), engineTitles(engine, side));
        }
        EXPECT_TRUE(main.leftPanels()->isVisibleTo(&main));
        EXPECT_TRUE(main.bottomPanels()->isVisibleTo(&main));

        // A panel moved by the engine shows where it went.
        const DockablePanel moved = engine.groups(DockingSide::left).front().panels.front();
        engine.movePanel(moved, engine.groups(DockingSide::right).front().id, PanelDropProposal::merge,
            DockingSide::right);
        EXPECT_EQ(viewTitles(main.dockedColumn(DockingSide::right)), engineTitles(engine, DockingSide::right));
        EXPECT_EQ(viewTitles(main.dockedColumn(DockingSide::left)), engineTitles(engine, DockingSide::left));

        // Docking to the top opens the top area.
        ASSERT_TRUE(engine.groups(DockingSide::top).empty());
        EXPECT_EQ(main.dockedSide(DockingSide::top), nullptr);
        engine.dockPanelAsNewGroup(moved, std::nullopt, DockingSide::top);
        EXPECT_EQ(viewTitles(main.dockedColumn(DockingSide::top)), std::vector<std::string> {moved.title});
        ASSERT_NE(main.dockedSide(DockingSide::top), nullptr);
        EXPECT_TRUE(main.dockedSide(DockingSide::top)->isVisibleTo(&main));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(DockedWindow, EachSideHasAWidgetOnlyWhileItHasGroups)
{
    test::qtApp();
    editortest::EditorTestEnvironment env;
    DocumentStateRegistry registry;
    {
        DocumentWindow window(1, env.documents.makeDocument(16, 16),
            [&](std::shared_ptr<DocumentState> state) { return EditorSession::make(std::move(state), env.services()); },
            registry);
        MainWindow& main = window.window();
        DockingLayoutEngine& engine = window.session().document().dockingEngine();
        ASSERT_TRUE(engine.groups(DockingSide::top).empty());
        EXPECT_EQ(main.dockedSide(DockingSide::top), nullptr);
        ASSERT_NE(main.dockedSide(DockingSide::bottom), nullptr);
        QWidget* left = main.dockedSide(DockingSide::left);
        QWidget* right = main.dockedSide(DockingSide::right);
        ASSERT_NE(left, nullptr);

        // Emptying the bottom bar takes the bar away, and its area with it;
        // the untouched sidebars keep their widgets.
        while (!engine.groups(DockingSide::bottom).empty()) {
            const DockablePanel panel = engine.groups(DockingSide::bottom).front().panels.front();
            engine.movePanel(panel, engine.groups(DockingSide::right).front().id, PanelDropProposal::merge,
                DockingSide::right);
        }
        // Let go of the content the moved panels no longer show, as the
        // event loop would, while the window's services still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(main.dockedSide(DockingSide::bottom), nullptr);
        EXPECT_EQ(main.dockedColumn(DockingSide::bottom), nullptr);
        EXPECT_FALSE(main.bottomPanels()->isVisibleTo(&main));
        EXPECT_EQ(main.dockedSide(DockingSide::left), left);
        EXPECT_EQ(main.dockedSide(DockingSide::right), right);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// In a narrow window the sidebars give way so the canvas keeps its room:
// both widened to 440 in a 1000-point window, each is drawn at its share of
// what is left beside the canvas's 360, and at its set width again once
// the window is wide enough.
TEST(DockedWindow, ANarrowWindowNarrowsTheSidebarsNotTheCanvas)
{
    test::qtApp();
    editortest::EditorTestEnvironment env;
    DocumentStateRegistry registry;
    {
        DocumentWindow window(
            1, env.documents.makeDocument(16, 16),
            [&](std::shared_ptr<DocumentState> state) { return EditorSession::make(std::move(state), env.services()); },
            registry);
        MainWindow& main = window.window();
        DockingLayoutEngine& engine = window.session().document().dockingEngine();
        engine.leftSidebarWidth.set(440);
        engine.rightSidebarWidth.set(440);
        main.resize(1000, 760);
        main.show();
        QApplication::processEvents();
        QWidget* left = main.dockedSide(DockingSide::left);
        QWidget* right = main.dockedSide(DockingSide::right);
        ASSERT_TRUE(left && right);
        const int row = main.leftPanels()->parentWidget()->width();
        ASSERT_EQ(row, 1000);
        // 1000 - 69 (tools) - 360 - 2 dividers leaves 569, shared evenly.
        const double share = (1000.0 - 69 - 360 - 2) / 2;
        EXPECT_NEAR(main.dockedColumn(DockingSide::left)->width(), share, 1.5);
        EXPECT_NEAR(main.dockedColumn(DockingSide::right)->width(), share, 1.5);
        ASSERT_NE(main.canvas(), nullptr);
        EXPECT_GE(main.canvas()->width(), 320);
        // The engine keeps the widths the user set.
        EXPECT_EQ(engine.leftSidebarWidth.get(), 440);

        main.resize(1700, 760);
        QApplication::processEvents();
        EXPECT_EQ(main.dockedColumn(DockingSide::left)->width(), 440);
        EXPECT_EQ(main.dockedColumn(DockingSide::right)->width(), 440);
        main.hide();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The window of the document's floating panel with that title, if it has one.
QWidget* floatingWindow(DocumentState& state, const std::string& title)
{
    DockingLayoutEngine& engine = state.dockingEngine();
    const auto panel = engine.findPanel(title);
    auto* host = dynamic_cast<QtFloatingPanelHost*>(&engine.panelHost());
    return panel && host ? host->window(panel->id) : nullptr;
}

TEST(DockedWindow, FloatingPanelsGoWithTheirDocumentsEditor)
{
    test::qtApp();
    editortest::EditorTestEnvironment env;
    DocumentStateRegistry registry;
    {
        auto makeSession = [&](std::shared_ptr<DocumentState> state) {
            return EditorSession::make(std::move(state), env.services());
        };
        DocumentWindow window(1, env.documents.makeDocument(16, 16), makeSession, registry);
        window.window().show();
        auto firstState = window.tabs().tabs().front().state;
        DockingLayoutEngine& engine = firstState->dockingEngine();
        const DockablePanel layers = *engine.findPanel("Layers");
        engine.floatPanel(layers, {400, 300});
        QWidget* floating = floatingWindow(*firstState, "Layers");
        ASSERT_NE(floating, nullptr);
        // Over its own document window.
        EXPECT_EQ(floating->parentWidget(), &window.window());
        EXPECT_TRUE(floating->isVisible());
        // The canvas's drop target follows the shown layout.
        auto* overlay = window.canvasArea().primaryPane()->dropOverlay();
        engine.beginFloatingDrag(layers);
        EXPECT_FALSE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
        engine.endDrag();

        // Another tab in front: the floating window hides and comes back.
        window.addDocument(env.documents.makeDocument(8, 8));
        EXPECT_NE(window.tabs().focusedState(), firstState);
        EXPECT_FALSE(floating->isVisible());
        window.tabs().selectTab(window.tabs().tabs().front().id);
        EXPECT_EQ(window.tabs().focusedState(), firstState);
        EXPECT_TRUE(floating->isVisible());

        // Moved to another window: it closes here and opens over that one,
        // still floating.
        DocumentWindow other(2, env.documents.makeDocument(8, 8), makeSession, registry);
        other.window().setGeometry(100, 100, 1000, 700);
        other.window().show();
        registry.adoptState(firstState->id(), other.tabs());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(engine.floatingPanels.get().size(), 1u);
        QWidget* moved = floatingWindow(*firstState, "Layers");
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(moved->parentWidget(), &other.window());
        EXPECT_TRUE(moved->isVisible());
        EXPECT_LE((moved->geometry().center() - other.window().frameGeometry().center()).manhattanLength(), 2);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void sendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

DockedPanelTab* tabOf(const DockedGroupColumn* column, const std::string& title)
{
    if (!column) return nullptr;
    for (DockedGroupView* view : column->groupViews())
        for (DockedPanelTab* tab : view->tabs())
            if (tab->panel().title == title) return tab;
    return nullptr;
}

// Chooses a row of the tab's panel menu as a person would: a right click on
// the tab, a click on the row.
bool chooseFromPanelMenu(DockedPanelTab* tab, const QString& row)
{
    sendMouse(tab, QEvent::MouseButtonPress, {30, 11}, Qt::RightButton, Qt::RightButton);
    sendMouse(tab, QEvent::MouseButtonRelease, {30, 11}, Qt::RightButton, Qt::NoButton);
    auto* presenter = tab->findChild<DropdownPresenter*>();
    if (!presenter || !presenter->pane()) return false;
    QWidget* item = nullptr;
    for (QWidget* w : presenter->pane()->findChildren<QWidget*>())
        if (w->accessibleName() == row) item = w;
    if (!item) return false;
    const QPoint centre = item->rect().center();
    sendMouse(item, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    sendMouse(item, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
    return true;
}

// Drags the tab by its grip and drops it where `dropOn` says; the runner
// stands in for the platform's drag loop.
void dragPanel(DockedPanelTab* tab, const std::function<void(const QMimeData*)>& dropOn)
{
    DockedGroupView::dragRunner() = [&](QDrag& drag) {
        dropOn(drag.mimeData());
        return Qt::MoveAction;
    };
    const QPoint grip = tab->gripRect().center();
    sendMouse(tab, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    sendMouse(tab, QEvent::MouseMove, grip + QPoint(0, 30), Qt::NoButton, Qt::LeftButton);
    DockedGroupView::dragRunner() = nullptr;
}

// A point of the canvas area close to the edge of a side.
QPoint nearEdge(const QWidget* area, DockingSide side)
{
    const int w = area->width(), h = area->height();
    switch (side) {
    case DockingSide::left: return {5, h / 2};
    case DockingSide::right: return {w - 5, h / 2};
    case DockingSide::top: return {w / 2, 5};
    case DockingSide::bottom: return {w / 2, h - 5};
    }
    return {};
}

const char* sideName(DockingSide side)
{
    switch (side) {
    case DockingSide::left: return "left";
    case DockingSide::right: return "right";
    case DockingSide::top: return "top";
    case DockingSide::bottom: return "bottom";
    }
    return "";
}

// Every side to every side, by the tab's menu and by dragging the tab, with
// the moved panel the last one of the side it leaves (so that side's bar or
// sidebar goes while the menu or the drag that emptied it is still running).
TEST(DockedWindow, APanelMovesFromEverySideToEverySideByMenuAndByDrag)
{
    test::qtApp();
    editortest::EditorTestEnvironment env;
    DocumentStateRegistry registry;
    constexpr DockingSide sides[] = {DockingSide::left, DockingSide::right, DockingSide::top, DockingSide::bottom};
    const QString menuRow[] = {"Left Sidebar", "Right Sidebar", "Top Panel", "Bottom Panel"};
    {
        DocumentWindow window(1, env.documents.makeDocument(16, 16),
            [&](std::shared_ptr<DocumentState> state) { return EditorSession::make(std::move(state), env.services()); },
            registry);
        MainWindow& main = window.window();
        main.resize(1400, 900);
        main.show();
        DockingLayoutEngine& engine = window.session().document().dockingEngine();
        const DockablePanel moved = *engine.findPanel("History");
        for (bool byMenu : {true, false}) {
            for (DockingSide from : sides) {
                for (DockingSide to : sides) {
                    SCOPED_TRACE(std::string(byMenu ? "menu " : "drag ") + sideName(from) + " to " + sideName(to));
                    // The panel alone on its side: every other panel of it
                    // waits on a side that takes no part in this move.
                    DockingSide park = DockingSide::left;
                    for (DockingSide s : sides)
                        if (s != from && s != to) park = s;
                    engine.dockPanelAsNewGroup(moved, std::nullopt, from);
                    for (const auto& group : std::vector(engine.groups(from)))
                        for (const auto& panel : group.panels)
                            if (panel.id != moved.id) engine.dockPanelAsNewGroup(panel, std::nullopt, park);
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    ASSERT_EQ(engineTitles(engine, from), std::vector<std::string> {moved.title});
                    DockedPanelTab* tab = tabOf(main.dockedColumn(from), moved.title);
                    ASSERT_NE(tab, nullptr);

                    if (byMenu) {
                        ASSERT_TRUE(chooseFromPanelMenu(tab, menuRow[std::size_t(to)]));
                    } else {
                        bool taken = false;
                        dragPanel(tab, [&](const QMimeData* mime) {
                            if (from == to) {
                                // Onto the free end of its own side.
                                DockedGroupColumn* column = main.dockedColumn(to);
                                QWidget* target = column && column->endZone() ? static_cast<QWidget*>(column->endZone())
                                                                              : main.dockedSide(to);
                                taken = test::deliverPanelDrop(target, mime, {10, 10});
                            } else {
                                QWidget* overlay = window.canvasArea().primaryPane()->dropOverlay();
                                taken = test::deliverPanelDrop(overlay, mime, nearEdge(overlay, to));
                            }
                        });
                        EXPECT_TRUE(taken);
                    }
                    env.documents.scheduler.advance(1); // a closing menu fades out
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

                    // The panel is the last group of its new side, and the
                    // window shows what the engine holds.
                    ASSERT_FALSE(engine.groups(to).empty());
                    EXPECT_EQ(engine.groups(to).back().panels, std::vector<DockablePanel> {moved});
                    for (DockingSide side : sides)
                        EXPECT_EQ(viewTitles(main.dockedColumn(side)), engineTitles(engine, side)) << sideName(side);
                    EXPECT_EQ(engine.draggingPanel.get(), std::nullopt);
                    // No menu stays on screen.
                    for (QWidget* top : QApplication::topLevelWidgets())
                        if (auto* pane = qobject_cast<DropdownWindow*>(top)) EXPECT_FALSE(pane->isVisible());
                }
            }
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace ferno
