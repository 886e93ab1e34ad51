/*
 * Composites planned frames one per job. plan() rebuilds the queue and pump() submits a job unless
 * one is outstanding; runOne() takes the front item, draws it in strips without holding the lock,
 * posts the result to the scheduler and calls pump() for the next. Jobs and posted callbacks
 * co-own the Shared state, so it outlives the PlaybackLookahead. The lock covers the queue, the
 * running record and the flags, while the base picture belongs to the job alone, which is why two
 * jobs must not overlap.
 */
#include "render/PlaybackLookahead.h"

#include "base/AllocationFaults.h"
#include "base/Scheduler.h"
#include "history/BackgroundWorker.h"
#include "render/PictureMemory.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>

namespace ferno {

namespace {

// Compares storage, not bytes: equal pixels held in separate storage count as different. That errs
// on the side of compositing again and keeps the check cheap enough to run for every queued frame.
bool samePixels(const PixelBuffer& a, const PixelBuffer& b)
{
    if (a.sharesTileListWith(b)) return true;
    if (a.width() != b.width() || a.height() != b.height()) return false;
    const auto& ta = a.tiles();
    const auto& tb = b.tiles();
    if (ta.size() != tb.size()) return false;
    for (std::size_t i = 0; i < ta.size(); ++i)
        if (!ta[i].sharesStorageWith(tb[i]) && !(ta[i].isEmpty() && tb[i].isEmpty())) return false;
    return true;
}

bool sameTiles(const LayerStack& a, const LayerStack& b, const Uuid& tileset)
{
    const auto ia = a.tilesets.find(tileset);
    const auto ib = b.tilesets.find(tileset);
    // A tileset missing from both stacks counts as the same; missing from one only, as different.
    if (ia == a.tilesets.end() || ib == b.tilesets.end()) return ia == a.tilesets.end() && ib == b.tilesets.end();
    const TilesetTiles& x = ia->second;
    const TilesetTiles& y = ib->second;
    if (x.tileWidth != y.tileWidth || x.tileHeight != y.tileHeight || x.tiles.size() != y.tiles.size()) return false;
    for (std::size_t i = 0; i < x.tiles.size(); ++i)
        if (!samePixels(x.tiles[i], y.tiles[i])) return false;
    return true;
}

// One entry of each stack draws exactly the same pixels.
bool drawsAlike(const LayerStack& sa, const LayerStackEntry& a, const LayerStack& sb, const LayerStackEntry& b)
{
    if (!sameEntryFields(a, b) || !samePixels(a.buffer, b.buffer)) return false;
    // A tilemap's picture also depends on its grid and its tileset's tiles, so an equal buffer is
    // not enough.
    if (a.isTilemap()) {
        if (bool(a.tilemapGrid) != bool(b.tilemapGrid)) return false;
        // Grids behind the same pointer skip the cell by cell comparison.
        if (a.tilemapGrid && a.tilemapGrid != b.tilemapGrid && *a.tilemapGrid != *b.tilemapGrid) return false;
        if (!sameTiles(sa, sb, *a.tilesetID)) return false;
    }
    if (a.isReference) return true; // drawn without a mask
    const LayerStackEntry* ma = sa.maskOf(a);
    const LayerStackEntry* mb = sb.maskOf(b);
    // Two entries without a mask match; a mask on one side only is a difference.
    if (!ma || !mb) return !ma && !mb;
    return sameEntryFields(*ma, *mb) && samePixels(ma->buffer, mb->buffer);
}

} // namespace

// Counts up to the first step that differs: if steps 0 and 1 match and step 2 doesn't, the result
// is 2, even when later steps match again, because each step draws over those below. Canvases of
// different size share nothing.
std::size_t sharedBottomSteps(const LayerStack& a, const LayerStack& b, const CompositeOptions& options, std::size_t limit)
{
    if (a.width != b.width || a.height != b.height) return 0;
    const auto ea = compositeStepEntries(a, options);
    const auto eb = compositeStepEntries(b, options);
    const std::size_t n = std::min({ea.size(), eb.size(), limit});
    for (std::size_t i = 0; i < n; ++i)
        if (!drawsAlike(a, *ea[i], b, *eb[i])) return i;
    return n;
}

struct PlaybackLookahead::Shared {
    Shared(Scheduler& s, BackgroundWorker& w, CompositeOptions o)
        : scheduler(s), worker(w), options(o)
    {
    }
    Scheduler& scheduler;
    BackgroundWorker& worker;
    const CompositeOptions options;

    struct Item {
        int frameIndex;
        std::uint64_t signature;
        LayerStack stack;
    };
    // The job holds the same stop flag, so it can be told to stop while it draws without the lock.
    struct Running {
        int frameIndex;
        std::uint64_t signature;
        std::shared_ptr<std::atomic<bool>> stop;
    };

    // Guards the queue, running, jobSubmitted and dropBase.
    mutable std::mutex lock;
    std::deque<Item> queue;
    std::optional<Running> running;
    // True from before the submit until the job has finished or found the queue empty; this is
    // what keeps jobs from overlapping.
    bool jobSubmitted = false;
    // Asks the next job to free the base. cancel() can't do it itself, since a running job may be
    // reading those pixels without the lock.
    bool dropBase = false;

    // Main thread only.
    PlaybackLookahead* owner = nullptr;
    std::function<void()> stripObserver;

    // Only the one job running touches these (jobs never overlap).
    LayerStack baseStack;
    std::size_t baseSteps = 0;
    std::vector<std::uint8_t> basePixels;
    bool baseValid = false;
};

PlaybackLookahead::PlaybackLookahead(Scheduler& scheduler, BackgroundWorker& worker, CompositeOptions options)
    : shared_(std::make_shared<Shared>(scheduler, worker, options))
{
    shared_->owner = this;
}

PlaybackLookahead::~PlaybackLookahead()
{
    // Cleared before cancelling, so a finished frame already posted finds no owner and is dropped.
    shared_->owner = nullptr;
    cancel();
}

void PlaybackLookahead::plan(std::vector<Wanted> frames)
{
    {
        std::lock_guard guard(shared_->lock);
        std::deque<Shared::Item> next;
        std::vector<int> seen;
        bool keepRunning = false;
        for (Wanted& w : frames) {
            // A frame shown twice a loop (ping-pong) is made once.
            if (std::find(seen.begin(), seen.end(), w.frameIndex) != seen.end()) continue;
            // Besides saving work, this keeps a repeated index from matching a queue item whose
            // stack has already been moved out.
            seen.push_back(w.frameIndex);
            // A running frame already told to stop doesn't count: it will deliver nothing, so it
            // has to be queued again and needs its stack.
            if (shared_->running && shared_->running->frameIndex == w.frameIndex
                && shared_->running->signature == w.signature && !shared_->running->stop->load()) {
                keepRunning = true;
                continue;
            }
            // A queued frame keeps the stack it came with, but takes its place from the new plan's
            // order.
            const auto old = std::find_if(shared_->queue.begin(), shared_->queue.end(), [&](const Shared::Item& i) {
                return i.frameIndex == w.frameIndex && i.signature == w.signature;
            });
            if (old != shared_->queue.end())
                next.push_back(std::move(*old));
            else if (w.stack)
                next.push_back({w.frameIndex, w.signature, std::move(*w.stack)});
        }
        if (shared_->running && !keepRunning) shared_->running->stop->store(true);
        shared_->queue = std::move(next);
    }
    // Called after the guard's scope ends, because pump() takes the same mutex.
    pump(shared_);
}

void PlaybackLookahead::setStripObserver(std::function<void()> observer)
{
    // Written without the lock although the worker reads it between strips, hence the rule to set
    // it before planning.
    shared_->stripObserver = std::move(observer);
}

void PlaybackLookahead::cancel()
{
    std::lock_guard guard(shared_->lock);
    shared_->queue.clear();
    if (shared_->running) shared_->running->stop->store(true);
    shared_->dropBase = true;
}

bool PlaybackLookahead::wants(int frameIndex, std::uint64_t signature) const
{
    std::lock_guard guard(shared_->lock);
    if (shared_->running && shared_->running->frameIndex == frameIndex && shared_->running->signature == signature
        && !shared_->running->stop->load())
        return true;
    return std::any_of(shared_->queue.begin(), shared_->queue.end(),
        [&](const Shared::Item& i) { return i.frameIndex == frameIndex && i.signature == signature; });
}

bool PlaybackLookahead::isCompositing(int frameIndex, std::uint64_t signature) const
{
    std::lock_guard guard(shared_->lock);
    return shared_->running && shared_->running->frameIndex == frameIndex
        && shared_->running->signature == signature && !shared_->running->stop->load();
}

std::size_t PlaybackLookahead::pendingCount() const
{
    std::lock_guard guard(shared_->lock);
    return shared_->queue.size() + (shared_->running && !shared_->running->stop->load() ? 1 : 0);
}

void PlaybackLookahead::pump(const std::shared_ptr<Shared>& shared)
{
    {
        std::lock_guard guard(shared->lock);
        // While a job is outstanding nothing is submitted here; that job calls pump() again when
        // it ends.
        if (shared->jobSubmitted || shared->queue.empty()) return;
        shared->jobSubmitted = true;
    }
    // One frame a job: other work of the worker takes turns with the frames.
    shared->worker.submit([shared] { runOne(shared); });
}

void PlaybackLookahead::runOne(const std::shared_ptr<Shared>& shared)
{
    Shared& s = *shared;
    Shared::Item item;
    std::shared_ptr<std::atomic<bool>> stop;
    bool reuse = false;
    std::size_t newBase = 0;
    {
        std::lock_guard guard(s.lock);
        if (s.dropBase) {
            s.dropBase = false;
            s.baseValid = false;
            s.baseStack = {};
            s.basePixels = {};
        }
        if (s.queue.empty()) {
            s.jobSubmitted = false;
            return;
        }
        item = std::move(s.queue.front());
        s.queue.pop_front();
        stop = std::make_shared<std::atomic<bool>>(false);
        // Set under the same lock as the pop, so wants() can't catch the frame between queued and
        // running.
        s.running = Shared::Running {item.frameIndex, item.signature, stop};
        // The base serves while the frame draws its steps alike; otherwise
        // a new one is worth making from the bottom steps this frame shares
        // with every frame queued after it.
        reuse = s.baseValid && s.baseSteps > 0
            && sharedBottomSteps(s.baseStack, item.stack, s.options, s.baseSteps) == s.baseSteps;
        // With nothing queued behind it, a frame has no one to share a base with and is composited
        // whole.
        if (!reuse && !s.queue.empty()) {
            newBase = compositeStepEntries(item.stack, s.options).size();
            // A frame of 6 steps sharing 4 with one later frame and 3 with another gets a base of
            // 3; one that shares none brings it to 0, and no base is made.
            for (const Shared::Item& later : s.queue)
                newBase = std::min(newBase, sharedBottomSteps(item.stack, later.stack, s.options, newBase));
        }
    }

    const double began = s.scheduler.clock().now();
    const int w = item.stack.width, h = item.stack.height;
    bool stopped = w < 1 || h < 1;
    std::vector<std::uint8_t> pixels;
    const std::size_t rowBytes = std::size_t(std::max(w, 0)) * 4;
    const auto strips = [&](const auto& strip) {
        // 300 rows give strips 0 to 127, 128 to 255 and 256 to 299; the rectangle's bounds are
        // inclusive. The flag is read after each strip, the last one included.
        for (int y = 0; y < h && !stopped; y += stripRows) {
            strip(PixelRect {0, y, w - 1, std::min(y + stripRows, h) - 1});
            if (s.stripObserver) s.stripObserver();
            stopped = stop->load();
        }
    };
    // A frame whose memory is not there is not made, as if stopped: the
    // canvas composites it itself when it comes (and says so if it cannot).
    const bool made = withinPictureMemory([&] {
        if (!stopped && !reuse && newBase > 0) {
            // Invalid until every strip is drawn, so a stop or a failed allocation halfway can't
            // leave a partial base for later frames.
            s.baseValid = false;
            allocationFaults::check(rowBytes * std::size_t(h));
            s.basePixels.assign(rowBytes * std::size_t(h), 0);
            strips(
                [&](const PixelRect& r) { compositeRegionSteps(item.stack, r, s.basePixels, 0, newBase, s.options); });
            if (!stopped) {
                s.baseStack = item.stack;
                s.baseSteps = newBase;
                s.baseValid = true;
                // This same frame now starts from the base it has just made.
                reuse = true;
            }
        }
        if (!stopped) {
            allocationFaults::check(rowBytes * std::size_t(h));
            pixels.resize(rowBytes * std::size_t(h));
            if (reuse) {
                strips([&](const PixelRect& r) {
                    const std::size_t at = rowBytes * std::size_t(r.minY);
                    std::memcpy(pixels.data() + at, s.basePixels.data() + at, rowBytes * std::size_t(r.height()));
                    // Continues at the first step the base lacks, on top of the copied rows.
                    compositeRegionSteps(item.stack, r, pixels, s.baseSteps, SIZE_MAX, s.options);
                });
            } else {
                strips([&](const PixelRect& r) { compositeRegion(item.stack, r, pixels, s.options); });
            }
        }
    });
    if (!made) {
        stopped = true;
        pixels = {};
    }
    {
        std::lock_guard guard(s.lock);
        s.running.reset();
        s.jobSubmitted = false;
        // Read once more under the lock, so a plan() or cancel() that came after the last strip
        // still discards the frame.
        stopped = stopped || stop->load();
    }
    if (!stopped) {
        auto done = std::make_shared<Finished>(Finished {
            item.frameIndex, item.signature, w, h, std::move(pixels), s.scheduler.clock().now() - began});
        // The owner is looked up when the callback runs, not now, as it may be destroyed in
        // between.
        s.scheduler.post([shared, done] {
            if (shared->owner && shared->owner->onFinished) shared->owner->onFinished(std::move(*done));
        });
    }
    pump(shared);
}

} // namespace ferno
