#pragma once

// The blank cel the active layer lacks in the active frame, made ahead of
// the first stroke: its pixels (width x height x 4 bytes) are allocated off
// the main thread, so the press that starts drawing on a new frame does not
// wait for them. The stroke takes the picture when it makes the cel; the
// document itself is not touched (making a cel nobody drew on is no edit).
//
// Main thread only, except the allocation, which runs on the worker and
// comes back through Scheduler::post. A newer request replaces an older
// one; a result that is no longer wanted is dropped.

#include "base/Scheduler.h"
#include "history/BackgroundWorker.h"
#include "model/Artwork.h"

#include <memory>
#include <optional>
#include <string>

namespace ferno {

class TracePrewarm {
public:
    TracePrewarm(Scheduler& scheduler, BackgroundWorker& worker);
    ~TracePrewarm();
    TracePrewarm(const TracePrewarm&) = delete;
    TracePrewarm& operator=(const TracePrewarm&) = delete;

    // "<artwork id>:<frame index>:<layer id>" of the cel to make, or none:
    // no valid active frame or layer, a group, reference or text layer, or
    // the cel exists already.
    static std::optional<std::string> keyFor(const Artwork& artwork);

    // Starts the allocation unless a stroke is under way, there is nothing
    // to make, or that key is already on its way or ready.
    void schedule(const Artwork& artwork, bool isMousePressed);
    // The blank picture for the artwork's active layer and frame when it is
    // ready (handed out once); none otherwise.
    std::optional<PixelBuffer> takeBlankCel(const Artwork& artwork);
    // Forgets the running request and the ready picture (teardown).
    void cancel();

    const std::optional<std::string>& activeKey() const { return activeKey_; }
    bool hasReadyCel() const { return ready_.has_value(); }
    int startedCount() const { return started_; }

private:
    Scheduler& scheduler_;
    BackgroundWorker& worker_;
    std::optional<std::string> activeKey_;
    std::uint64_t request_ = 0; // a result from an older request is dropped
    std::optional<std::pair<std::string, PixelBuffer>> ready_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int started_ = 0;
};

} // namespace ferno
