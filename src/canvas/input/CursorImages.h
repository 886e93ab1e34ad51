#pragma once

// The canvas's own cursors as pixel images with a hot spot: the tool cursor
// images the program ships, their scaled copies, the selection badges
// composed beside or inside them, and the outlined magnifier cursors. The
// window layer turns each into a platform cursor once.
//
// Images carry a size in points beside their pixels; the shipped images are
// drawn at two pixels per point so they stay sharp on dense screens.
// Composed bitmaps are made at twice their point size as well.
//
// A library builds each cursor once and hands the same object out for the
// life of the process. Main thread only.

#include "base/Geometry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ferno {

struct CursorImage {
    int pixelWidth = 0;
    int pixelHeight = 0;
    // Premultiplied RGBA, 8 bits a channel, rows top first.
    std::vector<std::uint8_t> pixels;
    // The size it is shown at, in points (its pixels are scaled to fit).
    double width = 0;
    double height = 0;

    static CursorImage blank(int pixelWidth, int pixelHeight);
    std::uint8_t* at(int x, int y)
    {
        return pixels.data() + (std::size_t(y) * std::size_t(pixelWidth) + std::size_t(x)) * 4;
    }
    const std::uint8_t* at(int x, int y) const
    {
        return pixels.data() + (std::size_t(y) * std::size_t(pixelWidth) + std::size_t(x)) * 4;
    }
};

struct CursorShape {
    std::shared_ptr<const CursorImage> image;
    Point hotSpot; // points from the image's top-left corner, y down
};

// Draws source scaled into the rectangle (pixels, y down, may be fractional)
// of target, source-over, averaging the source pixels each target pixel covers.
void drawCursorImage(CursorImage& target, const CursorImage& source, const Rect& into);

// A number as a cache key writes it: the shortest text that reads back the
// same, with ".0" after a whole number.
std::string cursorKeyNumber(double value);

class CursorLibrary {
public:
    // A named image, or none when there is no image of that name.
    using ImageSource = std::function<std::optional<CursorImage>(const std::string& name)>;
    using CursorPtr = std::shared_ptr<const CursorShape>;

    // images: the shipped images; symbols: the glyphs symbol cursors are made of.
    CursorLibrary(ImageSource images, ImageSource symbols);
    // Over the images the program ships.
    static CursorLibrary& shared();

    // The named image scaled down to fit maxDimension points (never enlarged;
    // only its point size changes). Null when the image is missing.
    std::shared_ptr<const CursorImage> scaledCursorImage(const std::string& name, double maxDimension);
    // The named image at most 20 x scale points, the hot spot at fractions of
    // its size, kept inside the image.
    CursorPtr cachedCursor(const std::string& name, double hotX, double hotY, double scale);
    // The badge outside the base image, at its top-right, in a margin of
    // `offset` points; the hot spot keeps its place on the base.
    CursorPtr composedCursor(const std::string& base, const std::string& badge, double hotX, double hotY,
        double badgeMaxDimension, double offset);
    // The badge inside the base image, centred on fractions of the base's
    // size and kept within it.
    CursorPtr composedInsideCursor(const std::string& base, const std::string& badge, double hotX, double hotY,
        double badgeMaxDimension, double centreX, double centreY);
    // A glyph in black with a one-point white outline and a soft shadow,
    // five points of margin around it; hotY counts from the glyph's bottom.
    // Not kept here (callers keep it); null when the glyph is missing.
    CursorPtr symbolCursor(const std::string& name, double pointSize, double hotX, double hotY) const;
    // A symbol cursor made on first use and kept for the canvas, apart from
    // the cache of the image cursors.
    CursorPtr keptSymbolCursor(const std::string& name, double pointSize, double hotX, double hotY);

private:
    ImageSource images_;
    ImageSource symbols_;
    std::map<std::string, std::shared_ptr<const CursorImage>> imageCache_;
    std::map<std::string, CursorPtr> cursorCache_;
    std::map<std::string, CursorPtr> keptSymbols_;
};

// The images the program ships: "cross.cursor", "move.cursor",
// "move.selection.cursor", "magic.wand.cursor", "lasso.cursor",
// "fill.cursor", "eyedropper.cursor", "text.cursor", "rotate.cursor",
// "slice.cursor" and the badges "add", "subtract", "intersect".
std::optional<CursorImage> shippedCursorImage(const std::string& name);
// The glyphs "plus.magnifyingglass" and "minus.magnifyingglass" (black on clear).
std::optional<CursorImage> shippedCursorSymbol(const std::string& name);

} // namespace ferno
