/*
 * Makes square thumbnails of documents and keeps the latest one per document. A request builds a
 * key from the document's revision counters, size, frame and wanted side; a matching entry is
 * returned at once, otherwise the active frame is flattened, sampled down or up, and stored. A
 * counter that rises with each valid request marks when an entry was last used, and a full cache
 * drops the one unused for longest.
 */
#include "documents/TabThumbnailCache.h"

#include "documents/DocumentState.h"
#include "documents/DocumentStateRegistry.h"
#include "render/FlattenFrame.h"
#include "render/PictureMemory.h"

#include <algorithm>

namespace ferno {

TabThumbnailCache& TabThumbnailCache::shared()
{
    static TabThumbnailCache cache;
    return cache;
}

// Holding the shared pointer keeps the document alive while its picture is made.
std::shared_ptr<const TabThumbnail> TabThumbnailCache::thumbnail(
    const DocumentStateRegistry& registry, const Uuid& stateID, int side)
{
    const std::shared_ptr<DocumentState> state = registry.state(stateID);
    return state ? thumbnail(*state, side) : nullptr;
}

std::shared_ptr<const TabThumbnail> TabThumbnailCache::thumbnail(DocumentState& state, int side)
{
    // The side is limited before it enters the key, so requests for 300 and 256 share one picture.
    side = std::min(side, maximumSide);
    const Artwork& artwork = state.shownArtwork();
    if (side <= 0 || artwork.width <= 0 || artwork.height <= 0) return nullptr;
    // Any difference in these values makes the stored picture stale. The side counts too: with one
    // entry per document, asking for another size replaces the earlier picture.
    const Key key {state.editGeneration(), state.canvas().revision(), state.layers().revision(),
        state.frames().revision(), state.meta().revision(), artwork.id, artwork.width, artwork.height,
        artwork.activeFrameIndex, side, state.silentArtwork().has_value()};
    ++clock_;
    if (auto it = entries_.find(state.id()); it != entries_.end() && it->second.key == key) {
        it->second.used = clock_;
        return it->second.picture;
    }

    // Counted before the attempt, so a flattening that fails counts as well. Failures are not
    // stored, and the next request tries again.
    ++flattenCount_;
    std::vector<std::uint8_t> frame;
    // A frame whose memory is not there makes no picture: the tab goes without.
    if (!withinPictureMemory([&] { frame = flattenFrame(artwork.activeFrameIndex, artwork); })) return nullptr;
    const std::size_t w = std::size_t(artwork.width);
    const std::size_t h = std::size_t(artwork.height);
    // A frame that does not cover the canvas makes no picture.
    if (frame.size() != w * h * 4) return nullptr;
    auto picture = std::make_shared<TabThumbnail>();
    picture->side = side;
    picture->rgba.resize(std::size_t(side) * std::size_t(side) * 4);
    // Nearest neighbour: pixel art stays crisp; each cell samples its centre.
    for (int y = 0; y < side; ++y) {
        // Twice the cell's centre is used to stay in whole numbers. With h = 64 and side = 32, y =
        // 0 reads row 1 and y = 31 reads row 63; with h = 16, they read rows 0 and 15.
        const std::size_t sy = std::min(h - 1, std::size_t((2 * y + 1) * h / (2 * std::size_t(side))));
        for (int x = 0; x < side; ++x) {
            const std::size_t sx = std::min(w - 1, std::size_t((2 * x + 1) * w / (2 * std::size_t(side))));
            std::copy_n(frame.begin() + std::ptrdiff_t((sy * w + sx) * 4), 4,
                picture->rgba.begin() + std::ptrdiff_t((std::size_t(y) * std::size_t(side) + std::size_t(x)) * 4));
        }
    }

    // Replacing a document's own entry needs no room, so nothing is evicted then. Callers that
    // still hold an evicted picture keep it through their shared pointer.
    if (entries_.size() >= capacity && !entries_.count(state.id())) {
        const auto oldest = std::min_element(entries_.begin(), entries_.end(),
            [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
        entries_.erase(oldest);
    }
    entries_[state.id()] = Entry {key, clock_, picture};
    return picture;
}

} // namespace ferno
