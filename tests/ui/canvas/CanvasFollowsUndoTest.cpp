// The canvas shows the document as it is after every undo and redo, also
// where a layer's effects are baked: a baked picture belongs to the cel
// picture it was made from, not to a layer, frame and generation number
// that an undone picture can share.

#include "editor/EditorTestSupport.h"
#include "editor/ReopenedDocumentTestSupport.h"
#include "support/QtTestApp.h"

#include "commands/LayerCommands.h"
#include "commands/LayerRowCommands.h"
#include "commands/ReplaceColor.h"
#include "commands/SliceCommands.h"
#include "commands/SliceUpdateCommand.h"
#include "editor/CommandFrame.h"
#include "history/BackgroundWorker.h"
#include "history/HistoryManager.h"
#include "render/FlattenFrame.h"
#include "ui/canvas/CanvasView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <cstdlib>
#include <functional>
#include <string>

namespace ferno {
namespace {

constexpr int W = 14;
constexpr int H = 12;
constexpr PixelColor red {255, 0, 0, 255};
constexpr PixelColor yellow {255, 255, 0, 255};

// A red block with an Outline and a Drop Shadow, the effects baked for the canvas.
Artwork blockWithEffects()
{
    Artwork art = Artwork::make(W, H);
    Trace cel;
    cel.image = PixelBuffer(W, H);
    for (int y = 3; y < 7; ++y)
        for (int x = 3; x < 9; ++x) cel.image.writePixel(x, y, red);
    cel.image.clearDirtyState();
    art.frames[0].traces.emplace(art.layers[0].id, std::move(cel));
    LayerEffect outline = LayerEffect::make(LayerEffectType::outline);
    outline.outlineColor = PixelColor {0, 0, 255, 255};
    LayerEffect shadow = LayerEffect::make(LayerEffectType::dropShadow);
    shadow.shadowColor = PixelColor {0, 128, 0, 255};
    shadow.shadowOffsetX = 2;
    shadow.shadowOffsetY = 2;
    art.layers[0].effects = {outline, shadow};
    return art;
}

// Pixels where the canvas picture and the exported frame differ (straight
// colours, transparent pixels alike whatever their colour).
int differences(const QImage& canvas, const std::vector<std::uint8_t>& frame)
{
    int count = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const QColor c = canvas.pixelColor(x, y);
            const std::uint8_t* p = frame.data() + (std::size_t(y) * W + std::size_t(x)) * 4;
            if (p[3] == 0 && c.alpha() == 0) continue;
            if (std::abs(c.red() - p[0]) > 1 || std::abs(c.green() - p[1]) > 1 || std::abs(c.blue() - p[2]) > 1
                || std::abs(c.alpha() - p[3]) > 1)
                ++count;
        }
    return count;
}

TEST(CanvasFollowsUndo, ReplaceColorUnderEffectsShowsEveryUndoAndRedo)
{
    test::qtApp();
    editortest::EditorTestEnvironment env;
    auto session = env.makeSession(W, H);
    session->document().loadNewArtwork(blockWithEffects(), std::nullopt);
    env.documents.scheduler.advance(DocumentState::loadGracePeriod);
    session->toolManager().activeLayerIndex.set(0);

    // The canvas as the window has it: effects bake on a worker and land
    // through the scheduler.
    ManualWorker worker;
    CanvasView::Environment canvasEnv;
    canvasEnv.scheduler = &env.documents.scheduler;
    canvasEnv.notifications = &env.documents.center;
    canvasEnv.settings = env.documents.settings.get();
    canvasEnv.zoomGesture = &session->zoomGesture();
    canvasEnv.worker = &worker;
    CanvasView view(session->document(), session->canvasViewModel(), canvasEnv, CanvasView::PresenterChoice::painter);
    view.resize(80, 60);
    view.show();
    const auto settle = [&] {
        for (int turn = 0; turn < 10; ++turn) {
            env.documents.scheduler.runPending();
            if (worker.pendingCount() == 0) break;
            worker.runAll();
        }
        env.documents.scheduler.runPending();
        EXPECT_EQ(worker.pendingCount(), 0u) << "a landed bake asks for no other";
    };
    const auto art = [&]() -> const Artwork& { return session->document().document().artwork; };
    const auto blockColour = [&] { return art().pixel(art().layers[0].id, 4, 4); };
    const auto showsTheDocument = [&](const std::string& when) {
        settle();
        SCOPED_TRACE(when);
        EXPECT_EQ(differences(view.presenter().picture(), flattenFrame(0, art())), 0);
    };
    showsTheDocument("opened");

    ASSERT_TRUE(replaceColor(*session, red, yellow, 0, ReplaceColorLayerTarget {}));
    ASSERT_EQ(blockColour(), yellow);
    showsTheDocument("replaced");

    const std::function<void()> steps[] = {
        [&] { session->history().undo(); },
        [&] { session->history().redo(); },
        [&] { session->history().undo(); },
        [&] { session->history().redo(); },
    };
    for (int i = 0; i < 4; ++i) {
        steps[i]();
        ASSERT_EQ(blockColour(), i % 2 == 0 ? red : yellow);
        showsTheDocument(i % 2 == 0 ? "undone " + std::to_string(i) : "redone " + std::to_string(i));
    }
}

// The slice outlines the canvas draws are the document's slices after
// every undo and redo: live, and in a history saved with the document and
// reopened, where the steps come back from the file.
TEST(CanvasFollowsUndo, TheSliceOutlinesFollowEveryUndoAndRedoLiveAndAfterReopening)
{
    test::qtApp();
    editortest::EditorTestEnvironment env;
    env.documents.settings->setPersistSessionHistory(true);
    const std::filesystem::path path = env.documents.file("sliced.frn");
    doctest::writeBytes(path, ArtworkFileCodec::standard().encode(editortest::paintedArtwork()));
    const auto open = [&] {
        auto state = env.documents.makeState(false);
        state->load(path);
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        return state;
    };
    // The steps around the slices: ones that change them, ones that change
    // something else, and one that changes nothing the canvas draws.
    const std::function<bool(EditorSession&)> steps[] = {
        [](EditorSession& s) { return sliceEdit::addSlice(s); },
        [](EditorSession& s) { return addLayer(s); },
        [](EditorSession& s) { return sliceEdit::addSlice(s); },
        [](EditorSession& s) { return sliceEdit::renameSlice(s, CommandFrame::read(s).slices[0].id, "Hero"); },
        [](EditorSession& s) { return toggleLayerVisibility(s, 1); },
        [](EditorSession& s) {
            SliceList slices = CommandFrame::read(s).slices;
            slices.mutableItems()[1].bounds = Rect {{1, 2}, {3, 4}};
            updateSlices(s, slices, "Edit Slice");
            return true;
        },
        [](EditorSession& s) {
            sliceEdit::deleteSlice(s, CommandFrame::read(s).slices[0].id);
            return true;
        },
    };
    const auto walk = [&](std::shared_ptr<DocumentState> state, bool record) {
        auto session = EditorSession::make(state, env.services());
        CanvasView::Environment canvasEnv;
        canvasEnv.scheduler = &env.documents.scheduler;
        canvasEnv.notifications = &env.documents.center;
        canvasEnv.settings = env.documents.settings.get();
        canvasEnv.zoomGesture = &session->zoomGesture();
        CanvasView view(*state, session->canvasViewModel(), canvasEnv, CanvasView::PresenterChoice::painter);
        view.resize(120, 90);
        view.show();
        const auto drawsTheDocumentsSlices = [&](const std::string& when) {
            // The scheduler's turn and the paints it asks for; nothing more.
            for (int turn = 0; turn < 4; ++turn) {
                env.documents.scheduler.runPending();
                QApplication::processEvents();
            }
            const SliceList& drawn = view.overlay().drawnSlices();
            const SliceList& held = state->document().artwork.slices;
            EXPECT_EQ(drawn.size(), held.size()) << when;
            EXPECT_TRUE(drawn == held) << when;
        };
        drawsTheDocumentsSlices("opened");
        const std::size_t count = std::size(steps);
        if (record)
            for (std::size_t i = 0; i < count; ++i) {
                ASSERT_TRUE(steps[i](*session));
                drawsTheDocumentsSlices("step " + std::to_string(i));
            }
        HistoryManager& history = state->historyManager();
        ASSERT_EQ(history.entryCount(), std::int64_t(count));
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t i = count; i-- > 0;) {
                history.undo();
                drawsTheDocumentsSlices("undo " + std::to_string(i));
            }
            for (std::size_t i = 0; i < count; ++i) {
                history.redo();
                drawsTheDocumentsSlices("redo " + std::to_string(i));
            }
        }
        if (record) {
            state->write();
            ASSERT_FALSE(state->isDirty());
        }
    };
    {
        SCOPED_TRACE("live");
        walk(open(), true);
    }
    SCOPED_TRACE("reopened");
    walk(open(), false);
}

} // namespace
} // namespace ferno
