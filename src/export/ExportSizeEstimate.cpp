#include "export/ExportSizeEstimate.h"

#include "export/ExportFrames.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ferno {

std::optional<std::uint64_t> measureExportBytes(
    const Artwork& artwork, int frameIndex, const ExportRequest& request, const ExportControl& control)
{
    if (artwork.width < 1 || artwork.height < 1 || artwork.frames.empty()) return std::nullopt;
    const std::int64_t canvas = std::int64_t(artwork.width) * artwork.height;
    const std::int64_t scale = effectiveExportScale(request.scale);
    // The frames the export writes, 0-based.
    std::vector<int> written;
    switch (request.mode) {
    case ExportMode::currentFrame:
        written = {frameIndex};
        break;
    case ExportMode::animation:
        for (int i = 0; i < int(artwork.frames.size()); ++i) written.push_back(i);
        break;
    case ExportMode::frameSequence: {
        int first = 0, last = int(artwork.frames.size()) - 1;
        if (request.sequence) {
            const auto range = sequenceFrames(*request.sequence, int(artwork.frames.size()));
            if (!range) return std::nullopt;
            std::tie(first, last) = *range;
        }
        for (int i = first; i <= last; ++i) written.push_back(i);
        break;
    }
    case ExportMode::spriteSheet:
        return exportedBytes(artwork, frameIndex, request, control); // the sheet is its own size
    }
    const std::int64_t n = std::int64_t(written.size());
    if (double(canvas) * double(scale * scale) * double(n) <= double(exportEstimatePixelBudget))
        return exportedBytes(artwork, frameIndex, request, control);

    // A sample: as many frames as fit at scale 1, at most the sample's count.
    const std::int64_t m = std::clamp<std::int64_t>(
        exportEstimatePixelBudget / canvas, 1, std::min<std::int64_t>(n, exportEstimateSampleFrames));
    if (canvas * m > exportEstimatePixelBudget) return std::nullopt;
    std::int64_t sampleScale = scale;
    while (sampleScale > 1 && canvas * sampleScale * sampleScale * m > exportEstimatePixelBudget) --sampleScale;

    // The sampled frames as an artwork of their own: a GIF, a movie or an
    // animated PNG codes each frame against the one before, so the first
    // ones in a row; each frame of a frames export is its own file, so
    // frames from all along the range.
    const auto sampleOf = [&](std::int64_t count) {
        Artwork sample = artwork;
        sample.frames.clear();
        for (std::int64_t i = 0; i < count; ++i) {
            const std::int64_t at
                = request.mode == ExportMode::frameSequence && count > 1 ? i * (n - 1) / (count - 1) : i;
            const int index = written[std::size_t(at)];
            if (index >= 0 && std::size_t(index) < artwork.frames.size())
                sample.frames.push_back(artwork.frames[std::size_t(index)]);
        }
        sample.activeFrameIndex = 0;
        return sample;
    };
    const auto encoded = [&](std::int64_t count, std::int64_t atScale) -> std::optional<double> {
        const Artwork sample = sampleOf(count);
        if (sample.frames.empty()) return std::nullopt;
        ExportRequest r = request;
        r.scale = int(atScale);
        // A shortened movie carries no sound of the whole length.
        if (count < n) r.includeAudio = false;
        if (r.sequence) {
            r.sequence->from = 1;
            r.sequence->to = int(sample.frames.size());
        }
        const auto bytes = exportedBytes(sample, 0, r, control);
        return bytes ? std::optional<double>(double(*bytes)) : std::nullopt;
    };

    const auto whole = encoded(m, sampleScale);
    if (!whole) return std::nullopt;
    double bytes = *whole;
    if (m < n) {
        if (request.mode == ExportMode::frameSequence) {
            bytes = *whole / double(m) * double(n);
        } else {
            // Each further frame at what the sample's later half cost.
            const std::int64_t half = m / 2;
            const auto part = half > 0 ? encoded(half, sampleScale) : std::optional<double>(0.0);
            if (!part) return std::nullopt;
            bytes += std::max(0.0, *whole - *part) / double(m - half) * double(n - m);
        }
    }
    if (sampleScale < scale) {
        // An enlarged picture does not grow with its area alone (repeated
        // rows and runs compress): the rate the sample rose from half its
        // scale, the area where the sample is already at scale 1.
        double exponent = 2.0;
        if (sampleScale >= 2) {
            const auto smaller = encoded(m, sampleScale / 2);
            if (!smaller) return std::nullopt;
            if (*smaller > 0 && *whole > 0)
                exponent = std::clamp(
                    std::log(*whole / *smaller) / std::log(double(sampleScale) / double(sampleScale / 2)), 0.5, 2.0);
        }
        bytes *= std::pow(double(scale) / double(sampleScale), exponent);
    }
    if (!(bytes >= 0) || bytes >= 1.8e19) return std::nullopt;
    return std::uint64_t(bytes);
}

} // namespace ferno
