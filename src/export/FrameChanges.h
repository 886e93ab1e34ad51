#pragma once

// What each frame of an animation changes on screen, for the writers of
// formats whose frames are rectangles drawn over the canvas (animated PNG,
// animated WebP). After the first frame (the whole canvas, where the format
// asks for it), each frame is the smallest rectangle that differs from what
// a viewer shows after the frame before, clearing that frame's rectangle to
// transparent first where that leaves the smaller rectangle, and drawn over
// what lies below where that is exact, so unchanged pixels inside it can be
// left transparent.
// Fully transparent pixels all show alike and come out as transparent black.

#include <cstdint>
#include <span>
#include <vector>

namespace ferno {

// Widen [lo, hi] to take in the columns of [from, to) where rows a and b
// differ, or where row a is not transparent black (0).
void widenByDifference(const std::uint32_t* a, const std::uint32_t* b, int from, int to, int& lo, int& hi);
void widenByNonZero(const std::uint32_t* a, int from, int to, int& lo, int& hi);

struct FrameChange {
    int x = 0, y = 0, width = 0, height = 0;
    // Drawn over what lies below (source over); else it replaces it.
    bool blendOver = false;
    // The previous frame's rectangle is cleared to transparent before this
    // one is drawn.
    bool clearBefore = false;
    // The frame shows exactly what the one before it showed.
    bool unchanged = false;
    // width x height pixels, RGBA bytes as they lie in memory.
    std::vector<std::uint32_t> pixels;
};

class FrameChanges {
public:
    struct Rules {
        // The rectangle's left and top are multiples of this (1 or 2).
        int alignment = 1;
        // Drawing over may be used at all; when false every rectangle
        // replaces what lies below and holds the frame's own pixels.
        bool blending = true;
        // A translucent pixel drawn over a transparent one shows exactly as
        // it is (true of the PNG rule; not of every decoder's arithmetic).
        bool translucentOverClearIsExact = true;
        // An unchanged frame still comes out as a one-pixel frame that
        // changes nothing; else it is marked unchanged and left out, and the
        // caller lengthens the frame before.
        bool drawUnchanged = true;
        // The first frame, too, is the rectangle that differs from a
        // transparent canvas; else it is the whole canvas.
        bool firstFromClear = false;
    };

    FrameChanges(int width, int height, Rules rules);

    // The change that shows the next frame, width x height straight RGBA.
    // The reference stays valid until the next call; the caller may take
    // its pixels. Throws
    // ImageCodingError (invalidInput) for too few bytes.
    FrameChange& add(std::span<const std::uint8_t> rgba);

private:
    int width_;
    int height_;
    Rules rules_;
    // What the viewer shows after the last frame drawn, and that frame's
    // rectangle.
    std::vector<std::uint32_t> shown_;
    std::vector<std::uint32_t> next_;
    FrameChange change_;
    int lastX_ = 0, lastY_ = 0, lastWidth_ = 0, lastHeight_ = 0;
    bool started_ = false;
};

} // namespace ferno
