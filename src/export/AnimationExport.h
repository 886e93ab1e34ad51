#pragma once

// The animated and still picture encoders of the export engine: every frame
// comes from the compositor (through ExportFrames), is enlarged by a whole
// factor and handed to the platform writers one frame at a time.

#include "export/ExportFrames.h"
#include "model/Artwork.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace ferno {

struct AnimationExportOptions {
    bool loop = true; // repeat forever; otherwise play once
    // How many times the animation plays (2 or more); none: as `loop` says.
    std::optional<int> plays;
    int scale = 1; // below 2 means 1
    int lastFrameHoldMs = 0; // added to the last frame when above 0
    double speedMultiplier = 1.0; // delays are divided by it; not above 0 counts as 1
    double quality = 0.9; // WebP and JPEG, 0 to 1
    bool lossless = true; // WebP
};

// Shortest display times the formats are given.
inline constexpr double minimumGifDelaySeconds = 0.02;
inline constexpr double minimumApngDelaySeconds = 0.001;

// A frame's display time in seconds for GIF and animated PNG: duration /
// 1000 / speed, raised to the format's minimum, then for the last frame the
// hold (when above 0) added in full, not divided by the speed.
double animationDelaySeconds(int durationMs, double speedMultiplier, double minimumSeconds, int holdMs, bool isLast);
// The same in GIF's hundredths of a second, rounded, within 2 and 65535.
int gifDelayCentiseconds(double seconds);
// A frame's display time for WebP in whole milliseconds: duration / speed
// truncated, at least 1, then for the last frame the hold (above 0) added;
// within the int range.
int webpDelayMilliseconds(int durationMs, double speedMultiplier, int holdMs, bool isLast);

// Throws ImageCodingError (cancelled) when `cancelled` is set and says so:
// how the encoders stop inside a frame.
void stopIfCancelled(const std::function<bool()>& cancelled);

// One frame for GIF: palette indices, at most 256 colours and the index of
// transparent pixels. A pixel with alpha below 128 is transparent; the
// others count as opaque. A frame of at most 255 colours (256 without
// transparency) keeps them exactly; one of more colours is reduced with
// the Wu quantiser, slots it leaves free going to the frame's most used
// colours, and each pixel takes the nearest colour. `cancelled` is asked
// as the pixels go; when it says so the indexing stops with
// ImageCodingError (cancelled).
struct IndexedFrame {
    std::vector<std::uint8_t> indices;
    std::vector<std::array<std::uint8_t, 3>> palette;
    std::optional<int> transparentIndex;
};
IndexedFrame indexFrameForGif(
    std::span<const std::uint8_t> rgba, int width, int height, const std::function<bool()>& cancelled = {});

// The animation encoders. Nothing for a canvas without pixels, an artwork
// without frames, or when cancelled; progress is reported after each frame.
// Throw ExportError for sizes beyond the format or the export limits and
// for encoder failures.
std::optional<std::vector<std::uint8_t>> encodeGIF(
    const Artwork& artwork, const AnimationExportOptions& options, const ExportControl& control = {});
std::optional<std::vector<std::uint8_t>> encodeAPNG(
    const Artwork& artwork, const AnimationExportOptions& options, const ExportControl& control = {});
std::optional<std::vector<std::uint8_t>> encodeWebP(
    const Artwork& artwork, const AnimationExportOptions& options, const ExportControl& control = {});

enum class StillFormat { png, jpeg, bmp, webp };

// One frame as a still picture, enlarged by the options' scale; JPEG uses
// the quality, WebP the quality and lossless choice. Nothing for a canvas
// without pixels; throws ExportError as above. A frame index outside the
// frames gives the background alone.
std::optional<std::vector<std::uint8_t>> encodeStill(
    const Artwork& artwork, int frameIndex, StillFormat format, const AnimationExportOptions& options);

} // namespace ferno
