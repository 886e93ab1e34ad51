#pragma once

// One recorded timelapse picture made ready for export: enlarged by a whole
// factor with hard edges, laid on a background and, when captions are on,
// extended by a band naming the action that produced it.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace ferno {

class TimelapseFrameSource;

enum class TimelapseBackground { black, white, transparent };
enum class TimelapseOverlayTheme { dark, light };
enum class TimelapseOverlayMode { perFrame, animatedList, fade };
enum class TimelapseOverlayPosition { none, above, below, left, right };

struct TimelapseOverlay {
    bool enabled = false;
    TimelapseOverlayPosition position = TimelapseOverlayPosition::below;
    TimelapseOverlayMode mode = TimelapseOverlayMode::perFrame;
    TimelapseOverlayTheme theme = TimelapseOverlayTheme::dark;
    bool paletteAware = false;
};

struct TimelapsePicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // RGBA, straight alpha, rows from the top
};

struct TimelapseBandMetrics {
    int thickness = 0;
    double fontSize = 0;
    bool operator==(const TimelapseBandMetrics&) const = default;
};

// The band's thickness and caption size for a band along a side of length
// referenceLength.
TimelapseBandMetrics timelapseBandMetrics(int referenceLength, TimelapseOverlayMode mode);

using TimelapseColor = std::array<std::uint8_t, 3>;
struct TimelapseOverlayColors {
    TimelapseColor bandFill, separator, currentText, pastText, highlight, currentIcon;
    bool operator==(const TimelapseOverlayColors&) const = default;
};

// The theme's greys; with paletteAware and a picture of at least 201
// colours, each grey becomes the picture's colour nearest to it.
TimelapseOverlayColors timelapseOverlayColors(
    TimelapseOverlayTheme theme, bool paletteAware, std::span<const std::uint8_t> rgba);

// Picture frameIndex of the recorder, or nothing for an index outside the
// frames or a picture that cannot be read back.
std::optional<TimelapsePicture> renderTimelapseFrame(const TimelapseFrameSource& recorder, int frameIndex, int scale,
    TimelapseBackground background, const TimelapseOverlay& overlay);

// The size of that picture, found without making it.
std::optional<std::pair<int, int>> timelapseFrameSize(
    const TimelapseFrameSource& recorder, int frameIndex, int scale, const TimelapseOverlay& overlay);

// That picture as a preview shows it within maxWidth x maxHeight: the
// largest size of its proportions that fits, each pixel the picture's pixel
// nearest its centre. It is drawn a row at a time, so a preview of a large
// export takes about the preview's own memory besides the capture; a
// picture that fits is returned whole.
std::optional<TimelapsePicture> renderTimelapsePreview(const TimelapseFrameSource& recorder, int frameIndex, int scale,
    TimelapseBackground background, const TimelapseOverlay& overlay, int maxWidth, int maxHeight);

} // namespace ferno
