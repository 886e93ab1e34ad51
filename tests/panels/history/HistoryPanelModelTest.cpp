/*
 * Checks the model behind the history panel against a real history, recorder and notification
 * center. The model turns the history into rows: an origin or a load row first, then a window of
 * the newest steps, which grows on request or when the current step nears its older end.
 * Activating a row either jumps the history or loads more. The footer is checked as text and
 * button states, and its timelapse buttons act by posting notifications that carry the document's
 * id.
 */
#include "panels/history/HistoryPanelModel.h"

#include "../../history/HistoryTestSupport.h"

#include "base/NotificationCenter.h"
#include "export/TimelapseRecorder.h"
#include "model/Artwork.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

// The model is declared after the history, recorder and center it is given, so it is destroyed
// before them. The settings come from the base and exist before the history that uses them.
struct Panel : testing::SettingsFixture {
    HistoryManager history {settings};
    TimelapseRecorder recorder;
    NotificationCenter center;
    Uuid document = Uuid::random();
    std::unique_ptr<HistoryPanelModel> model;
    std::vector<std::string> undone;

    explicit Panel(int steps = 0, bool withRecorder = true)
    {
        // The limit is raised before any step is added, so that the larger tests are not pruned by
        // accident. The steps go in before the model is built, which makes it start on a filled
        // history.
        settings.setMaxHistoryActions(500);
        for (int i = 1; i <= steps; ++i) add(i);
        model = std::make_unique<HistoryPanelModel>(
            history, HistoryPanelModel::Services {&settings, withRecorder ? &recorder : nullptr, &center, document});
    }
    void add(int i)
    {
        const std::string name = "Step " + std::to_string(i);
        // Undo notes the step's name, so a test can read which steps were undone and in what
        // order. The closure keeps a pointer to this fixture, which must therefore stay where it
        // is.
        history.record(name, "pencil", HistoryActionCategory::general, std::nullopt, std::nullopt,
            [this, name] { undone.push_back(name); }, [] {});
    }
    std::vector<HistoryPanelModel::Row> rows() const { return model->rows(); }
};

TEST(HistoryPanelModel, EmptyHistoryShowsTheOriginAlone)
{
    Panel p;
    const auto rows = p.rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].kind, HistoryPanelModel::Row::Kind::origin);
    EXPECT_EQ(rows[0].name, "Original");
    EXPECT_EQ(rows[0].icon, "doc");
    EXPECT_TRUE(rows[0].isCurrent);
    EXPECT_FALSE(rows[0].isFuture);
    EXPECT_EQ(p.model->positionText(), "0 / 500");
    p.settings.setMaxHistoryActions(50);
    // The limit is read when the text is asked for, so a changed setting shows at once.
    EXPECT_EQ(p.model->positionText(), "0 / 50");
    EXPECT_FALSE(p.model->clearButton().enabled);
    EXPECT_EQ(p.model->currentRow(), std::optional<std::size_t>(0));
}

TEST(HistoryPanelModel, PagesOfFiftyThenTheOrigin)
{
    Panel p(120);
    auto rows = p.rows();
    // 50 of the 120 steps are shown, and the load row takes the place of the origin, which makes
    // 51. The window starts at step 71, as 70 are hidden.
    ASSERT_EQ(rows.size(), 51u);
    EXPECT_EQ(rows[0].kind, HistoryPanelModel::Row::Kind::loadOlder);
    EXPECT_EQ(rows[0].name, "Load 50 older\xE2\x80\xA6  (70 hidden)");
    EXPECT_EQ(rows[1].name, "Step 71");
    EXPECT_EQ(rows.back().name, "Step 120");
    EXPECT_TRUE(rows.back().isCurrent);
    EXPECT_EQ(p.model->currentRow(), std::optional<std::size_t>(50));

    p.model->activate(rows[0]);
    rows = p.rows();
    // The window has grown to 100, so the next page holds just the 20 that are left.
    EXPECT_EQ(rows[0].name, "Load 20 older\xE2\x80\xA6  (20 hidden)");
    EXPECT_EQ(rows.size(), 101u);
    p.model->activate(rows[0]);
    rows = p.rows();
    EXPECT_EQ(rows[0].kind, HistoryPanelModel::Row::Kind::origin);
    EXPECT_EQ(rows.size(), 121u);
    // Once nothing is hidden the origin returns as row 0. The history still stands at step 120, so
    // the origin is not the current row.
    EXPECT_FALSE(rows[0].isCurrent);
    // Nothing more to load.
    p.model->loadOlder();
    EXPECT_EQ(p.model->visibleOlderCount(), 120);
}

TEST(HistoryPanelModel, PrunedOriginAndTheFooterLimit)
{
    Panel p;
    p.settings.setMaxHistoryActions(50);
    for (int i = 1; i <= 80; ++i) p.add(i);
    ASSERT_EQ(p.history.totalPrunedCount(), 30);
    const auto rows = p.rows();
    // Of 80 steps the newest 50 are held, so the origin row now stands for the state after the 30
    // dropped ones.
    EXPECT_EQ(rows[0].name, "Step 30");
    EXPECT_EQ(rows[0].icon, "arrow.backward.circle");
    EXPECT_EQ(p.model->positionText(), "50 / 50 \xC2\xB7 30 dropped");
    // A lowered setting: the footer shows the entries still held.
    p.settings.setMaxHistoryActions(1);
    EXPECT_EQ(p.model->positionText(), "50 / 50 \xC2\xB7 30 dropped");
}

// Pruning by priority folds low steps into their neighbours: the origin row
// and the footer count them with those cut, and the rows say what they hold.
TEST(HistoryPanelModel, FoldedStepsAreCountedAndNamedInTheRows)
{
    Panel p;
    p.settings.setMaxHistoryActions(3);
    p.settings.setHistoryPruningEnabled(true);
    const auto step = [&](const std::string& name, HistoryActionCategory category) {
        p.history.record(
            name, "pencil", category, std::nullopt, std::nullopt, [] {}, [] {});
    };
    using C = HistoryActionCategory;
    // Nine steps in three rounds and the one after them make ten, far over the limit of 3. The
    // categories differ because pruning by priority weighs them.
    for (int i = 0; i < 3; ++i) {
        step("Pencil Stroke", C::pixelChange);
        step("Add Frame", C::layerOperation);
        step("Add Layer", C::layerOperation);
    }
    step("Pencil Stroke", C::pixelChange);
    // 10 steps: 3 listed, 7 folded or cut.
    ASSERT_EQ(p.history.totalPrunedCount(), 7);
    std::vector<std::string> names;
    for (const auto& row : p.rows()) names.push_back(row.name);
    // No step was recorded as Step 7, so the origin's name comes from the dropped count. A folded
    // row names its first two steps and counts the rest. The two folded rows stand for three steps
    // each and the last row for one, so three were cut and four folded: 7 in all.
    EXPECT_EQ(names,
        (std::vector<std::string> {
            "Step 7", "Pencil Stroke + Add Frame + 1 more", "Pencil Stroke + Add Frame + 1 more", "Pencil Stroke"}));
    EXPECT_EQ(p.rows()[0].icon, "arrow.backward.circle");
    EXPECT_EQ(p.model->positionText(), "3 / 3 \xC2\xB7 7 dropped");
}

TEST(HistoryPanelModel, ClickingJumpsAndMarksTheRows)
{
    Panel p(5);
    auto rows = p.rows();
    ASSERT_EQ(rows.size(), 6u); // origin + 5
    p.model->activate(rows[3]); // the third step
    EXPECT_EQ(p.history.currentIndex(), 3);
    // Jumping from 5 to 3 undoes the newest step first. Step 3 itself stays applied, as the
    // clicked row is the state to reach.
    EXPECT_EQ(p.undone, (std::vector<std::string> {"Step 5", "Step 4"}));
    rows = p.rows();
    EXPECT_TRUE(rows[3].isCurrent);
    EXPECT_FALSE(rows[3].isFuture);
    EXPECT_TRUE(rows[4].isFuture && rows[5].isFuture);
    EXPECT_FALSE(rows[2].isFuture || rows[2].isCurrent);
    EXPECT_EQ(p.model->currentRow(), std::optional<std::size_t>(3));
    // The origin is index 0, so this undoes the remaining three steps.
    p.model->activate(rows[0]);
    EXPECT_EQ(p.history.currentIndex(), 0);
    EXPECT_TRUE(p.rows()[0].isCurrent);
}

TEST(HistoryPanelModel, TheWindowFollowsTheCurrentStep)
{
    Panel p(120);
    int moves = 0;
    ScopedConnection watch(p.model->currentStepMoved, p.model->currentStepMoved.connect([&] { ++moves; }));
    // Undoing to 74 (below 70 + 5) widens to 100.
    p.history.jump(74);
    EXPECT_EQ(p.model->visibleOlderCount(), 100);
    EXPECT_EQ(p.model->hiddenCount(), 20);
    // The signal came once for each step undone: 120 - 74 = 46.
    EXPECT_EQ(moves, 46);
    // A new step after three undos from the end returns to the newest 50.
    p.history.jump(120);
    // Going forward again does not shrink the window.
    EXPECT_EQ(p.model->visibleOlderCount(), 100);
    p.history.jump(117);
    p.add(121);
    // Recording after an undo drops the three undone steps: 117 kept and one new.
    EXPECT_EQ(p.history.entryCount(), 118);
    EXPECT_EQ(p.model->visibleOlderCount(), 50);
    // Clearing too.
    p.model->loadOlder();
    // The window was widened just before, so the check below shows that clearing really resets it.
    p.model->clear();
    EXPECT_EQ(p.history.entryCount(), 0);
    EXPECT_EQ(p.model->visibleOlderCount(), 50);
    EXPECT_EQ(p.rows().size(), 1u);
}

TEST(HistoryPanelModel, FooterButtonsAndTheirCommands)
{
    {
        // Without a recorder the two timelapse buttons are hidden, while clearing depends on the
        // history and stays enabled.
        Panel p(3, false);
        EXPECT_FALSE(p.model->recordButton().shown);
        EXPECT_FALSE(p.model->exportButton().shown);
        EXPECT_TRUE(p.model->clearButton().enabled);
    }
    Panel p(3);
    auto record = p.model->recordButton();
    EXPECT_TRUE(record.shown);
    EXPECT_EQ(record.icon, "record.circle");
    EXPECT_EQ(record.tooltip, "Start Timelapse Recording");
    // Export stays hidden while the recorder holds no frames.
    EXPECT_FALSE(p.model->exportButton().shown);

    int changes = 0;
    ScopedConnection watch(p.model->changed, p.model->changed.connect([&] { ++changes; }));
    p.recorder.isEnabled.set(true);
    EXPECT_EQ(p.model->recordButton().icon, "stop.circle.fill");
    EXPECT_EQ(p.model->recordButton().tooltip, "Stop Timelapse Recording");
    EXPECT_TRUE(p.model->recordButton().recording);
    const Artwork art = Artwork::make(4, 4);
    for (int i = 0; i < 12; ++i) p.recorder.captureFrame(i, art, "Step", "doc");
    EXPECT_EQ(p.model->exportButton().tooltip, "Export Timelapse (12 frames)");
    // One change for switching on and one for each of the 12 frames. More are allowed, so the
    // check is a lower bound.
    EXPECT_GE(changes, 13);

    // The commands name this panel's document.
    std::vector<std::pair<std::string, std::optional<Uuid>>> posted;
    // Holding the connections keeps the observers attached. They are declared after posted, so
    // they let go before the list they write to is destroyed.
    std::vector<ScopedConnection> observers;
    for (const char* name : {"toggleTimelapse", "exportTimelapse"})
        observers.push_back(p.center.observe(name, [&posted](const Notification& n) {
            // The id is read as an optional, so a notification without one would fail the
            // comparison below.
            posted.emplace_back(n.name, n.info<Uuid>("documentStateID"));
        }));
    p.model->toggleRecording();
    p.model->exportTimelapse();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0], (std::pair<std::string, std::optional<Uuid>>("toggleTimelapse", p.document)));
    EXPECT_EQ(posted[1], (std::pair<std::string, std::optional<Uuid>>("exportTimelapse", p.document)));

    EXPECT_EQ(HistoryPanelModel::clearQuestion("Sprite"),
        "Clear the whole undo history of \xE2\x80\x9CSprite\xE2\x80\x9D? This cannot be undone.");
    // No spill store: no memory text even when asked for.
    p.settings.setShowHistoryStorageUsageInPanel(true);
    EXPECT_FALSE(p.model->memoryText());
}

} // namespace
} // namespace ferno
