// An undo history held to its limit: whichever step pruning drops, every
// state undo and redo reach is one the document had, and the History
// panel says how many steps went.

#include "DocumentCanvasHost.h"
#include "EditorTestSupport.h"

#include "commands/SelectionCommands.h"
#include "editor/CommandFrame.h"
#include "panels/history/HistoryPanelModel.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using editortest::pointerAt;

// The pixels of the one layer and the selection: what a state of the document shows.
struct Shown {
    std::vector<std::uint8_t> pixels;
    bool hasSelection = false;
    std::vector<bool> selected; // per canvas pixel
    friend bool operator==(const Shown&, const Shown&) = default;
};

// Five pencil dots, a Magic Wand click on the first of them, Delete; the
// limit is 5. With pruning by priority the wand's selection (the lowest
// priority) is folded into the stroke before it; by age, the oldest strokes go.
TEST(HistoryPruning, UndoOnlyReachesStatesTheDocumentHad)
{
    for (const bool byPriority : {true, false}) {
        SCOPED_TRACE(byPriority ? "pruning by priority" : "pruning by age");
        editortest::EditorTestEnvironment env;
        AppSettings& settings = *env.documents.settings;
        settings.setMaxHistoryActions(5);
        settings.setHistoryPruningEnabled(byPriority);
        auto session = env.makeSession(16, 16);
        session->document().loadNewArtwork(Artwork::make(16, 16), std::nullopt);
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        editortest::DocumentCanvas canvas {env, *session};
        ToolManager& tools = session->toolManager();
        HistoryManager& history = session->history();
        const auto shown = [&] {
            const Artwork& art = session->document().shownArtwork();
            const Trace* cel = art.frames[0].trace(art.layers[0].id);
            Shown s;
            if (cel) s.pixels.assign(cel->image.pixels().begin(), cel->image.pixels().end());
            s.hasSelection = art.selection.has_value();
            for (int y = 0; y < art.height; ++y)
                for (int x = 0; x < art.width; ++x)
                    s.selected.push_back(art.selection && art.selection->contains(x, y));
            return s;
        };
        std::vector<Shown> had {shown()};
        const auto click = [&](double x, double y) {
            canvas.input.mouseDown(pointerAt(x, y));
            canvas.input.mouseUp(pointerAt(x, y));
            env.documents.scheduler.advance(0);
            history.flushPendingStrokes();
            env.documents.scheduler.advance(1);
            had.push_back(shown());
        };

        tools.setCurrentTool(tools.pencilTool);
        for (int i = 0; i < 5; ++i) click(1.5 + 3 * i, 2.5);
        tools.setCurrentTool(tools.magicWandTool);
        click(1.5, 2.5);
        ASSERT_TRUE(session->document().shownArtwork().selection) << "the wand selected the first dot";
        selection::deleteSelected(*session);
        had.push_back(shown());
        ASSERT_EQ(history.entryCount(), 5);
        // By priority the wand's step is folded into the stroke before it,
        // its change still undone, and only the oldest stroke is gone for
        // good; either way two steps are no longer listed.
        EXPECT_EQ(history.totalPrunedCount(), 2);
        if (byPriority) {
            std::vector<std::int64_t> held;
            for (const auto& entry : history.entries()) held.push_back(entry.folded ? entry.folded->steps : 1);
            EXPECT_EQ(held, (std::vector<std::int64_t> {1, 1, 1, 2, 1}));
            EXPECT_NE(history.entries()[3].actionName.find(" + "), std::string::npos)
                << history.entries()[3].actionName;
        }

        // Five undos, then redo back to the end: each state is one the
        // document had, in the order it had them.
        std::size_t last = had.size() - 1;
        for (int i = 0; i < 5; ++i) {
            history.undo();
            const auto it = std::find(had.begin(), had.begin() + std::ptrdiff_t(last), shown());
            ASSERT_NE(it, had.begin() + std::ptrdiff_t(last)) << "undo " << i + 1 << " shows a state never had";
            last = std::size_t(it - had.begin());
        }
        EXPECT_FALSE(session->document().shownArtwork().selection) << "the selection came after every state left";
        EXPECT_EQ(shown(), had[byPriority ? 1 : 2]) << (byPriority ? "the first dot alone" : "the first two dots");
        for (int i = 0; i < 5; ++i) history.redo();
        EXPECT_EQ(shown(), had[7]) << "redo ends where the session did";
        // Back at the first state, a dot where the selection was not draws.
        history.jump(0);
        tools.setCurrentTool(tools.pencilTool);
        click(10.5, 10.5);
        const Artwork& art = session->document().shownArtwork();
        EXPECT_EQ(art.pixel(art.layers[0].id, 10, 10).a, 255);

        // The panel: the first state it lists, and what pruning dropped.
        HistoryPanelModel panel(
            history, HistoryPanelModel::Services {&settings, nullptr, &env.center(), session->id()});
        EXPECT_EQ(panel.rows()[0].name, "Step 2");
        EXPECT_EQ(panel.positionText(), "1 / 5 \xC2\xB7 2 dropped");
    }
}

} // namespace
} // namespace ferno
