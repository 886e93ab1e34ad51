// A lifted Transform stays lifted while the editor window's panels, the
// timeline, the preview and the thumbnails redraw and refresh: they read
// the document without landing the piece, which only a command does.

#include "../../editor/EditorTestSupport.h"
#include "CanvasPointer.h"
#include "PanelWalk.h"
#include "support/QtTestApp.h"

#include "documents/DocumentNotifications.h"
#include "documents/DocumentStateRegistry.h"
#include "tools/ToolManager.h"
#include "ui/timeline/TimelineWidget.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace ferno {
namespace {

constexpr PixelColor kPiece {200, 40, 40, 255};

TEST(PendingTransformRefresh, EveryPanelRedrawsWithThePieceStillLifted)
{
    test::qtApp();
    test::AllPanesShown shown;
    editortest::EditorTestEnvironment env;
    DocumentStateRegistry registry;
    DocumentWindow document(
        1, env.documents.makeDocument(16, 16),
        [&](std::shared_ptr<DocumentState> state) { return EditorSession::make(std::move(state), env.services()); },
        registry);
    EditorSession& session = document.session();
    // Two layers and two frames, so the timeline and the layer rows have
    // thumbnails of the lifted cel and of others to draw.
    Artwork art = Artwork::make(16, 16);
    art.addLayer("Top");
    art.insertFrame(1, 100);
    Trace cel;
    cel.image = PixelBuffer(16, 16);
    for (int y = 2; y < 10; ++y)
        for (int x = 2; x < 10; ++x) cel.image.writePixel(x, y, kPiece);
    art.frames[0].traces[art.layers[1].id] = std::move(cel);
    art.activeLayerIndex = 1;
    session.document().loadNewArtwork(std::move(art), std::nullopt);
    env.documents.scheduler.advance(DocumentState::loadGracePeriod);
    document.window().resize(1600, 1000);
    document.window().show();
    const auto settle = [&] {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            env.documents.scheduler.advance(0.3);
            env.documents.scheduler.runPending();
        }
    };
    settle();
    SessionCanvas* canvas = document.canvasFor(session.id());
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(canvas->existingView(), nullptr);
    CanvasView& view = *canvas->existingView();
    session.canvasViewModel().zoomLevel = 8;
    session.canvasViewModel().panOffset = {0, 0};
    session.canvasViewModel().flushDisplayState();
    view.syncRendererViewState();
    ToolManager& tools = session.toolManager();
    tools.activeLayerIndex.set(1);
    tools.setCurrentTool(tools.transformTool);
    settle();
    ASSERT_TRUE(tools.transformTool.isActive());
    // The piece dragged 6 right, 6 down, from inside its box clear of the
    // handles and the pivot.
    const auto at = [&](double x, double y) { return test::canvasPixelCentre(*canvas, session, x, y); };
    test::sendCanvasMouse(view, QEvent::MouseButtonPress, at(4, 8), Qt::LeftButton);
    for (int step = 1; step <= 6; ++step) {
        env.documents.scheduler.advance(1.0 / 60);
        test::sendCanvasMouse(view, QEvent::MouseMove, at(4 + step, 8 + step), Qt::LeftButton);
    }
    test::sendCanvasMouse(view, QEvent::MouseButtonRelease, at(10, 14), Qt::NoButton);
    settle();
    ASSERT_TRUE(tools.transformTool.isActive());
    const Point offset = tools.transformTool.translateOffset;
    ASSERT_EQ(offset, (Point {6, 6}));
    const std::int64_t steps = session.history().entryCount();

    // Each panel shown and drawn, after each kind of change notice.
    for (const std::string_view what : {aspect::general, aspect::layers, aspect::frames, aspect::drawing,
             aspect::activeFrame, aspect::timeline, aspect::effects, aspect::transform}) {
        SCOPED_TRACE(std::string(what));
        postDocumentMutated(session.notifications(), what, session.id());
        settle();
        const QStringList faults = test::panelFaults(document, [](QWidget& panel) {
            panel.grab();
            return QStringList {};
        });
        EXPECT_EQ(faults.join(QStringLiteral("\n")).toStdString(), "");
        view.grabCanvas();
        settle();
        EXPECT_TRUE(tools.transformTool.isActive());
        EXPECT_EQ(tools.transformTool.translateOffset, offset);
    }
    EXPECT_EQ(session.history().entryCount(), steps) << "nothing was recorded";
}

// While the piece is lifted and moved, the Layers panel's and the
// timeline's thumbnails of its layer show it where the canvas shows it,
// not the hole it left.
TEST(PendingTransformRefresh, TheThumbnailsShowThePieceWhereTheCanvasShowsIt)
{
    test::qtApp();
    test::AllPanesShown shown;
    editortest::EditorTestEnvironment env;
    DocumentStateRegistry registry;
    DocumentWindow document(
        1, env.documents.makeDocument(16, 16),
        [&](std::shared_ptr<DocumentState> state) { return EditorSession::make(std::move(state), env.services()); },
        registry);
    EditorSession& session = document.session();
    Artwork art = Artwork::make(16, 16);
    art.addLayer("Top");
    Trace cel;
    cel.image = PixelBuffer(16, 16);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) cel.image.writePixel(x, y, kPiece);
    art.frames[0].traces[art.layers[1].id] = std::move(cel);
    art.activeLayerIndex = 1;
    session.document().loadNewArtwork(std::move(art), std::nullopt);
    env.documents.scheduler.advance(DocumentState::loadGracePeriod);
    document.window().resize(1600, 1000);
    document.window().show();
    const auto settle = [&] {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            env.documents.scheduler.advance(0.3);
            env.documents.scheduler.runPending();
        }
    };
    settle();
    ToolManager& tools = session.toolManager();
    tools.activeLayerIndex.set(1);
    tools.setCurrentTool(tools.transformTool);
    settle();
    ASSERT_TRUE(tools.transformTool.isActive());
    // Moved 8 right and 8 down, as a drag or the row's X and Y would.
    tools.transformTool.translateOffset = {8, 8};
    tools.transformTool.updatePreview();
    tools.transformRevision.set(tools.transformRevision() + 1);
    settle();

    // The colour a thumbnail shows at canvas pixel (x, y) of 16 x 16.
    const auto shownAt = [](QWidget& view, const QRectF& thumbnail, double x, double y) {
        const QImage picture = view.grab().toImage();
        const QPointF at = thumbnail.topLeft() + QPointF(thumbnail.width() * x / 16, thumbnail.height() * y / 16);
        return QColor(picture.pixel(at.toPoint()));
    };
    const auto isPiece = [](QColor c) {
        return std::abs(c.red() - kPiece.r) < 8 && std::abs(c.green() - kPiece.g) < 8
            && std::abs(c.blue() - kPiece.b) < 8;
    };

    document.session().document().dockingEngine().revealPanel("Layers");
    settle();
    auto* layers = static_cast<LayersPanel*>(test::findPanel<LayersPanel>(document.window()));
    ASSERT_TRUE(layers);
    LayerRowList& list = *layers->list();
    int top = -1;
    for (std::size_t p = 0; p < list.rows().size(); ++p)
        if (list.rows()[p].layerIndex == 1) top = int(p);
    ASSERT_GE(top, 0);
    EXPECT_TRUE(isPiece(shownAt(*list.viewport(), list.thumbnailRect(top), 12.5, 12.5))) << "Layers panel";
    EXPECT_FALSE(isPiece(shownAt(*list.viewport(), list.thumbnailRect(top), 3.5, 3.5))) << "Layers panel";

    document.session().document().dockingEngine().revealPanel("Timeline");
    settle();
    auto* timelinePanel = test::findPanel<TimelinePanel>(document.window());
    ASSERT_TRUE(timelinePanel);
    auto* grid = timelinePanel->findChild<TimelineWidget*>();
    ASSERT_TRUE(grid);
    int row = -1;
    for (std::size_t r = 0; r < grid->controller().visibleLayerIndices().size(); ++r)
        if (grid->controller().visibleLayerIndices()[r] == 1) row = int(r);
    ASSERT_GE(row, 0);
    const QRectF picture = grid->rowControls(row).picture;
    EXPECT_TRUE(isPiece(shownAt(*grid->viewport(), picture, 12.5, 12.5))) << "timeline";
    EXPECT_FALSE(isPiece(shownAt(*grid->viewport(), picture, 3.5, 3.5))) << "timeline";

    // Cancelled, the thumbnails show the cel as it was.
    tools.transformTool.cancelTransform(*tools.makeToolContext());
    settle();
    EXPECT_TRUE(isPiece(shownAt(*list.viewport(), list.thumbnailRect(top), 3.5, 3.5))) << "Layers panel";
    EXPECT_FALSE(isPiece(shownAt(*list.viewport(), list.thumbnailRect(top), 12.5, 12.5))) << "Layers panel";
}

} // namespace
} // namespace ferno
