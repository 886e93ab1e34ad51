// Payload bytes of the history stream: binary layouts for pixel rectangles,
// raw buffers and offsets, JSON for selections and tilemap edits, and the
// unchanged bytes of the two cases that already hold encoded data.
#include "history/HistoryByteIO.h"
#include "history/HistoryFileFormat.h"

#include "history/ArtworkDiff.h"
#include "history/PayloadLayouts.h"
#include "model/DocumentLimits.h"

#include <algorithm>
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

HistoryPayload::Tilemap tilemapPairFrom(ByteView bytes, const ReadLimits& limits)
{
    const Json json = parseJson(textOf(bytes));
    const JsonObjectReader r(json);
    if (json.is_object())
        for (const char* key : {"undo", "redo"})
            if (const auto it = json.find(key); it != json.end()) checkTilemapSide(*it, limits);
    auto undo = tilemapDeltaFrom(r.object("undo"));
    auto redo = tilemapDeltaFrom(r.object("redo"));
    return HistoryPayload::Tilemap {std::move(undo), std::move(redo)};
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

// This editor's earlier versions wrote a whole cel's or an offset's frame
// after the plain layout's last field, when they knew it; such a payload
// without it is known to meet its cel only in a one-frame document.
std::optional<std::int64_t> readEarlierFrameIndex(ByteView bytes, std::size_t& offset)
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
    if (!isCelPosition(g.x) || !isCelPosition(g.y)) throw HistoryFileError::valueOutOfRange("cel position");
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
    const auto side = [leastSide](std::int64_t v) { return v >= leastSide && v <= std::int64_t(maxDocumentSide); };
    if (!side(g.width) || !side(g.height) || !side(g.layerWidth) || !side(g.layerHeight) || !isCelPosition(g.x)
        || !isCelPosition(g.y))
        throw HistoryFileError::invalidFormat();
    return g;
}

// The growth of a pixel step's cel follows its deltas under the grown
// types only: layer and frame, then the geometry before and after.
void writeCelGrowth(Bytes& out, const CelGrowth& growth)
{
    writeBig(out, fit<std::uint16_t>(growth.layerIndex, "layerIndex"));
    writeBig(out, fit<std::uint16_t>(growth.frameIndex, "frameIndex"));
    // A cel the step made was of no size before it.
    writeGeometry(out, growth.before, growth.before.isMissing() ? 0 : 1);
    writeGeometry(out, growth.after, 1);
    // The id of a cel the step made ends the layout, which readers of
    // earlier versions leave unread.
    if (growth.before.isMissing() && growth.madeCelID) append(out, growth.madeCelID->bytes());
}

CelGrowth readCelGrowth(ByteView bytes, std::size_t& offset)
{
    need(bytes, offset, 4 + 2 * geometrySize);
    CelGrowth growth;
    growth.layerIndex = readBig<std::uint16_t>(bytes, offset);
    growth.frameIndex = readBig<std::uint16_t>(bytes, offset);
    growth.before = readGeometry(bytes, offset, 0);
    growth.after = readGeometry(bytes, offset, 1);
    // A side of no size is a cel that was not there, and then it has none.
    if ((growth.before.width == 0) != (growth.before.height == 0) || growth.before.layerWidth < 1
        || growth.before.layerHeight < 1)
        throw HistoryFileError::invalidFormat();
    // Earlier versions wrote no id of a cel made: its redo makes a fresh one.
    if (growth.before.isMissing() && has(bytes, offset, 16)) {
        Uuid::Bytes id {};
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), id.size(), id.begin());
        offset += id.size();
        if (const Uuid made(id); !made.isNil()) growth.madeCelID = made;
    }
    return growth;
}

// The geometry of a whole-cel step, one side after the other, each holding
// exactly the pixels it carries.
CelGeometry readWholeCelGeometry(ByteView bytes, std::size_t& offset, std::size_t pixelBytes)
{
    const CelGeometry g = readGeometry(bytes, offset, 0);
    if (std::uint64_t(g.width) * std::uint64_t(g.height) * 4 != pixelBytes) throw HistoryFileError::invalidFormat();
    return g;
}

// What a placed whole-cel step carries beyond the pixels, flagged in one
// byte after them: its frame, its geometry (both sides), its selection
// (both sides, as the selection step's JSON with its length in front).
constexpr std::uint8_t namesFrame = 0x01;
constexpr std::uint8_t carriesGeometry = 0x02;
constexpr std::uint8_t carriesSelection = 0x04;

Json selectionPairJson(const HistoryPayload::SelectionChange& c)
{
    JsonObjectWriter w;
    w.setOptional("old", c.oldSelection).setOptional("new", c.newSelection);
    return w.take();
}

HistoryPayload::SelectionChange selectionPairFrom(ByteView bytes)
{
    const Json json = parseJson(textOf(bytes));
    const JsonObjectReader r(json);
    return HistoryPayload::SelectionChange {r.optional<Selection>("old"), r.optional<Selection>("new")};
}

void writeWholeCel(Bytes& out, const HistoryPayload::FullBuffer& c)
{
    writeBig(out, fit<std::uint16_t>(c.layerIndex, "layerIndex"));
    writePixelArray(out, c.oldPixels, "oldPixels");
    writePixelArray(out, c.newPixels, "newPixels");
}

// The index planes of both sides end a placed whole cel's layout, which
// readers of earlier versions leave unread: a byte of which planes a side
// has (narrow, wide), then each, the wide one's entries big-endian.
constexpr std::uint8_t hasNarrowPlane = 0x01;
constexpr std::uint8_t hasWidePlane = 0x02;

void writeIndexPlanes(Bytes& out, const std::optional<HistoryPayload::IndexPlanes>& planes)
{
    const bool narrow = planes && planes->narrow, wide = planes && planes->wide;
    out.push_back(std::uint8_t((narrow ? hasNarrowPlane : 0) | (wide ? hasWidePlane : 0)));
    if (narrow) writePixelArray(out, *planes->narrow, "index plane");
    if (wide) {
        writeBig(out, fitSize<std::uint32_t>(planes->wide->size(), "wide index plane"));
        for (const std::uint16_t v : *planes->wide) writeBig(out, v);
    }
}

// A plane holds no entry (dropped) or one for every pixel of its side.
std::optional<HistoryPayload::IndexPlanes> readIndexPlanes(ByteView bytes, std::size_t& at, const CelGeometry& side)
{
    need(bytes, at, 1);
    const std::uint8_t flags = bytes[at++];
    if (flags & ~(hasNarrowPlane | hasWidePlane)) throw HistoryFileError::invalidFormat();
    const std::uint64_t pixels = std::uint64_t(side.width) * std::uint64_t(side.height);
    const auto fits = [pixels](std::size_t n) { return n == 0 || n == pixels; };
    HistoryPayload::IndexPlanes planes;
    if (flags & hasNarrowPlane) {
        planes.narrow = readPixelArray(bytes, at);
        if (!fits(planes.narrow->size())) throw HistoryFileError::invalidFormat();
    }
    if (flags & hasWidePlane) {
        const auto n = readBig<std::uint32_t>(bytes, at);
        if (!fits(n) || !has(bytes, at, std::size_t(n) * 2)) throw HistoryFileError::invalidFormat();
        std::vector<std::uint16_t> wide(n);
        for (std::uint16_t& v : wide) v = readBig<std::uint16_t>(bytes, at);
        planes.wide = std::move(wide);
    }
    if (!flags) return std::nullopt;
    return planes;
}

void writePlacedWholeCel(Bytes& out, const HistoryPayload::FullBuffer& c)
{
    writeWholeCel(out, c);
    const bool placed = c.frameIndex && c.oldGeometry && c.newGeometry;
    out.push_back(std::uint8_t(
        (c.frameIndex ? namesFrame : 0) | (placed ? carriesGeometry : 0) | (c.selection ? carriesSelection : 0)));
    if (c.frameIndex) writeBig(out, fit<std::uint16_t>(*c.frameIndex, "frameIndex"));
    if (placed) {
        writeGeometry(out, *c.oldGeometry, 0);
        writeGeometry(out, *c.newGeometry, 0);
    }
    if (c.selection) writePixelArray(out, bytesOf(dumpJson(selectionPairJson(*c.selection))), "selection");
    if (placed && (c.oldIndices || c.newIndices)) {
        writeIndexPlanes(out, c.oldIndices);
        writeIndexPlanes(out, c.newIndices);
    }
}

HistoryPayload::FullBuffer readWholeCel(ByteView bytes, std::size_t& at)
{
    HistoryPayload::FullBuffer c;
    c.layerIndex = readBig<std::uint16_t>(bytes, at);
    c.oldPixels = readPixelArray(bytes, at);
    c.newPixels = readPixelArray(bytes, at);
    return c;
}

// A plain whole cel as this editor's earlier versions wrote it: its frame,
// then its geometry (both sides), each when the bytes hold it.
HistoryPayload::FullBuffer readEarlierWholeCel(ByteView bytes, std::size_t& at)
{
    HistoryPayload::FullBuffer c = readWholeCel(bytes, at);
    c.frameIndex = readEarlierFrameIndex(bytes, at);
    if (c.frameIndex && has(bytes, at, 2 * geometrySize)) {
        c.oldGeometry = readWholeCelGeometry(bytes, at, c.oldPixels.size());
        c.newGeometry = readWholeCelGeometry(bytes, at, c.newPixels.size());
    }
    return c;
}

void writeOffset(Bytes& out, const HistoryPayload::Offset& c)
{
    writeBig(out, fit<std::uint16_t>(c.layerIndex, "layerIndex"));
    for (double v : {c.oldPosition.x, c.oldPosition.y, c.newPosition.x, c.newPosition.y}) {
        if (!isCelPosition(v)) throw HistoryFileError::valueOutOfRange("position");
        writeBig(out, std::bit_cast<std::uint64_t>(v));
    }
}

HistoryPayload::Offset readOffset(ByteView bytes, std::size_t& at)
{
    HistoryPayload::Offset c;
    c.layerIndex = readBig<std::uint16_t>(bytes, at);
    double v[4];
    for (double& d : v) {
        d = std::bit_cast<double>(readBig<std::uint64_t>(bytes, at));
        if (!isCelPosition(d)) throw HistoryFileError::invalidFormat();
    }
    c.oldPosition = {v[0], v[1]};
    c.newPosition = {v[2], v[3]};
    return c;
}

// A plain pixel step of an earlier version carries its cel's growth after
// its deltas, when there was one.
HistoryPayload withEarlierGrowth(HistoryPayload payload, ByteView bytes, std::size_t& at)
{
    return has(bytes, at, 1) ? payload.withCelGrowth(readCelGrowth(bytes, at)) : payload;
}

HistoryPayload::FullBuffer readPlacedWholeCel(ByteView bytes, std::size_t& at)
{
    HistoryPayload::FullBuffer c = readWholeCel(bytes, at);
    need(bytes, at, 1);
    const std::uint8_t flags = bytes[at++];
    if (flags & ~(namesFrame | carriesGeometry | carriesSelection)) throw HistoryFileError::invalidFormat();
    // Geometry places the cel in the frame it names: never one without.
    if ((flags & carriesGeometry) && !(flags & namesFrame)) throw HistoryFileError::invalidFormat();
    if (flags & namesFrame) c.frameIndex = readBig<std::uint16_t>(bytes, at);
    if (flags & carriesGeometry) {
        c.oldGeometry = readWholeCelGeometry(bytes, at, c.oldPixels.size());
        c.newGeometry = readWholeCelGeometry(bytes, at, c.newPixels.size());
    }
    if (flags & carriesSelection) c.selection = selectionPairFrom(readPixelArray(bytes, at));
    // Earlier versions wrote no planes: the cel made again has none.
    if ((flags & carriesGeometry) && has(bytes, at, 1)) {
        c.oldIndices = readIndexPlanes(bytes, at, *c.oldGeometry);
        c.newIndices = readIndexPlanes(bytes, at, *c.newGeometry);
    }
    return c;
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
        if (const CelGrowth* growth = payload.celGrowth()) writeCelGrowth(out, *growth);
    } else if (const auto* c = payload.get<HistoryPayload::TiledDeltas>()) {
        writeDeltaList(out, c->undo);
        writeDeltaList(out, c->redo);
        if (const CelGrowth* growth = payload.celGrowth()) writeCelGrowth(out, *growth);
    } else if (const auto* c = payload.get<HistoryPayload::FullBuffer>()) {
        if (payload.entryType() == HistoryPayload::placedFullBufferType)
            writePlacedWholeCel(out, *c);
        else
            writeWholeCel(out, *c);
    } else if (const auto* c = payload.get<HistoryPayload::Structural>()) {
        out = c->json;
    } else if (const auto* c = payload.get<HistoryPayload::SelectionChange>()) {
        out = bytesOf(dumpJson(selectionPairJson(*c)));
    } else if (const auto* c = payload.get<HistoryPayload::Offset>()) {
        writeOffset(out, *c);
        if (c->frameIndex) writeBig(out, fit<std::uint16_t>(*c->frameIndex, "frameIndex"));
    } else if (const auto* c = payload.get<HistoryPayload::Tilemap>()) {
        JsonObjectWriter w;
        w.setJson("undo", tilemapDeltaJson(c->undo)).setJson("redo", tilemapDeltaJson(c->redo));
        const Bytes pair = bytesOf(dumpJson(w.take()));
        if (const CelGrowth* growth = payload.celGrowth()) {
            // The pair's text is the whole plain layout: here its length
            // goes first, so that the growth can follow it.
            writePixelArray(out, pair, "tilemap pair");
            writeCelGrowth(out, *growth);
        } else {
            out = pair;
        }
    } else if (const auto* c = payload.get<HistoryPayload::BaseSnapshot>()) {
        out = c->artworkData;
    } else if (const auto* c = payload.get<HistoryPayload::ArtworkChange>()) {
        out = c->json;
    }
    return out;
}

HistoryPayload decodePayload(std::uint8_t entryType, ByteView bytes, const ReadLimits& limits)
{
    return decodePayload(entryType, bytes, limits, nullptr);
}

HistoryPayload decodePayload(std::uint8_t entryType, ByteView bytes, const ReadLimits& limits,
    artworkdiff::Outline* outline, Bytes* owned)
{
    return decodePayload(entryType, bytes, limits, outline, owned, Tails::ignored);
}

HistoryPayload decodePayload(std::uint8_t entryType, ByteView bytes, const ReadLimits& limits,
    artworkdiff::Outline* outline, Bytes* owned, Tails tails)
{
    std::size_t at = 0;
    const bool earlier = tails == Tails::earlierVersions;
    const auto kept = [&] { return owned ? std::move(*owned) : Bytes(bytes.begin(), bytes.end()); };
    switch (entryType) {
    case HistoryPayload::noOpType:
        return HistoryPayload::NoOp {};
    // Bytes after the last field a layout uses are left unread.
    case HistoryPayload::boundingBoxType:
    case HistoryPayload::grownBoundingBoxType: {
        auto undo = readBoundingBoxDelta(bytes, at);
        auto redo = readBoundingBoxDelta(bytes, at);
        HistoryPayload payload(HistoryPayload::BoundingBox {std::move(undo), std::move(redo)});
        if (entryType == HistoryPayload::boundingBoxType) return earlier ? withEarlierGrowth(payload, bytes, at) : payload;
        return payload.withCelGrowth(readCelGrowth(bytes, at));
    }
    case HistoryPayload::tiledDeltasType:
    case HistoryPayload::grownTiledDeltasType: {
        auto undo = readDeltaList(bytes, at);
        auto redo = readDeltaList(bytes, at);
        HistoryPayload payload(HistoryPayload::TiledDeltas {std::move(undo), std::move(redo)});
        if (entryType == HistoryPayload::tiledDeltasType) return earlier ? withEarlierGrowth(payload, bytes, at) : payload;
        return payload.withCelGrowth(readCelGrowth(bytes, at));
    }
    case HistoryPayload::fullBufferType:
        return earlier ? readEarlierWholeCel(bytes, at) : readWholeCel(bytes, at);
    case HistoryPayload::placedFullBufferType:
        return readPlacedWholeCel(bytes, at);
    case HistoryPayload::structuralType:
        return HistoryPayload::Structural {kept()};
    case HistoryPayload::selectionType:
        return selectionPairFrom(bytes);
    case HistoryPayload::offsetType: {
        HistoryPayload::Offset c = readOffset(bytes, at);
        if (earlier) c.frameIndex = readEarlierFrameIndex(bytes, at);
        return c;
    }
    case framedOffsetType: {
        HistoryPayload::Offset c = readOffset(bytes, at);
        c.frameIndex = readBig<std::uint16_t>(bytes, at);
        return c;
    }
    case HistoryPayload::tilemapType:
        return tilemapPairFrom(bytes, limits);
    case HistoryPayload::grownTilemapType: {
        const std::vector<std::uint8_t> pair = readPixelArray(bytes, at);
        HistoryPayload payload = tilemapPairFrom(pair, limits);
        return payload.withCelGrowth(readCelGrowth(bytes, at));
    }
    case HistoryPayload::baseSnapshotType:
        return HistoryPayload::BaseSnapshot {kept()};
    case HistoryPayload::artworkChangeType: {
        HistoryPayload::ArtworkChange c {kept()};
        try {
            auto read = artworkdiff::Outline::read(c.json);
            if (outline) *outline = std::move(read);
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
