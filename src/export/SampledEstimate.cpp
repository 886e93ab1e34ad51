#include "export/SampledEstimate.h"

#include <algorithm>
#include <cmath>

namespace ferno {

std::optional<std::uint64_t> estimateExportedBytes(const EstimatedExport& e, const EncodeSample& encode)
{
    const std::int64_t canvas = e.framePixels, n = e.frames, scale = std::max<std::int64_t>(e.scale, 1);
    if (canvas < 1 || n < 1) return std::nullopt;
    const auto finish = [](double bytes) -> std::optional<std::uint64_t> {
        if (!(bytes >= 0) || bytes >= 1.8e19) return std::nullopt;
        return std::uint64_t(bytes);
    };
    if (double(canvas) * double(scale * scale) * double(n) <= double(exportEstimatePixelBudget)) {
        std::vector<std::int64_t> all(static_cast<std::size_t>(n));
        for (std::int64_t i = 0; i < n; ++i) all[std::size_t(i)] = i;
        const auto bytes = encode(all, scale);
        return bytes ? finish(*bytes) : std::nullopt;
    }

    // A sample: as many pictures as fit at scale 1, at most the sample's count.
    const std::int64_t m = std::clamp<std::int64_t>(
        exportEstimatePixelBudget / canvas, 1, std::min<std::int64_t>(n, std::max(e.sampleFrames, 1)));
    if (canvas * m > exportEstimatePixelBudget) return std::nullopt;
    std::int64_t sampleScale = scale;
    while (sampleScale > 1 && canvas * sampleScale * sampleScale * m > exportEstimatePixelBudget) --sampleScale;

    const auto positions = [&](std::int64_t count) {
        std::vector<std::int64_t> at(static_cast<std::size_t>(count));
        for (std::int64_t i = 0; i < count; ++i)
            at[std::size_t(i)] = e.separateFiles && count > 1 ? i * (n - 1) / (count - 1) : i;
        return at;
    };
    const auto whole = encode(positions(m), sampleScale);
    if (!whole) return std::nullopt;
    double bytes = *whole;
    if (m < n) {
        if (e.separateFiles) {
            bytes = *whole / double(m) * double(n);
        } else {
            // Each further picture at what the sample's later half cost.
            const std::int64_t half = m / 2;
            const auto part = half > 0 ? encode(positions(half), sampleScale) : std::optional<double>(0.0);
            if (!part) return std::nullopt;
            const double each = std::max(0.0, *whole - *part) / double(m - half);
            if (e.risingCost) {
                // From the later half's middle, rising as the square root
                // of the position.
                const double at = double(half + m) / 2.0;
                const auto rise = [](double k) { return 2.0 / 3.0 * k * std::sqrt(k); };
                bytes += each / std::sqrt(at) * (rise(double(n)) - rise(double(m)));
            } else {
                bytes += each * double(n - m);
            }
        }
    }
    if (sampleScale < scale) {
        // An enlarged picture does not grow with its area alone (repeated
        // rows and runs compress): the rate the sample rose from half its
        // scale, the area where the sample is already at scale 1.
        double exponent = 2.0;
        if (sampleScale >= 2) {
            const auto smaller = encode(positions(m), sampleScale / 2);
            if (!smaller) return std::nullopt;
            if (*smaller > 0 && *whole > 0)
                exponent = std::clamp(
                    std::log(*whole / *smaller) / std::log(double(sampleScale) / double(sampleScale / 2)), 0.5, 2.0);
        }
        bytes *= std::pow(double(scale) / double(sampleScale), exponent);
    }
    return finish(bytes);
}

} // namespace ferno
