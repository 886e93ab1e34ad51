#pragma once

// One change of the canvas, the routine behind Canvas Size, Crop to
// Selection, Trim Content, Canvas Scale and the turns and mirrors: the old
// canvas is turned or mirrored, then resampled to a new size or placed at an
// offset on a canvas of a new size. Everything drawn goes along the same way:
// the pixels of every cel (which keeps its id, links, tile grid, effects and
// z-index), the tile cells, the texts, the reference pictures, the slices
// and cutouts, a placed symmetry axis and the ruler guides. Pure value edit:
// no history, no notices.

#include "canvas/CanvasDisplayOptions.h"
#include "model/Artwork.h"
#include "model/ScalingAlgorithm.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ferno {

class FontManager;

struct CanvasChange {
    enum class Orientation { none, clockwise, counterClockwise, half, mirrorX, mirrorY };
    Orientation orientation = Orientation::none;
    // The new canvas.
    int width = 0;
    int height = 0;
    // Without a scale: where the (turned) old canvas's top-left lands on the
    // new one. With a scale the turned canvas is resampled to the new size.
    int offsetX = 0;
    int offsetY = 0;
    std::optional<ScalingAlgorithm> scale;
    // Canvas Size: the new area of a background layer takes its centre colour.
    bool fillsBackground = false;

    static CanvasChange oriented(const Artwork& artwork, Orientation orientation);
    static CanvasChange placed(int width, int height, int offsetX, int offsetY);
    static CanvasChange scaled(int width, int height, ScalingAlgorithm algorithm);
};

struct CanvasChangeContext {
    // Changed in place; may be null (no canvas view).
    std::vector<CanvasGuide>* guides = nullptr;
    // Measures the texts a mirror moves (null: the shared library). A
    // scale measures nothing, so it may run off the main thread.
    const FontManager* fonts = nullptr;
    std::function<bool()> isCancelled;
    std::function<void(double)> report; // 0 to 1 by cels
};

// Why the change cannot keep everything where it belongs, as the message
// shown to the person; none when it can. Every command that changes the
// canvas asks it first. Tile cells start at the canvas origin and hold
// whole tiles, so they must land where the pixels they drew land: a
// placement moves them by whole cells and cuts none at the new edges; a
// mirror or turn needs whole tiles across the side it mirrors; a scale must
// make whole pixels of every tile, and a whole font size of every text.
std::optional<std::string> canvasChangeRefusal(const Artwork& artwork, const CanvasChange& change, const char* command);

// After a scale, what it says of the effects: the effects whose lengths
// (thickness, offsets, blur, radius) it kept, as they would not be whole
// pixels at the new size; none when every length scales with the art.
std::optional<std::string> keptEffectLengths(const Artwork& artwork, const CanvasChange& change);

// Applies the change. False when cancelled (the artwork is then half done:
// change a copy) or for a canvas under one pixel. The selection is the
// caller's.
bool changeCanvas(Artwork& artwork, const CanvasChange& change, const CanvasChangeContext& context = {});

// The cels a scale resamples, for its progress.
std::size_t resampledCelCount(const Artwork& artwork);

} // namespace ferno
