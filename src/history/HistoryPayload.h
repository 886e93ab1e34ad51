#pragma once

// The undo data of one step as a plain value, so that it can be accounted,
// spilled to disk and saved beside the document.

#include "base/Geometry.h"
#include "history/BoundingBoxDelta.h"
#include "history/CelGrowth.h"
#include "history/TilemapMutationDelta.h"
#include "model/Selection.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace ferno {

class HistoryPayload {
public:
    // One rectangle of one cel before and after a pixel change.
    struct BoundingBox {
        BoundingBoxDelta undo;
        BoundingBoxDelta redo;
    };
    // A sparse change split into tiles; element i of both lists covers the same tile.
    struct TiledDeltas {
        std::vector<BoundingBoxDelta> undo;
        std::vector<BoundingBoxDelta> redo;
    };
    // The selection before and after; absent means no selection.
    struct SelectionChange {
        std::optional<Selection> oldSelection;
        std::optional<Selection> newSelection;
    };
    // The whole RGBA content of a layer's cel in a frame: the one named,
    // else the active frame when the step was recorded (unknown later).
    // With geometry (both sides, and only with a frame), the cel takes that
    // size and place with its pixels; without, it keeps them.
    // The index planes of a cel of an Indexed document (absent: the cel has
    // none of that width).
    struct IndexPlanes {
        std::optional<std::vector<std::uint8_t>> narrow;
        std::optional<std::vector<std::uint16_t>> wide;
        bool operator==(const IndexPlanes&) const = default;
    };
    struct FullBuffer {
        std::int64_t layerIndex = 0;
        std::vector<std::uint8_t> oldPixels;
        std::vector<std::uint8_t> newPixels;
        std::optional<std::int64_t> frameIndex;
        // Where the whole cel lies and how large it and its layer are: what a
        // transform, or a move that grows the cel, changes besides its pixels.
        std::optional<CelGeometry> oldGeometry;
        std::optional<CelGeometry> newGeometry;
        // The selection on both sides, for a step that moved it with the
        // pixels (a move of selected pixels); none when the step left it.
        std::optional<SelectionChange> selection;
        // The cel's index planes on both sides, with geometry only: a cel
        // made again at another size has none of its own to keep.
        std::optional<IndexPlanes> oldIndices;
        std::optional<IndexPlanes> newIndices;
    };
    // JSON text of a structural edit, carried unchanged.
    struct Structural {
        std::vector<std::uint8_t> json;
    };
    // The position of a layer's cel before and after; its frame as for FullBuffer.
    struct Offset {
        std::int64_t layerIndex = 0;
        Point oldPosition;
        Point newPosition;
        std::optional<std::int64_t> frameIndex;
    };
    struct Tilemap {
        TilemapMutationDelta undo;
        TilemapMutationDelta redo;
    };
    // An encoded copy of the whole artwork at the start of a saved history.
    struct BaseSnapshot {
        std::vector<std::uint8_t> artworkData;
    };
    struct NoOp { };
    // The records of the artwork that a structural step changes, before and
    // after (history/ArtworkDiff.h): JSON text, replayed onto the document.
    struct ArtworkChange {
        std::vector<std::uint8_t> json;
    };

    // Cases in their declared order.
    using Value = std::variant<BoundingBox, TiledDeltas, FullBuffer, Structural, SelectionChange, Offset, Tilemap,
        BaseSnapshot, NoOp, ArtworkChange>;

    HistoryPayload()
        : value_(std::make_shared<const Value>(NoOp {}))
    {
    }
    template <class Case>
    requires std::is_constructible_v<Value, Case&&> HistoryPayload(Case&& c)
        : value_(std::make_shared<const Value>(std::forward<Case>(c)))
    {
    }

    const Value& value() const { return *value_; }
    // The growth of the cel a pixel step (a rectangle or tiles) or a tilemap
    // step wrote into, when the cel had to grow or be made to take it; none
    // for most steps.
    const CelGrowth* celGrowth() const { return celGrowth_.get(); }
    // The same undo data (shared, not copied) with the cel's growth.
    HistoryPayload withCelGrowth(CelGrowth growth) const
    {
        HistoryPayload out = *this;
        out.celGrowth_ = std::make_shared<const CelGrowth>(growth);
        return out;
    }
    template <class Case> bool is() const { return std::holds_alternative<Case>(*value_); }
    template <class Case> const Case* get() const { return std::get_if<Case>(value_.get()); }

    // The byte in front of each record of the history file.
    std::uint8_t entryType() const;
    // Bytes the memory budget charges: only the bulk data counts.
    std::int64_t estimatedByteSize() const;

    static constexpr std::uint8_t noOpType = 0x00;
    static constexpr std::uint8_t boundingBoxType = 0x01;
    static constexpr std::uint8_t tiledDeltasType = 0x02;
    static constexpr std::uint8_t fullBufferType = 0x03;
    static constexpr std::uint8_t structuralType = 0x04;
    static constexpr std::uint8_t selectionType = 0x05;
    static constexpr std::uint8_t offsetType = 0x06;
    static constexpr std::uint8_t tilemapType = 0x07;
    // Cases with what the types above have no field for, under types of
    // their own so that a reader that knows only those refuses them rather
    // than replaying them without it: a pixel or tilemap step with its
    // cel's growth, and a whole-cel step with its geometry or selection.
    static constexpr std::uint8_t grownBoundingBoxType = 0x08;
    static constexpr std::uint8_t grownTiledDeltasType = 0x09;
    static constexpr std::uint8_t placedFullBufferType = 0x0A;
    static constexpr std::uint8_t grownTilemapType = 0x0B;
    static constexpr std::uint8_t baseSnapshotType = 0xFF;
    // Types from 0x10 up are unknown to the readers of earlier versions,
    // which refuse a history that holds them.
    static constexpr std::uint8_t artworkChangeType = 0x10;

private:
    // A payload never changes once built, so copies (the step's actions and
    // its storable twin) share one block of undo data.
    std::shared_ptr<const Value> value_;
    std::shared_ptr<const CelGrowth> celGrowth_;
};

// A short name of the payload's case ("boundingBox", "noOp", ...), for tools.
const char* historyPayloadKindName(const HistoryPayload& payload);

} // namespace ferno
