/*
 * Turns an artwork into the bytes of an animated or still picture. The three animation encoders
 * follow one path: turn away an empty artwork, build the frames, set up the format's writer, then
 * for each frame check for a cancel, work out the delay, add the frame and report progress, and
 * finish the writer last. They differ mainly in the delay helper and in how the play count is
 * passed on. The coding runs inside translatingCodingErrors, so a cancel becomes an empty result
 * and other coding errors become ExportError. Reducing an RGBA frame to a GIF palette is a
 * separate step that throws its cancel itself.
 */
#include "export/AnimationExport.h"

#include "effects/Quantize.h"
#include "export/ApngAnimationEncoder.h"
#include "export/ExportError.h"
#include "export/GifAnimationEncoder.h"
#include "export/WebpAnimationEncoder.h"
#include "platform/image/ApngEncoder.h"
#include "platform/image/BmpCodec.h"
#include "platform/image/GifEncoder.h"
#include "platform/image/ImageCodingError.h"
#include "platform/image/JpegEncoder.h"
#include "platform/image/PngCodec.h"
#include "platform/image/WebpEncoder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>

namespace ferno {

namespace {

double speedOf(double speedMultiplier)
{
    // Zero, negative, infinite and NaN speeds count as 1, so the delay helpers can divide by the
    // result without a check of their own.
    return std::isfinite(speedMultiplier) && speedMultiplier > 0 ? speedMultiplier : 1.0;
}

// Largest sides of the formats (PNG and BMP are bounded by the export
// limits alone).
constexpr std::int64_t noSideLimit = INT_MAX;
constexpr std::int64_t maxJpegSide = 65500;

// The cancelled case returns a default-made value of f's own return type, an empty optional for
// the encoders here, so f must return something that can be made from nothing.
template <typename F> auto translatingCodingErrors(F&& f)
{
    try {
        return f();
    } catch (const ImageCodingError& e) {
        // Stopped inside a frame: as stopped between frames, nothing.
        if (e.kind() == ImageCodingError::Kind::cancelled) return decltype(f()) {};
        throw ExportError(e.what());
    }
}

std::uint32_t key(const std::uint8_t* p)
{
    // Alpha is dropped: 255, 128, 0 becomes 0xFF8000. Sorting these keys therefore orders colours
    // by red, then green, then blue.
    return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}

} // namespace

double animationDelaySeconds(int durationMs, double speedMultiplier, double minimumSeconds, int holdMs, bool isLast)
{
    double d = double(durationMs) / 1000.0 / speedOf(speedMultiplier);
    // Raised before the hold is added, so the hold counts in full: 10 ms with a 0.02 s minimum and
    // a 500 ms hold gives 0.52 s. The negated test lets a NaN end at the minimum too.
    if (!(d >= minimumSeconds)) d = minimumSeconds;
    if (isLast && holdMs > 0) d += double(holdMs) / 1000.0;
    return d;
}

int gifDelayCentiseconds(double seconds)
{
    const double cs = std::round(seconds * 100.0);
    // Both bounds are tested while the value is still a double, because casting a NaN or an
    // oversized double to int is undefined. 0.125 s gives 12.5, rounded to 13; 0.001 s gives 0,
    // raised to 2.
    if (!(cs >= 2)) return 2;
    return cs > 65535 ? 65535 : int(cs);
}

int webpDelayMilliseconds(int durationMs, double speedMultiplier, int holdMs, bool isLast)
{
    // 33 ms at speed 2 gives 16, and 1 ms at speed 4 gives 0, raised to 1 below. The sum stays a
    // double until it is capped, so a long hold can't overflow an int.
    double ms = std::trunc(double(durationMs) / speedOf(speedMultiplier));
    if (!(ms >= 1)) ms = 1;
    if (isLast && holdMs > 0) ms += holdMs;
    return ms > INT_MAX / 2 ? INT_MAX / 2 : int(ms);
}

void stopIfCancelled(const std::function<bool()>& cancelled)
{
    // An empty function is tested first, since calling one would throw std::bad_function_call.
    if (cancelled && cancelled()) throw ImageCodingError(ImageCodingError::Kind::cancelled, "Cancelled");
}

// Goes over the pixels once to count the opaque colours, picks a palette from the counts, then
// goes over them again to write the indices. `rgba` must hold width × height × 4 bytes; its size
// is not checked here.
IndexedFrame indexFrameForGif(
    std::span<const std::uint8_t> rgba, int width, int height, const std::function<bool()>& cancelled)
{
    // Looked at once a block of pixels: a big frame stops soon after a
    // cancel, and a small one costs no more.
    constexpr std::size_t block = 1 << 16;
    // Each side is widened before the multiplication, so a large frame can't overflow int; a
    // negative side counts as 0.
    const std::size_t count = std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0));
    IndexedFrame out;
    out.indices.assign(count, 0);
    std::unordered_map<std::uint32_t, std::size_t> uses;
    bool transparent = false;
    for (std::size_t i = 0; i < count; ++i) {
        if (i % block == 0) stopIfCancelled(cancelled);
        const std::uint8_t* p = rgba.data() + i * 4;
        if (p[3] < 128) transparent = true;
        else ++uses[key(p)];
    }
    // Index 0 is kept for transparent pixels when there are any.
    const std::size_t room = transparent ? 255 : 256;
    // Serves first as the set of chosen colours: the values are placeholders until the sorted pass
    // below gives each key its palette index.
    std::unordered_map<std::uint32_t, std::uint8_t> exact;
    if (uses.size() <= room) {
        for (const auto& [k, _] : uses) exact.emplace(k, 0);
    } else {
        // The quantiser gets a copy whose alpha is either 0 or 255, split at the same threshold as
        // the indexing: alpha 200 becomes 255, while a pixel of alpha 100 becomes transparent
        // black.
        std::vector<std::uint8_t> opaque(rgba.begin(), rgba.begin() + std::ptrdiff_t(count * 4));
        for (std::size_t i = 0; i < count; ++i)
            if (opaque[i * 4 + 3] < 128) std::fill_n(opaque.begin() + std::ptrdiff_t(i * 4), 4, 0);
            else opaque[i * 4 + 3] = 255;
        stopIfCancelled(cancelled);
        for (const PixelColor& c : buildWuPalette(PixelBuffer(width, height, opaque), int(room), KernelSelection())) {
            const std::uint8_t p[3] = {c.r, c.g, c.b};
            // Repeated colours collapse into one key, and the size test keeps the palette within
            // its room whatever the quantiser returns.
            if (exact.size() < room) exact.emplace(key(p), 0);
        }
        // Wu's histogram bins can leave slots free when colours lie close
        // together: the most used colours of the frame fill them as they are.
        if (exact.size() < room) {
            std::vector<std::pair<std::size_t, std::uint32_t>> byUse;
            byUse.reserve(uses.size());
            for (const auto& [k, n] : uses) byUse.emplace_back(n, k);
            std::sort(byUse.begin(), byUse.end(), [](const auto& a, const auto& b) {
                // Equal counts are settled by the colour itself. The map's order is unspecified,
                // so without this the colour that wins the last free slot could vary.
                return a.first != b.first ? a.first > b.first : a.second < b.second;
            });
            for (const auto& [n, k] : byUse) {
                if (exact.size() >= room) break;
                exact.emplace(k, 0);
            }
        }
    }
    // Must come before the colours are numbered, so that they start at 1 and index 0 stays the
    // transparent one.
    if (transparent) {
        out.transparentIndex = 0;
        out.palette.push_back({0, 0, 0});
    }
    // Colours in a fixed order, so the same frame always gives the same file.
    std::vector<std::uint32_t> keys;
    keys.reserve(exact.size());
    for (const auto& [k, _] : exact) keys.push_back(k);
    std::sort(keys.begin(), keys.end());
    for (std::uint32_t k : keys) {
        // Fits a byte: with transparency at most 255 colours take 1 to 255, without it at most 256
        // take 0 to 255.
        exact[k] = std::uint8_t(out.palette.size());
        out.palette.push_back({std::uint8_t(k >> 16), std::uint8_t(k >> 8), std::uint8_t(k)});
    }
    // Happens when the frame has no pixels; the palette still gets one entry.
    if (out.palette.empty()) out.palette.push_back({0, 0, 0});
    // The nearest search skips the transparent entry. Otherwise an opaque near-black such as 1, 1,
    // 1 could match its 0, 0, 0 and vanish.
    const std::size_t firstColour = transparent ? 1 : 0;
    // Remembers the answer for each reduced colour, so the palette is searched once per distinct
    // colour rather than once per pixel.
    std::unordered_map<std::uint32_t, std::uint8_t> nearest;
    stopIfCancelled(cancelled);
    for (std::size_t i = 0; i < count; ++i) {
        if (i % block == 0) stopIfCancelled(cancelled);
        const std::uint8_t* p = rgba.data() + i * 4;
        // The index stays at the 0 it was filled with, which is the transparent entry.
        if (p[3] < 128) continue;
        const std::uint32_t k = key(p);
        if (auto it = exact.find(k); it != exact.end()) {
            out.indices[i] = it->second;
            continue;
        }
        auto [it, added] = nearest.emplace(k, 0);
        if (added) {
            long best = LONG_MAX;
            for (std::size_t c = firstColour; c < out.palette.size(); ++c) {
                const long dr = long(p[0]) - out.palette[c][0], dg = long(p[1]) - out.palette[c][1],
                           db = long(p[2]) - out.palette[c][2];
                const long d = dr * dr + dg * dg + db * db;
                // The strict comparison keeps the lowest index on a tie, which together with the
                // sorted palette makes the choice repeatable.
                if (d < best) best = d, it->second = std::uint8_t(c);
            }
        }
        out.indices[i] = it->second;
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> encodeGIF(
    const Artwork& artwork, const AnimationExportOptions& options, const ExportControl& control)
{
    if (artwork.width < 1 || artwork.height < 1 || artwork.frames.empty()) return std::nullopt;
    return translatingCodingErrors([&]() -> std::optional<std::vector<std::uint8_t>> {
        const ExportFrames frames(artwork, options.scale, maxGifDimension, "GIF");
        // A loop count of 1 makes many viewers play twice: a single play has no loop block.
        // n plays are n - 1 repeats after the first.
        const std::optional<int> repeats
            = options.plays ? std::optional<int>(*options.plays - 1) : options.loop ? std::optional<int>(0) : std::nullopt;
        // Three plays give 2 repeats, endless looping gives 0 and a single play gives none.
        // `plays` has to be 2 or more, since 1 would also come out as 0.
        GifAnimationEncoder writer(frames.width(), frames.height(), repeats);
        // The loop below asks between frames; this hands the writer the same question.
        if (control.isCancelled) writer.stopWhen(control.isCancelled);
        for (int i = 0; i < frames.count(); ++i) {
            if (control.cancelled()) return std::nullopt;
            const double d = animationDelaySeconds(frames.durationMs(i), options.speedMultiplier,
                minimumGifDelaySeconds, options.lastFrameHoldMs, i == frames.count() - 1);
            writer.addFrame(frames.frame(i), gifDelayCentiseconds(d));
            // Four frames report 0.25, 0.5, 0.75 and 1, the last one before finish() has run.
            control.report(double(i + 1) / frames.count());
        }
        return writer.finish();
    });
}

std::optional<std::vector<std::uint8_t>> encodeAPNG(
    const Artwork& artwork, const AnimationExportOptions& options, const ExportControl& control)
{
    if (artwork.width < 1 || artwork.height < 1 || artwork.frames.empty()) return std::nullopt;
    return translatingCodingErrors([&]() -> std::optional<std::vector<std::uint8_t>> {
        const ExportFrames frames(artwork, options.scale, noSideLimit, "PNG");
        // Here 0 stands for endless and the count is the total number of plays, so 3 plays are
        // passed as 3, without GIF's subtraction.
        ApngAnimationEncoder writer(frames.width(), frames.height(), options.plays ? *options.plays : options.loop ? 0 : 1);
        for (int i = 0; i < frames.count(); ++i) {
            if (control.cancelled()) return std::nullopt;
            const double d = animationDelaySeconds(frames.durationMs(i), options.speedMultiplier,
                minimumApngDelaySeconds, options.lastFrameHoldMs, i == frames.count() - 1);
            writer.addFrame(frames.frame(i), apngDelayFraction(d));
            control.report(double(i + 1) / frames.count());
        }
        return writer.finish();
    });
}

std::optional<std::vector<std::uint8_t>> encodeWebP(
    const Artwork& artwork, const AnimationExportOptions& options, const ExportControl& control)
{
    if (artwork.width < 1 || artwork.height < 1 || artwork.frames.empty()) return std::nullopt;
    return translatingCodingErrors([&]() -> std::optional<std::vector<std::uint8_t>> {
        const ExportFrames frames(artwork, options.scale, maxWebpDimension, "WebP");
        // A lossless picture pins the quality to 1 and ignores the one in the options.
        const WebpEncoding encoding {options.lossless ? 1.0 : options.quality, options.lossless};
        // Frames go into the encoder as they are made, never all at once.
        WebpAnimationEncoder writer(
            frames.width(), frames.height(), options.plays ? *options.plays : options.loop ? 0 : 1, encoding);
        for (int i = 0; i < frames.count(); ++i) {
            if (control.cancelled()) return std::nullopt;
            writer.addFrame(frames.frame(i),
                webpDelayMilliseconds(frames.durationMs(i), options.speedMultiplier, options.lastFrameHoldMs,
                    i == frames.count() - 1));
            control.report(double(i + 1) / frames.count());
        }
        return writer.finish();
    });
}

std::optional<std::vector<std::uint8_t>> encodeStill(
    const Artwork& artwork, int frameIndex, StillFormat format, const AnimationExportOptions& options)
{
    // Unlike the animations, an artwork without frames is let through and yields the background.
    if (artwork.width < 1 || artwork.height < 1) return std::nullopt;
    return translatingCodingErrors([&]() -> std::optional<std::vector<std::uint8_t>> {
        const std::int64_t maxSide = format == StillFormat::jpeg ? maxJpegSide
            : format == StillFormat::webp                        ? std::int64_t(maxWebpDimension)
                                                                 : noSideLimit;
        const char* name = format == StillFormat::jpeg ? "JPEG"
            : format == StillFormat::webp              ? "WebP"
            : format == StillFormat::bmp               ? "BMP"
                                                       : "PNG";
        Artwork one = artwork;
        // Only the one frame is read; the others need not be copied along.
        if (frameIndex >= 0 && std::size_t(frameIndex) < one.frames.size()) {
            // Copied out first, because the assignment to the list replaces the element it comes
            // from.
            Frame kept = one.frames[std::size_t(frameIndex)];
            one.frames = {std::move(kept)};
            frameIndex = 0;
        } else {
            // With the list emptied, -1 keeps the index outside the frames, which asks for the
            // background alone.
            one.frames.clear();
            frameIndex = -1;
        }
        const ExportFrames frames(std::move(one), options.scale, maxSide, name);
        const std::vector<std::uint8_t> pixels = frames.frame(frameIndex);
        switch (format) {
        case StillFormat::png: return encodePng(pixels, frames.width(), frames.height());
        case StillFormat::bmp: return encodeBmp(pixels, frames.width(), frames.height());
        case StillFormat::jpeg: return encodeJpeg(pixels, frames.width(), frames.height(), options.quality);
        case StillFormat::webp:
            return encodeWebp(pixels, frames.width(), frames.height(),
                {options.lossless ? 1.0 : options.quality, options.lossless});
        }
        // Reached only by a value outside the enumerators, as each case above returns.
        return std::nullopt;
    });
}

} // namespace ferno
