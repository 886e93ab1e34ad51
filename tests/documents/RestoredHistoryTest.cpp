// A document's saved undo history after it is opened again: its steps undo
// and redo as edits, and a redo that was saved comes back whatever happens
// before it.

#include "RestoredHistorySupport.h"

using namespace ferno;
using namespace ferno::doctest;

namespace {

TEST_F(RestoredHistory, UndoAndRedoOfRestoredStepsMarkTheDocumentUnsaved)
{
    drawAndSave(2, 0);
    auto state = reopen();
    ASSERT_EQ(state->historyManager().entryCount(), 2);
    EXPECT_FALSE(state->isDirty());

    // Even at once, within the load's grace period: the undo is the user's.
    state->historyManager().undo();
    EXPECT_TRUE(state->isDirty());
    EXPECT_EQ(pixelAt(state->shownArtwork(), 1), 0u);
    env.scheduler.advance(DocumentState::loadGracePeriod);

    // Saved with the step undone, the redo is an edit as well.
    state->write();
    ASSERT_FALSE(state->isDirty());
    state->historyManager().redo();
    EXPECT_TRUE(state->isDirty());
    EXPECT_EQ(pixelAt(state->shownArtwork(), 1), dotColour);

    // Closing the changed document without saving leaves the file and the
    // history saved with it: the step stays undone in both.
    state->keepOrDropSavedHistory();
    ASSERT_TRUE(fs::exists(historyFile()));
    EXPECT_EQ(spilltest::decodeHistoryFile(historyFile()).header.currentIndex, 1);
}

TEST_F(RestoredHistory, ARestoredRedoComesBackAfterAPressThatChangedNothing)
{
    drawAndSave(3, 1);
    auto state = reopen();
    env.scheduler.advance(DocumentState::loadGracePeriod);
    HistoryManager& history = state->historyManager();
    ASSERT_EQ(history.entryCount(), 3);
    ASSERT_EQ(history.currentIndex(), 2);

    // A pencil press and a shape that changed no pixel: the canvas commits
    // what it shows, the tools end their empty changes.
    const Artwork shown = state->shownArtwork();
    const PixelBuffer image = *shown.activeCelImage(0);
    state->commitArtworkSilently(shown);
    history.recordStroke(
        "Pencil", "pencil", {}, 0, image, 0, [s = state.get()] { return s->shownArtwork(); }, [](Artwork) {});
    history.recordShape(
        "Rectangle", "rectangle", {}, 0, image, 0, [s = state.get()] { return s->shownArtwork(); }, [](Artwork) {});
    EXPECT_EQ(history.entryCount(), 3);
    ASSERT_TRUE(history.canRedo());

    history.redo();
    EXPECT_EQ(pixelAt(state->shownArtwork(), 2), dotColour);
    // The pending live copy of the press does not take the redo back.
    env.scheduler.advance(1.0);
    EXPECT_EQ(pixelAt(state->document().artwork, 2), dotColour);

    state->write();
    const auto saved = spilltest::decodeHistoryFile(historyFile());
    ASSERT_EQ(saved.entries.size(), 3u);
    for (const auto& entry : saved.entries) EXPECT_TRUE(entry.payload.is<HistoryPayload::BoundingBox>());
    EXPECT_EQ(saved.header.currentIndex, 3);
}

TEST_F(RestoredHistory, ARestoredStepRunsOnTheShownArtworkAsALiveOneDoes)
{
    drawAndSave(2, 1);
    auto state = reopen();
    env.scheduler.advance(DocumentState::loadGracePeriod);
    // A live copy the canvas committed (a press that changed nothing) is
    // still waiting to be folded into the document when the redo runs.
    state->commitArtworkSilently(state->shownArtwork());
    state->historyManager().redo();
    EXPECT_EQ(pixelAt(state->shownArtwork(), 1), dotColour);
    env.scheduler.advance(1.0);
    EXPECT_EQ(pixelAt(state->document().artwork, 1), dotColour);
    state->historyManager().undo();
    env.scheduler.advance(1.0);
    EXPECT_EQ(pixelAt(state->document().artwork, 1), 0u);
}

// Clean exactly while the history stands where the document was saved or
// opened: undo and redo back to it, after a reopen of the saved history too,
// and a new save moves that place. A step recorded in place of the saved
// one (its redo dropped) leaves no way back.
TEST_F(RestoredHistory, TheDocumentIsCleanWheneverTheHistoryStandsWhereItWasSaved)
{
    drawAndSave(2, 0);
    auto state = reopen();
    env.scheduler.advance(DocumentState::loadGracePeriod);
    HistoryManager& history = state->historyManager();
    ASSERT_EQ(history.currentIndex(), 2);
    const auto expectAt = [&](std::int64_t index, bool dirty) {
        EXPECT_EQ(history.currentIndex(), index);
        EXPECT_EQ(state->isDirty(), dirty) << "at " << index;
    };

    history.undo();
    expectAt(1, true);
    history.redo();
    expectAt(2, false);
    dot(*state, 5);
    expectAt(3, true);
    history.undo();
    expectAt(2, false);
    history.redo();
    expectAt(3, true);
    history.jump(0);
    expectAt(0, true);
    history.jump(2);
    expectAt(2, false);

    // Saved one step back: that is where it is clean now.
    history.undo();
    state->write();
    expectAt(1, false);
    history.redo();
    expectAt(2, true);
    history.undo();
    expectAt(1, false);

    // A new dot where the saved step's redo was: nothing leads back.
    history.undo();
    dot(*state, 7);
    expectAt(1, true);
    history.undo();
    expectAt(0, true);
    history.redo();
    expectAt(1, true);

    // Set dirty from outside the history (fonts resolved on opening): no
    // undo makes it clean.
    state->write();
    expectAt(1, false);
    state->setIsDirty(true);
    history.undo();
    history.redo();
    expectAt(1, true);
}

} // namespace
