#pragma once

// The frames of an artwork as an exporter reads them: each one flattened by
// the compositor and enlarged by a whole factor only when asked for, so an
// encoder holds one frame at a time.

#include "model/Artwork.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace ferno {

// What a long export reports and asks while it runs: progress from 0 to 1,
// and whether the user cancelled; and what the user should hear about an
// export that still succeeds. Each may be empty.
struct ExportControl {
    std::function<void(double)> progress;
    std::function<bool()> isCancelled;
    std::function<void(const std::string&)> notice;

    void report(double value) const
    {
        if (progress) progress(value);
    }
    bool cancelled() const { return isCancelled && isCancelled(); }
    void tell(const std::string& message) const
    {
        if (notice) notice(message);
    }
};

// The largest picture one exported frame or sheet may be, in bytes of RGBA.
inline constexpr std::int64_t maxExportFrameBytes = std::int64_t {1} << 30;
// The most pixel bytes all frames of one animation may add up to.
inline constexpr std::int64_t maxExportAnimationBytes = std::int64_t {32} << 30;

// A scale as the encoders use it: below 2 means 1.
int effectiveExportScale(int scale);

// Nearest-neighbour enlargement of width x height RGBA bytes: each pixel
// becomes a factor x factor block. A factor below 2 returns the bytes as
// they are.
std::vector<std::uint8_t> scaledUpRgba(std::span<const std::uint8_t> pixels, int width, int height, int factor);

class ExportFrames {
public:
    // Throws ExportError when the scaled canvas, or all frames together,
    // would exceed the export limits, or a side would exceed maxSide (the
    // file format's own limit).
    ExportFrames(Artwork artwork, int scale, std::int64_t maxSide, const char* formatName);

    int count() const { return int(artwork_.frames.size()); }
    int width() const { return width_; }
    int height() const { return height_; }
    int scale() const { return scale_; }
    int durationMs(int index) const { return artwork_.frames[std::size_t(index)].duration; }
    // Frame index flattened, then enlarged: width() x height() x 4 bytes.
    std::vector<std::uint8_t> frame(int index) const;

private:
    Artwork artwork_;
    int scale_ = 1;
    int width_ = 0;
    int height_ = 0;
};

// Throws ExportError unless a width x height picture lies within maxSide a
// side and maxExportFrameBytes; formatName names the file format.
void checkExportSize(std::int64_t width, std::int64_t height, std::int64_t maxSide, const char* formatName);

} // namespace ferno
