// Each document's panel layout lives in its document state and is filled by
// the window that shows it; the panel flags show and hide panels through it.

#include "../../editor/EditorTestSupport.h"

#include "app/DocumentWindow.h"
#include "base/ManualScheduler.h"
#include "docking/DockingLayoutEngine.h"
#include "documents/DocumentState.h"
#include "documents/DocumentStateRegistry.h"
#include "documents/TabManager.h"
#include "editor/EditorSession.h"
#include "editor/PanelVisibility.h"
#include "shell/PaneVisibilityState.h"
#include "support/QtTestApp.h"
#include "ui/window/MainWindow.h"
#include "ui/window/PanelContentRegistry.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace ferno {
namespace {

// Checks that a document window's panel layout and the shared panel flags follow each other, and
// that panel widgets are reused until their panel moves. The first test builds a DocumentWindow,
// compares the layout engine's groups with the titles the flags allow, then changes one side at a
// time and looks at the other. The second test needs no window: it drives a bare engine with one
// panel whose builder counts its calls. The flags are shared beyond a single test, so the fixture
// restores the one that is changed.
std::vector<std::string> titles(const DockingLayoutEngine& engine, DockingSide side)
{
    std::vector<std::string> result;
    for (const auto& group : engine.groups(side))
        for (const auto& panel : group.panels) result.push_back(panel.title);
    return result;
}

class DocumentPanelLayoutTest : public ::testing::Test {
protected:
    editortest::EditorTestEnvironment env;
    DocumentStateRegistry registry;
    PaneVisibilityState& panes = PaneVisibilityState::shared();
    // Must stay below panes: members initialize in declaration order, and this reads the flag
    // through that reference before a test body can change it.
    bool historyWas = panes.isShown(Pane::history);

    void SetUp() override { test::qtApp(); }
    void TearDown() override
    {
        panes.setShown(Pane::history, historyWas);
        // Panels left for deferred deletion hold the session; they go before the environment does.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<DocumentWindow> makeWindow(WindowId id)
    {
        return std::make_unique<DocumentWindow>(id, env.documents.makeDocument(16, 16),
            [this](std::shared_ptr<DocumentState> state) { return EditorSession::make(std::move(state), env.services()); },
            registry);
    }
};

TEST_F(DocumentPanelLayoutTest, TheWindowFillsTheDocumentsEngineAndTheFlagsDriveIt)
{
    // Set explicitly because the shared flag may start either way, and the steps below need
    // History docked first.
    panes.setShown(Pane::history, true);
    auto window = makeWindow(1);
    EditorSession& session = window->session();
    DockingLayoutEngine& engine = session.document().dockingEngine();
    ASSERT_EQ(session.panelEngine, &engine);
    for (DockingSide side : {DockingSide::left, DockingSide::right, DockingSide::bottom}) {
        std::vector<std::string> expected;
        for (std::string_view title : shownPanelTitles(panes, side)) expected.emplace_back(title);
        // Comparing whole vectors checks order and count too, so a panel docked twice or out of
        // order fails.
        EXPECT_EQ(titles(engine, side), expected);
    }
    EXPECT_TRUE(engine.registeredPanels().contains("Dither"));

    panes.setShown(Pane::history, false);
    EXPECT_FALSE(engine.findPanel("History"));
    panes.setShown(Pane::history, true);
    ASSERT_TRUE(engine.findPanel("History"));
    EXPECT_EQ(titles(engine, DockingSide::right).back(), "History");

    // Closing the panel in the layout turns its flag off.
    const auto history = engine.findPanel("History");
    // Removal goes by id, so the panel is looked up by title while the engine still lists it.
    engine.removeFloatingPanel(history->id);
    engine.panelRemoved("History");
    EXPECT_FALSE(panes.isShown(Pane::history));

    // The focus commands step this engine.
    engine.focusNextPanel();
    EXPECT_EQ(engine.focusedPanelId(), engine.allDockedPanels().front());

    // The window lets go of the engine with the document's view.
    std::shared_ptr<DocumentState> state = session.documentState();
    // The shared pointer taken above keeps the state and its engine alive past the window; session
    // must not be used from here on.
    window.reset();
    EXPECT_EQ(state->dockingEngine().mapFromScreen, nullptr);
}

TEST(PanelContentRegistryTest, BuildsOnceUntilThePanelMoves)
{
    test::qtApp();
    ManualScheduler scheduler;
    DockingLayoutEngine engine(scheduler);
    int built = 0;
    const DockablePanel layers {Uuid::random(), "Layers"};
    engine.registerPanel(layers, [&] {
        ++built;
        // std::any matches the exact stored type, so without the cast it would hold a QLabel* and
        // an any_cast to QWidget* would fail.
        return std::any(static_cast<QWidget*>(new QLabel("layers")));
    });
    engine.dockPanelAsNewGroup(layers, std::nullopt, DockingSide::right);
    PanelContentRegistry views(engine);

    QWidget host;
    QWidget* first = views.content(layers.id);
    first->setParent(&host);
    EXPECT_EQ(views.content(layers.id), first);
    EXPECT_EQ(built, 1);

    engine.dockPanelAsNewGroup(layers, std::nullopt, DockingSide::left);
    EXPECT_FALSE(views.isCached(layers.id));
    QWidget* second = views.content(layers.id);
    second->setParent(&host);
    EXPECT_NE(second, first);
    EXPECT_EQ(built, 2);

    // An unknown id gives a placeholder label, not null; it gets no parent here, so the unique_ptr
    // deletes it.
    std::unique_ptr<QWidget> missing(views.content(Uuid::random()));
    auto* label = qobject_cast<QLabel*>(missing.get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "No content");
}

} // namespace
} // namespace ferno
