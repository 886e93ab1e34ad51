// The program's workers: a save never queues behind Recent Work's reading.

#include "shell/ProgramWorkers.h"

#include "../documents/DocumentTestSupport.h"

#include "formats/ArtworkFileCodec.h"
#include "settings/InMemoryDefaultsStore.h"
#include "shell/RecentFiles.h"
#include "shell/home/RecentWork.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ferno {
namespace {

using namespace doctest;

// Says that every path exists but never returns bytes, so an entry such as /a/slow.frn needs no
// file on disk.
class PresentFiles final : public RecentFileSystem {
public:
    bool exists(const std::filesystem::path&) const override { return true; }
    std::optional<std::vector<std::uint8_t>> read(const std::filesystem::path&, std::uint64_t) const override
    {
        return std::nullopt;
    }
};

// Tells when each job it passes on has run.
class CountingWorker final : public BackgroundWorker {
public:
    explicit CountingWorker(BackgroundWorker& inner)
        : inner_(inner)
    {
    }
    // The count goes up only after the wrapped job has returned, so done > 0 means that a job has
    // finished and not just started. The wrapper captures this, so the object must outlive the
    // jobs it passes on.
    void submit(Job job) override
    {
        inner_.submit([this, job = std::move(job)] {
            job();
            ++done;
        });
    }
    std::atomic<int> done {0};

private:
    BackgroundWorker& inner_;
};

TEST(ProgramWorkers, ASaveIsWrittenWhileARecentWorkPictureIsStillBeingRead)
{
    DocumentTestEnvironment env;
    const fs::path file = env.file("cat.frn");
    writeBytes(file, ArtworkFileCodec::standard().encode(Artwork::make(4, 1)));
    InMemoryDefaultsStore store;
    RecentDocuments recents {store};
    recents.note("/a/slow.frn");
    // Atomic because the detailer's thread and the test's thread both use them.
    std::atomic<bool> reading {false}, released {false};

    ProgramWorkers workers;
    CountingWorker saving(workers.saving());
    RecentWorkLoader loader(
        recents, std::make_shared<PresentFiles>(), workers.recentWork(), env.scheduler, "/home/ann");
    // A picture that never looks at being given up, as a stuck disk read.
    loader.setDetailer([&](const RecentFile& entry, const std::function<bool()>&) {
        reading = true;
        while (!released) std::this_thread::yield();
        return entry;
    });
    // Ends the detailer's loop on every way out, including the early return of a failed ASSERT. It
    // is declared after workers and loader and so destroyed before them; otherwise the detailer
    // would still be spinning while they are torn down.
    struct Release {
        std::atomic<bool>& released;
        ~Release() { released = true; }
    } release {released};
    loader.load();
    // The save may start only once the detailer is running, or it could finish before the picture
    // occupies its worker and prove nothing.
    ASSERT_TRUE(test::waitUntil([&] { return reading.load(); }));

    DocumentEnvironment environment = env.environment();
    environment.saveWorker = &saving;
    auto state = std::make_shared<DocumentState>(environment);
    state->load(file);
    // The test moves the scheduler's time itself, past the grace period, before it edits the
    // loaded artwork.
    env.scheduler.advance(DocumentState::loadGracePeriod);
    state->clearSilentArtwork(FernoFileDocument {withPixel(state->artwork().artwork, 0, 0xFF0000FFu)});
    ASSERT_TRUE(state->isDirty());
    state->save();
    // released is still false here, so the detailer keeps its thread busy. A save queued behind it
    // would never run, and the wait would fail.
    ASSERT_TRUE(test::waitUntil([&] { return saving.done > 0; })) << "the save waited behind the picture";
    // The job has run on its worker, but work left with the scheduler runs only when the test asks
    // for it, so this comes before the check of the dirty state.
    env.scheduler.runPending();
    EXPECT_FALSE(state->isDirty());
    const Artwork saved = ArtworkFileCodec::standard().decode(fileBytes(file));
    EXPECT_EQ(saved.pixel(saved.layers.front().id, 0, 0).packed(), 0xFF0000FFu);
    EXPECT_TRUE(reading);
}

} // namespace
} // namespace ferno
