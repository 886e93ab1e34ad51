// Inserting and deleting frames.

#include "model/Artwork.h"
#include "model/TilemapGridCopy.h"

namespace ferno {

void Artwork::insertFrame(int position, std::int64_t duration)
{
    const std::size_t count = frames.size();
    if (position < 0 || std::size_t(position) > count) return;

    Frame frame;
    frame.duration = duration;
    if (count > 0) {
        // The frame that will follow the new one, or the last at the end.
        const Frame& source = frames[std::min(std::size_t(position), count - 1)];
        for (const ArtworkLayer& layer : layers) {
            if (!layer.isBackground) continue;
            const Trace* cel = source.trace(layer.id);
            if (!cel) continue;
            // The same cel under a fresh id: copies never share an identity.
            Trace copy = *cel;
            copy.id = Uuid::random();
            frame.traces.insert_or_assign(layer.id, std::move(copy));
        }
        for (const ArtworkLayer& layer : layers) {
            if (!layer.isLinked && !layer.isAutoLink) continue;
            const Trace* cel = source.trace(layer.id);
            if (!cel) continue;
            Trace shared;
            shared.image = cel->image;
            shared.position = cel->position;
            shared.opacity = cel->opacity;
            shared.zIndex = cel->zIndex;
            copyTilemapGrid(*cel, shared);
            shared.effects = cel->effects;
            shared.isShared = true;
            shared.sharedSourceID = cel->id;
            // A copy of a linked cel joins its link: tied only by the copy, it
            // would share with no cel, the link's pictures going on without it.
            shared.traceContentID = cel->traceContentID;
            frame.traces.insert_or_assign(layer.id, std::move(shared));
        }
    }
    frames.insert(frames.begin() + position, std::move(frame));
}

void Artwork::deleteFrame(int frameIndex)
{
    const std::size_t count = frames.size();
    if (frameIndex < 0 || std::size_t(frameIndex) >= count || count < 2) return;

    selectedFrameIndices.erase(frameIndex);
    frames.erase(frames.begin() + frameIndex);

    const int newCount = int(frames.size());
    if (activeFrameIndex > frameIndex)
        --activeFrameIndex;
    else if (activeFrameIndex >= newCount)
        activeFrameIndex = newCount - 1;

    std::set<int> shifted;
    for (const int i : selectedFrameIndices) shifted.insert(i > frameIndex ? i - 1 : i);
    selectedFrameIndices = std::move(shifted);
}

} // namespace ferno
