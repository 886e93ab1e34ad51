// A saved history is read off the main thread when its document opens:
// judged by its first bytes and size before it is read, installed only while
// nothing changed meanwhile, dropped (and left on disk) when it cannot be read.

#include "RestoredHistorySupport.h"

#include "support/PeakMemory.h"

using namespace ferno;
using namespace ferno::doctest;

namespace {

struct HistoryReading : RestoredHistory {
    std::shared_ptr<DocumentState> reopenReadingOn(BackgroundWorker& reader)
    {
        DocumentEnvironment e = env.environment(false);
        e.historyReader = &reader;
        return reopen(std::move(e));
    }
};

TEST_F(HistoryReading, TheHistoryIsReadOffTheMainThreadAndInstalledWhileNothingChanged)
{
    drawAndSave(2, 0);
    {
        ManualWorker reader;
        auto state = reopenReadingOn(reader);
        // The document is shown before its history is in.
        EXPECT_EQ(pixelAt(state->shownArtwork(), 1), dotColour);
        EXPECT_EQ(state->historyManager().entryCount(), 0);
        ASSERT_EQ(reader.pendingCount(), 1u);
        reader.runAll();
        EXPECT_EQ(state->historyManager().entryCount(), 0);
        env.scheduler.runPending();
        EXPECT_EQ(state->historyManager().entryCount(), 2);
        EXPECT_TRUE(fs::exists(historyFile())); // kept until the next save
        EXPECT_FALSE(state->isDirty());
        state->keepOrDropSavedHistory(); // clean: written again
    }
    ASSERT_TRUE(fs::exists(historyFile()));

    // An edit before the history is in: the history read is not installed
    // over it, and the file stays.
    ManualWorker reader;
    auto state = reopenReadingOn(reader);
    env.scheduler.advance(DocumentState::loadGracePeriod);
    dot(*state, 5);
    reader.runAll();
    env.scheduler.runPending();
    EXPECT_EQ(state->historyManager().entryCount(), 1);
    EXPECT_TRUE(fs::exists(historyFile()));

    // A closed document takes nothing.
    ManualWorker late;
    auto gone = reopenReadingOn(late);
    gone.reset();
    late.runAll();
    env.scheduler.runPending();
    EXPECT_TRUE(fs::exists(historyFile()));
}

// The reader takes the document's digests beside the file; an edit that
// records no step, made in the load's grace period before the history is
// in, must not let the history be checked against the document as it was.
TEST_F(HistoryReading, AnEditInTheGraceBeforeTheHistoryIsInIsWhatTheHistoryIsCheckedAgainst)
{
    drawAndSave(2, 0);
    const std::string saved = readFile(historyFile());
    struct Case {
        const char* what;
        std::function<void(DocumentState&)> edit;
        bool restored;
    };
    // Another pixel (the pictures' digest sees it), another opacity (the
    // records' digest does).
    const auto otherPixel = [](DocumentState& state) {
        FernoFileDocument document = state.artwork();
        document.artwork.setPixel(0, 7, 7, PixelColor {0, 255, 0, 255});
        return document;
    };
    const auto otherOpacity = [](DocumentState& state) {
        FernoFileDocument document = state.artwork();
        document.artwork.layers[0].opacity = 0.5;
        return document;
    };
    const Case cases[] = {
        {"no edit", [](DocumentState&) {}, true},
        {"a pixel, the document replaced", [&](DocumentState& s) { s.clearSilentArtwork(otherPixel(s)); }, false},
        {"a pixel, shown silently", [&](DocumentState& s) { s.commitArtworkSilently(otherPixel(s).artwork, false); },
            false},
        {"an opacity, the document replaced", [&](DocumentState& s) { s.clearSilentArtwork(otherOpacity(s)); }, false},
    };
    for (const Case& c : cases) {
        writeFileAtomically(historyFile(), saved);
        ManualWorker reader;
        auto state = reopenReadingOn(reader);
        ASSERT_EQ(reader.pendingCount(), 1u) << c.what;
        const std::uint64_t edits = state->editGeneration();
        c.edit(*state);
        ASSERT_EQ(state->editGeneration(), edits) << c.what; // within the grace: counted as no edit
        reader.runAll();
        env.scheduler.runPending();
        EXPECT_EQ(state->historyManager().entryCount(), c.restored ? 2 : 0) << c.what;
        if (!c.restored)
            EXPECT_EQ(state->historyManager().leftOutSteps(),
                std::vector<std::string> {"the saved steps, recorded on another document"})
                << c.what;
        EXPECT_TRUE(fs::exists(historyFile())) << c.what;
    }
}

// The save worker takes the digests of the snapshot it writes: an edit made
// while the file is written is in neither, and the history saved beside the
// file is checked against what the file holds.
TEST_F(HistoryReading, TheDigestsTakenAsTheFileIsWrittenAreThoseOfWhatItHolds)
{
    auto state = reopen(env.environment(true));
    env.scheduler.advance(DocumentState::loadGracePeriod);
    dot(*state, 0);
    dot(*state, 1);
    state->save();
    ASSERT_EQ(env.saveWorker.pendingCount(), 1u);
    FernoFileDocument edited = state->artwork();
    edited.artwork.setPixel(0, 7, 7, PixelColor {0, 255, 0, 255});
    state->clearSilentArtwork(std::move(edited));
    env.saveWorker.runAll();
    env.scheduler.runPending();
    ASSERT_TRUE(fs::exists(historyFile()));
    const auto written = HistoryFileFormat::decodeFile(historyFile());
    const std::string bytes = readFile(path);
    const Artwork held = ArtworkFileCodec::standard().decode(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(written.header.contentDigest, SavedHistory::contentDigest(held));
    EXPECT_EQ(written.header.recordsDigest, SavedHistory::recordsDigest(held));
    state.reset();
    EXPECT_EQ(reopen()->historyManager().entryCount(), 2);
}

// The file holds the document as it stood when the save took it; the
// history saved beside it stands there too, whatever the history did while
// the file was written, or is not saved when it can no longer reach there.
TEST_F(HistoryReading, TheHistorySavedWithAFileStandsWhereTheFileWasTaken)
{
    struct Case {
        const char* what;
        std::function<void(DocumentState&)> meanwhile;
        std::int64_t steps; // restored after reopening; at position 2
    };
    const Case cases[] = {
        {"nothing", [](DocumentState&) {}, 2},
        {"a step recorded", [](DocumentState& s) { dot(s, 2); }, 3},
        {"a step undone", [](DocumentState& s) { s.historyManager().undo(); }, 2},
        {"a step undone and another recorded", [](DocumentState& s) {
             s.historyManager().undo();
             dot(s, 3);
         }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(historyFile());
        auto state = reopen(env.environment(true));
        env.scheduler.advance(DocumentState::loadGracePeriod);
        while (state->historyManager().canUndo()) state->historyManager().undo();
        dot(*state, 0);
        dot(*state, 1);
        state->save();
        ASSERT_EQ(env.saveWorker.pendingCount(), 1u);
        c.meanwhile(*state);
        env.saveWorker.runAll();
        env.scheduler.runPending();
        state.reset();
        auto reopened = reopen();
        HistoryManager& history = reopened->historyManager();
        EXPECT_EQ(history.entryCount(), c.steps);
        EXPECT_EQ(pixelAt(reopened->shownArtwork(), 1), dotColour);
        EXPECT_EQ(pixelAt(reopened->shownArtwork(), 2), 0u);
        if (c.steps == 0) continue;
        EXPECT_EQ(history.currentIndex(), 2);
        history.undo();
        EXPECT_EQ(pixelAt(reopened->shownArtwork(), 1), 0u);
        EXPECT_EQ(pixelAt(reopened->shownArtwork(), 0), dotColour);
        if (c.steps == 3) {
            history.redo();
            history.redo();
            EXPECT_EQ(pixelAt(reopened->shownArtwork(), 2), dotColour);
        }
    }
}

TEST_F(HistoryReading, AHugeHistoryFileIsDroppedUnreadAndStaysOnDisk)
{
    drawAndSave(2, 0);
    const std::string good = readFile(historyFile());
    constexpr std::uintmax_t huge = std::uintmax_t(3) << 30;
    struct Case {
        const char* what;
        std::string start; // then sparse zeros up to 3 GiB
    };
    const Case cases[] = {
        {"zeros", ""},
        {"a history's start", good.substr(0, 10)},
    };
    for (const Case& c : cases) {
        writeFileAtomically(historyFile(), c.start);
        fs::resize_file(historyFile(), huge);
        ManualWorker reader;
        auto state = reopenReadingOn(reader);
        EXPECT_EQ(pixelAt(state->shownArtwork(), 1), dotColour) << c.what;
        ASSERT_EQ(reader.pendingCount(), 1u) << c.what;
        const std::uint64_t peak = test::peakMemoryOf([&] { reader.runAll(); });
        EXPECT_LT(peak, std::uint64_t(32) << 20) << c.what;
        reader.runAll();
        env.scheduler.runPending();
        EXPECT_EQ(state->historyManager().entryCount(), 0) << c.what;
        EXPECT_EQ(fs::file_size(historyFile()), huge) << c.what;
    }
    fs::remove(historyFile());
}

} // namespace
