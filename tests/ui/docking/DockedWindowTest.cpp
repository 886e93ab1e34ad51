// The editor window shows its focused document's layout as docked groups.

#include "../../editor/EditorTestSupport.h"

#include "app/DocumentWindow.h"
#include "docking/DockingLayoutEngine.h"
#include "documents/DocumentState.h"
#include "documents/DocumentStateRegistry.h"
#include "documents/TabManager.h"
#include "editor/EditorSession.h"
#include "support/QtTestApp.h"
#include "ui/docking/CanvasDropOverlay.h"
#include "ui/docking/DockedGroupColumn.h"
#include "ui/docking/FloatingPanelWindow.h"
#include "ui/window/CanvasPane.h"
#include "ui/window/MainWindow.h"
#include "ui/window/SplitCanvasArea.h"

#include <QCoreApplication>
#include <QEvent>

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

} // namespace
} // namespace ferno
