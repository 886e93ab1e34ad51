#pragma once

// What one fill changed, kept small: the filled pixels as horizontal runs
// (one row, a column range) and their colours before the fill as a list of
// (count, colour) runs over those pixels in run order. A fill of an empty
// 4096 x 4096 layer is 4096 runs and one colour run, where a list of changed
// pixels would take hundreds of megabytes.
//
// Every filled pixel gets the same new colour, so the record never stores it.

#include "base/Geometry.h"
#include "model/PixelBuffer.h"
#include "model/PixelColor.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace ferno {

struct ToolContext;

struct FillSpan {
    int y = 0;
    int x0 = 0; // first column
    int x1 = 0; // last column (inclusive)
    friend bool operator==(const FillSpan&, const FillSpan&) = default;
};

class FillChange {
public:
    // Appends a run; oldColorAt(x) gives each pixel's colour before the fill.
    template <class OldColorAt> void addSpan(int y, int x0, int x1, OldColorAt&& oldColorAt)
    {
        spans_.push_back({y, x0, x1});
        for (int x = x0; x <= x1; ++x) appendOld(oldColorAt(x));
        count_ += std::int64_t(x1) - x0 + 1;
        bounds_.include(x0, y);
        bounds_.include(x1, y);
    }

    // The same, with the old colours read from a row of straight RGBA bytes
    // (pixel x at row + x * 4); runs of one colour are counted, not walked.
    void addSpanFromRow(int y, int x0, int x1, const std::uint8_t* row);

    bool isEmpty() const { return spans_.empty(); }
    std::int64_t pixelCount() const { return count_; }
    PixelRect bounds() const { return bounds_; }
    const std::vector<FillSpan>& spans() const { return spans_; }

    // Calls f(x, y, oldPacked) for every pixel in the order found.
    template <class F> void forEachPixel(F&& f) const
    {
        std::size_t run = 0;
        std::uint32_t left = runs_.empty() ? 0 : runs_[0].count;
        for (const FillSpan& s : spans_)
            for (int x = s.x0; x <= s.x1; ++x) {
                while (left == 0) left = runs_[++run].count;
                --left;
                f(x, s.y, runs_[run].color);
            }
    }

    // Calls f(y, x0, x1, oldPacked) for every stretch of a span whose old
    // pixels share one colour, in the order found.
    template <class F> void forEachRun(F&& f) const
    {
        std::size_t run = 0;
        std::uint32_t left = runs_.empty() ? 0 : runs_[0].count;
        for (const FillSpan& s : spans_)
            for (int x = s.x0; x <= s.x1;) {
                while (left == 0) left = runs_[++run].count;
                const int n = int(std::min<std::int64_t>(left, std::int64_t(s.x1) - x + 1));
                f(s.y, x, x + n - 1, runs_[run].color);
                left -= std::uint32_t(n);
                x += n;
            }
    }

    // Writes the colour over every run (clipped to the image) into the flat
    // bytes and the tiles the runs touch, and grows the dirty rectangle.
    // `generation` is left to the caller.
    void writeTo(PixelBuffer& image, PixelColor color) const;

    // Records the fill as one pixel-change step of the context's history:
    // one rectangle when the pixels fill at least a tenth of their bounding
    // box or the box is at most 64 x 64, else one rectangle per touched
    // 64 x 64 tile. `image` is the cel after the fill. Nothing without a
    // history or for an empty change.
    void record(const std::string& actionName, const std::string& iconName, int layerIndex, const PixelBuffer& image,
        const ToolContext& context) const;

    std::size_t memoryBytes() const
    {
        return spans_.capacity() * sizeof(FillSpan) + runs_.capacity() * sizeof(ColorRun);
    }

private:
    struct ColorRun {
        std::uint32_t count = 0;
        std::uint32_t color = 0;
    };
    void appendOld(std::uint32_t packed)
    {
        if (!runs_.empty() && runs_.back().color == packed && runs_.back().count < UINT32_MAX)
            ++runs_.back().count;
        else
            runs_.push_back({1, packed});
    }

    std::vector<FillSpan> spans_;
    std::vector<ColorRun> runs_;
    std::int64_t count_ = 0;
    PixelRect bounds_;
};

} // namespace ferno
