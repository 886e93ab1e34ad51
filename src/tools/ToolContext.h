#pragma once

// What a tool receives with every input event: a copy of the artwork, the
// colours, the view geometry, every setting a stroke needs and the callbacks
// that write back into the document. The canvas builds a fresh one for each
// event; a tool never keeps one beyond the call.

#include "base/Geometry.h"
#include "base/Uuid.h"
#include "model/Artwork.h"
#include "model/Ink.h"
#include "model/Palette.h"
#include "model/PixelColor.h"
#include "model/SymmetryState.h"
#include "tools/ModifierFlags.h"
#include "tools/SelectionOperation.h"
#include "tools/StrokeGeometry.h"
#include "tools/TileMode.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ferno {

class HistoryManager;
class RandomSource;

struct ToolContext {
    // Copy of the document's artwork when the context was built.
    Artwork artwork;
    std::optional<Uuid> documentStateID;
    // Index into artwork.layers; may be out of range.
    int activeLayerIndex = 0;
    // The colour a stroke paints with (the background colour when the canvas
    // swapped the colours) and the other one.
    PixelColor foregroundColor {0, 0, 0, 255};
    PixelColor backgroundColor {255, 255, 255, 255};
    // View units per artwork pixel, and the view position of the artwork's top-left corner.
    double zoomLevel = 1;
    Point canvasOffset;
    // The view model's tile mode; absent when the canvas has no view model.
    std::optional<TileMode> tileMode;
    HistoryManager* historyManager = nullptr;
    ModifierFlags modifierFlags;
    bool snapToGrid = false;
    int gridSize = 0;
    SelectionOperation selectionMode = SelectionOperation::replace;
    bool inverseSelection = false;

    // Replaces the document's artwork and refreshes the canvas.
    std::function<void(Artwork)> updateArtwork;
    // The same for working state that is no edit (a transform's lifted
    // piece): the document stays as clean or dirty as it was. Optional; use
    // updateWorkingState().
    std::function<void(Artwork)> updateWorkingArtwork;
    // The document's current artwork.
    std::function<Artwork()> getArtwork;
    // Hands the document's artwork over to the tool for writing, leaving the
    // document without it until the tool's next updateArtwork. The document
    // then holds no second reference to the cels' pixels, so the tool's
    // writes never copy a whole cel. Optional; use takeWorkingArtwork().
    std::function<Artwork()> takeArtwork;
    std::function<void(const std::string&)> showCanvasWarning;
    std::function<void(const Uuid&)> invalidateTextRaster;
    std::function<void(int)> setActiveLayerIndex;

    // The palette manager's active palette; inkContext() falls back to the artwork's.
    std::optional<Palette> activePalette;
    InkType inkType = InkType::normal;
    std::vector<int> ramp;
    bool isOptionClick = false;
    bool isRightClick = false;
    bool rampSmartMode = false;
    int rampTolerance = 0;
    bool brushSelectiveAAEnabled = false;
    double brushSelectiveAAFactor = 0;
    double brushFlow = 1;
    double brushJitter = 0;
    int brushRotationMin = 0;
    int brushRotationMax = 0;
    std::optional<std::string> brushDitherPattern;
    std::optional<std::vector<std::string>> brushAlgorithmicDitherPatterns;
    bool tipIsCanvasAligned = false;
    bool brushPressureEnabled = false;
    double brushPressureSensitivity = 0.5;
    double cursorSpeed = 0;
    float tabletPressure = 1;
    float tabletTiltX = 0;
    float tabletTiltY = 0;
    bool isTabletInput = false;
    SymmetryState symmetryState;
    bool tilemapStampMode = false;
    // Tile number in bits 0-28, flip X, Y and diagonal in bits 29, 30, 31.
    std::uint32_t stampPackedTileID = 0;
    std::optional<Uuid> stampSourceTilesetID;
    // The key-down being handled, for tools that type: the characters it
    // produces, and those it produces without Ctrl, Alt and Meta. Absent
    // outside key events.
    struct KeyText {
        std::string characters;
        std::string charactersIgnoringModifiers;
    };
    std::optional<KeyText> keyText;
    // Where tools draw random numbers; a shared system source when absent.
    RandomSource* randomSource = nullptr;

    // ---- Operations --------------------------------------------------------

    // The compositor of inkType.
    const InkCompositor& activeInk() const { return compositor(inkType); }

    // The artwork pixel under a view point (floor of the view position over
    // the zoom, then snapped to the grid by truncating division when snapping
    // is on with a grid of 2 or more). It may lie outside the canvas.
    // Coordinates are clamped to +-2^30, so a pixel far off the canvas never
    // wraps into it when narrowed; a zoom that is not positive or a
    // coordinate that is not finite gives (0, 0).
    PixelPoint pixelPoint(double x, double y) const;
    // The pixel wrapped into the canvas along the axes the tile mode repeats.
    PixelPoint wrapForTileMode(PixelPoint p) const;
    // Wrapped as above, then moved by a canvas size where that keeps it
    // nearest the reference pixel, so a stroke leaving one side does not jump.
    PixelPoint wrapForTileModeNear(PixelPoint p, PixelPoint reference) const;

    // The colours as the artwork's colour mode stores them.
    PixelColor effectiveForegroundColor() const { return effectiveColor(foregroundColor); }
    PixelColor effectiveBackgroundColor() const { return effectiveColor(backgroundColor); }
    PixelColor effectiveColor(PixelColor color) const;

    // The ink parameters of a stroke (opacity 1; tools set their own).
    InkContext inkContext() const;

    // The active layer, or nothing for an index out of range.
    const ArtworkLayer* activeLayer() const;
    // The active layer's tile size when it has a usable one (both sides 1 or more).
    std::optional<std::pair<int, int>> activeLayerTileSize() const;
    // The tile cell of a pixel on the active layer (truncating division).
    std::optional<std::pair<std::int64_t, std::int64_t>> activeLayerTileCell(PixelPoint p) const;

    // The artwork a tool edits during this call: the document's own, handed
    // over through takeArtwork when the canvas offers it (the context's copy
    // of the cels is dropped first, so the pixels have one holder), else the
    // context's copy. Call it once per handler and give the result back with
    // updateArtwork before returning. The rest of the context's artwork stays
    // readable for the operations above.
    Artwork takeWorkingArtwork();
    // Writes working state through updateWorkingArtwork, else updateArtwork.
    void updateWorkingState(Artwork artwork) const;

    // The context's random source, or the process's shared one.
    RandomSource& random() const;
    // Shows the text through showCanvasWarning when the canvas offers it.
    void warn(const std::string& text) const;
};

} // namespace ferno
