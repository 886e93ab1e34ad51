#include "commands/FrameNumbering.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

namespace ferno {

namespace {

std::int64_t countBelow(const std::set<int>& indices, std::int64_t value)
{
    return std::int64_t(std::distance(
        indices.begin(), indices.lower_bound(int(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX)))));
}

// Moves every effect keyframe to the frame number `map` gives, dropping
// those it gives none. Lists without keyframes are left alone (and stay
// shared between cels).
template <class Map> void remapKeyframes(Artwork& artwork, const Map& map)
{
    const auto remap = [&](std::vector<LayerEffect>& effects) {
        for (LayerEffect& effect : effects) {
            if (!effect.keyframes || effect.keyframes->empty()) continue;
            std::map<std::int64_t, LayerEffectKeyframe> moved;
            for (auto& [frame, keyframe] : *effect.keyframes)
                if (const std::optional<std::int64_t> to = map(frame)) moved.insert_or_assign(*to, std::move(keyframe));
            effect.keyframes = std::move(moved);
        }
    };
    for (ArtworkLayer& layer : artwork.layers)
        if (hasEffectKeyframes(layer.effects)) remap(layer.effects);
    for (Frame& frame : artwork.frames)
        for (auto& [layerId, cel] : frame.traces)
            if (cel.effects && hasEffectKeyframes(cel.effects->list())) remap(cel.effects->mutableList());
}

// Where a range stands after a move. The places it held stay held: its
// frames at their new places, and the numbers outside the frame list (no
// frame fills them) where they were. Side by side, those places are the
// new range. Otherwise the moved block split them: dropped between frames
// that stayed, it joins the range; else the moved frames leave it, and it
// keeps the frames that stayed with the moved ones still beside them. So
// a range never takes a frame it did not hold, save one dropped inside it.
FrameRange rangeAfterMove(const FrameRange& range, const std::vector<int>& newIndexOf, const std::set<int>& moved)
{
    const std::int64_t count = std::int64_t(newIndexOf.size());
    const std::int64_t first = std::max<std::int64_t>(range.lower, 0);
    const std::int64_t last = std::min(range.upper, count - 1);
    if (range.lower > range.upper || first > last) return range;
    // Slot 0 stands for the numbers before the list, the last slot for
    // those after it; slot p + 1 for place p.
    const std::size_t slots = std::size_t(count) + 2;
    std::vector<bool> held(slots, false);
    std::vector<bool> stays(slots, false);
    if (range.lower < 0) held.front() = stays.front() = true;
    if (range.upper >= count) held.back() = stays.back() = true;
    for (std::int64_t f = first; f <= last; ++f) {
        const std::size_t at = std::size_t(newIndexOf[std::size_t(f)]) + 1;
        held[at] = true;
        stays[at] = !moved.count(int(f));
    }
    std::size_t lo = 0;
    while (!held[lo]) ++lo;
    std::size_t hi = slots - 1;
    while (!held[hi]) --hi;
    if (!std::all_of(
            held.begin() + std::ptrdiff_t(lo), held.begin() + std::ptrdiff_t(hi) + 1, [](bool h) { return h; })) {
        std::size_t stayLo = lo;
        while (stayLo < hi && !stays[stayLo]) ++stayLo;
        std::size_t stayHi = hi;
        while (stayHi > stayLo && !stays[stayHi]) --stayHi;
        const std::size_t blockLo = moved.empty() ? slots : std::size_t(newIndexOf[std::size_t(*moved.begin())]) + 1;
        const std::size_t blockHi = blockLo + moved.size() - 1;
        if (stays[stayLo] && stayLo < blockLo && blockHi < stayHi) {
            lo = stayLo;
            hi = stayHi;
        } else {
            // The frames that stayed lie side by side here: the moved ones
            // still touching them stay too.
            lo = hi = stays[stayLo] ? stayLo : lo;
            while (lo > 0 && held[lo - 1]) --lo;
            while (hi + 1 < slots && held[hi + 1]) ++hi;
        }
    }
    return {lo == 0 ? range.lower : std::int64_t(lo) - 1, hi == slots - 1 ? range.upper : std::int64_t(hi) - 1};
}

} // namespace

bool hasEffectKeyframes(const std::vector<LayerEffect>& effects)
{
    return std::any_of(
        effects.begin(), effects.end(), [](const LayerEffect& e) { return e.keyframes && !e.keyframes->empty(); });
}

void renumberForInsert(Artwork& artwork, int position, int count)
{
    if (count <= 0) return;
    const auto shift = [&](std::int64_t frame) { return frame >= position ? frame + count : frame; };
    for (Cycle& cycle : artwork.cycles) {
        cycle.frameRange.lower = shift(cycle.frameRange.lower);
        cycle.frameRange.upper = shift(cycle.frameRange.upper);
    }
    for (AudioTrack& track : artwork.audioTracks) track.startFrame = shift(track.startFrame);
    remapKeyframes(artwork, [&](std::int64_t frame) { return std::optional<std::int64_t>(shift(frame)); });
}

void renumberForDelete(Artwork& artwork, const std::set<int>& deleted)
{
    if (deleted.empty()) return;
    const auto isDeleted
        = [&](std::int64_t frame) { return frame >= INT32_MIN && frame <= INT32_MAX && deleted.count(int(frame)) > 0; };
    std::vector<Cycle> kept;
    kept.reserve(artwork.cycles.size());
    for (Cycle& cycle : artwork.cycles) {
        // The first and last frames of the range that are left; the range
        // is a run of numbers, so walking past deleted ones is bounded by
        // the deleted set.
        std::int64_t lower = cycle.frameRange.lower;
        std::int64_t upper = cycle.frameRange.upper;
        while (lower <= upper && isDeleted(lower)) ++lower;
        while (upper >= lower && isDeleted(upper)) --upper;
        if (lower > upper) continue;
        cycle.frameRange.lower = lower - countBelow(deleted, lower);
        cycle.frameRange.upper = upper - countBelow(deleted, upper);
        kept.push_back(std::move(cycle));
    }
    artwork.cycles = std::move(kept);
    for (AudioTrack& track : artwork.audioTracks) track.startFrame -= countBelow(deleted, track.startFrame);
    remapKeyframes(artwork, [&](std::int64_t frame) -> std::optional<std::int64_t> {
        if (isDeleted(frame)) return std::nullopt;
        return frame - countBelow(deleted, frame);
    });
}

void renumberForReverse(Artwork& artwork, const std::set<int>& reversed)
{
    if (reversed.size() < 2) return;
    const std::vector<int> order(reversed.begin(), reversed.end());
    const auto isMoved = [&](std::int64_t frame) {
        return frame >= INT32_MIN && frame <= INT32_MAX && reversed.count(int(frame)) > 0;
    };
    for (Cycle& cycle : artwork.cycles) {
        const std::int64_t lower = cycle.frameRange.lower;
        const std::int64_t upper = cycle.frameRange.upper;
        std::int64_t newLower = INT64_MAX;
        std::int64_t newUpper = INT64_MIN;
        // Frames of the range that stay where they are: the first and last
        // of them are enough for the span.
        std::int64_t stay = lower;
        while (stay <= upper && isMoved(stay)) ++stay;
        if (stay <= upper) {
            std::int64_t lastStay = upper;
            while (isMoved(lastStay)) --lastStay;
            newLower = stay;
            newUpper = lastStay;
        }
        for (std::size_t k = 0; k < order.size(); ++k) {
            if (order[k] < lower || order[k] > upper) continue;
            const std::int64_t to = order[order.size() - 1 - k];
            newLower = std::min(newLower, to);
            newUpper = std::max(newUpper, to);
        }
        if (newLower > newUpper) continue;
        cycle.frameRange.lower = newLower;
        cycle.frameRange.upper = newUpper;
    }
    remapKeyframes(artwork, [&](std::int64_t frame) -> std::optional<std::int64_t> {
        if (!isMoved(frame)) return frame;
        const auto at = std::size_t(std::distance(reversed.begin(), reversed.find(int(frame))));
        return order[order.size() - 1 - at];
    });
}

void renumberForMove(Artwork& artwork, const std::vector<int>& newIndexOf, const std::set<int>& moved)
{
    const std::int64_t count = std::int64_t(newIndexOf.size());
    if (count < 2) return;
    for (Cycle& cycle : artwork.cycles) {
        cycle.frameRange = rangeAfterMove(cycle.frameRange, newIndexOf, moved);
    }
    // A track starts with the frame it started on, wherever that frame goes.
    for (AudioTrack& track : artwork.audioTracks)
        if (track.startFrame >= 0 && track.startFrame < count)
            track.startFrame = newIndexOf[std::size_t(track.startFrame)];
    remapKeyframes(artwork, [&](std::int64_t frame) -> std::optional<std::int64_t> {
        if (frame < 0 || frame >= count) return frame;
        return newIndexOf[std::size_t(frame)];
    });
}

} // namespace ferno
