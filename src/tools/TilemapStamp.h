#pragma once

// The tilemap stamp's three flags as one transform of the tile: read and
// written together, and mirrored as the stamp is drawn.

#include "model/TileCellFlags.h"
#include "tools/ToolManager.h"

#include <cstdint>

namespace ferno::tilemapStamp {

// The flags as the flag bits of a cell value.
inline std::uint32_t flags(const ToolManager& t)
{
    return (t.stampFlipX() ? tilemapCell::flipHorizontal : 0u) | (t.stampFlipY() ? tilemapCell::flipVertical : 0u)
        | (t.stampFlipD() ? tilemapCell::flipDiagonal : 0u);
}

inline void setFlags(ToolManager& t, std::uint32_t value)
{
    t.stampFlipX.set((value & tilemapCell::flipHorizontal) != 0);
    t.stampFlipY.set((value & tilemapCell::flipVertical) != 0);
    t.stampFlipD.set((value & tilemapCell::flipDiagonal) != 0);
}

// Mirrors the stamp as it is drawn, left to right (horizontal) or top to
// bottom, whatever turn its flags hold.
inline void mirror(ToolManager& t, bool horizontal)
{
    setFlags(t, tilemapCell::mirroredValue(flags(t), horizontal));
}

} // namespace ferno::tilemapStamp
