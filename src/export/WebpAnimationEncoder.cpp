#include "export/WebpAnimationEncoder.h"

#include "export/FrameChanges.h"
#include "history/BackgroundWorker.h"
#include "platform/image/ImageCodingError.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <future>
#include <thread>

namespace ferno {

namespace {

// What one lossless coding of a frame may hold at once, per pixel, and how
// much all the codings in flight may hold together: a large canvas is coded
// on fewer threads.
constexpr std::uint64_t codingBytesPerPixel = 64;
constexpr std::uint64_t codingBudgetBytes = std::uint64_t {1} << 30;

unsigned threadsFor(unsigned asked, int width, int height)
{
    unsigned threads = asked != 0 ? asked : std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
    const std::uint64_t perFrame = std::uint64_t(width) * std::uint64_t(height) * codingBytesPerPixel;
    const std::uint64_t fit = std::max<std::uint64_t>(1, codingBudgetBytes / std::max<std::uint64_t>(perFrame, 1));
    return unsigned(std::min<std::uint64_t>(threads, fit));
}

} // namespace

struct WebpAnimationEncoder::State {
    struct InFlight {
        std::future<std::vector<std::uint8_t>> coded;
        WebpFrameInfo info;
    };

    State(int width, int height, int loopCount, WebpEncoding encoding, unsigned threads)
        : encoding(encoding)
        , changes(width, height,
              {.alignment = 2,
                  // Lossy frames too: their alpha is coded losslessly, so the
                  // pixels left transparent keep what the viewer shows.
                  .blending = true,
                  // Decoders blend a translucent pixel over a transparent one
                  // with rounding: only opaque pixels are drawn over.
                  .translucentOverClearIsExact = false,
                  .drawUnchanged = false,
                  .firstFromClear = true})
        , mux(width, height, loopCount)
        , maxInFlight(std::size_t(threads) * 2)
        , pool(threads)
    {
    }

    // Puts the oldest frame in flight into the file, once coded.
    void putOldest()
    {
        InFlight oldest = std::move(inFlight.front());
        inFlight.pop_front();
        const std::vector<std::uint8_t> coded = oldest.coded.get();
        mux.addFrame(coded, oldest.info);
    }

    WebpEncoding encoding;
    FrameChanges changes;
    WebpAnimationMux mux;
    std::size_t maxInFlight;
    // Frames handed to the workers and not yet in the file, oldest first;
    // the newest stays until the next frame says whether it is cleared.
    std::deque<InFlight> inFlight;
    bool finished = false;
    // Set when the encoder goes away: codings not yet begun are skipped.
    std::shared_ptr<std::atomic<bool>> abandoned = std::make_shared<std::atomic<bool>>(false);
    // Last, so its threads are joined before anything they might touch goes.
    ThreadPoolWorker pool;
};

WebpAnimationEncoder::WebpAnimationEncoder(int width, int height, int loopCount, WebpEncoding encoding, unsigned threads)
    : state_(std::make_unique<State>(width, height, loopCount, encoding, threadsFor(threads, width, height)))
{
}

WebpAnimationEncoder::~WebpAnimationEncoder()
{
    if (state_) state_->abandoned->store(true);
}

void WebpAnimationEncoder::addFrame(std::span<const std::uint8_t> rgba, int durationMs)
{
    State& s = *state_;
    if (s.finished) throw ImageCodingError(ImageCodingError::Kind::invalidInput, "The WebP animation is already finished");
    const int duration = std::clamp(durationMs, 1, maxWebpFrameDurationMs);
    FrameChange& c = s.changes.add(rgba);
    if (c.unchanged && !s.inFlight.empty()) {
        int& last = s.inFlight.back().info.durationMs;
        last = int(std::min<std::int64_t>(std::int64_t(last) + duration, maxWebpFrameDurationMs));
        return;
    }
    if (c.clearBefore && !s.inFlight.empty()) s.inFlight.back().info.clearAfter = true;

    auto task = std::make_shared<std::packaged_task<std::vector<std::uint8_t>()>>(
        [pixels = std::move(c.pixels), width = c.width, height = c.height, encoding = s.encoding,
            abandoned = s.abandoned]() -> std::vector<std::uint8_t> {
            if (abandoned->load()) return {};
            return encodeWebp({reinterpret_cast<const std::uint8_t*>(pixels.data()), pixels.size() * 4}, width,
                height, encoding);
        });
    s.inFlight.push_back({task->get_future(), {c.x, c.y, duration, c.blendOver, false}});
    s.pool.submit([task] { (*task)(); });
    while (s.inFlight.size() > s.maxInFlight) s.putOldest();
}

std::vector<std::uint8_t> WebpAnimationEncoder::finish()
{
    State& s = *state_;
    if (s.finished) throw ImageCodingError(ImageCodingError::Kind::invalidInput, "The WebP animation is already finished");
    s.finished = true;
    while (!s.inFlight.empty()) s.putOldest();
    return s.mux.finish();
}

} // namespace ferno
