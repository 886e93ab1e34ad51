// The layers panel's drags as the Qt list receives them: a row dragged onto
// a group and past the bottom of the list, effect sub-rows laid out under
// their layer, and effect data dropped from another document or from
// outside this process.

#include "ui/panels/layers/LayersPanel.h"

#include "../../editor/EditorTestSupport.h"
#include "support/QtTestApp.h"

#include "commands/EffectDragPayload.h"
#include "editor/CommandFrame.h"
#include "editor/FocusHolder.h"
#include "history/HistoryManager.h"
#include "panels/layers/LayersController.h"
#include "ui/panels/layers/EffectRowView.h"
#include "ui/panels/layers/LayerDragMime.h"
#include "ui/panels/layers/LayersToolbar.h"
#include "ui/timeline/HintButton.h"

#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace ferno {
namespace {

// "m" inside group "G", and "top" above them; "top" has two effects.
struct DragFixture {
    editortest::EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<FocusHolder> focus;
    std::unique_ptr<LayersPanel> panel;

    DragFixture()
    {
        test::qtApp();
        session = env.makeSession(8, 8);
        Artwork art = Artwork::make(8, 8);
        art.addLayer();
        art.addLayer();
        art.layers[0].name = "m";
        art.layers[1].name = "G";
        art.layers[2].name = "top";
        art.layers[1].isGroup = true;
        art.layers[0].parentGroupId = art.layers[1].id;
        art.addEffect(2, LayerEffect::make(LayerEffectType::outline));
        art.addEffect(2, LayerEffect::make(LayerEffectType::blur));
        art.layers[2].isEffectsExpanded = true;
        session->document().loadNewArtwork(std::move(art), std::nullopt);
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        session->toolManager().activeLayerIndex.set(2);
        focus = std::make_unique<FocusHolder>(*env.documents.settings, env.documents.scheduler, env.center());
        panel = std::make_unique<LayersPanel>(*focus);
        focus->setState(session);
        panel->resize(260, 400);
        panel->show();
        settle();
    }
    LayerRowList& list() { return *panel->list(); }
    const Artwork& art() const { return session->document().document().artwork; }
    void settle()
    {
        env.documents.scheduler.advance(0.01);
        env.documents.scheduler.runPending();
    }
    int rowOf(int layerIndex)
    {
        const auto& rows = list().rows();
        for (std::size_t p = 0; p < rows.size(); ++p)
            if (rows[p].layerIndex == layerIndex) return int(p);
        return -1;
    }
    // What the list's drag handlers do with a drag at the point.
    bool move(const QMimeData& mime, QPointF at) { return list().dragMovedTo(mime, at); }
    bool drop(const QMimeData& mime, QPointF at) { return list().dropAt(mime, at); }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const ArtworkLayer& l : art().layers) out.push_back(l.name);
        return out;
    }
};

TEST(LayersPanelDrag, OpenEffectSubRowsLieUnderTheirLayerAndCountInTheRows)
{
    DragFixture f;
    ASSERT_EQ(f.list().effectRows().size(), 2u);
    EXPECT_EQ(f.list().effectRows()[1]->effectIndex(), 1);
    const QRectF top = f.list().rowRect(f.rowOf(2));
    EXPECT_EQ(f.list().rowRect(f.rowOf(1)).top(), top.top() + 32 + 2 * 28);
    const LayerRowList::Hit sub = f.list().hitAt(QPointF(50, top.bottom() + 28 + 5));
    EXPECT_EQ(sub.position, f.rowOf(2));
    EXPECT_EQ(sub.effectIndex, 1);
    EXPECT_EQ(f.list().effectRows()[1]->geometry().top(), int(top.bottom() + 28));
}

TEST(LayersPanelDrag, AClickOnAnEffectSubRowsEyeHidesAndShowsTheEffect)
{
    DragFixture f;
    const auto click = [&](int row) {
        EffectRowView* view = f.list().effectRows()[std::size_t(row)].data();
        ASSERT_TRUE(view);
        const QPointF at = view->eyeRect().center();
        QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(view, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton, {}, {});
        QApplication::sendEvent(view, &release);
        f.settle();
    };
    const auto shown = [&] { return f.art().effectiveEffects(2, f.art().activeFrameIndex); };
    // "top" has no cel in the frame yet: nothing holds the change, and no step is recorded.
    const std::size_t steps = f.session->history().entries().size();
    click(1);
    EXPECT_TRUE(shown()[1].isVisible);
    EXPECT_EQ(f.session->history().entries().size(), steps);
    Artwork art = f.art();
    Trace cel;
    cel.image = PixelBuffer(8, 8);
    art.frames[0].traces.emplace(art.layers[2].id, std::move(cel));
    CommandFrame(*f.session).write(std::move(art));
    f.settle();
    click(1);
    EXPECT_TRUE(shown()[0].isVisible);
    EXPECT_FALSE(shown()[1].isVisible);
    EXPECT_EQ(f.session->history().entries().back().actionName, "Hide Effect");
    ASSERT_EQ(f.list().effectRows().size(), 2u);
    EXPECT_FALSE(f.list().effectRows()[1]->effect().isVisible);
    click(1);
    EXPECT_TRUE(shown()[1].isVisible);
}

TEST(LayersPanelDrag, ARowDroppedOnAGroupRowJoinsItAndPastTheListDuplicates)
{
    DragFixture f;
    const QPointF start = f.list().nameRect(f.rowOf(2)).center();
    std::unique_ptr<QMimeData> mime = f.list().beginLayerDrag(f.rowOf(2), start);
    ASSERT_TRUE(mime);
    // The dragged row hides its sub-rows, so the group row moves up under it.
    EXPECT_FALSE(f.list().effectRows()[0]->isVisible());
    // Moved down by less than the group row's height: over that row.
    const QPointF overGroup = start + QPointF(0, 24);
    EXPECT_TRUE(f.move(*mime, overGroup));
    EXPECT_EQ(f.panel->controller()->layerDrag().dropTargetGroupId, f.art().layers[1].id);
    // With more than 30 points to the left the same place is an insert line.
    EXPECT_TRUE(f.move(*mime, overGroup - QPointF(40, 0)));
    EXPECT_FALSE(f.panel->controller()->layerDrag().dropTargetGroupId);
    EXPECT_TRUE(f.drop(*mime, overGroup));
    EXPECT_EQ(f.names(), (std::vector<std::string> {"m", "top", "G"}));
    EXPECT_EQ(f.art().layers[1].parentGroupId, f.art().layers[2].id);
    EXPECT_EQ(f.session->history().entries().back().actionName, "Reorder Layers");
    f.settle();

    // The bottom row dragged down onto the toolbar: "Drop to Duplicate".
    LayersToolbar& toolbar = *f.panel->toolbar();
    std::unique_ptr<QMimeData> bottom = f.list().beginLayerDrag(f.rowOf(0), f.list().nameRect(f.rowOf(0)).center());
    ASSERT_TRUE(bottom);
    // Where the panel's own handler puts the pointer over the add button.
    const QPointF onAdd = f.list().viewport()->mapFromGlobal(
        toolbar.addButton()->mapToGlobal(QPointF(toolbar.addButton()->rect().center())));
    EXPECT_TRUE(f.move(*bottom, onAdd));
    EXPECT_TRUE(toolbar.isDragOverAddButton());
    EXPECT_EQ(toolbar.addButton()->hint(), QStringLiteral("Drop to Duplicate"));
    EXPECT_TRUE(f.drop(*bottom, onAdd));
    EXPECT_EQ(f.art().layers.size(), 4u);
    EXPECT_EQ(f.session->history().entries().back().actionName, "Duplicate Layer");
    EXPECT_FALSE(toolbar.isDragOverAddButton());
}

TEST(LayersPanelDrag, TheLineOverTheListShowsTheAccentOnlyWhileARowWouldGoAboveEveryLayer)
{
    DragFixture f;
    ASSERT_TRUE(f.panel->dropLine());
    EXPECT_EQ(f.panel->dropLine()->height(), 1);
    EXPECT_FALSE(layerDropLineShowsAccent(f.panel->dropLine()));
    const QPointF start = f.list().nameRect(f.rowOf(0)).center();
    std::unique_ptr<QMimeData> mime = f.list().beginLayerDrag(f.rowOf(0), start);
    ASSERT_TRUE(mime);
    const QPointF aboveTop(start.x() - 40, f.list().rowRect(f.rowOf(2)).top() + 2);
    EXPECT_TRUE(f.move(*mime, aboveTop));
    EXPECT_EQ(f.panel->controller()->layerDrag().insertionIndex, 3);
    EXPECT_TRUE(layerDropLineShowsAccent(f.panel->dropLine()));
    // Back over its own place: no longer above every layer.
    EXPECT_TRUE(f.move(*mime, start));
    EXPECT_FALSE(layerDropLineShowsAccent(f.panel->dropLine()));
    EXPECT_TRUE(f.move(*mime, aboveTop));
    EXPECT_TRUE(f.drop(*mime, aboveTop));
    EXPECT_EQ(f.names(), (std::vector<std::string> {"G", "top", "m"}));
    EXPECT_FALSE(f.art().layers[2].parentGroupId);
    EXPECT_FALSE(layerDropLineShowsAccent(f.panel->dropLine()));
}

TEST(LayersPanelDrag, EffectDataFromAnotherDocumentIsCopiedAndOutsideDataIsRefused)
{
    DragFixture f;
    const std::vector<LayerEffect> before = f.art().layers[2].effects;
    // Another open document's effect, dragged from its layer 2 to this one's.
    EffectDragPayload payload {LayerEffect::make(LayerEffectType::fill), 2, 0, true, Uuid::random()};
    std::unique_ptr<QMimeData> mime = makeEffectRowMime(*encodeEffectDragPayload(payload));
    const QRectF topRow = f.list().rowRect(f.rowOf(2));
    const QPointF firstSubRow(60, topRow.bottom() + 10);
    EXPECT_TRUE(f.move(*mime, firstSubRow));
    EXPECT_EQ(f.panel->controller()->effectDropTarget(), "2:0");
    EXPECT_TRUE(f.drop(*mime, firstSubRow));
    EXPECT_FALSE(f.panel->controller()->effectDropTarget());
    const std::vector<LayerEffect>& after = f.art().layers[2].effects;
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].type, LayerEffectType::fill);
    EXPECT_NE(after[0].id, payload.effect.id);
    EXPECT_EQ(after[1], before[0]);
    EXPECT_EQ(after[2], before[1]);

    // The same bytes without this process's mark, and bare JSON: refused.
    QMimeData foreign;
    foreign.setData(QString::fromLatin1(effectRowMimeType), mime->data(QString::fromLatin1(effectRowMimeType)));
    QMimeData json;
    json.setData(QStringLiteral("application/json"), mime->data(QString::fromLatin1(effectRowMimeType)));
    const std::size_t steps = f.session->history().entries().size();
    for (const QMimeData* m : {&foreign, &json}) {
        EXPECT_FALSE(f.move(*m, topRow.center()));
        EXPECT_FALSE(f.drop(*m, topRow.center()));
    }
    EXPECT_EQ(f.session->history().entries().size(), steps);
    EXPECT_EQ(f.art().layers[2].effects.size(), 3u);
}

} // namespace
} // namespace ferno
