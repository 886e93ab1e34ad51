/*
 * Keeps the pictures of layers with their effects baked in, one per layer and frame, and reuses
 * one while its source picture, position, effects, palette and room stay the same. A miss is baked
 * at once by baked(), or by pictureFor() on a worker whose result comes back through the scheduler
 * to land(). Both ways end in store(), which gives the picture a fresh generation. The maps have
 * no lock, so the scheduler's callbacks must not run at the same time as other calls on the cache.
 */
#include "render/EffectBakeCache.h"

#include "render/BakedGeneration.h"

#include "effects/EffectsPipeline.h"

#include <atomic>
#include <exception>

namespace ferno {

namespace {

// The seed is shifted into the sum, so order counts: mixing in 1 and then 2 gives another hash
// than 2 and then 1.
std::size_t mix(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

// Shared by all caches of the process and atomic, so two bakes cannot draw the same number.
std::atomic<std::uint64_t> bakedCounter {0};

// A bake is good for one room around its picture.
std::size_t withRoomHash(std::size_t hash, const EffectRoom& room)
{
    // No room leaves the hash as it was, in step with bakeInRoom, which then bakes the bare
    // picture.
    if (room.isEmpty()) return hash;
    for (const int side : {room.left, room.top, room.right, room.bottom}) hash = mix(hash, std::hash<int>()(side));
    return hash;
}

// The baker over the picture given its room, the position moved with it.
PixelBuffer bakeInRoom(const LayerEffectsBaker& baker, const std::vector<LayerEffect>& effects,
    const PixelBuffer& image, const std::optional<std::vector<PixelColor>>& palette, Point celPosition,
    const EffectRoom& room)
{
    if (room.isEmpty()) return baker(effects, image, palette, celPosition);
    // With a left room of 10, a cel at x 50 is passed as x 40: its first column, now column 10 of
    // the wider picture, still lies at canvas x 50.
    return baker(effects, withRoom(image, room), palette,
        Point {celPosition.x - double(room.left), celPosition.y - double(room.top)});
}

} // namespace

PixelBuffer bakeLayerEffects(const std::vector<LayerEffect>& effects, const PixelBuffer& image,
    const std::optional<std::vector<PixelColor>>& palette, Point celPosition)
{
    return applyLayerEffects(effects, image, palette ? &*palette : nullptr, celPosition.x, celPosition.y);
}

std::uint64_t nextBakedBufferGeneration()
{
    // fetch_add returns the value before the addition, so the first bake gets the base plus 1.
    return bakedGenerationBase + (bakedCounter.fetch_add(1) + 1);
}

std::size_t EffectCacheKeyHash::operator()(const EffectCacheKey& key) const noexcept
{
    return mix(std::hash<Uuid>()(key.layerId), std::hash<int>()(key.frameIndex));
}

// An entry keeps this number and not the effects themselves, so whatever changes the baked picture
// must go into it or an outdated bake would be reused.
std::size_t effectsHash(const std::vector<LayerEffect>& effects, const std::optional<std::vector<PixelColor>>& palette)
{
    std::size_t h = effects.size();
    for (const LayerEffect& e : effects) h = mix(h, std::hash<LayerEffect>()(e));
    if (palette) {
        std::size_t p = palette->size();
        for (const PixelColor& c : *palette) p = mix(p, std::hash<PixelColor>()(c));
        h ^= p;
    }
    return h;
}

// Posted callbacks hold a weak pointer to alive_; once the cache is gone their lock fails and they
// leave it alone.
EffectBakeCache::~EffectBakeCache()
{
    *alive_ = false;
    dropPending();
}

std::size_t EffectBakeCache::ContentHash::operator()(const Content& content) const noexcept
{
    const BakeSource& s = content.source;
    std::size_t h = mix(std::hash<std::uint64_t>()(s.bufferId), std::hash<std::uint64_t>()(s.generation));
    h = mix(h, std::hash<double>()(s.celPosition.x));
    h = mix(h, std::hash<double>()(s.celPosition.y));
    return mix(h, content.effectsHash);
}

// Looks under the key itself first, then through byContent_ for another key that holds the same
// bake. Two frames showing the same buffer at the same position thus share one bake. The pointer
// leads into entries_, so callers take the buffer out before the map changes.
const EffectBakeCache::Entry* EffectBakeCache::goodEntry(
    const EffectCacheKey& key, std::size_t hash, const BakeSource& source)
{
    const auto good = [&](const Entry& e) { return e.effectsHash == hash && e.source == source; };
    const auto it = entries_.find(key);
    if (it != entries_.end() && good(it->second)) return &it->second;
    const auto holder = byContent_.find(Content {source, hash});
    if (holder == byContent_.end()) return nullptr;
    const auto shared = entries_.find(holder->second);
    // The key that held it may have been baked over since.
    if (shared == entries_.end() || !good(shared->second)) return nullptr;
    Entry& entry = entries_[key];
    entry = shared->second; // the same pixels and generation: the same picture
    return &entry;
}

PixelBuffer EffectBakeCache::baked(const Uuid& layerId, int frameIndex, const PixelBuffer& image,
    const std::vector<LayerEffect>& effects, const std::optional<std::vector<PixelColor>>& palette, Point celPosition,
    const EffectRoom& room)
{
    const EffectCacheKey key {layerId, frameIndex};
    const std::size_t hash = withRoomHash(effectsHash(effects, palette), room);
    const BakeSource source = BakeSource::of(image, celPosition);
    if (const Entry* entry = goodEntry(key, hash, source)) return entry->buffer;
    PixelBuffer result = bakeInRoom(baker_, effects, image, palette, celPosition, room);
    store(key, result, hash, source);
    // store() set the new generation on its own copy, so the stored buffer is returned; the local
    // result still carries its earlier generation.
    return entries_[key].buffer;
}

EffectBakeCache::Lookup EffectBakeCache::pictureFor(const Uuid& layerId, int frameIndex, const PixelBuffer& image,
    const std::vector<LayerEffect>& effects, const std::optional<std::vector<PixelColor>>& palette, Point celPosition,
    const PixelBuffer& meanwhile, const EffectRoom& room)
{
    // Without a background worker the picture is baked here, and false says that it is final.
    if (!background_) return {baked(layerId, frameIndex, image, effects, palette, celPosition, room), false};
    const EffectCacheKey key {layerId, frameIndex};
    const std::size_t hash = withRoomHash(effectsHash(effects, palette), room);
    const BakeSource source = BakeSource::of(image, celPosition);
    if (const Entry* entry = goodEntry(key, hash, source)) return {entry->buffer, false};
    // Each layer has at most one pending bake, whatever the frame, so a request for different
    // content replaces the one before it.
    if (const auto it = pending_.find(layerId); it != pending_.end()) {
        const Pending& p = it->second;
        // The same bake for another frame serves this one when it lands.
        if (p.effectsHash == hash && p.source == source) return {meanwhile, true};
        *p.dropped = true; // superseded: skipped if not started, dropped when it lands
    }
    Pending& p = pending_[layerId];
    // The new request gets a flag of its own; the replaced job still holds the old one, already
    // set. If request 4 is replaced by 5, land() finds 5 pending and ignores the result of 4.
    p = Pending {key, hash, source, ++request_, std::make_shared<std::atomic<bool>>(false)};
    // The job holds copies only: the document may change meanwhile.
    auto job = [baker = baker_, effects, image, palette, celPosition, room, dropped = p.dropped,
                   scheduler = background_->scheduler, alive = std::weak_ptr<bool>(alive_), this, layerId,
                   request = p.request] {
        std::shared_ptr<PixelBuffer> result;
        // Read once, before the costly work. A bake dropped after this point runs to its end and
        // is turned away in land().
        if (!*dropped) {
            try {
                result = std::make_shared<PixelBuffer>(bakeInRoom(baker, effects, image, palette, celPosition, room));
            } catch (const std::exception&) {
                // Too large to bake: the layer shows without its effects
                // rather than asking for the same bake again (in its room,
                // where the canvas places it).
                try {
                    result = std::make_shared<PixelBuffer>(withRoom(image, room));
                } catch (const std::exception&) {
                    result.reset(); // nothing lands: the canvas keeps what it shows
                }
            }
        }
        // The worker only passes the cache pointer on; the maps are touched in the posted
        // callback. The scheduler pointer was copied into the job, so it must outlive submitted
        // jobs even after background baking stops.
        scheduler->post([this, alive, layerId, request, result] {
            if (alive.lock()) land(layerId, request, result);
        });
    };
    background_->worker->submit(std::move(job));
    return {meanwhile, true};
}

void EffectBakeCache::land(const Uuid& layerId, std::uint64_t request, std::shared_ptr<PixelBuffer> result)
{
    const auto it = pending_.find(layerId);
    if (it == pending_.end() || it->second.request != request) return; // a newer request or a clear came first
    // Copied because the erase destroys the pending record, whose key, hash and source are needed
    // below.
    const Pending p = it->second;
    pending_.erase(it);
    // The request is already cleared, so the next pictureFor() call for this content submits a new
    // bake.
    if (!result) return;
    store(p.key, std::move(*result), p.effectsHash, p.source);
    // Called last, so a listener that asks for the picture again finds it stored.
    if (background_ && background_->landed) background_->landed();
}

void EffectBakeCache::store(const EffectCacheKey& key, PixelBuffer result, std::size_t hash, const BakeSource& source)
{
    // Baking the same key again gives another generation, so a reader that compares generations
    // sees the change.
    result.setGeneration(nextBakedBufferGeneration());
    ++bakes_;
    entries_[key] = Entry {std::move(result), hash, source};
    // The index names the latest key baked with this content. Older content of the same key stays
    // indexed until clear(), which is why goodEntry() checks the entry it is led to.
    byContent_[Content {source, hash}] = key;
}

void EffectBakeCache::bakeInBackground(Scheduler& scheduler, BackgroundWorker& worker, std::function<void()> landed)
{
    // The scheduler and worker are borrowed and must stay alive while the cache can submit to
    // them.
    background_ = Background {&scheduler, &worker, std::move(landed)};
}

void EffectBakeCache::stopBakingInBackground()
{
    dropPending();
    background_.reset();
}

void EffectBakeCache::dropPending()
{
    // Jobs share these flags, so they must be set before the records go. request_ keeps counting,
    // so a late result cannot match a request made afterwards.
    for (auto& [id, p] : pending_) *p.dropped = true;
    pending_.clear();
}

void EffectBakeCache::clear()
{
    entries_.clear();
    byContent_.clear();
    // Without this, a bake started before the clear could land and refill the emptied cache.
    dropPending();
}

} // namespace ferno
