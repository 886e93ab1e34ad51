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
