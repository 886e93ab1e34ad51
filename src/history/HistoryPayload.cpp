/*
 * Answers questions about an undo payload without changing it: which type byte its record gets,
 * how many bytes the memory budget is charged, and what its case is called. The first two visit
 * the variant with one lambda per case, while the name comes from the variant's index. The type
 * byte must agree with what encodePayload writes, since decodePayload picks its layout from that
 * byte alone. The delta check stands apart from these and guards writeBoundingBoxDelta, which
 * throws when it fails.
 */
#include "history/HistoryPayload.h"

#include "history/PayloadLayouts.h"

#include <limits>

namespace ferno {

namespace {

// Merges the lambdas' call operators into one visitor. With no catch-all lambda, a case added to
// the variant without its own lambda does not compile.
template <class... F> struct Overloaded : F... {
    using F::operator()...;
};
template <class... F> Overloaded(F...) -> Overloaded<F...>;

std::int64_t byteCount(const std::vector<std::uint8_t>& bytes)
{
    return static_cast<std::int64_t>(bytes.size());
}

std::int64_t deltaBytes(const std::vector<BoundingBoxDelta>& deltas)
{
    std::int64_t sum = 0;
    for (const auto& d : deltas) sum += byteCount(d.pixels);
    return sum;
}

std::int64_t selectionBytes(const std::optional<Selection>& s)
{
    // A selection present without an alpha map adds nothing here.
    return s && s->alphaMap ? static_cast<std::int64_t>(s->alphaMap->size()) : 0;
}

std::int64_t tilesetBytes(const Tileset& t)
{
    // Four bytes per tile pixel plus a flat 256: ten tiles of 16 by 16 count as 4 * 16 * 16 * 10 +
    // 256 = 10496.
    return 4 * std::int64_t(t.tileWidth) * std::int64_t(t.tileHeight) * t.tileCount() + 256;
}

} // namespace

bool BoundingBoxDelta::hasConsistentPixelCount() const
{
    // Tested before multiplying, because two negative sides give a positive area: -2 by -3 would
    // otherwise match 24 bytes of pixels.
    if (boundsWidth < 0 || boundsHeight < 0) return false;
    std::int64_t area = 0;
    if (__builtin_mul_overflow(boundsWidth, boundsHeight, &area)) return false;
    std::int64_t bytes = 0;
    if (__builtin_mul_overflow(area, std::int64_t(4), &bytes)) return false;
    // A side of zero is consistent only with an empty pixel list.
    return static_cast<std::uint64_t>(bytes) == pixels.size();
}

std::uint8_t HistoryPayload::entryType() const
{
    // Growth changes the type of pixel and tilemap steps only; the other cases ignore it.
    const bool grown = celGrowth_ != nullptr;
    return std::visit(Overloaded {
                          [grown](const BoundingBox&) { return grown ? grownBoundingBoxType : boundingBoxType; },
                          [grown](const TiledDeltas&) { return grown ? grownTiledDeltasType : tiledDeltasType; },
                          // Geometry is only ever kept with a frame.
                          [](const FullBuffer& c) {
                              return c.frameIndex || c.selection ? placedFullBufferType : fullBufferType;
                          },
                          [](const Structural&) { return structuralType; },
                          [](const SelectionChange&) { return selectionType; },
                          [](const Offset& c) { return c.frameIndex ? HistoryFileFormat::framedOffsetType : offsetType; },
                          [grown](const Tilemap&) { return grown ? grownTilemapType : tilemapType; },
                          [](const BaseSnapshot&) { return baseSnapshotType; },
                          [](const NoOp&) { return noOpType; },
                          [](const ArtworkChange&) { return artworkChangeType; },
                      },
        *value_);
}

std::int64_t HistoryPayload::estimatedByteSize() const
{
    return std::visit(
        Overloaded {
            [](const BoundingBox& c) { return byteCount(c.undo.pixels) + byteCount(c.redo.pixels); },
            [](const TiledDeltas& c) { return deltaBytes(c.undo) + deltaBytes(c.redo); },
            [](const FullBuffer& c) {
                const std::int64_t selection = c.selection
                    ? selectionBytes(c.selection->oldSelection) + selectionBytes(c.selection->newSelection)
                    : 0;
                // Wide entries are charged two bytes each, and an absent plane nothing.
                const auto planes = [](const std::optional<IndexPlanes>& i) {
                    if (!i) return std::int64_t(0);
                    return (i->narrow ? byteCount(*i->narrow) : 0)
                        + (i->wide ? std::int64_t(i->wide->size() * sizeof(std::uint16_t)) : 0);
                };
                return byteCount(c.oldPixels) + byteCount(c.newPixels) + selection + planes(c.oldIndices)
                    + planes(c.newIndices);
            },
            [](const Structural& c) { return byteCount(c.json); },
            [](const SelectionChange& c) {
                return 64 + selectionBytes(c.oldSelection) + selectionBytes(c.newSelection);
            },
            [](const Offset&) { return std::int64_t(48); },
            [](const Tilemap& c) {
                // Each grid cell is charged four bytes, on both sides.
                return 4
                    * (static_cast<std::int64_t>(c.undo.grid.size()) + static_cast<std::int64_t>(c.redo.grid.size()))
                    + tilesetBytes(c.undo.tileset) + tilesetBytes(c.redo.tileset);
            },
            [](const BaseSnapshot& c) { return byteCount(c.artworkData); },
            [](const NoOp&) { return std::int64_t(0); },
            [](const ArtworkChange& c) { return byteCount(c.json); },
        },
        *value_);
}

const char* historyPayloadKindName(const HistoryPayload& payload)
{
    // Indexed by the variant's position, so the order must follow Value's alternatives: index 2 is
    // FullBuffer, "fullBuffer".
    static constexpr const char* names[] = {"boundingBox", "tiledDeltas", "fullBuffer", "structural", "selection",
        "offset", "tilemap", "baseSnapshot", "noOp", "artworkChange"};
    return names[payload.value().index()];
}

} // namespace ferno
