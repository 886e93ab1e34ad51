#include "canvas/ArtworkColorScan.h"

#include "render/Compositor.h"
#include "render/EffectBakeCache.h"
#include "render/LayerStack.h"

#include <algorithm>
#include <new>
#include <unordered_set>

namespace ferno {

namespace {

// The distinct colours of one frame's picture in reading order, at most maxColors.
std::vector<PixelColor> frameColors(const Artwork& artwork, int frame, std::size_t maxColors, EffectBakeCache& bakes)
{
    std::vector<PixelColor> colors;
    std::unordered_set<std::uint32_t> seen;
    colors.reserve(std::min<std::size_t>(maxColors, 1024));
    seen.reserve(std::min<std::size_t>(maxColors, 1024));
    // What the canvas shows: the compositor's picture, with opacity, blend
    // modes, masks, effects, tiles and texts.
    const std::vector<std::uint8_t> shown = compositeFrame(artwork, frame, {}, &bakes);
    for (std::size_t k = 0; k + 3 < shown.size() && colors.size() < maxColors; k += 4) {
        if (shown[k + 3] == 0) continue;
        const PixelColor c {shown[k], shown[k + 1], shown[k + 2], shown[k + 3]};
        if (seen.insert(c.packed()).second) colors.push_back(c);
    }
    return colors;
}

} // namespace

std::vector<PixelColor> uniqueArtworkColors(const Artwork& artwork, std::size_t maxColors)
{
    return gatherArtworkColors(artwork, maxColors).colors;
}

GatheredArtworkColors gatherArtworkColors(const Artwork& artwork, std::size_t maxColors, const FrameColorMemo* memo)
{
    GatheredArtworkColors out;
    auto learnt = std::make_shared<FrameColorMemo>();
    learnt->maxColors = maxColors;
    out.signature = artworkColorSignature(artwork);
    if (memo && memo->maxColors != maxColors) memo = nullptr;
    std::unordered_set<std::uint32_t> seen;
    out.colors.reserve(std::min<std::size_t>(maxColors, 1024));
    seen.reserve(std::min<std::size_t>(maxColors, 1024));
    EffectBakeCache bakes;
    // Each frame's own first maxColors colours are enough: a frame adds at
    // most the room left, and its first new colours lie among them.
    for (int f = 0; f < int(artwork.frames.size()) && out.colors.size() < maxColors; ++f) {
        const std::uint64_t signature = layerSignature(artwork, f);
        const std::vector<PixelColor>* colors = nullptr;
        if (memo)
            if (const auto known = memo->frames.find(signature); known != memo->frames.end()) colors = &known->second;
        if (!colors) {
            ++out.compositedFrames;
            learnt->frames[signature] = frameColors(artwork, f, maxColors, bakes);
            colors = &learnt->frames[signature];
        } else {
            colors = &(learnt->frames[signature] = *colors);
        }
        for (const PixelColor& c : *colors) {
            if (!seen.insert(c.packed()).second) continue;
            out.colors.push_back(c);
            if (out.colors.size() >= maxColors) break;
        }
    }
    out.memo = std::move(learnt);
    return out;
}

std::uint64_t artworkColorSignature(const Artwork& artwork)
{
    // FNV-1a over the frame count and every frame's signature.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    const auto feed = [&hash](std::uint64_t v) {
        for (int i = 0; i < 8; ++i) hash = (hash ^ ((v >> (8 * i)) & 0xFF)) * 0x100000001b3ull;
    };
    feed(artwork.frames.size());
    for (int f = 0; f < int(artwork.frames.size()); ++f) feed(layerSignature(artwork, f));
    return hash;
}

struct ArtworkColorScan::Landing {
    std::uint64_t request = 0;
    // None when the scan ran out of memory.
    std::shared_ptr<GatheredArtworkColors> result;
};

ArtworkColorScan::ArtworkColorScan(Scheduler& scheduler, BackgroundWorker& worker)
    : ArtworkColorScan(scheduler, worker, Timing {})
{
}

ArtworkColorScan::ArtworkColorScan(Scheduler& scheduler, BackgroundWorker& worker, Timing timing)
    : scheduler_(scheduler)
    , worker_(worker)
    , timing_(timing)
{
}

ArtworkColorScan::~ArtworkColorScan()
{
    *alive_ = false;
    cancel();
}

void ArtworkColorScan::cancel()
{
    if (timer_) scheduler_.cancel(timer_);
    timer_ = 0;
    ++request_;
    pending_ = false;
}

void ArtworkColorScan::schedule(Target target, std::optional<double> after)
{
    cancel();
    const Artwork* artwork = target.artwork ? target.artwork() : nullptr;
    if (!artwork) return;
    if (timing_.largestScannedPixels
        && static_cast<long long>(artwork->width) * artwork->height > *timing_.largestScannedPixels)
        return;
    if (target.isBusy && target.isBusy()) return;
    const std::uint64_t request = request_;
    pending_ = true;
    timer_ = scheduler_.after(after.value_or(timing_.delay), [this, request, target = std::move(target)] {
        timer_ = 0;
        start(request, target);
    });
}

void ArtworkColorScan::start(std::uint64_t request, Target target)
{
    const Artwork* shown = target.artwork ? target.artwork() : nullptr;
    if (request != request_ || !shown || (target.isBusy && target.isBusy())) {
        pending_ = false;
        return;
    }
    // A copy shares its pixels with the artwork: it costs the lists, not the pictures.
    auto copy = std::make_shared<const Artwork>(*shown);
    Scheduler* scheduler = &scheduler_;
    std::weak_ptr<bool> alive = alive_;
    const std::size_t maxColors = timing_.maxColors;
    worker_.submit([this, scheduler, alive, request, copy, memo = memo_, target, maxColors] {
        // Without memory for a frame's picture the scan gives up: the
        // palette keeps the colours it shows, and the editor goes on.
        Landing landing {request, nullptr};
        try {
            landing.result = std::make_shared<GatheredArtworkColors>(gatherArtworkColors(*copy, maxColors, memo.get()));
        } catch (const std::bad_alloc&) {
            landing.result.reset();
        }
        scheduler->post([this, alive, landing = std::move(landing), target] {
            if (alive.lock()) land(landing, target);
        });
    });
}

void ArtworkColorScan::land(const Landing& landing, const Target& target)
{
    if (landing.result) {
        compositedFrames_ += landing.result->compositedFrames;
        // What any scan learnt holds for the frames it saw; the latest one
        // knows the frames most likely to come back.
        if (landing.request >= memoRequest_) {
            memo_ = landing.result->memo;
            memoRequest_ = landing.request;
        }
    }
    if (landing.request != request_) return;
    pending_ = false;
    if (!landing.result || (target.isBusy && target.isBusy())) return;
    const Artwork* shown = target.artwork ? target.artwork() : nullptr;
    if (!shown) return;
    // Changed without a request of its own (a change nobody told of): these
    // colours are no longer the artwork's, so it is scanned again.
    if (artworkColorSignature(*shown) != landing.result->signature) {
        schedule(target);
        return;
    }
    if (target.setArtworkColors) target.setArtworkColors(std::move(landing.result->colors));
}

} // namespace ferno
