#pragma once

// The frames a sprite sheet's own JSON description lists, read for the
// import: where each frame's pixels lie in the sheet and where they sit in
// the frame they were cut from, so a trimmed or packed sheet is rebuilt
// frame for frame rather than cut along a guessed grid.

#include <cstdint>
#include <string>
#include <vector>

namespace ferno {

struct SpriteSheetDescribedFrame {
    // The frame's pixels in the sheet start here, in sheet pixels.
    std::int64_t x = 0;
    std::int64_t y = 0;
    // The pixels' size as they show in the frame. A rotated frame is stored
    // turned a quarter clockwise: it takes height x width pixels of the sheet.
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool rotated = false;
    // Where those pixels sit in the frame (a trimmed frame's margins).
    std::int64_t left = 0;
    std::int64_t top = 0;

    std::int64_t sheetWidth() const { return rotated ? height : width; }
    std::int64_t sheetHeight() const { return rotated ? width : height; }
    friend bool operator==(const SpriteSheetDescribedFrame&, const SpriteSheetDescribedFrame&) = default;
};

struct SpriteSheetDescription {
    std::string fileName; // the description's file, for the card's line
    // Every frame is rebuilt at this size, in sheet pixels.
    std::int64_t frameWidth = 0;
    std::int64_t frameHeight = 0;
    std::int64_t scale = 1; // the enlargement the description states
    std::vector<SpriteSheetDescribedFrame> frames; // in frame order
    // The grid the card opened with beside it: the description cuts the
    // sheet while the card's grid is still this one; a grid the user set
    // cuts instead.
    std::int64_t gridFrameWidth = 0, gridFrameHeight = 0;
    std::int64_t gridPaddingX = 0, gridPaddingY = 0;
    std::int64_t gridOffsetX = 0, gridOffsetY = 0;

    bool hasGrid(
        std::int64_t fw, std::int64_t fh, std::int64_t px, std::int64_t py, std::int64_t ox, std::int64_t oy) const
    {
        return fw == gridFrameWidth && fh == gridFrameHeight && px == gridPaddingX && py == gridPaddingY
            && ox == gridOffsetX && oy == gridOffsetY;
    }
    friend bool operator==(const SpriteSheetDescription&, const SpriteSheetDescription&) = default;
};

} // namespace ferno
