#pragma once

// Recognising a sheet the editor's sprite-sheet export wrote, from its
// pixels alone. The export lays equal frames on a grid filled row by row:
// a transparent border of o pixels, g pixels between frames (the inner
// padding, and with extrusion a copy of each frame's edge on either side),
// the sheet perhaps rounded up to powers of two; a trimmed frame touches its
// cell's four edges, an untrimmed one keeps its canvas's transparent
// margins, which some frame or other reaches on each side. A sheet that is
// exactly such a layout, and one the export's own layouts write, gets that
// layout as its grid.

#include "export/SpriteSheetImportPort.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace ferno {

// The export's grid of the sheet: frame size, padding between frames,
// border and the frames' enlargement. None when the sheet is not such a
// layout of two frames or more with some padding between them (without
// padding every grid of the right size would do, so the pixels cannot
// tell), or when isCancelled turns true. Where common sprite sizes tile an
// axis exactly and each frame lies in one of those cells, the axis gets the
// whole cells instead, as a drawn sheet of sprites inside their cells does.
std::optional<SpriteSheetImportGuess> exportedSheetLayout(std::span<const std::uint8_t> rgba, std::int64_t width,
    std::int64_t height, const std::function<bool()>& isCancelled = {});

} // namespace ferno
