#include "ui/panels/layers/LayersPanel.h"

#include "../../editor/EditorTestSupport.h"
#include "support/QtTestApp.h"

#include "commands/LayerRowCommands.h"
#include "commands/LayersController.h"
#include "editor/FocusHolder.h"
#include "history/HistoryManager.h"
#include "tools/ToolManager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace ferno {
namespace {

// Three layers ("L0" at the bottom); layer 1 holds one opaque pixel.
struct PanelFixture {
    editortest::EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<FocusHolder> focus;
    std::unique_ptr<LayersPanel> panel;

    PanelFixture()
    {
        test::qtApp();
        session = env.makeSession(8, 8);
        Artwork artwork = Artwork::make(8, 8);
        artwork.addLayer();
        artwork.addLayer();
        for (int l = 0; l < 3; ++l) artwork.layers[std::size_t(l)].name = "L" + std::to_string(l);
        Trace cel;
        cel.image = PixelBuffer(8, 8);
        cel.image.writePixel(2, 3, PixelColor {200, 0, 0, 255});
        artwork.frames[0].traces.insert_or_assign(artwork.layers[1].id, std::move(cel));
        artwork.activeLayerIndex = 0;
        session->document().loadNewArtwork(std::move(artwork), std::nullopt);
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        session->toolManager().activeLayerIndex.set(0);
        focus = std::make_unique<FocusHolder>(*env.documents.settings, env.documents.scheduler, env.center());
        panel = std::make_unique<LayersPanel>(*focus);
        focus->setState(session);
        panel->resize(260, 300);
        panel->show();
    }
    LayerRowList& list() { return *panel->list(); }
    const Artwork& art() const { return session->document().document().artwork; }
    void settle()
    {
        env.documents.scheduler.advance(0.01);
        env.documents.scheduler.runPending();
    }
    void click(QPointF p, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool twice = false)
    {
        QWidget* target = list().viewport();
        QMouseEvent press(QEvent::MouseButtonPress, p, target->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, modifiers);
        QApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, target->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, modifiers);
        QApplication::sendEvent(target, &release);
        if (twice) {
            QMouseEvent again(QEvent::MouseButtonDblClick, p, target->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, modifiers);
            QApplication::sendEvent(target, &again);
        }
    }
    // The row position of a layer index.
    int rowOf(int layerIndex)
    {
        const auto& rows = list().rows();
        for (std::size_t p = 0; p < rows.size(); ++p)
            if (rows[p].layerIndex == layerIndex) return int(p);
        return -1;
    }
};

TEST(LayersPanel, FollowsTheFocusWithRowsTopLayerFirst)
{
    PanelFixture f;
    ASSERT_TRUE(f.panel->list());
    ASSERT_EQ(f.list().rows().size(), 3u);
    EXPECT_EQ(f.list().rows()[0].name, "L2");
    EXPECT_EQ(f.list().rowHeight(), 32);
    f.list().setThumbnailSize(40);
    EXPECT_EQ(f.list().rowHeight(), 48);
    f.list().setCompact(true);
    EXPECT_EQ(f.list().rowHeight(), 22);
    f.focus->setState(nullptr);
    EXPECT_EQ(f.panel->list(), nullptr);
}

TEST(LayersPanel, ClicksSelectAndACtrlClickOnTheThumbnailLoadsTheSelectionInstead)
{
    PanelFixture f;
    f.click(f.list().nameRect(f.rowOf(2)).center());
    EXPECT_EQ(f.session->toolManager().activeLayerIndex(), 2);
    EXPECT_EQ(f.art().activeLayerIndex, 2);

    f.click(f.list().thumbnailRect(f.rowOf(1)).center(), Qt::ControlModifier);
    ASSERT_TRUE(f.art().selection);
    EXPECT_EQ(f.art().selection->bounds, (Rect {{2, 3}, {1, 1}}));
    EXPECT_EQ(f.session->toolManager().activeLayerIndex(), 2);
    EXPECT_TRUE(f.session->toolManager().selectedLayerIndices().empty());

    f.click(f.list().nameRect(f.rowOf(0)).center(), Qt::ControlModifier);
    EXPECT_EQ(f.session->toolManager().selectedLayerIndices(), (std::set<int> {0, 2}));
    f.settle();
    EXPECT_TRUE(f.list().rows()[std::size_t(f.rowOf(0))].isMultiSelected);
}

TEST(LayersPanel, RenamingInlineCommitsOnReturnAndEscapeRenamesNothing)
{
    PanelFixture f;
    f.click(f.list().nameRect(f.rowOf(1)).center(), Qt::NoModifier, true);
    QLineEdit* field = f.list().renameField();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), QStringLiteral("L1"));
    field->setText(QStringLiteral("  Outline "));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
    EXPECT_EQ(f.art().layers[1].name, "Outline");
    EXPECT_EQ(f.session->history().entries().size(), 1u);

    f.settle();
    f.list().beginRename(f.rowOf(0));
    ASSERT_TRUE(f.list().renameField());
    f.list().renameField()->setText(QStringLiteral("Nope"));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(f.list().renameField(), &escape);
    f.settle();
    EXPECT_EQ(f.art().layers[0].name, "L0");
    EXPECT_EQ(f.session->history().entries().size(), 1u);
}

TEST(LayersPanel, DocumentChangesRebuildTheRowsOnceAndTheStatusLineShows)
{
    PanelFixture f;
    f.settle();
    const int before = f.list().rebuildCount();
    toggleLayerLock(*f.session, 0);
    setLayerColor(*f.session, 0, std::array<double, 3> {1, 0, 0});
    f.settle();
    EXPECT_EQ(f.list().rebuildCount(), before + 1);
    const LayerRowModel& bottom = f.list().rows()[std::size_t(f.rowOf(0))];
    EXPECT_TRUE(bottom.isLocked);
    EXPECT_TRUE(bottom.tagColor.has_value());

    f.panel->controller()->showStatusMessage("No layer below to merge into");
    EXPECT_FALSE(f.panel->statusLine()->isHidden());
    EXPECT_EQ(f.panel->statusLine()->text(), QStringLiteral("No layer below to merge into"));
    f.env.documents.scheduler.advance(LayersController::statusSeconds);
    f.env.documents.scheduler.runPending();
    EXPECT_TRUE(f.panel->statusLine()->isHidden());
}

} // namespace
} // namespace ferno
