// The effect rows of the layers panel as a person uses them: a click opens
// the effect panel and a second closes it, the delete button shows on hover
// and while open, deleting the open effect closes the panel first, and a
// docked-panel drag, a tab switch or a tab close closes it too.

#include "ui/panels/layers/LayersPanel.h"

#include "../../editor/EditorTestSupport.h"
#include "support/QtTestApp.h"

#include "app/DocumentWindow.h"
#include "documents/DocumentStateRegistry.h"
#include "documents/TabManager.h"
#include "editor/EditorSession.h"
#include "editor/EffectPanelManager.h"
#include "editor/FocusHolder.h"
#include "history/HistoryManager.h"
#include "model/EffectClipboard.h"
#include "panels/effects/EffectEditSession.h"
#include "panels/effects/EffectRowActions.h"
#include "panels/layers/LayersController.h"
#include "ui/docking/DockedGroupView.h"
#include "ui/panels/layers/EffectRowView.h"
#include "ui/window/MainWindow.h"
#include "support/tools/EffectRowOpening.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace ferno {
namespace {

// One manager serves the whole process, so a presentation left open would carry over into the next
// test.
EffectPanelManager& manager() { return EffectPanelManager::shared(); }

// One layer with an outline (thickness 1) and a drop shadow, rows open.
struct RowFixture {
    // The order of these members matters: they are destroyed from the last to the first, so the
    // panel, the focus holder and the session go before the environment whose scheduler and
    // settings they use.
    editortest::EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<FocusHolder> focus;
    std::unique_ptr<LayersPanel> panel;

    RowFixture()
    {
        test::qtApp();
        session = env.makeSession(8, 8);
        Artwork art = Artwork::make(8, 8);
        LayerEffect outline = LayerEffect::make(LayerEffectType::outline);
        outline.outlineThickness = 1;
        art.addEffect(0, outline);
        art.addEffect(0, LayerEffect::make(LayerEffectType::dropShadow));
        art.layers[0].isEffectsExpanded = true;
        Trace cel;
        cel.image = PixelBuffer(8, 8);
        art.frames[0].traces.insert_or_assign(art.layers[0].id, cel);
        // The artwork is moved away here, so the effects, the expanded flag and the cel keyed by
        // the layer's id must all be in place before.
        session->document().loadNewArtwork(std::move(art), std::nullopt);
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        focus = std::make_unique<FocusHolder>(*env.documents.settings, env.documents.scheduler, env.center());
        panel = std::make_unique<LayersPanel>(*focus);
        // The panel already exists when the session is set, so it fills its rows in answer to the
        // change of focus; settle() below lets that finish.
        focus->setState(session);
        panel->resize(260, 400);
        panel->show();
        settle();
    }
    // The destructor's body runs before the members are destroyed, so the shared manager lets go
    // of the effect while its session still exists.
    ~RowFixture() { manager().close(); }
    // Scheduler work runs first and Qt events after it, so that events posted by the scheduled
    // callbacks are handled in the same call.
    void settle()
    {
        env.documents.scheduler.advance(0.01);
        env.documents.scheduler.runPending();
        QApplication::processEvents();
    }
    const Artwork& art() const { return session->document().document().artwork; }
    // Looked up anew on each call because a change to the artwork may replace the row views; don't
    // keep the pointer across settle(). Null means that there is no such row.
    EffectRowView* row(std::size_t i) const
    {
        const auto& rows = panel->list()->effectRows();
        return i < rows.size() ? rows[i].data() : nullptr;
    }
    // The events go straight to the row view, so nothing lying above it can take them. Without a
    // point the centre is used; (0, 0) counts as no point too, so the exact corner cannot be
    // clicked this way.
    void click(std::size_t i, QPointF at = {})
    {
        EffectRowView* view = row(i);
        ASSERT_TRUE(view);
        if (at.isNull()) at = QPointF(view->width() / 2.0, EffectRowView::height / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(view, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton, {}, {});
        QApplication::sendEvent(view, &release);
        settle();
    }
    // Enter and leave are sent by hand because no real pointer moves in the test.
    void hover(std::size_t i, bool in)
    {
        EffectRowView* view = row(i);
        ASSERT_TRUE(view);
        if (in) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), view->mapToGlobal(QPointF(5, 5)));
            QApplication::sendEvent(view, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(view, &leave);
        }
    }
    std::shared_ptr<EffectEditSession> edit() const { return shownEffectEdit(manager()); }
    // Reads the whole effect, changes one member and writes it back through the open edit session,
    // as a live edit does. An effect must be open, since edit() is used without a check.
    void setThickness(std::int64_t value)
    {
        LayerEffect e = edit()->effect();
        e.outlineThickness = value;
        edit()->write(e);
        settle();
    }
};

TEST(EffectRowView, RowsShowTheirSummaries)
{
    RowFixture f;
    ASSERT_TRUE(f.row(0) && f.row(1));
    EXPECT_EQ(f.row(0)->summary(), QStringLiteral("1px"));
    EXPECT_EQ(f.row(1)->summary(), QStringLiteral("2,2 b0"));
}

TEST(EffectRowView, AClickOpensThePanelAndASecondClosesItKeepingTheEdits)
{
    RowFixture f;
    f.click(0);
    ASSERT_TRUE(manager().presentation.get());
    EXPECT_EQ(manager().presentation.get()->displayName, "Outline");
    EXPECT_TRUE(f.row(0)->isPresenting());
    f.setThickness(3);
    // The row is asked for again because the edit may have rebuilt the list.
    ASSERT_TRUE(f.row(0));
    EXPECT_EQ(f.row(0)->summary(), QStringLiteral("3px")) << "the row follows the live edit";
    f.click(0);
    EXPECT_FALSE(manager().presentation.get());
    // Closing with a second click keeps the edit: 3 is stored, not the 1 the outline had when it
    // was opened.
    EXPECT_EQ(f.art().effectiveEffects(0, 0)[0].outlineThickness, 3);
    // The eye toggles without opening.
    f.click(0, f.row(0)->eyeRect().center());
    EXPECT_FALSE(manager().presentation.get());
    EXPECT_FALSE(f.art().effectiveEffects(0, 0)[0].isVisible);
}

TEST(EffectRowView, TheDeleteButtonShowsOnHoverAndWhileOpen)
{
    RowFixture f;
    EXPECT_FALSE(f.row(1)->showsDeleteButton());
    f.hover(1, true);
    EXPECT_TRUE(f.row(1)->showsDeleteButton());
    f.hover(1, false);
    EXPECT_FALSE(f.row(1)->showsDeleteButton());
    f.click(1);
    // The pointer is made to leave after the click, so that hovering cannot be what keeps the
    // button visible.
    f.hover(1, false);
    EXPECT_TRUE(f.row(1)->showsDeleteButton()) << "while its effect is open";
}

TEST(EffectRowView, DeletingTheOpenEffectClosesThePanelFirstWithoutRestoring)
{
    RowFixture f;
    f.click(0);
    f.setThickness(5);
    std::vector<bool> openWhenRemoved;
    // Notes, at each change of the document, whether the panel is still open. Only the first entry
    // tells the order: true there would mean that the effect was removed under an open panel.
    ScopedConnection watch(f.session->document().changed, f.session->document().changed.connect([&](auto) {
        openWhenRemoved.push_back(bool(manager().presentation.get()));
    }));
    f.click(0, f.row(0)->deleteRect().center());
    EXPECT_FALSE(manager().presentation.get());
    ASSERT_FALSE(openWhenRemoved.empty());
    EXPECT_FALSE(openWhenRemoved.front()) << "closed before the effect went";
    ASSERT_EQ(f.art().effectiveEffects(0, 0).size(), 1u);
    EXPECT_EQ(f.session->history().entries().back().actionName, "Delete Effect");
    f.session->history().undo();
    // Undo brings back the effect as it was just before the deletion, with the live edit of 5. A 1
    // here would mean that closing had restored the state from the opening.
    EXPECT_EQ(f.art().effectiveEffects(0, 0)[0].outlineThickness, 5) << "the snapshot was not written back";
}

TEST(EffectRowView, CopyEffectPutsThatOneEffectOnTheClipboardWithItsId)
{
    RowFixture f;
    EffectClipboard& clipboard = f.panel->controller()->effectClipboard();
    // Two other effects are put on the clipboard first, so that the size of 1 at the end proves
    // that copying replaces the contents and does not add to them.
    clipboard.setEffects({LayerEffect::make(LayerEffectType::blur), LayerEffect::make(LayerEffectType::fill)});
    std::vector<StyledMenuRow> menu = effectRowMenu(*f.panel->controller(), manager(), 0, 1, f.row(1)->effect());
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].title, "Copy Effect");
    EXPECT_EQ(menu[1].title, "Delete Effect");
    EXPECT_TRUE(menu[1].isDestructive);
    menu[0].action();
    ASSERT_EQ(clipboard.effects().size(), 1u);
    EXPECT_EQ(clipboard.effects()[0], f.art().effectiveEffects(0, 0)[1]);
}

TEST(EffectRowView, ADockedPanelDragClosesThePanel)
{
    RowFixture f;
    f.click(1);
    ASSERT_TRUE(manager().presentation.get());
    // The notification stands in for a real drag. No settle() follows, so the panel has to close
    // within the post itself.
    f.env.center().post(panelDragStartedNotification);
    EXPECT_FALSE(manager().presentation.get());
}

TEST(EffectRowView, ATabSwitchAndATabCloseCloseThePanel)
{
    test::qtApp();
    editortest::EditorTestEnvironment env;
    DocumentStateRegistry registry;
    // The session factory keeps a reference to env, so env and the registry are declared before
    // the window and outlive it.
    auto owned = std::make_unique<DocumentWindow>(1, env.documents.makeDocument(8, 8),
        [&env](std::shared_ptr<DocumentState> state) { return EditorSession::make(std::move(state), env.services()); },
        registry);
    DocumentWindow& window = *owned;
    window.addDocument(env.documents.makeDocument(8, 8));
    const auto settle = [&] {
        env.documents.scheduler.advance(0.01);
        env.documents.scheduler.runPending();
    };
    // Adds a blur to the given session and opens it through the same toggle a row click uses. The
    // ASSERT leaves only this lambda, not the test.
    const auto present = [&](EditorSession& session) {
        Artwork art = session.document().document().artwork;
        art.addEffect(0, LayerEffect::make(LayerEffectType::blur));
        session.document().loadNewArtwork(art, std::nullopt);
        EffectRowPlace place;
        place.window = static_cast<QMainWindow*>(&window.window());
        toggleEffectPresentation(session, manager(), place);
        ASSERT_TRUE(manager().presentation.get());
    };
    settle();
    const std::vector<DocumentTab> tabs = window.tabs().tabs();
    ASSERT_EQ(tabs.size(), 2u);
    present(window.session());
    // The document added last is the active one, so choosing the first tab is a real switch.
    window.tabs().selectTab(tabs[0].id);
    settle();
    EXPECT_FALSE(manager().presentation.get()) << "another tab chosen";

    present(window.session());
    // The id is copied out before the call, because closing the tab changes what activeTabID()
    // refers to.
    const Uuid shown = *window.tabs().activeTabID();
    window.tabs().closeTab(shown);
    settle();
    EXPECT_FALSE(manager().presentation.get()) << "its tab closed";
    manager().close();
    // Views the window let go of go before the services they watch.
    owned.reset();
    // processEvents() does not carry out deferred deletions outside a running event loop, so they
    // are sent here, while env and the registry still exist.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace ferno
