#pragma once

// A text layer's text drawn into straight-alpha RGBA pixels: every visible
// character's glyph in its run's colour, scaled by whole pixels (no
// blending), standing on the bottom of its line, then turned by the text's
// quarter turn. The picture's top-left pixel sits at the box mode's origin
// on the canvas. Reads fonts only; never fails.

#include "base/Geometry.h"
#include "model/PixelBuffer.h"
#include "model/TextContent.h"
#include "text/TextLayout.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ferno {

class FontManager;

struct TextRasterizer {
    struct Result {
        std::vector<std::uint8_t> rgba; // width x height x 4, rows from the top
        int width = 1; // after the turn, at least 1
        int height = 1;
        IntPoint originInCanvas;
    };

    // The largest picture (after the turn): a box from a file may ask for
    // any size. A picture over the limit keeps its top-left part, every kept
    // pixel where it would be in the whole picture. With `left` and `top`
    // the part kept starts that far into the turned picture, and the
    // result's origin moves there: only what is drawn within it is made.
    struct Limits {
        int maxWidth = 4096;
        int maxHeight = 4096;
        int left = 0;
        int top = 0;
    };

    // The size of the whole picture after the turn, before any limit.
    struct PictureSize {
        int width = 1;
        int height = 1;
    };
    static PictureSize wholeSize(const TextContent& text, const TextLayout& layout);

    static Result render(const TextContent& text, const TextLayout& layout, const FontManager& fonts);
    static Result render(const TextContent& text, const TextLayout& layout, const FontManager& fonts, Limits limits);

    // Limits that keep every pixel a canvas of that size can show of a
    // picture at the text's origin, and no more. Never below 1.
    static Limits canvasLimits(const TextContent& text, int canvasWidth, int canvasHeight);

    struct CanvasSize {
        int width = 0;
        int height = 0;
    };
};

struct TurnedRGBA {
    std::vector<std::uint8_t> rgba;
    int width = 0;
    int height = 0;
};

// Clockwise quarter turns with y downwards; each pixel's four bytes move together.
TurnedRGBA rotateRGBA90(const std::vector<std::uint8_t>& rgba, int width, int height);
TurnedRGBA rotateRGBA180(const std::vector<std::uint8_t>& rgba, int width, int height);
TurnedRGBA rotateRGBA270(const std::vector<std::uint8_t>& rgba, int width, int height);

// Lays the text out (the box width as the wrap width for box text) and draws
// it, held to the canvas when a canvas size is given.
TextRasterizer::Result renderText(
    const TextContent& text, const FontManager& fonts, std::optional<TextRasterizer::CanvasSize> canvas = std::nullopt);

// The text as a picture of the canvas size: text pixels with alpha above 0
// written as they are, everything outside the canvas dropped.
PixelBuffer flattenedTextPicture(const TextContent& text, int canvasWidth, int canvasHeight, const FontManager& fonts);

} // namespace ferno
