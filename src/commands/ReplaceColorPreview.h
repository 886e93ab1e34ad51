#pragma once

// What the replace-colour dialog shows before anything changes: the
// distinct colours of the target layers, the number of pixels Replace would
// change and the active frame as it would look. Both the count and the
// preview run the command's own replacement on a copy of the artwork, so
// they show exactly what Replace does.
//
// The preview is made off the main thread; each request carries a
// generation, and a result reaches its receiver only while it is the newest
// and the receiver lives.

#include "commands/ReplaceColor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ferno {

class BackgroundWorker;
class Scheduler;

// The grid shows at most this many colours (a photograph has millions).
inline constexpr std::size_t maxReplaceGridColors = 4096;

// Hue, then saturation (each compared with a 0.02 threshold), then value.
bool sortsBeforeByHsvSteps(PixelColor a, PixelColor b);
// The distinct colours with alpha above 0 on the target layers' cels in the
// active frame (on a tilemap layer, in the tiles its cells show), in that
// order; at most `limit`.
std::vector<PixelColor> replaceGridColors(
    const Artwork& artwork, const std::vector<int>& layers, std::size_t limit = maxReplaceGridColors);

struct ReplaceRequest {
    PixelColor from;
    PixelColor to;
    std::int64_t tolerance = 0;
    ReplaceColorLayerTarget target;
    int activeLayerIndex = 0;
    friend bool operator==(const ReplaceRequest&, const ReplaceRequest&) = default;
};

struct ReplacePreview {
    std::int64_t affected = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // the flattened active frame after the replacement
};
ReplacePreview renderReplacePreview(Artwork artwork, const ReplaceRequest& request);

// The count of pixels Replace would change, kept for the last request.
class ReplaceCountCache {
public:
    std::int64_t count(const Artwork& artwork, const ReplaceRequest& request);

private:
    std::optional<ReplaceRequest> key_;
    std::int64_t count_ = 0;
};

// Runs previews on the worker and hands the newest back on the main thread.
class ReplacePreviewQueue {
public:
    using Receiver = std::function<void(const ReplacePreview&)>;
    ReplacePreviewQueue(BackgroundWorker& worker, Scheduler& main);
    ~ReplacePreviewQueue();
    ReplacePreviewQueue(const ReplacePreviewQueue&) = delete;
    ReplacePreviewQueue& operator=(const ReplacePreviewQueue&) = delete;

    // Supersedes every earlier request; `receive` runs on the main thread
    // for this request's result only if none came after it and the queue
    // still lives.
    void schedule(Artwork artwork, ReplaceRequest request, Receiver receive);
    std::uint64_t generation() const { return *generation_; }

private:
    BackgroundWorker& worker_;
    Scheduler& main_;
    // Shared with the jobs: a finished job compares its own generation.
    std::shared_ptr<std::uint64_t> generation_ = std::make_shared<std::uint64_t>(0);
};

} // namespace ferno
