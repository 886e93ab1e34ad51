// A history held to the undo limit, saved with its document and reopened:
// the reopened history holds the newest steps the limit holds (base
// snapshots are no steps), a pair of steps pruning folded into one comes
// back as one step that undoes both, and a history that does not reach
// the document's beginning marks its start with the steps before it.

#include "EditorTestSupport.h"
#include "ReopenedDocumentTestSupport.h"

#include "commands/FrameCommands.h"
#include "commands/LayerCommands.h"
#include "commands/SelectionCommands.h"
#include "formats/ArtworkFileCodec.h"
#include "history/HistoryDiskStore.h"
#include "panels/history/HistoryPanelModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace ferno;
using namespace ferno::editortest;

namespace {

namespace fs = std::filesystem;

// Ten steps of priorities 2 and 3: selections, fills, a layer and a frame.
const std::vector<std::function<void(EditorSession&)>>& tenSteps()
{
    static const std::vector<std::function<void(EditorSession&)>> steps = {
        [](EditorSession& s) { selection::selectAll(s); },
        [](EditorSession& s) { selection::fill(s, {200, 0, 0, 255}); },
        [](EditorSession& s) { selection::deselect(s); },
        [](EditorSession& s) { addLayer(s); },
        [](EditorSession& s) { selection::selectAll(s); },
        [](EditorSession& s) { selection::fill(s, {0, 0, 200, 255}); },
        [](EditorSession& s) { selection::invertColors(s); },
        [](EditorSession& s) { addFrame(s, 1, 120); },
        [](EditorSession& s) { selection::fill(s, {0, 200, 0, 255}); },
        [](EditorSession& s) { selection::deselect(s); },
    };
    return steps;
}

// The document as a reopened history gives it back: the file keeps no
// selection, and which layer is active is where the view stands.
std::string filed(Artwork artwork)
{
    artwork.selection.reset();
    artwork.activeLayerIndex.reset();
    return stored(artwork);
}

std::string originRowName(HistoryManager& history, AppSettings& settings)
{
    HistoryPanelModel panel(history, {&settings});
    return panel.rows().front().name;
}

} // namespace

TEST(SavedHistoryLimit, TheReopenedHistoryHoldsTheNewestStepsTheLimitHolds)
{
    const struct {
        const char* name;
        std::int64_t limit;
        std::int64_t snapshotsEvery;
        bool pruning;
        std::size_t steps;
        std::int64_t reopenedLimit; // the limit when reopened
        int withoutStep; // the step played with pixel changes not recorded, or -1
        std::int64_t from; // the live position the reopened history starts at
    } cases[] = {
        {"a full history with its base snapshots", 8, 5, false, 8, 8, -1, 0},
        {"pruned by age, with base snapshots", 6, 3, false, 10, 6, -1, 0},
        {"pruned by priority: folded steps", 6, 0, true, 10, 6, -1, 0},
        {"pruned by priority, with base snapshots", 6, 4, true, 10, 6, -1, 0},
        {"the limit lowered before reopening", 10, 0, false, 10, 6, -1, 4},
        {"the limit lowered, with base snapshots", 10, 3, false, 10, 6, -1, 4},
        {"a fill with no step", 50, 0, false, 10, 50, 8, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditorTestEnvironment env;
        AppSettings& settings = *env.documents.settings;
        settings.setPersistSessionHistory(true);
        settings.setMaxHistoryActions(c.limit);
        settings.setBaseSnapshotFrequency(c.snapshotsEvery);
        settings.setHistoryPruningEnabled(c.pruning);
        const fs::path path = env.documents.file("limit.frn");
        doctest::writeBytes(path, ArtworkFileCodec::standard().encode(paintedArtwork()));
        const auto open = [&] {
            auto state = env.documents.makeState(false);
            state->load(path);
            env.documents.scheduler.advance(DocumentState::loadGracePeriod);
            return state;
        };

        // The live history: each state undo and redo reach, and what pruning dropped.
        std::vector<std::string> live;
        std::vector<std::string> liveNames;
        std::int64_t pruned = 0;
        {
            auto state = open();
            auto session = EditorSession::make(state, env.services());
            HistoryManager& history = state->historyManager();
            for (std::size_t i = 0; i < c.steps; ++i) {
                const bool off = int(i) == c.withoutStep;
                settings.setHistoryRecordPixelChanges(!off);
                const auto recorded = history.actionsRecordedTotal();
                tenSteps()[i](*session);
                history.flushPendingStrokes();
                ASSERT_EQ(history.actionsRecordedTotal(), recorded + (off ? 0 : 1)) << "step " << i;
            }
            settings.setHistoryRecordPixelChanges(true);
            const std::int64_t count = history.entryCount();
            ASSERT_LE(count, c.limit);
            ASSERT_EQ(history.currentIndex(), count);
            for (std::int64_t i = 0; i <= count; ++i) {
                history.jump(i);
                live.push_back(filed(state->document().artwork));
            }
            pruned = history.totalPrunedCount();
            // Every step is listed or counted as pruned, those folded too.
            EXPECT_EQ(pruned + count, std::int64_t(c.steps) - (c.withoutStep < 0 ? 0 : 1));
            for (const auto& entry : history.entries()) liveNames.push_back(entry.actionName);
            if (c.pruning) {
                const auto& entries = history.entries();
                EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const HistoryEntry& e) {
                    return e.folded && e.actionName == e.folded->displayName();
                })) << "steps folded";
            }
            state->write();
            ASSERT_FALSE(state->isDirty());
        }

        settings.setMaxHistoryActions(c.reopenedLimit);
        auto state = open();
        HistoryManager& history = state->historyManager();
        const auto steps = std::int64_t(live.size()) - 1 - c.from;
        if (c.withoutStep < 0) EXPECT_EQ(history.leftOutSteps(), std::vector<std::string> {});
        EXPECT_EQ(history.entryCount(), steps);
        EXPECT_EQ(history.currentIndex(), steps);
        EXPECT_EQ(history.totalPrunedCount(), pruned + c.from);
        // The steps come back under their names, a folded one's saying so.
        std::vector<std::string> names;
        for (const auto& entry : history.entries()) names.push_back(entry.actionName);
        EXPECT_EQ(names,
            std::vector<std::string>(
                liveNames.begin() + std::min<std::ptrdiff_t>(c.from, std::ssize(liveNames)), liveNames.end()));
        EXPECT_EQ(originRowName(history, settings),
            pruned + c.from == 0 ? "Original" : "Step " + std::to_string(pruned + c.from));
        ASSERT_EQ(filed(state->document().artwork), live.back());
        if (history.entryCount() != steps || history.currentIndex() != steps) continue;
        for (std::int64_t i = steps; i-- > 0;) {
            SCOPED_TRACE("undo to " + std::to_string(i));
            history.undo();
            EXPECT_EQ(filed(state->document().artwork), live[std::size_t(c.from + i)]);
        }
        EXPECT_FALSE(history.canUndo());
        for (std::int64_t i = 1; i <= steps; ++i) {
            SCOPED_TRACE("redo to " + std::to_string(i));
            history.redo();
            EXPECT_EQ(filed(state->document().artwork), live[std::size_t(c.from + i)]);
        }
        EXPECT_FALSE(state->isDirty());
    }
}
