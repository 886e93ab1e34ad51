// Payload bytes of the history stream: binary layouts for pixel rectangles,
// raw buffers and offsets, JSON for selections and tilemap edits, and the
// unchanged bytes of the two cases that already hold encoded data.
#include "history/HistoryByteIO.h"
#include "history/HistoryFileFormat.h"

#include "history/ArtworkDiff.h"
#include "model/DocumentLimits.h"

#include <bit>
#include <cmath>
#include <optional>

namespace ferno::HistoryFileFormat {

using namespace historyio;

namespace {

constexpr std::size_t deltaHeadSize = 20;

// No move puts a cel where none may lie: such a step would take the
// document beyond what its file can hold.
bool isCelPosition(double v)
{
    return std::isfinite(v) && std::fabs(v) <= double(maxCelPosition);
}

std::string_view textOf(ByteView bytes)
{
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

Json tilemapDeltaJson(const TilemapMutationDelta& d)
{
    JsonObjectWriter w;
    w.set("layerIndex", d.layerIndex).set("frameIndex", d.frameIndex).set("grid", d.grid).set("tileset", d.tileset);
    return w.take();
}

// A side of a tilemap step held to its bounds before its tileset is built:
// every tile of the tileset's own size, and no more tile pixels than the
// limits allow.
void checkTilemapSide(const Json& side, const ReadLimits& limits)
{
    if (!side.is_object()) return;
    const auto tileset = side.find("tileset");
    if (tileset == side.end() || !tileset->is_object()) return;
    const auto tiles = tileset->find("tiles");
    if (tiles == tileset->end() || !tiles->is_array()) return;
    const std::string path = "tileset";
    const JsonObjectReader r(*tileset, path);
    const std::int64_t tileWidth = readDocumentSide(r.requiredValue("tileWidth"), r.pathFor("tileWidth"));
    const std::int64_t tileHeight = readDocumentSide(r.requiredValue("tileHeight"), r.pathFor("tileHeight"));
    std::uint64_t pixels = 0;
    for (const Json& tile : *tiles) {
        if (!tile.is_object()) continue; // the picture's reader refuses it
        const auto sideOf = [&](const char* key) -> std::optional<std::int64_t> {
            const auto it = tile.find(key);
            if (it == tile.end() || !it->is_number()) return std::nullopt;
            const double v = it->get<double>();
            return v == std::floor(v) && v >= 0 && v <= double(maxDocumentSide) ? std::optional(std::int64_t(v))
                                                                                : std::nullopt;
        };
        if (sideOf("width") != tileWidth || sideOf("height") != tileHeight) throw HistoryFileError::invalidFormat();
        pixels += std::uint64_t(tileWidth) * std::uint64_t(tileHeight);
        if (pixels > limits.maxTilePixels)
            throw HistoryFileError::tooLarge("tile pixels", pixels, limits.maxTilePixels);
    }
}

TilemapMutationDelta tilemapDeltaFrom(const JsonObjectReader& r)
{
    TilemapMutationDelta d;
    d.layerIndex = r.required<std::int64_t>("layerIndex");
    d.frameIndex = r.required<std::int64_t>("frameIndex");
    d.grid = r.required<std::vector<std::uint32_t>>("grid");
    d.tileset = r.required<Tileset>("tileset");
    return d;
}

void writePixelArray(Bytes& out, const std::vector<std::uint8_t>& pixels, const char* field)
{
    writeBig(out, fitSize<std::uint32_t>(pixels.size(), field));
    append(out, pixels);
}

std::vector<std::uint8_t> readPixelArray(ByteView bytes, std::size_t& offset)
{
    const auto n = readBig<std::uint32_t>(bytes, offset);
    need(bytes, offset, n);
    std::vector<std::uint8_t> out(
        bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.begin() + static_cast<std::ptrdiff_t>(offset + n));
    offset += n;
    return out;
}

void writeDeltaList(Bytes& out, const std::vector<BoundingBoxDelta>& deltas)
{
    writeBig(out, fitSize<std::uint16_t>(deltas.size(), "delta count"));
    for (const auto& d : deltas) writeBoundingBoxDelta(d, out);
}

std::vector<BoundingBoxDelta> readDeltaList(ByteView bytes, std::size_t& offset)
{
    const auto count = readBig<std::uint16_t>(bytes, offset);
    // Each delta takes at least its head: no room beyond what the bytes hold.
    need(bytes, offset, std::uint64_t(count) * deltaHeadSize);
    std::vector<BoundingBoxDelta> out;
    out.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) out.push_back(readBoundingBoxDelta(bytes, offset));
    return out;
}

// The frame of a whole-cel step follows its fields; payloads of earlier
// versions end before it (their frame is not known), and their readers
// pass over it.
void writeFrameIndex(Bytes& out, const std::optional<std::int64_t>& frameIndex)
{
    if (frameIndex) writeBig(out, fit<std::uint16_t>(*frameIndex, "frameIndex"));
}

std::optional<std::int64_t> readFrameIndex(ByteView bytes, std::size_t& offset)
{
    if (!has(bytes, offset, 2)) return std::nullopt;
    return readBig<std::uint16_t>(bytes, offset);
}

// A cel's place, then the sides of its picture and of its layer. A whole
// cel may be empty (no side); a grown one never is.
constexpr std::size_t geometrySize = 16 + 16;

std::uint32_t celSide(std::int64_t side, std::int64_t least, const char* field)
{
    if (side < least || side > maxDocumentSide) throw HistoryFileError::valueOutOfRange(field);
    return static_cast<std::uint32_t>(side);
}

void writeGeometry(Bytes& out, const CelGeometry& g, std::int64_t leastSide)
{
    if (!std::isfinite(g.x) || !std::isfinite(g.y)) throw HistoryFileError::valueOutOfRange("cel position");
    writeBig(out, std::bit_cast<std::uint64_t>(g.x));
    writeBig(out, std::bit_cast<std::uint64_t>(g.y));
    writeBig(out, celSide(g.width, leastSide, "cel width"));
    writeBig(out, celSide(g.height, leastSide, "cel height"));
    writeBig(out, celSide(g.layerWidth, leastSide, "layer width"));
    writeBig(out, celSide(g.layerHeight, leastSide, "layer height"));
}

CelGeometry readGeometry(ByteView bytes, std::size_t& offset, std::int64_t leastSide)
{
    need(bytes, offset, geometrySize);
    CelGeometry g;
    g.x = std::bit_cast<double>(readBig<std::uint64_t>(bytes, offset));
    g.y = std::bit_cast<double>(readBig<std::uint64_t>(bytes, offset));
    g.width = readBig<std::uint32_t>(bytes, offset);
    g.height = readBig<std::uint32_t>(bytes, offset);
    g.layerWidth = readBig<std::uint32_t>(bytes, offset);
    g.layerHeight = readBig<std::uint32_t>(bytes, offset);
    constexpr double reach = double(std::int64_t(1) << 31);
    const auto side = [leastSide](std::int64_t v) { return v >= leastSide && v <= std::int64_t(maxDocumentSide); };
    if (!side(g.width) || !side(g.height) || !side(g.layerWidth) || !side(g.layerHeight) || !std::isfinite(g.x)
        || !std::isfinite(g.y) || std::fabs(g.x) > reach || std::fabs(g.y) > reach)
        throw HistoryFileError::invalidFormat();
    return g;
}

// The growth of a pixel step's cel follows its deltas: layer and frame,
// then the geometry before and after. Payloads without one end before it,
// and readers that know of none pass over it.
void writeCelGrowth(Bytes& out, const CelGrowth* growth)
{
    if (!growth) return;
    writeBig(out, fit<std::uint16_t>(growth->layerIndex, "layerIndex"));
    writeBig(out, fit<std::uint16_t>(growth->frameIndex, "frameIndex"));
    writeGeometry(out, growth->before, 1);
    writeGeometry(out, growth->after, 1);
}

std::optional<CelGrowth> readCelGrowth(ByteView bytes, std::size_t& offset)
{
    if (!has(bytes, offset, 1)) return std::nullopt;
    need(bytes, offset, 4 + 2 * geometrySize);
    CelGrowth growth;
    growth.layerIndex = readBig<std::uint16_t>(bytes, offset);
    growth.frameIndex = readBig<std::uint16_t>(bytes, offset);
    growth.before = readGeometry(bytes, offset, 1);
    growth.after = readGeometry(bytes, offset, 1);
    return growth;
}

HistoryPayload withGrowth(HistoryPayload payload, const std::optional<CelGrowth>& growth)
{
    return growth ? payload.withCelGrowth(*growth) : payload;
}

// The geometry of a whole-cel step follows its frame, one side after the
// other, each holding exactly the pixels it carries; readers of payloads
// without it pass over it.
CelGeometry readWholeCelGeometry(ByteView bytes, std::size_t& offset, std::size_t pixelBytes)
{
    const CelGeometry g = readGeometry(bytes, offset, 0);
    if (std::uint64_t(g.width) * std::uint64_t(g.height) * 4 != pixelBytes) throw HistoryFileError::invalidFormat();
    return g;
}

} // namespace

void writeBoundingBoxDelta(const BoundingBoxDelta& d, Bytes& out)
{
    if (!d.hasConsistentPixelCount()) throw HistoryFileError::valueOutOfRange("delta pixels");
    writeBig(out, fit<std::int32_t>(d.boundsX, "boundsX"));
    writeBig(out, fit<std::int32_t>(d.boundsY, "boundsY"));
    writeBig(out, fit<std::int32_t>(d.boundsWidth, "boundsWidth"));
    writeBig(out, fit<std::int32_t>(d.boundsHeight, "boundsHeight"));
    writeBig(out, fit<std::uint16_t>(d.layerIndex, "layerIndex"));
    writeBig(out, fit<std::uint16_t>(d.frameIndex, "frameIndex"));
    append(out, d.pixels);
}

BoundingBoxDelta readBoundingBoxDelta(ByteView bytes, std::size_t& offset)
{
    std::size_t at = offset;
    need(bytes, at, deltaHeadSize);
    BoundingBoxDelta d;
    d.boundsX = readBig<std::int32_t>(bytes, at);
    d.boundsY = readBig<std::int32_t>(bytes, at);
    d.boundsWidth = readBig<std::int32_t>(bytes, at);
    d.boundsHeight = readBig<std::int32_t>(bytes, at);
    d.layerIndex = readBig<std::uint16_t>(bytes, at);
    d.frameIndex = readBig<std::uint16_t>(bytes, at);
    // A negative side is refused even when the product is positive; the
    // product of two 32-bit sides times 4 can pass 2^63, so it is checked.
    if (d.boundsWidth < 0 || d.boundsHeight < 0) throw HistoryFileError::invalidFormat();
    std::int64_t count = 0;
    if (__builtin_mul_overflow(d.boundsWidth, d.boundsHeight, &count)
        || __builtin_mul_overflow(count, std::int64_t(4), &count))
        throw HistoryFileError::invalidFormat();
    need(bytes, at, static_cast<std::uint64_t>(count));
    d.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
        bytes.begin() + static_cast<std::ptrdiff_t>(at + static_cast<std::size_t>(count)));
    offset = at + static_cast<std::size_t>(count);
    return d;
}

Bytes encodePayload(const HistoryPayload& payload)
{
    Bytes out;
    if (payload.is<HistoryPayload::NoOp>()) return out;
    if (const auto* c = payload.get<HistoryPayload::BoundingBox>()) {
        writeBoundingBoxDelta(c->undo, out);
        writeBoundingBoxDelta(c->redo, out);
        writeCelGrowth(out, payload.celGrowth());
    } else if (const auto* c = payload.get<HistoryPayload::TiledDeltas>()) {
        writeDeltaList(out, c->undo);
        writeDeltaList(out, c->redo);
        writeCelGrowth(out, payload.celGrowth());
    } else if (const auto* c = payload.get<HistoryPayload::FullBuffer>()) {
        writeBig(out, fit<std::uint16_t>(c->layerIndex, "layerIndex"));
        writePixelArray(out, c->oldPixels, "oldPixels");
        writePixelArray(out, c->newPixels, "newPixels");
        writeFrameIndex(out, c->frameIndex);
        if (c->frameIndex && c->oldGeometry && c->newGeometry) {
            writeGeometry(out, *c->oldGeometry, 0);
            writeGeometry(out, *c->newGeometry, 0);
        }
    } else if (const auto* c = payload.get<HistoryPayload::Structural>()) {
        out = c->json;
    } else if (const auto* c = payload.get<HistoryPayload::SelectionChange>()) {
        JsonObjectWriter w;
        w.setOptional("old", c->oldSelection).setOptional("new", c->newSelection);
        out = bytesOf(dumpJson(w.take()));
    } else if (const auto* c = payload.get<HistoryPayload::Offset>()) {
        writeBig(out, fit<std::uint16_t>(c->layerIndex, "layerIndex"));
        for (double v : {c->oldPosition.x, c->oldPosition.y, c->newPosition.x, c->newPosition.y}) {
            if (!isCelPosition(v)) throw HistoryFileError::valueOutOfRange("position");
            writeBig(out, std::bit_cast<std::uint64_t>(v));
        }
        writeFrameIndex(out, c->frameIndex);
    } else if (const auto* c = payload.get<HistoryPayload::Tilemap>()) {
        JsonObjectWriter w;
        w.setJson("undo", tilemapDeltaJson(c->undo)).setJson("redo", tilemapDeltaJson(c->redo));
        out = bytesOf(dumpJson(w.take()));
    } else if (const auto* c = payload.get<HistoryPayload::BaseSnapshot>()) {
        out = c->artworkData;
    } else if (const auto* c = payload.get<HistoryPayload::ArtworkChange>()) {
        out = c->json;
    }
    return out;
}

HistoryPayload decodePayload(std::uint8_t entryType, ByteView bytes, const ReadLimits& limits)
{
    std::size_t at = 0;
    switch (entryType) {
    case HistoryPayload::noOpType:
        return HistoryPayload::NoOp {};
    case HistoryPayload::boundingBoxType: {
        auto undo = readBoundingBoxDelta(bytes, at);
        auto redo = readBoundingBoxDelta(bytes, at);
        const auto growth = readCelGrowth(bytes, at);
        return withGrowth(HistoryPayload::BoundingBox {std::move(undo), std::move(redo)}, growth);
    }
    case HistoryPayload::tiledDeltasType: {
        auto undo = readDeltaList(bytes, at);
        auto redo = readDeltaList(bytes, at);
        const auto growth = readCelGrowth(bytes, at);
        return withGrowth(HistoryPayload::TiledDeltas {std::move(undo), std::move(redo)}, growth);
    }
    case HistoryPayload::fullBufferType: {
        HistoryPayload::FullBuffer c;
        c.layerIndex = readBig<std::uint16_t>(bytes, at);
        c.oldPixels = readPixelArray(bytes, at);
        c.newPixels = readPixelArray(bytes, at);
        c.frameIndex = readFrameIndex(bytes, at);
        if (c.frameIndex && has(bytes, at, 2 * geometrySize)) {
            c.oldGeometry = readWholeCelGeometry(bytes, at, c.oldPixels.size());
            c.newGeometry = readWholeCelGeometry(bytes, at, c.newPixels.size());
        }
        return c;
    }
    case HistoryPayload::structuralType:
        return HistoryPayload::Structural {Bytes(bytes.begin(), bytes.end())};
    case HistoryPayload::selectionType: {
        const Json json = parseJson(textOf(bytes));
        const JsonObjectReader r(json);
        return HistoryPayload::SelectionChange {r.optional<Selection>("old"), r.optional<Selection>("new")};
    }
    case HistoryPayload::offsetType: {
        HistoryPayload::Offset c;
        c.layerIndex = readBig<std::uint16_t>(bytes, at);
        double v[4];
        for (double& d : v) {
            d = std::bit_cast<double>(readBig<std::uint64_t>(bytes, at));
            if (!isCelPosition(d)) throw HistoryFileError::invalidFormat();
        }
        c.oldPosition = {v[0], v[1]};
        c.newPosition = {v[2], v[3]};
        c.frameIndex = readFrameIndex(bytes, at);
        return c;
    }
    case HistoryPayload::tilemapType: {
        const Json json = parseJson(textOf(bytes));
        const JsonObjectReader r(json);
        if (json.is_object())
            for (const char* key : {"undo", "redo"})
                if (const auto it = json.find(key); it != json.end()) checkTilemapSide(*it, limits);
        auto undo = tilemapDeltaFrom(r.object("undo"));
        auto redo = tilemapDeltaFrom(r.object("redo"));
        return HistoryPayload::Tilemap {std::move(undo), std::move(redo)};
    }
    case HistoryPayload::baseSnapshotType:
        return HistoryPayload::BaseSnapshot {Bytes(bytes.begin(), bytes.end())};
    case HistoryPayload::artworkChangeType: {
        HistoryPayload::ArtworkChange c {Bytes(bytes.begin(), bytes.end())};
        try {
            artworkdiff::checkShape(c.json);
        } catch (const JsonError&) {
            throw HistoryFileError::invalidFormat();
        }
        return c;
    }
    default:
        throw HistoryFileError::unknownEntryType(entryType);
    }
}

} // namespace ferno::HistoryFileFormat
