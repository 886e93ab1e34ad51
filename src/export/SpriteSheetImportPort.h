#pragma once

// What the editor needs of the sprite-sheet import engine: the guess of a
// sheet's frame grid and the cutting of a sheet into a new artwork. The
// engine lives with the picture importers; the editor reaches it through
// this port so that it can be given (or faked in tests) from outside.

#include "documents/DialogState.h" // SpriteSheetImportMode
#include "model/Artwork.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace ferno {

// The most cells a sheet is cut into: the guess, the dialog and the import.
inline constexpr std::int64_t spriteSheetCellLimit = 8192;

struct SpriteSheetImportGuess {
    std::int64_t frameWidth = 0;
    std::int64_t frameHeight = 0;
    std::int64_t paddingX = 0;
    std::int64_t paddingY = 0;
    std::int64_t offsetX = 0;
    std::int64_t offsetY = 0;
    std::int64_t sourceScale = 1;
};

struct SpriteSheetImportRequest {
    std::span<const std::uint8_t> pixels; // RGBA, row-major
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t frameWidth = 0;
    std::int64_t frameHeight = 0;
    std::int64_t paddingX = 0;
    std::int64_t paddingY = 0;
    std::int64_t offsetX = 0;
    std::int64_t offsetY = 0;
    std::int64_t sourceScale = 1;
    bool topToBottom = false;
    bool skipEmpty = false;
    SpriteSheetImportMode mode = SpriteSheetImportMode::animation;
    bool removeBackground = false;
    std::int64_t backgroundTolerance = 0;
    // When set (animation and layers), the sheet is cut into these frames,
    // each rebuilt at the description's frame size, and the grid, the read
    // order and skip-empty play no part: the sheet says what its frames are.
    const SpriteSheetDescription* description = nullptr;
};

struct SpriteSheetImportResult {
    std::optional<Artwork> artwork; // none when the grid keeps no cell
    // Cells kept but not imported: a layers import holds at most 50 layers.
    std::int64_t cellsLeftOut = 0;
};

struct SpriteSheetImportEngine {
    // The frame grid a sheet most likely has.
    std::function<SpriteSheetImportGuess(std::span<const std::uint8_t> pixels, std::int64_t width, std::int64_t height)>
        detect;
    // The same guess for a sheet big enough to be worth a cancellable job:
    // it checks isCancelled now and then and gives up early when it is set.
    // Optional; without it the guess runs at once through detect.
    std::function<SpriteSheetImportGuess(std::span<const std::uint8_t> pixels, std::int64_t width, std::int64_t height,
        const std::function<bool()>& isCancelled)>
        detectCancellable;
    // The new artwork; none when the grid keeps no cell.
    std::function<std::optional<Artwork>(const SpriteSheetImportRequest& request)> importTilesetImage;
    // The same with the count of cells left out; used instead when present.
    std::function<SpriteSheetImportResult(const SpriteSheetImportRequest& request)> importSheet;

    bool isAvailable() const { return detect && importTilesetImage; }
};

} // namespace ferno
